#include "objects/OrientationEditor.h"

#include "objects/ObjectServices.h"
#include "platform/kernel/IwBase.h"

#include <algorithm>

namespace
{
// The pre-selection highlight of the section under the cursor.
constexpr uint16_t c_HighlightFlag = ObjectFlags::SelectionTransition;

void InvalidateViewports()
{
    if (auto invalidate = GetOrientationEditorServices().invalidateViewports)
        invalidate();
}
} // namespace

OrientationEditorServices& GetOrientationEditorServices()
{
    static OrientationEditorServices services;
    return services;
}

OrientationEditor::~OrientationEditor()
{
    Clear();
    Detach();
}

void OrientationEditor::Initialize(const std::vector<Curve*>& curves, OrientationFactoryLink* factory,
                                   int inputIndex)
{
    if (!factory || curves.empty())
        return;
    m_Curves.assign(curves.begin(), curves.end());
    m_ShowSeams = std::all_of(curves.begin(), curves.end(), [](const Curve* c) { return c->IsClosed(); });
    m_Factory = factory;
    m_InputIndex = inputIndex;
    InitializeOrientations();
}

void OrientationEditor::InitializeOrientations()
{
    m_Orientations.clear();
    m_Factory->GetOrientationListInput(m_InputIndex, m_Orientations);
    if (m_Orientations.empty())
    {
        m_Factory->AttachNotify(this);
        m_Attached = true;
        return;
    }
    for (const CRefPtr<Curve>& curve : m_Curves)
        curve->SetSelected(false);
    if (m_ShowSeams)
        CreateSeamPoints();
    InvalidateViewports();
}

void OrientationEditor::OnFactoryUpdate()
{
    Detach();
    if (m_Orientations.empty() && m_Factory)
        InitializeOrientations();
}

void OrientationEditor::CreateSeamPoints()
{
    if (!m_ShowSeams || m_Orientations.size() != m_Curves.size())
        return;
    m_SeamPoints.clear();
    for (size_t i = 0; i < m_Curves.size(); ++i)
    {
        const IwExtent1d d = m_Curves[i]->GetDomain();
        const double s = m_Orientations[i].seam;
        const double t = s <= 0 ? d.min : s >= 1 ? d.max : d.min + s * (d.max - d.min);
        m_SeamPoints.push_back(m_Curves[i]->EvaluatePoint(t));
    }
}

void OrientationEditor::SetActiveObject(const OrientationHit& hit)
{
    bool changed = !(hit == m_Active) && (hit.kind == OrientationHit::SeamPoint ||
                                          m_Active.kind == OrientationHit::SeamPoint);
    for (size_t i = 0; i < m_Curves.size(); ++i)
    {
        const bool on = hit.kind == OrientationHit::Section && hit.index == i;
        if (m_Curves[i]->HasFlag(c_HighlightFlag) != on)
        {
            m_Curves[i]->SetFlagBits(c_HighlightFlag, on);
            changed = true;
        }
    }
    m_Active = hit;
    if (changed)
        InvalidateViewports();
}

OrientationHit OrientationEditor::UpdateActiveObject(int viewport, int x, int y)
{
    if (m_Orientations.empty())
        return {};
    OrientationHit hit;
    if (auto hitTest = GetOrientationEditorServices().hitTest)
        hit = hitTest(*this, viewport, x, y);
    SetActiveObject(hit);
    return hit;
}

void OrientationEditor::OnViewportLButtonDown(int viewport, int x, int y)
{
    const OrientationHit hit = UpdateActiveObject(viewport, x, y);
    if (hit.kind == OrientationHit::SeamPoint && m_Orientations.size() == m_SeamPoints.size() &&
        m_SeamPoints.size() == m_Curves.size() && hit.index < m_Curves.size())
    {
        DragSeam(hit.index);
    }
    else if (hit.kind == OrientationHit::Section && m_Orientations.size() == m_Curves.size() &&
             hit.index < m_Curves.size())
    {
        m_Orientations[hit.index].flipped = !m_Orientations[hit.index].flipped;
        HandBack();
    }
}

void OrientationEditor::DragSeam(size_t index)
{
    m_HiddenSeamPoint = int(index);
    InvalidateViewports();
    const Curve* curve = m_Curves[index].Get();
    double t = 0;
    BasePoint3D<double> point;
    auto pick = GetOrientationEditorServices().pickPointOnCurve;
    const bool picked = pick && pick(curve, t, point);
    m_HiddenSeamPoint = -1;
    InvalidateViewports();
    if (!picked)
        return;
    const IwExtent1d d = curve->GetDomain();
    t = std::clamp(t, d.min, d.max);
    m_Orientations[index].seam = (t - d.min) / (d.max - d.min);
    m_SeamPoints[index] = curve->EvaluatePoint(t);
    ObjectService::IncrementRevision();
    HandBack();
}

void OrientationEditor::HandBack()
{
    m_Factory->SetOrientationListInput(m_InputIndex, m_Orientations);
    m_Factory->Update();
}

bool OrientationEditor::OnWaitFinished(bool result, const QString& uiEvent)
{
    if (!result || uiEvent.compare(QStringLiteral("done"), Qt::CaseInsensitive) == 0)
        Clear();
    return result;
}

void OrientationEditor::Clear()
{
    SetActiveObject({});
    m_SeamPoints.clear();
    m_HiddenSeamPoint = -1;
    for (const CRefPtr<Curve>& curve : m_Curves)
        curve->SetSelected(true);
    m_Curves.clear();
    m_Orientations.clear();
    InvalidateViewports();
}

void OrientationEditor::Detach()
{
    if (m_Attached && m_Factory)
        m_Factory->DetachNotify(this);
    m_Attached = false;
}
