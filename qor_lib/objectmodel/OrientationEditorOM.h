#pragma once

// The orientation editor as command scripts get it from qor.ui's "createOrientationEditor": a waitable
// object over the editor of the sections' orientation records, bound to one orientation-list input of a
// surface factory.  Viewport mouse events reach the editor while a script waits on it; the UI event
// "done" or a cancel ends the edit.  Main thread only.

#include "commands/GeometryFactory.h"
#include "commands/WaitableObject.h"
#include "objects/OrientationEditor.h"
#include "picking/OrientationEditorViews.h"
#include "script/RefCounted.h"

#include <memory>

class ObjectList;

class OrientationEditorOM : public WaitableObject, public IGeometryFactoryNotify, private OrientationFactoryLink
{
public:
    OrientationEditorOM() = default;
    ~OrientationEditorOM() override;

    // Nothing to edit without curves in the list; the editor then ignores every event.
    void Initialize(ObjectList* objects, GeometryFactoryBase* factory, int inputIndex);
    const OrientationEditor& GetEditor() const { return m_Editor; }

    bool WaitForEvent() override;
    void OnViewportLButtonDown(Viewport* viewport, int x, int y, bool fromTouch) override;
    void OnViewportMouseMove(Viewport* viewport, int x, int y, bool fromTouch) override;
    void OnFactoryUpdate(GeometryFactoryBase* factory) override;

private:
    void GetOrientationListInput(int index, std::vector<CurveOrientationData>& records) override;
    void SetOrientationListInput(int index, const std::vector<CurveOrientationData>& records) override;
    void Update() override;
    void AttachNotify(OrientationEditor* editor) override;
    void DetachNotify(OrientationEditor* editor) override;

    CRefPtr<GeometryFactoryBase> m_Factory;
    bool m_Listening = false;
    // After the factory, so that the editor goes first and detaches from a factory still held.
    OrientationEditor m_Editor;
    // After the editor, whose seams they show: they go before it.
    std::unique_ptr<SeamMarkers> m_Markers;
};
