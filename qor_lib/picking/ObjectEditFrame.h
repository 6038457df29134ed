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
#include "views/BoundingBoxProviders.h"

#include <cstdint>
#include <vector>

class IBoundingPointCallback;
class View;
class Viewport;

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
