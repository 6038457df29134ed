#include "platform/kernel/occt/OcctOutwardFaces.h"

#include "platform/kernel/occt/OcctFaceBound.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepClass3d_SolidExplorer.hxx>
#include <BRep_Tool.hxx>
#include <IntCurvesFace_Intersector.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Ax1.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

namespace
{
// Faces of a kind tried as the place the solid is left through.
constexpr std::size_t c_Tries = 3;
// Faces whose bounds a ray meets that are intersected with it before the face is given up.
constexpr int c_Intersected = 4;

int Root(std::vector<int>& parent, int i)
{
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}

// One connected shell whose edges (degenerate ones and those inside a face aside) are each used once
// each way, so that its faces all look to the same side of it.
bool OneShellLookingOneWay(const TopoDS_Solid& solid, const TopTools_IndexedMapOfShape& faces)
{
    int shells = 0;
    for (TopoDS_Iterator it(solid); it.More(); it.Next())
        if (it.Value().ShapeType() != TopAbs_SHELL || ++shells > 1)
            return false;
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    std::vector<int> forward, reversed;
    for (int i = 1; i <= faces.Extent(); ++i)
        for (TopExp_Explorer e(faces(i), TopAbs_EDGE); e.More(); e.Next())
        {
            const TopAbs_Orientation orientation = e.Current().Orientation();
            if (orientation != TopAbs_FORWARD && orientation != TopAbs_REVERSED)
                continue;
            if (BRep_Tool::Degenerated(TopoDS::Edge(e.Current())))
                continue;
            const int k = edgeFaces.Add(e.Current(), TopTools_ListOfShape());
            edgeFaces.ChangeFromIndex(k).Append(faces(i));
            forward.resize(edgeFaces.Extent(), 0);
            reversed.resize(edgeFaces.Extent(), 0);
            ++(orientation == TopAbs_FORWARD ? forward : reversed)[k - 1];
        }
    std::vector<int> parent(faces.Extent());
    std::iota(parent.begin(), parent.end(), 0);
    for (int k = 1; k <= edgeFaces.Extent(); ++k)
    {
        if (forward[k - 1] != 1 || reversed[k - 1] != 1)
            return false;
        const TopTools_ListOfShape& users = edgeFaces(k);
        parent[Root(parent, faces.FindIndex(users.First()) - 1)] = Root(parent, faces.FindIndex(users.Last()) - 1);
    }
    for (int i = 0; i < faces.Extent(); ++i)
        if (Root(parent, i) != Root(parent, 0))
            return false;
    return faces.Extent() > 0;
}

// Whether the half-line from `from` along `along` meets the box.
bool RayMeets(const Bnd_Box& box, const gp_Pnt& from, const gp_Dir& along)
{
    if (box.IsVoid())
        return false;
    double low[3], high[3];
    box.Get(low[0], low[1], low[2], high[0], high[1], high[2]);
    const double start[3] = {from.X(), from.Y(), from.Z()}, step[3] = {along.X(), along.Y(), along.Z()};
    double near = 0, far = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 3; ++i)
    {
        if (step[i] == 0)
        {
            if (start[i] < low[i] || start[i] > high[i])
                return false;
            continue;
        }
        double t0 = (low[i] - start[i]) / step[i], t1 = (high[i] - start[i]) / step[i];
        if (t0 > t1)
            std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far)
            return false;
    }
    return true;
}

// How far the bounds of the faces other than `skip` reach beyond the plane through `origin` along `normal`.
double ReachBeyond(const std::vector<Bnd_Box>& boxes, int skip, const gp_Pnt& origin, const gp_Dir& normal)
{
    double reach = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < static_cast<int>(boxes.size()); ++i)
    {
        if (i == skip || boxes[i].IsVoid())
            continue;
        double x0, y0, z0, x1, y1, z1;
        boxes[i].Get(x0, y0, z0, x1, y1, z1);
        // The box corner farthest along the normal.
        const gp_Pnt corner(normal.X() > 0 ? x1 : x0, normal.Y() > 0 ? y1 : y0, normal.Z() > 0 ? z1 : z0);
        reach = std::max(reach, gp_Vec(origin, corner).Dot(gp_Vec(normal)));
    }
    return reach;
}
// Whether the ray meets the face: the classifier's own intersection of a line with a face, which counts
// meeting its boundary too.
bool RayMeets(const TopoDS_Face& face, const gp_Pnt& from, const gp_Dir& along)
{
    IntCurvesFace_Intersector intersector(face, Precision::Confusion());
    intersector.Perform(gp_Lin(from, along), 0, Precision::Infinite());
    return !intersector.IsDone() || intersector.IsParallel() || intersector.NbPnt() > 0;
}

// Whether the ray from `from` along `along` passes clear of every face but `skip`: of their bounds, and
// where it meets a few bounds, of those faces themselves.
bool RayLeaves(const TopTools_IndexedMapOfShape& faces, const std::vector<Bnd_Box>& boxes, int skip,
               const gp_Pnt& from, const gp_Dir& along)
{
    std::vector<int> met;
    for (int i = 0; i < static_cast<int>(boxes.size()); ++i)
    {
        if (i == skip || !RayMeets(boxes[i], from, along))
            continue;
        if (static_cast<int>(met.size()) == c_Intersected)
            return false;
        met.push_back(i);
    }
    return std::none_of(met.begin(), met.end(),
                        [&](int i) { return RayMeets(TopoDS::Face(faces(i + 1)), from, along); });
}

// A face the solid may be left through: the ray from a point inside it along the direction it looks to.
struct Exit
{
    int face;
    // For a planar face, any point of its plane until the point inside the face is found for its try.
    gp_Pnt from;
    gp_Dir along;
    bool found;
    double reach;
};

bool PointInside(const TopoDS_Face& face, gp_Pnt& point, double& u, double& v)
{
    double param = 0.5;
    return BRepClass3d_SolidExplorer::FindAPointInTheFace(face, point, u, v, param);
}

// The point of a cylinder face's axis nearest to `of`, or a sphere face's centre.
gp_Pnt Centre(const BRepAdaptor_Surface& surface, const gp_Pnt& of)
{
    if (surface.GetType() == GeomAbs_Sphere)
        return surface.Sphere().Location();
    const gp_Ax1 axis = surface.Cylinder().Axis();
    const gp_Vec direction(axis.Direction());
    return axis.Location().Translated(direction * gp_Vec(axis.Location(), of).Dot(direction));
}

// Whether a cylinder or sphere face holds the material inside its surface: its normal, with a left-handed
// frame and the face's orientation in it, points away from the axis or the centre. That is the same all
// over the surface, so it is told where the parametrisation is regular.
bool HoldsInside(const BRepAdaptor_Surface& surface, TopAbs_Orientation orientation)
{
    gp_Pnt at;
    gp_Vec alongU, alongV;
    surface.D1(0, 0, at, alongU, alongV);
    gp_Vec normal = alongU.Crossed(alongV);
    if (orientation == TopAbs_REVERSED)
        normal.Reverse();
    return normal.Dot(gp_Vec(Centre(surface, at), at)) > 0;
}

// Where a cylinder or sphere face holds the material inside its surface, the ray from a point of it straight
// away from the axis or the centre only gets farther from them, so it never meets that face again.
std::optional<Exit> ConvexExit(const TopoDS_Face& face, int index)
{
    const BRepAdaptor_Surface surface(face, false);
    gp_Pnt from;
    double u = 0, v = 0;
    if (!HoldsInside(surface, face.Orientation()) || !PointInside(face, from, u, v))
        return std::nullopt;
    const gp_Vec away(Centre(surface, from), from);
    if (away.Magnitude() <= Precision::Confusion())
        return std::nullopt;
    return Exit{index, from, gp_Dir(away), true, 0};
}

// Whether the ray of one of the exits leaves the solid: a few of them are tried, those whose faces lie
// farthest out first.
bool LeavesThroughOne(const TopTools_IndexedMapOfShape& faces, const std::vector<Bnd_Box>& boxes,
                      std::vector<Exit>& exits)
{
    for (Exit& each : exits)
        each.reach = ReachBeyond(boxes, each.face, each.from, each.along);
    std::sort(exits.begin(), exits.end(), [](const Exit& a, const Exit& b) { return a.reach < b.reach; });
    for (std::size_t n = 0; n < std::min(exits.size(), c_Tries); ++n)
    {
        Exit& each = exits[n];
        double u = 0, v = 0;
        if (!each.found && !PointInside(TopoDS::Face(faces(each.face + 1)), each.from, u, v))
            continue;
        if (RayLeaves(faces, boxes, each.face, each.from, each.along))
            return true;
    }
    return false;
}
} // namespace

bool OcctFacesLookOutwards(const TopoDS_Solid& solid)
{
    try
    {
        TopTools_IndexedMapOfShape faces;
        for (TopExp_Explorer f(solid, TopAbs_FACE); f.More(); f.Next())
            faces.Add(f.Current());
        if (!OneShellLookingOneWay(solid, faces))
            return false;
        std::vector<Bnd_Box> boxes;
        std::vector<Exit> planar;
        std::vector<int> rounded;
        for (int i = 1; i <= faces.Extent(); ++i)
        {
            const TopoDS_Face& face = TopoDS::Face(faces(i));
            // The loose box is enough: the few bounds a ray meets are looked at closely.
            const OcctFaceBound bound(face, false);
            if (!bound.Holds())
                return false;
            boxes.push_back(bound.Box());
            const BRepAdaptor_Surface surface(face, false);
            if (surface.GetType() == GeomAbs_Cylinder || surface.GetType() == GeomAbs_Sphere)
                rounded.push_back(i - 1);
            if (surface.GetType() != GeomAbs_Plane)
                continue;
            const gp_Pln plane = surface.Plane();
            gp_Dir normal = plane.Axis().Direction();
            if (!plane.Direct())
                normal.Reverse();
            if (face.Orientation() == TopAbs_REVERSED)
                normal.Reverse();
            planar.push_back({i - 1, plane.Location(), normal, false, 0});
        }
        if (LeavesThroughOne(faces, boxes, planar))
            return true;
        // Only where no planar face shows the way out: a point of a curved face costs a search of its domain.
        std::vector<Exit> convex;
        for (int i : rounded)
            if (const std::optional<Exit> exit = ConvexExit(TopoDS::Face(faces(i + 1)), i))
                convex.push_back(*exit);
        return LeavesThroughOne(faces, boxes, convex);
    }
    catch (const Standard_Failure&)
    {
        return false;
    }
}
