#pragma once

// The orientation editor as scripts meet it (qor.ui.createOrientationEditor): a waitable object over the
// editor of section directions and seams, bound to a surface factory's orientation-list input.  The
// factory hears the edited records and recalculates; the editor hears the factory's first calculation
// when the records were not there yet.  A cancelled wait or the event "done" ends the edit: the seam
// markers go and the sections are selected again.  Main thread only.

#include "commands/GeometryFactory.h"
#include "commands/WaitableObject.h"
#include "objects/OrientationEditor.h"

class ObjectList;

class OrientationEditorObject : public WaitableObject, public IGeometryFactoryNotify, private OrientationFactoryLink
{
    QOR_SCRIPTABLE_CLASS(OrientationEditorObject)

public:
    OrientationEditorObject() = default;

    // Nothing happens without a list or a factory, or for a list without curves.
    void Initialize(ObjectList* objects, GeometryFactoryBase* factory, int inputIndex);

    bool WaitForEvent() override;
    void OnFactoryUpdate(GeometryFactoryBase* factory) override;

    const OrientationEditor& GetEditor() const { return m_Editor; }

private:
    void GetOrientationListInput(int index, std::vector<CurveOrientationData>& records) override;
    void SetOrientationListInput(int index, const std::vector<CurveOrientationData>& records) override;
    void Update() override;
    void AttachNotify(OrientationEditor* editor) override;
    void DetachNotify(OrientationEditor* editor) override;

    CRefPtr<GeometryFactoryBase> m_Factory;
    bool m_Listening = false;
    // Last, so that it is destroyed first: it clears the edit and stops listening through the factory.
    OrientationEditor m_Editor;
};
