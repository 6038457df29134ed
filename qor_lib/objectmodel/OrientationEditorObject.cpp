#include "objectmodel/OrientationEditorObject.h"

#include "database/ObjectList.h"

#include <QString>

// The script sees the waitable object's names only.
QOR_SCRIPTABLE_MEMBERS(OrientationEditorObject, WaitableObject)
{
}

void OrientationEditorObject::Initialize(ObjectList* objects, GeometryFactoryBase* factory, int inputIndex)
{
    std::vector<Curve*> curves;
    if (!objects || !factory || !objects->GetCurves(curves))
        return;
    m_Factory = factory;
    m_Editor.Initialize(curves, this, inputIndex);
}

bool OrientationEditorObject::WaitForEvent()
{
    const CRefPtr<OrientationEditorObject> self(this);
    const bool result = WaitableObject::WaitForEvent();
    return m_Editor.OnWaitFinished(result, IsUIEvent(L"done") ? QStringLiteral("done") : QString());
}

void OrientationEditorObject::OnFactoryUpdate(GeometryFactoryBase*)
{
    m_Editor.OnFactoryUpdate();
}

void OrientationEditorObject::GetOrientationListInput(int index, std::vector<CurveOrientationData>& records)
{
    records.clear();
    if (m_Factory && index >= 0)
        m_Factory->GetOrientationListInput(size_t(index), records);
}

void OrientationEditorObject::SetOrientationListInput(int index, const std::vector<CurveOrientationData>& records)
{
    if (m_Factory && index >= 0)
        m_Factory->SetOrientationListInput(size_t(index), records);
}

void OrientationEditorObject::Update()
{
    if (m_Factory)
        m_Factory->Update();
}

void OrientationEditorObject::AttachNotify(OrientationEditor*)
{
    if (!m_Factory || m_Listening)
        return;
    m_Factory->AttachNotify(this);
    m_Listening = true;
}

void OrientationEditorObject::DetachNotify(OrientationEditor*)
{
    if (!m_Factory || !m_Listening)
        return;
    m_Factory->DetachNotify(this);
    m_Listening = false;
}
