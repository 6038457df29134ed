#pragma once

// Lets the user change the orientation records of a surface factory's sections in the viewports: a marker
// at the seam of every closed section, the section or marker under the cursor highlighted, a click on a
// section reverses it, and dragging a marker along its section moves the seam.  After each change the
// records go back to the factory, which recalculates.
//
// The seam markers are display-only overlays drawn from SeamPoints(), never document objects, so that an
// interrupted edit cannot leave them in the document or in undo.  Main thread only.

#include "objects/Curve.h"
#include "objects/CurveOrientation.h"

#include <QString>

#include <vector>

class OrientationEditor;

// The surface factory whose orientation input the editor changes.
class OrientationFactoryLink
{
public:
    virtual ~OrientationFactoryLink() = default;
    // Empty until the factory has calculated orientations.
    virtual void GetOrientationListInput(int index, std::vector<CurveOrientationData>& records) = 0;
    virtual void SetOrientationListInput(int index, const std::vector<CurveOrientationData>& records) = 0;
    virtual void Update() = 0;
    // The editor hears of the factory's next recalculation through OnFactoryUpdate.
    virtual void AttachNotify(OrientationEditor* editor) = 0;
    virtual void DetachNotify(OrientationEditor* editor) = 0;
};

// What lies under the cursor: a section curve or a seam marker, by index.
struct OrientationHit
{
    // Not "None", which the X11 headers define as a macro.
    enum Kind
    {
        Nothing,
        Section,
        SeamPoint
    };
    Kind kind = Nothing;
    size_t index = 0;
    bool operator==(const OrientationHit&) const = default;
};

// The viewport side of the editor, installed by the views.  Defaults: nothing is hit, no viewports to
// redraw, and a seam drag is cancelled at once.
struct OrientationEditorServices
{
    OrientationHit (*hitTest)(const OrientationEditor& editor, int viewport, int x, int y) = nullptr;
    void (*invalidateViewports)() = nullptr;
    // Picks a point on the curve, finishing on mouse up; false when cancelled.
    bool (*pickPointOnCurve)(const Curve* curve, double& parameter, BasePoint3D<double>& point) = nullptr;
};

OrientationEditorServices& GetOrientationEditorServices();

class OrientationEditor
{
public:
    OrientationEditor() = default;
    OrientationEditor(const OrientationEditor&) = delete;
    OrientationEditor& operator=(const OrientationEditor&) = delete;
    ~OrientationEditor();

    // Nothing without a factory or without curves.
    void Initialize(const std::vector<Curve*>& curves, OrientationFactoryLink* factory, int inputIndex);
    void InitializeOrientations();
    void OnFactoryUpdate();

    OrientationHit UpdateActiveObject(int viewport, int x, int y);
    void OnViewportMouseMove(int viewport, int x, int y) { UpdateActiveObject(viewport, x, y); }
    void OnViewportLButtonDown(int viewport, int x, int y);
    // The end of a wait on the editor: a cancelled wait or the UI event "done" clears it.
    bool OnWaitFinished(bool result, const QString& uiEvent);
    void Clear();

    const std::vector<CurveOrientationData>& GetOrientations() const { return m_Orientations; }
    const std::vector<CRefPtr<Curve>>& GetCurves() const { return m_Curves; }
    // The markers to draw, one per section while seams are shown; a dragged marker is hidden.
    const std::vector<BasePoint3D<double>>& SeamPoints() const { return m_SeamPoints; }
    bool IsSeamPointHidden(size_t index) const { return m_HiddenSeamPoint == int(index); }
    const OrientationHit& GetActiveObject() const { return m_Active; }
    bool ShowsSeams() const { return m_ShowSeams; }

private:
    void CreateSeamPoints();
    void SetActiveObject(const OrientationHit& hit);
    void DragSeam(size_t index);
    void HandBack();
    void Detach();

    std::vector<CRefPtr<Curve>> m_Curves;
    std::vector<CurveOrientationData> m_Orientations;
    OrientationFactoryLink* m_Factory = nullptr;
    int m_InputIndex = 0;
    bool m_Attached = false;
    std::vector<BasePoint3D<double>> m_SeamPoints;
    int m_HiddenSeamPoint = -1;
    bool m_ShowSeams = false;
    OrientationHit m_Active;
};
