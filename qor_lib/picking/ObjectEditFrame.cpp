/*
 * Builds the frame around the selection and answers queries about its grips. Update compares the
 * selection revision and database serial with the stored ones; on a change, SetFrameFromSelection
 * looks for a common plane with PlaneTester, then streams bounding points through BoundsGatherer
 * to size the frame along several sets of axes. GetGripData turns that stored state into a frame
 * for one view, which hit-testing and the extent query use. The state lives in one shared
 * GripManager, so Update has to run before a query if the answer is to match the current
 * selection. During an object drag the stored state is shifted instead.
 */
#include "picking/ObjectEditFrame.h"

#include "database/DragObjects.h"
#include "database/GeometryDatabase.h"
#include "database/Selection.h"
#include "database/SelectionSettings.h"
#include "database/TransformProxies.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurvePlanarity.h"
#include "objects/Face.h"
#include "objects/ObjectTypes.h"
#include "objects/PointObject.h"
#include "picking/GripLayout.h"
#include "render/FrameSettings.h"
#include "runtime/DisplayMesh.h"
#include "runtime/Planarity.h"
#include "views/ActiveViewport.h"
#include "views/ConstructionPlanes.h"
#include "views/View.h"
#include "views/Viewport.h"

#include <algorithm>
#include <cmath>

namespace
{
const BaseParamPlane<double> c_WorldXY;

// Compares the axes exactly and ignores the origin, so a frame that was only moved still counts as
// world-oriented, while the slightest turn does not.
bool IsWorldOriented(const BaseParamPlane<double>& plane)
{
    return plane.xaxis == BasePoint3D<double>{1, 0, 0} && plane.yaxis == BasePoint3D<double>{0, 1, 0};
}

// Unites bounding points into boxes along the world axes, the construction plane's axes and a given
// plane's axes at once.
class BoundsGatherer : public IBoundingPointCallback
{
public:
    // Both planes are copied here, so the boxes stay tied to the construction plane that was
    // current when gathering began, even if the global one changes later.
    explicit BoundsGatherer(const BaseParamPlane<double>& plane)
        : m_CPlane(GetGlobalCPlane()), m_Plane(plane), m_CPlaneIsWorld(m_CPlane == c_WorldXY),
          m_PlaneIsWorld(plane == c_WorldXY)
    {
    }

    bool AddPoints(const BasePoint3D<double>* points, uint64_t count) override
    {
        // The world box must grow first, because Measure copies it for a plane that coincides with
        // the world plane.
        world.Union(points, count);
        Measure(m_CPlaneIsWorld, m_CPlane, cplane, points, count);
        Measure(m_PlaneIsWorld, m_Plane, plane, points, count);
        return true;
    }

    const BaseParamPlane<double>& GetCPlane() const { return m_CPlane; }

    BoundingBox world, cplane, plane;

private:
    void Measure(bool isWorld, const BaseParamPlane<double>& frame, BoundingBox& box,
                 const BasePoint3D<double>* points, uint64_t count) const
    {
        // Coordinates in the world plane are world coordinates, so the box united so far is taken
        // over without converting the points again.
        if (isWorld)
        {
            box = world;
            return;
        }
        for (uint64_t i = 0; i < count; ++i)
        {
            const BasePoint3D<double> p = frame.ConvertCoordinateBasis(points[i]);
            box.Union(&p, 1);
        }
    }

    BaseParamPlane<double> m_CPlane;
    BaseParamPlane<double> m_Plane;
    bool m_CPlaneIsWorld;
    bool m_PlaneIsWorld;
};

// Forwards each point moved by a proxy's matrix.
class TransformingCallback : public IBoundingPointCallback
{
public:
    // Keeps references only: the target and the matrix must outlive this object, as they do when
    // it is a local around a single gathering call.
    TransformingCallback(IBoundingPointCallback& target, const BaseMatrix<double>& matrix)
        : m_Target(target), m_Matrix(matrix)
    {
    }
    bool AddPoints(const BasePoint3D<double>* points, uint64_t count) override
    {
        for (uint64_t i = 0; i < count; ++i)
        {
            const BasePoint3D<double> p = m_Matrix.Transform(points[i]).Dehomogenize();
            // Points go on one at a time, and a refusal by the target ends the gathering at once.
            if (!m_Target.AddPoints(&p, 1))
                return false;
        }
        return true;
    }

private:
    IBoundingPointCallback& m_Target;
    const BaseMatrix<double>& m_Matrix;
};

// What the frame surrounds: selected objects and the selected edit points of objects showing theirs, then
// the selected display proxies of a transform in progress.
void GatherBounds(IBoundingPointCallback* callback, Buffer<BasePoint3D<double>>& scratch)
{
    const GeometryDatabase* database = GetGeometryDatabase();
    if (!database)
        return;
    for (const CRefPtr<GeomObjectBase>& object : database->GetObjects())
    {
        if (object->IsHidden())
            continue;
        // Selected edit points take the place of the object's whole extent: with two of ten points
        // selected, the frame surrounds just those two, even if the object itself is selected as
        // well.
        bool passed = false;
        if (object->IsShowingPoints() && object->HasEditPoints())
            for (const EditPoint& point : object->GetEditPoints())
                if (point.flags & EditPoint::Selected)
                {
                    callback->AddPoints(&point.point, 1);
                    passed = true;
                }
        if (!passed && object->IsSelected())
            object->GetTightBoundingPoints(callback, scratch);
    }
    for (const TransformProxyObject& proxy : GetBRepTransformProxies())
    {
        const auto* brep = dynamic_cast<const BRep*>(proxy.object.Get());
        // The cast also yields null for an empty proxy, so this one test covers proxies without an
        // object and those of another type.
        if (!proxy.selected || !brep)
            continue;
        // The extent comes from the display mesh vertices, moved by the proxy's matrix. A face
        // that has no meshes yet adds nothing.
        for (const CRefPtr<Face>& face : brep->GetFaces())
            if (const auto& meshes = face->GetMeshes())
                for (const DisplayMesh& mesh : *meshes)
                {
                    const DisplayMeshVertices vertices = mesh.Vertices();
                    for (uint32_t i = 0; i < vertices.count; ++i)
                    {
                        const DisplayMeshVertex& v = vertices.vertices[i];
                        const BasePoint3D<double> p =
                            proxy.matrix.Transform(BasePoint3D<double>{v.x, v.y, v.z}).Dehomogenize();
                        callback->AddPoints(&p, 1);
                    }
                }
    }
    for (const TransformProxyObject& proxy : GetCurveTransformProxies())
        if (proxy.selected && proxy.object)
        {
            TransformingCallback moved(*callback, proxy.matrix);
            proxy.object->GetTightBoundingPoints(&moved, scratch);
        }
}

// The common plane of the objects tested in turn; lines alone give none until a second one fixes it.
class PlaneTester
{
public:
    // False when the selection cannot be planar.
    bool TestPlane(const BasePoint3D<double>& point, const BasePoint3D<double>& normal)
    {
        // Built up front for the case where only a line is known so far; the other branches work
        // from the point and normal.
        const BasePlane<double> plane(point, normal);
        if (m_First)
            Take(point, normal);
        else if (m_HasPlane)
        {
            if (!AreCoplanar(m_Point, m_Normal, point, normal))
                return false;
        }
        else if (m_Line && m_Line->IsOnPlane(plane))
        {
            Take(point, normal);
            m_Line = nullptr;
        }
        else
            return false;
        m_First = false;
        return true;
    }

    // A first line is merely remembered, since infinitely many planes pass through it. Once a
    // plane is known, a line has to lie on it; before that, a second line coplanar with the first
    // fixes the plane.
    bool TestLine(const Curve* line)
    {
        if (m_First)
            m_Line = line;
        else if (m_HasPlane)
        {
            if (!line->IsOnPlane(BasePlane<double>(m_Point, m_Normal)))
                return false;
        }
        else if (m_Line)
        {
            BasePoint3D<double> point, normal;
            if (AreCurvesCoplanar(m_Line, line, point, normal))
            {
                Take(point, normal);
                m_Line = nullptr;
            }
        }
        else
            return false;
        m_First = false;
        return true;
    }

    bool HasPlane() const { return m_HasPlane; }
    const BasePoint3D<double>& GetPoint() const { return m_Point; }
    const BasePoint3D<double>& GetNormal() const { return m_Normal; }

private:
    void Take(const BasePoint3D<double>& point, const BasePoint3D<double>& normal)
    {
        m_Point = point;
        m_Normal = normal;
        m_HasPlane = true;
    }

    bool m_First = true;
    bool m_HasPlane = false;
    BasePoint3D<double> m_Point, m_Normal;
    // The undecided line, not owned: the curve must stay alive while the tester is in use. Null
    // once a plane has been taken.
    const Curve* m_Line = nullptr;
};
} // namespace

bool IsEditFrameEnabled()
{
    return GetFrameSettings().showEditFrame;
}

// Defined here, where Curve.h is included, because the header only forward-declares Curve while
// the wheels hold counted references to curves.
GripManager::GripManager() = default;
GripManager::~GripManager() = default;

GripManager& GetGripManager()
{
    // Created on the first call and shared by all callers from then on, so highlight, drag and
    // wheel state persist between calls.
    static GripManager manager;
    return manager;
}

// The grips are screen-sized: they have no extent of their own apart from a view, which zoom fitting asks
// for through GetObjectFrameBoundingBox.  The rotation wheels do, while they show.
bool GripManager::GetBoundingBox(BoundingBox& box)
{
    if (!m_Wheels.active)
        return false;
    // Wheel slots may be empty; only those holding a curve contribute. The boxes are united into
    // the caller's box, not written over it.
    for (const CRefPtr<Curve>& wheel : m_Wheels.curves)
        if (wheel)
        {
            BoundingBox one;
            if (wheel->GetBoundingBox(one))
                box.Union(one);
        }
    return box.valid;
}

bool GripManager::GetTightBoundingPoints(IBoundingPointCallback* callback, Buffer<BasePoint3D<double>>& scratch)
{
    // Nothing to add is not a failure: true lets the gathering go on with other providers, and
    // false is kept for a wheel that stopped it.
    if (!m_Wheels.active)
        return true;
    for (const CRefPtr<Curve>& wheel : m_Wheels.curves)
        if (wheel && !wheel->GetTightBoundingPoints(callback, scratch))
            return false;
    return true;
}

bool GripManager::FindSelectionPlane(BasePoint3D<double>& point, BasePoint3D<double>& normal) const
{
    const GeometryDatabase* database = GetGeometryDatabase();
    if (!database)
        return false;
    PlaneTester tester;
    std::vector<const PointObject*> points;
    for (const CRefPtr<GeomObjectBase>& ref : database->GetObjects())
    {
        const GeomObjectBase* object = ref.Get();
        // An object takes part if it is selected itself or has a selected edit point; hidden ones
        // are passed over as in GatherBounds.
        if (object->IsHidden() || (!object->IsSelected() && !HasSelectedEditPoint(object)))
            continue;
        if (const auto* pointObject = dynamic_cast<const PointObject*>(object))
        {
            // Points cannot define the plane here, so they are set aside and checked once the
            // other objects have settled it, whatever their order in the database.
            points.push_back(pointObject);
            continue;
        }
        BasePoint3D<double> p, n;
        if (const auto* curve = dynamic_cast<const Curve*>(object))
        {
            if (curve->IsPlanar(p, n))
            {
                if (!tester.TestPlane(p, n))
                    return false;
            }
            else if (!curve->IsLine() || !tester.TestLine(curve))
                return false;
        }
        else if (const auto* brep = dynamic_cast<const BRep*>(object))
        {
            // Only a BRep made of a single planar face has a plane to offer; a box with six faces
            // makes the selection non-planar.
            if (brep->GetFaces().size() != 1 || !brep->GetFaces().front()->IsPlanar(p, n) ||
                !tester.TestPlane(p, n))
                return false;
        }
        else
            return false;
    }
    // Points alone or a single line end here without a plane.
    if (!tester.HasPlane())
        return false;
    const BasePlane<double> plane(tester.GetPoint(), tester.GetNormal());
    for (const PointObject* object : points)
        if (!IsPointOnPlane(plane, object->GetPoint()))
            return false;
    point = tester.GetPoint();
    normal = tester.GetNormal();
    return true;
}

void GripManager::Update()
{
    // A drag in progress freezes the frame, which DragUpdateGrips moves instead. The two force
    // flags lift only this guard; the revision check below still applies to them.
    if (!m_ForceUpdateAtDragStart && !m_ForceUpdateAtDragFinish && InDrag())
        return;
    const uint64_t revision = GetSelectionRevision();
    const GeometryDatabase* database = GetGeometryDatabase();
    const uint64_t serial = database ? database->GetSerial() : 0;
    // Both values must match, because two documents can happen to have the same selection
    // revision.
    if (revision == m_SelectionRevision && serial == m_DatabaseSerial)
        return;
    // Cleared before the work starts, so that the early returns here and in SetFrameFromSelection
    // leave no frame showing.
    m_Valid = false;
    // Outside selection mode the revision is not kept, so the frame is made again on return.
    if (!InSelectionMode())
        return;
    SetFrameFromSelection();
    // Stored even when the selection produced no frame, so an empty selection is not measured
    // again on each call.
    m_SelectionRevision = revision;
    m_DatabaseSerial = serial;
}

void GripManager::SetFrameFromSelection()
{
    // A frame the user rotated stays rotated only while a grip drag keeps it.
    if ((!m_KeepFrame && !m_ForceUpdateAtDragFinish) || IsWorldOriented(m_Frame))
    {
        // This puts the origin back as well, which the previous update had moved to the box
        // centre, so coordinates in the frame are world coordinates again.
        m_Frame = c_WorldXY;
        m_FrameRotated = false;
    }
    m_IsPlanar = false;
    BasePoint3D<double> point, normal;
    if (FindSelectionPlane(point, normal))
    {
        // The user's rotated frame is reused when its z axis is nearly parallel to the plane's
        // normal, in either direction. Otherwise a fresh frame is derived from the normal.
        if (m_FrameRotated && std::abs(m_Frame.zaxis.Dot(normal)) > c_CosOneDegree)
            m_PlanarFrame = m_Frame;
        else
            m_PlanarFrame = GetCPlaneForNormal(normal, true);
        m_IsPlanar = true;
    }

    Buffer<BasePoint3D<double>> scratch;
    scratch.reserve(128);
    BoundsGatherer gatherer(m_Frame);
    GatherBounds(&gatherer, scratch);
    m_WorldBox = gatherer.world;
    m_CPlaneBox = gatherer.cplane;
    // Kept together with the box measured in it, since the box coordinates mean nothing in another
    // plane.
    m_CPlane = gatherer.GetCPlane();
    // The eight corners are stored separately from min and max and have to be refreshed before
    // GetGripData reads them.
    m_WorldBox.UpdateBoxPoints();
    m_CPlaneBox.UpdateBoxPoints();
    // An empty selection or a single location, such as one point object, has no extent to put a
    // frame around, and m_Valid stays false.
    if (!m_WorldBox.valid || m_WorldBox.min == m_WorldBox.max)
        return;

    m_Valid = true;
    const BoundingBox& inFrame = gatherer.plane;
    const BasePoint3D<double> centre = (inFrame.min + inFrame.max) * 0.5;
    // The box is in frame coordinates, so its centre is evaluated back into world space. With min
    // (2, 0, 0) and max (6, 4, 0) the origin goes to frame point (4, 2, 0) and the extents are 4,
    // 4 and 0.
    m_Frame.origin = m_Frame.Evaluate(centre.x, centre.y, centre.z);
    const BasePoint3D<double> extent = inFrame.max - inFrame.min;
    m_FrameSize[0] = extent.x;
    m_FrameSize[1] = extent.y;
    m_FrameSize[2] = extent.z;
    // The grips have new places, so an earlier highlight no longer applies.
    std::fill(std::begin(m_GripSelected), std::end(m_GripSelected), 0);
    m_GripSelectionViewport = nullptr;
    if (!m_IsPlanar)
        return;

    // The planar frame's centre and extents, measured along its own axes.
    BasePoint3D<double> size;
    // The first two cases reuse boxes that are already measured; only a plane with other axes
    // needs a second pass over the selection.
    if (IsWorldOriented(m_PlanarFrame))
    {
        m_PlanarFrame.origin = (m_WorldBox.min + m_WorldBox.max) * 0.5;
        size = m_WorldBox.max - m_WorldBox.min;
    }
    else if (m_PlanarFrame.xaxis == m_Frame.xaxis && m_PlanarFrame.yaxis == m_Frame.yaxis)
    {
        // Relies on m_Frame.origin having been moved to the box centre above.
        m_PlanarFrame.origin = m_Frame.origin;
        size = extent;
    }
    else
    {
        BoundsGatherer again(m_PlanarFrame);
        GatherBounds(&again, scratch);
        const BasePoint3D<double> c = (again.plane.min + again.plane.max) * 0.5;
        m_PlanarFrame.origin = m_PlanarFrame.Evaluate(c.x, c.y, c.z);
        size = again.plane.max - again.plane.min;
    }
    m_PlanarFrameSize[0] = size.x;
    m_PlanarFrameSize[1] = size.y;
    m_PlanarFrameSize[2] = size.z;
}

bool GripManager::GetGripData(Viewport* viewport, GripData& data)
{
    if (!viewport)
        return false;
    // The viewport pointer is turned into the same type wherever it serves as a key. Keys are
    // compared as bare addresses, and another base type could give a different address for the
    // same viewport.
    return GetGripData(viewport->GetView(), viewport->GetType() == Viewport_3D,
                       static_cast<const SelectionViewport*>(viewport), data);
}

bool GripManager::GetGripData(const View& view, bool is3D, const void* key, GripData& data)
{
    if (!m_Valid)
        return false;
    data = GripData();
    // Only the viewport whose grip was highlighted shows it; others, and callers passing a null
    // key, get the cleared array.
    if (key && key == m_GripSelectionViewport)
        std::copy(std::begin(m_GripSelected), std::end(m_GripSelected), data.selected);
    data.fromCorner = m_FromCorner;
    bool centred = true;
    if (is3D)
    {
        // In 3D the frame lies in the selection's own plane, so a selection without one shows no
        // frame there.
        if (!m_IsPlanar)
            return false;
        data.frame = m_PlanarFrame;
        data.width = m_PlanarFrameSize[0];
        data.height = m_PlanarFrameSize[1];
    }
    else if (m_FrameRotated && std::abs(view.Direction.Dot(m_Frame.zaxis)) > 0.999847)
    {
        data.frame = m_Frame;
        data.width = m_FrameSize[0];
        data.height = m_FrameSize[1];
    }
    else
    {
        // Screen-aligned: the box measured along the construction plane when it faces the view, else the
        // world box, seen in the camera's frame.
        bool right = false, up = false;
        // Both screen axes must run along some construction plane axis, in either direction. With
        // a plane turned 45 degrees in a top view the best dot product is about 0.707, so the
        // world box is used.
        for (const BasePoint3D<double>* axis : {&m_CPlane.xaxis, &m_CPlane.yaxis, &m_CPlane.zaxis})
        {
            right = right || std::abs(axis->Dot(view.RightAxis)) > c_CosOneDegree;
            up = up || std::abs(axis->Dot(view.TrueUpAxis)) > c_CosOneDegree;
        }
        BasePoint3D<double> corners[8];
        for (int i = 0; i < 8; ++i)
            corners[i] = (right && up) ? m_CPlane.Evaluate(m_CPlaneBox.corners[i].x, m_CPlaneBox.corners[i].y,
                                                           m_CPlaneBox.corners[i].z)
                                       : m_WorldBox.corners[i];
        // A plane at the camera with the screen's right and up as its axes, so the box's x and y
        // extents below become the frame's width and height.
        const BaseParamPlane<double> camera(view.Camera, view.RightAxis, view.TrueUpAxis,
                                            view.RightAxis.Cross(view.TrueUpAxis));
        BoundingBox box;
        for (const BasePoint3D<double>& corner : corners)
        {
            const BasePoint3D<double> p = camera.ConvertCoordinateBasis(corner);
            box.Union(&p, 1);
        }
        data.frame = camera;
        // Already the lower left corner, at the middle of the depth range, which is why centred is
        // switched off.
        data.frame.origin = camera.Evaluate(box.min.x, box.min.y, (box.min.z + box.max.z) / 2);
        data.width = box.max.x - box.min.x;
        data.height = box.max.y - box.min.y;
        centred = false;
    }
    // The stored frames have their origin at the centre, while grip data starts from a corner. A
    // frame 10 wide and 4 high moves back by 5 along x and 2 along y.
    if (centred)
        data.frame.origin =
            data.frame.origin - data.frame.xaxis * (data.width / 2) - data.frame.yaxis * (data.height / 2);
    return true;
}

bool GripManager::SetGripSelection(const void* key, int grip)
{
    // A grip that is already highlighted also returns false, so callers can take true to mean that
    // something changed.
    if (!m_Valid || grip < 0 || grip >= c_GripCount || m_GripSelected[grip])
        return false;
    std::fill(std::begin(m_GripSelected), std::end(m_GripSelected), 0);
    m_GripSelected[grip] = 1;
    m_GripSelectionViewport = key;
    return true;
}

bool GripManager::ClearGripSelection()
{
    // Returns false when nothing was highlighted, for the same reason.
    if (!m_Valid ||
        std::none_of(std::begin(m_GripSelected), std::end(m_GripSelected), [](uint8_t s) { return s; }))
        return false;
    std::fill(std::begin(m_GripSelected), std::end(m_GripSelected), 0);
    m_GripSelectionViewport = nullptr;
    return true;
}

// Brings the frame up to date although the drag may already count as running, then records the
// boxes and origins that DragUpdateGrips starts from. Must come before the first DragUpdateGrips
// call.
void GripManager::StartDragUpdateGrips()
{
    m_ForceUpdateAtDragStart = true;
    Update();
    m_ForceUpdateAtDragStart = false;
    if (!m_Valid)
        return;
    m_DragStartWorldBox = m_WorldBox;
    m_DragStartCPlaneBox = m_CPlaneBox;
    m_DragStartFrameOrigin = m_Frame.origin;
    m_DragStartPlanarFrameOrigin = m_PlanarFrame.origin;
}

// The matrix is the whole movement since the drag began, not a step: the boxes and origins are
// recomputed from the recorded start each time. Matrices translating by 2 and then by 5 leave the
// frame at 5, not 7.
void GripManager::DragUpdateGrips(const BaseMatrix<double>& matrix)
{
    if (!m_Valid)
        return;
    // The translation is read from the fourth row; any rotation or scaling in the matrix is
    // ignored.
    const BasePoint3D<double> t{matrix.m[3][0], matrix.m[3][1], matrix.m[3][2]};
    // Converted as a vector, without the plane's origin, because a displacement and not a position
    // is added to the box.
    const BasePoint3D<double> inCPlane = m_CPlane.ConvertVectorBasis(t);
    m_WorldBox = m_DragStartWorldBox;
    m_WorldBox.min += t;
    m_WorldBox.max += t;
    m_WorldBox.UpdateBoxPoints();
    m_CPlaneBox = m_DragStartCPlaneBox;
    m_CPlaneBox.min += inCPlane;
    m_CPlaneBox.max += inCPlane;
    m_CPlaneBox.UpdateBoxPoints();
    m_Frame.origin = m_DragStartFrameOrigin + t;
    m_PlanarFrame.origin = m_DragStartPlanarFrameOrigin + t;
}

// The flag lets Update through while the drag still counts as running, and also makes
// SetFrameFromSelection keep a frame the user rotated.
void GripManager::FinishDragUpdateGrips()
{
    m_ForceUpdateAtDragFinish = true;
    Update();
    m_ForceUpdateAtDragFinish = false;
}

bool ObjectFrameHitTest(const View& view, bool is3D, const void* key, int x, int y, GripData& data, int& grip,
                        double& distance)
{
    grip = -1;
    GripManager& manager = GetGripManager();
    // No update is made here, so the test runs against the frame as last computed.
    if (!manager.IsValid() || !manager.GetGripData(view, is3D, key, data))
        return false;
    // Rounded to whole pixels: a radius of 5 gives 7.5, hence 8. The comparison below uses squares
    // and is strict, so a grip exactly 8 pixels away is missed.
    const double tolerance = std::rint(1.5 * GetSelectionSettings().hitTestRadius);
    double distance2 = 0;
    int nearest = -1;
    HitTestGrips(view, {double(x), double(y)}, data, distance2, nearest);
    if (nearest < 0 || nearest >= c_GripCount || !(distance2 < tolerance * tolerance))
        return false;
    grip = nearest;
    distance = std::sqrt(distance2);
    return true;
}

bool ObjectFrameHitTest(Viewport* viewport, int x, int y, GripData& data, int& grip, double& distance)
{
    // Set before the null check, so the caller finds -1 after a failure of either kind.
    grip = -1;
    if (!viewport)
        return false;
    return ObjectFrameHitTest(viewport->GetView(), viewport->GetType() == Viewport_3D,
                              static_cast<const SelectionViewport*>(viewport), x, y, data, grip, distance);
}

bool SetObjectFrameGripsSelection(Viewport* viewport, int grip)
{
    return GetGripManager().SetGripSelection(static_cast<const SelectionViewport*>(viewport), grip);
}

bool ClearObjectFrameGripsSelection()
{
    return GetGripManager().ClearGripSelection();
}

bool GetObjectFrameBoundingBox(Viewport* viewport, BoundingBox& box, const BaseMatrix<double>* matrix)
{
    GripManager& manager = GetGripManager();
    if (!IsEditFrameEnabled() || !viewport)
        return false;
    // Zoom fitting may ask before anything else has refreshed the frame, so it is updated first.
    manager.Update();
    GripData data;
    return manager.IsValid() && manager.GetGripData(viewport, data) &&
           GetGripsBoundingBox(viewport->GetView(), data, box, matrix);
}

bool GetGripCachedGeometryBoundingBox(BoundingBox& box)
{
    GripManager& manager = GetGripManager();
    if (!IsEditFrameEnabled())
        return false;
    manager.Update();
    if (!manager.IsValid())
        return false;
    // Taken from the stored box, so repeated calls with an unchanged selection do not measure the
    // objects again. On failure the caller's box is left untouched.
    box = manager.GetCPlaneBox();
    return true;
}

// Hands out the manager's own list, not a copy, so changes made by a caller stay for the next one.
std::vector<BasePoint3D<double>>& GetGripsSnapPoints()
{
    return GetGripManager().GetSnapPoints();
}

void StartDragUpdateGrips()
{
    GetGripManager().StartDragUpdateGrips();
}

void DragUpdateGrips(const BaseMatrix<double>& matrix)
{
    GetGripManager().DragUpdateGrips(matrix);
}

void FinishDragUpdateGrips()
{
    GetGripManager().FinishDragUpdateGrips();
}
