#pragma once

// The object edit frame: while no command runs and "ShowEditFrame" is on, the selection is surrounded in
// every viewport by a frame with a scale grip at each corner and a rotation grip above its top edge.  The
// single GripManager computes the frame from the selection (lazily, when the selection revision moved),
// gives it per viewport (planar in the 3D viewport, rotated with the user's frame, else screen-aligned),
// hit-tests and highlights its grips, follows an object drag and reports its extent.  Main thread only.

#include "picking/GripData.h"
#include "runtime/BoundingBox.h"
#include "runtime/Buffer.h"
#include "runtime/Matrix.h"
#include "script/RefCounted.h"
#include "views/BoundingBoxProviders.h"

#include <cstdint>
#include <vector>

class Curve;
class IBoundingPointCallback;
class View;
class Viewport;

// The corner or rotation grip being dragged.
struct GripDragRecord
{
    GripData frame;
    int grip = -1;
    // The fixed point of a corner drag.
    BasePoint3D<double> scaleCenter;
    // Whole objects are dragged, so mirrored copies are offered.
    bool mirrorEnabled = false;
    // Where the dragged corner flattens the objects onto the line along x (0) or y (1) through the fixed
    // point.
    BasePoint3D<double> flatSnapPoint[2];
    bool flatSnapActive[2] = {};
};

// The rotation wheels: six circles about one centre, 0 to 2 in the construction plane's (X, Y), (X, Z) and
// (Y, Z) planes (the world's when the construction plane is the world plane or not global), 3 to 5 in the
// wheel plane's own.  Top, Front and Right viewports use wheel 0, 1 or 2, the 3D viewport wheels 3 to 5.
inline constexpr int c_WheelCount = 6;
struct GripWheels
{
    // Origin at the wheel centre.
    BaseParamPlane<double> plane;
    bool active = false;
    bool originHighlighted = false;
    double radius = 0;
    CRefPtr<Curve> curves[c_WheelCount];
};

// The "ShowEditFrame" setting.
bool IsEditFrameEnabled();

class GripManager : public IBoundingBoxProvider
{
public:
    GripManager();
    ~GripManager() override;

    bool GetBoundingBox(BoundingBox& box) override;
    bool GetTightBoundingPoints(IBoundingPointCallback* callback,
                                Buffer<BasePoint3D<double>>& scratch) override;

    // Recomputes the frame when the selection changed since the last update.
    void Update();
    // Makes the next Update recompute (the construction plane changed).
    void InvalidateGrips() { m_SelectionRevision = 0; }
    bool IsValid() const { return m_Valid; }
    bool IsPlanar() const { return m_IsPlanar; }

    // The frame as shown in the viewport; false when it shows none there.
    bool GetGripData(Viewport* viewport, GripData& data);
    // The same for a view; `key` names the viewport whose highlight the frame carries.
    bool GetGripData(const View& view, bool is3D, const void* key, GripData& data);

    // Highlights grip 0 … 4; true when the highlight changed.
    bool SetGripSelection(const void* key, int grip);
    // True when a grip was highlighted.
    bool ClearGripSelection();

    // The selection's box in construction-plane coordinates after an update.
    const BoundingBox& GetCPlaneBox() const { return m_CPlaneBox; }
    const BoundingBox& GetWorldBox() const { return m_WorldBox; }
    std::vector<BasePoint3D<double>>& GetSnapPoints() { return m_SnapPoints; }

    // Keep the frame in step with an object drag: only the translation of the matrix moves it.
    void StartDragUpdateGrips();
    void DragUpdateGrips(const BaseMatrix<double>& matrix);
    void FinishDragUpdateGrips();

    // Grip drags and the rotation wheels.  While the frame is kept, a selection change leaves its
    // orientation alone.
    void SetKeepFrame(bool keep) { m_KeepFrame = keep; }
    bool IsKeepingFrame() const { return m_KeepFrame; }
    void GetFrameOrientation(BaseParamPlane<double>& frame, bool& rotated) const
    {
        frame = m_Frame;
        rotated = m_FrameRotated;
    }
    void SetFrameOrientation(const BaseParamPlane<double>& frame, bool rotated)
    {
        m_Frame = frame;
        m_FrameRotated = rotated;
    }
    // Switches corner scaling between about the centre (0) and from the opposite corner (1).
    void ToggleFromCorner() { m_FromCorner = m_FromCorner ? 0 : 1; }
    uint32_t GetFromCorner() const { return m_FromCorner; }
    // The selection revision the frame was made for.
    uint64_t GetFrameSelectionRevision() const { return m_SelectionRevision; }
    GripDragRecord& GetDragRecord() { return m_Drag; }
    GripWheels& GetWheels() { return m_Wheels; }

private:
    // The common plane of the selection; false when it has none.
    bool FindSelectionPlane(BasePoint3D<double>& point, BasePoint3D<double>& normal) const;
    void SetFrameFromSelection();

    bool m_Valid = false;
    BoundingBox m_WorldBox;
    BoundingBox m_CPlaneBox;
    BaseParamPlane<double> m_CPlane;
    BaseParamPlane<double> m_Frame;
    double m_FrameSize[3] = {};
    BaseParamPlane<double> m_PlanarFrame;
    double m_PlanarFrameSize[3] = {};
    bool m_IsPlanar = false;
    bool m_FrameRotated = false;
    uint8_t m_GripSelected[c_GripCount] = {};
    const void* m_GripSelectionViewport = nullptr;
    uint32_t m_FromCorner = 0;
    // A grip drag or wheel rotation is in progress: the frame stays as it is.
    bool m_KeepFrame = false;
    bool m_ForceUpdateAtDragStart = false;
    bool m_ForceUpdateAtDragFinish = false;
    std::vector<BasePoint3D<double>> m_SnapPoints;
    uint64_t m_SelectionRevision = 0;
    // The database the frame was made for: a document's selection revision means nothing in the next one.
    uint64_t m_DatabaseSerial = 0;

    // The state at the start of an object drag.
    BoundingBox m_DragStartWorldBox;
    BoundingBox m_DragStartCPlaneBox;
    BasePoint3D<double> m_DragStartFrameOrigin;
    BasePoint3D<double> m_DragStartPlanarFrameOrigin;

    GripDragRecord m_Drag;
    GripWheels m_Wheels;
};

GripManager& GetGripManager();

// The grip under the cursor (x, y in the viewport's pixels) within 1.5 × the hit-test radius, with the
// frame it belongs to and its pixel distance.
bool ObjectFrameHitTest(const View& view, bool is3D, const void* key, int x, int y, GripData& data, int& grip,
                        double& distance);
bool ObjectFrameHitTest(Viewport* viewport, int x, int y, GripData& data, int& grip, double& distance);
bool SetObjectFrameGripsSelection(Viewport* viewport, int grip);
bool ClearObjectFrameGripsSelection();
// The box of the frame's grips in the viewport (zoom fitting).
bool GetObjectFrameBoundingBox(Viewport* viewport, BoundingBox& box,
                               const BaseMatrix<double>* matrix = nullptr);
// The selection's box in construction-plane coordinates (the properties panel).
bool GetGripCachedGeometryBoundingBox(BoundingBox& box);
std::vector<BasePoint3D<double>>& GetGripsSnapPoints();
void StartDragUpdateGrips();
void DragUpdateGrips(const BaseMatrix<double>& matrix);
void FinishDragUpdateGrips();
