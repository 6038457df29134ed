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
#include <gp_Pln.hxx>

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

namespace
{
// Planar faces tried as the place the solid is left through, those reaching farthest out first.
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
        struct Planar
        {
            int face;
            gp_Dir normal;
            double reach;
        };
        std::vector<Planar> planar;
        for (int i = 1; i <= faces.Extent(); ++i)
        {
            const TopoDS_Face& face = TopoDS::Face(faces(i));
            // The loose box is enough: the few bounds a ray meets are looked at closely.
            const OcctFaceBound bound(face, false);
            if (!bound.Holds())
                return false;
            boxes.push_back(bound.Box());
            const BRepAdaptor_Surface surface(face, false);
            if (surface.GetType() != GeomAbs_Plane)
                continue;
            const gp_Pln plane = surface.Plane();
            gp_Dir normal = plane.Axis().Direction();
            if (!plane.Direct())
                normal.Reverse();
            if (face.Orientation() == TopAbs_REVERSED)
                normal.Reverse();
            planar.push_back({i - 1, normal, 0});
        }
        for (Planar& each : planar)
        {
            const gp_Pnt origin = BRepAdaptor_Surface(TopoDS::Face(faces(each.face + 1)), false).Plane().Location();
            each.reach = ReachBeyond(boxes, each.face, origin, each.normal);
        }
        std::sort(planar.begin(), planar.end(), [](const Planar& a, const Planar& b) { return a.reach < b.reach; });
        for (std::size_t n = 0; n < std::min(planar.size(), c_Tries); ++n)
        {
            gp_Pnt inside;
            double u = 0, v = 0, param = 0.5;
            if (!BRepClass3d_SolidExplorer::FindAPointInTheFace(TopoDS::Face(faces(planar[n].face + 1)), inside, u, v,
                                                                param))
                continue;
            if (RayLeaves(faces, boxes, planar[n].face, inside, planar[n].normal))
                return true;
        }
        return false;
    }
    catch (const Standard_Failure&)
    {
        return false;
    }
}
