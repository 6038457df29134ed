#include "objectmodel/OrientationEditorOM.h"

#include "database/ObjectList.h"
#include "views/ActiveViewport.h"

#include <QString>

OrientationEditorOM::~OrientationEditorOM() = default;

void OrientationEditorOM::Initialize(ObjectList* objects, GeometryFactoryBase* factory, int inputIndex)
{
    std::vector<Curve*> curves;
    if (!objects || !factory || !objects->GetCurves(curves) || curves.empty())
        return;
    m_Factory = factory;
    m_Editor.Initialize(curves, this, inputIndex);
    m_Markers = std::make_unique<SeamMarkers>(m_Editor, curves.size());
}

bool OrientationEditorOM::WaitForEvent()
{
    CRefPtr<OrientationEditorOM> self(this);
    const bool result = WaitableObject::WaitForEvent();
    const bool kept = m_Editor.OnWaitFinished(result, IsUIEvent(L"done") ? QStringLiteral("done") : QString());
    // An ended edit has no seams left to show.
    if (m_Editor.GetCurves().empty())
        m_Markers.reset();
    return kept;
}

void OrientationEditorOM::OnViewportLButtonDown(Viewport* viewport, int x, int y, bool)
{
    CRefPtr<OrientationEditorOM> self(this);
    m_Editor.OnViewportLButtonDown(GetViewportNumber(viewport), x, y);
}

void OrientationEditorOM::OnViewportMouseMove(Viewport* viewport, int x, int y, bool)
{
    m_Editor.OnViewportMouseMove(GetViewportNumber(viewport), x, y);
}

void OrientationEditorOM::OnFactoryUpdate(GeometryFactoryBase*)
{
    m_Editor.OnFactoryUpdate();
}

void OrientationEditorOM::GetOrientationListInput(int index, std::vector<CurveOrientationData>& records)
{
    records.clear();
    if (m_Factory && index >= 0)
        m_Factory->GetOrientationListInput(size_t(index), records);
}

void OrientationEditorOM::SetOrientationListInput(int index, const std::vector<CurveOrientationData>& records)
{
    if (m_Factory && index >= 0)
        m_Factory->SetOrientationListInput(size_t(index), records);
}

void OrientationEditorOM::Update()
{
    if (m_Factory)
        m_Factory->Update();
}

void OrientationEditorOM::AttachNotify(OrientationEditor*)
{
    if (!m_Factory || m_Listening)
        return;
    m_Factory->AttachNotify(this);
    m_Listening = true;
}

void OrientationEditorOM::DetachNotify(OrientationEditor*)
{
    if (!m_Factory || !m_Listening)
        return;
    m_Factory->DetachNotify(this);
    m_Listening = false;
}
