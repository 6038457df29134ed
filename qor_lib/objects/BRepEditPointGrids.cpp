// Building the shared edit point list of a B-rep: each face's control net gets a grid of edit point
// indices; nets that meet along a whole untrimmed side, or at a surface corner, share the indices there, and
// collapsed sides and the closing rows and columns of closed and periodic surfaces repeat indices.

#include "objects/BRepEditPoints.h"

#include "objects/Face.h"
#include "objects/SurfaceSides.h"

#include "kernel/KernelAttributes.h"
#include "kernel/KernelConstruction.h"
#include "kernel/NLibRecords.h"
#include "kernel/SurfaceUtilities.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"

#include <memory>
#include <optional>
#include <unordered_map>

namespace
{
constexpr int32_t c_NeedsPoint = -1;
constexpr int32_t c_Repeat = -2;
constexpr double c_SamePointSquared = 1e-12;

enum SideForm
{
    Form_Singular = 1,
    Form_Closed = 2,
    Form_Periodic = 3,
};

// One face's control net and its grid of edit point indices.
struct Net
{
    const Face* face = nullptr;
    const IwFace* kernelFace = nullptr;
    const IwBSplineSurface* surface = nullptr;
    long countU = 0, countV = 0, degreeU = 0, degreeV = 0;
    int forms[4] = {0, 0, 0, 0};
    std::vector<BasePoint3D<double>> points;
    std::vector<int32_t> grid;
    bool done = false;

    size_t Position(long i, long j) const { return size_t(j) * size_t(countU) + size_t(i); }
    // The grid positions of a side, in the order its parameter grows.
    std::vector<size_t> Side(int side) const
    {
        std::vector<size_t> positions;
        const bool alongV = side < 2;
        const long count = alongV ? countV : countU;
        for (long k = 0; k < count; ++k)
        {
            switch (side)
            {
            case SurfaceEdge_UMin:
                positions.push_back(Position(0, k));
                break;
            case SurfaceEdge_UMax:
                positions.push_back(Position(countU - 1, k));
                break;
            case SurfaceEdge_VMin:
                positions.push_back(Position(k, 0));
                break;
            default:
                positions.push_back(Position(k, countV - 1));
                break;
            }
        }
        return positions;
    }
    // Sides 0 and 1 run in v, so their degree and form along them are those of the v direction (side 3's
    // form); sides 2 and 3 run in u (side 0's form).
    long DegreeAlong(int side) const { return side < 2 ? degreeV : degreeU; }
    int FormAlong(int side) const { return side < 2 ? forms[3] : forms[0]; }
    size_t CornerPosition(SurfaceCorner_Type corner) const
    {
        switch (corner)
        {
        case SurfaceCorner_UMinVMin:
            return Position(0, 0);
        case SurfaceCorner_UMinVMax:
            return Position(0, countV - 1);
        case SurfaceCorner_UMaxVMax:
            return Position(countU - 1, countV - 1);
        default:
            return Position(countU - 1, 0);
        }
    }
};

using NetMap = std::unordered_map<const IwFace*, Net>;

bool IsAllowedEdge(const IwEdge* edge)
{
    IwTArray<IwEdgeuse*> uses;
    edge->GetEdgeuses(uses);
    return uses.IsEmpty() || edge->IsDegenerate() || edge->IsLamina() || edge->IsManifold();
}

const IwFace* FaceOf(const IwEdgeuse* use)
{
    const IwLoopuse* loopuse = use ? use->GetLoopuse() : nullptr;
    const IwFaceuse* faceuse = loopuse ? loopuse->GetFaceuse() : nullptr;
    return faceuse ? faceuse->GetFace() : nullptr;
}

bool IsSameSideUse(const IwEdgeuse* use)
{
    const IwLoopuse* loopuse = use->GetLoopuse();
    const IwFaceuse* faceuse = loopuse ? loopuse->GetFaceuse() : nullptr;
    return faceuse && faceuse->GetOrientation() == IW_OT_SAME;
}

// The use of the edge by the face side across from this use: another face when there is one, else the
// other use of this face (a seam); null for an edge with no use beyond this one and its mate.
const IwEdgeuse* Radial(const IwEdgeuse* use)
{
    IwTArray<IwEdgeuse*> uses;
    use->GetEdge()->GetEdgeuses(uses);
    const IwEdgeuse* seam = nullptr;
    for (const IwEdgeuse* other : uses)
    {
        if (other == use || other == use->GetMate() || !IsSameSideUse(other))
            continue;
        if (FaceOf(other) != FaceOf(use))
            return other;
        seam = seam ? seam : other;
    }
    return seam;
}

const IwBSplineCurve* TrimCurve(const IwEdgeuse* use)
{
    const IwCurve* curve = use->GetParameterSpaceCurve();
    return curve && curve->IsKindOf(IW_TYPE_BSPLINE_CURVE) ? static_cast<const IwBSplineCurve*>(curve)
                                                           : nullptr;
}

// The corner of the net's domain at which the use's trim curve touches the vertex, if it is one.
std::optional<SurfaceCorner_Type> CornerAt(const Net& net, const IwEdgeuse* use, const IwVertex* vertex)
{
    const IwBSplineCurve* curve = TrimCurve(use);
    const IwEdge* edge = use->GetEdge();
    if (!curve || (edge->GetStartVertex() != vertex && edge->GetEndVertex() != vertex))
        return std::nullopt;
    // The trim curve runs with its edge.
    const IwExtent1d interval = curve->GetNaturalInterval();
    IwPoint3d uv;
    if (curve->EvaluatePoint(edge->GetStartVertex() == vertex ? interval.min : interval.max, uv) !=
        IW_SUCCESS)
        return std::nullopt;
    const IwExtent2d d = net.surface->GetNaturalUVDomain();
    const double corners[4][2] = {
        {d.u.min, d.v.min}, {d.u.min, d.v.max}, {d.u.max, d.v.max}, {d.u.max, d.v.min}};
    for (int i = 0; i < 4; ++i)
    {
        const double du = uv.x - corners[i][0], dv = uv.y - corners[i][1];
        if (du * du + dv * dv < c_SamePointSquared)
            return static_cast<SurfaceCorner_Type>(i);
    }
    return std::nullopt;
}

// The index an already built net other than the two given holds at a surface corner on the vertex.
std::optional<int32_t> SharedCornerIndex(const NetMap& nets, const IwVertex* vertex, const IwFace* self,
                                         const IwFace* across)
{
    IwTArray<IwEdge*> edges;
    vertex->GetEdges(edges);
    for (const IwEdge* edge : edges)
    {
        IwTArray<IwEdgeuse*> uses;
        edge->GetEdgeuses(uses);
        for (const IwEdgeuse* use : uses)
        {
            const IwFace* face = FaceOf(use);
            if (face == self || face == across || !IsSameSideUse(use))
                continue;
            const auto found = nets.find(face);
            if (found == nets.end() || !found->second.done)
                continue;
            if (const std::optional<SurfaceCorner_Type> corner = CornerAt(found->second, use, vertex))
                return found->second.grid[found->second.CornerPosition(*corner)];
        }
    }
    return std::nullopt;
}

// The control net, the side forms and a grid with the repeats marked (construction steps a to c).
bool PrepareNet(const IwFace* kernelFace, Net& net)
{
    net.kernelFace = kernelFace;
    net.face = dynamic_cast<const Face*>(GetQorPointer(kernelFace));
    if (!net.face)
        return false;
    const IwSurface* surface = kernelFace->GetSurface();
    if (!surface || !surface->IsKindOf(IW_TYPE_BSPLINE_SURFACE))
        return true; // no control points to offer; a neighbour sharing a side with it fails on the counts
    net.surface = static_cast<const IwBSplineSurface*>(surface);
    net.degreeU = net.surface->GetDegreeU();
    net.degreeV = net.surface->GetDegreeV();
    for (int side = 0; side < 4; ++side)
        net.forms[side] = net.face->GetSurfaceEdgeForm(side);

    const int unclamp = PeriodicUnclampDirection(*net.face);
    if (unclamp >= 0)
    {
        std::unique_ptr<IwBSplineSurface> open(NewIwBSplineSurface(net.surface));
        if (!open || !UnclampSurface(open.get(), unclamp))
            return false;
        GetControlPoints(open.get(), net.points, false, &net.countU, &net.countV);
    }
    else
    {
        GetControlPoints(net.surface, net.points, false, &net.countU, &net.countV);
    }
    const long nu = net.countU, nv = net.countV;
    if (nu < 2 || nv < 2)
        return false;
    net.grid.assign(size_t(nu) * size_t(nv), c_NeedsPoint);

    const auto column = [&](long i)
    {
        for (long j = 0; j < nv; ++j)
            net.grid[net.Position(i, j)] = c_Repeat;
    };
    const auto row = [&](long j)
    {
        for (long i = 0; i < nu; ++i)
            net.grid[net.Position(i, j)] = c_Repeat;
    };
    if (net.forms[0] == Form_Singular)
        column(0);
    if (net.forms[1] == Form_Singular)
        column(nu - 1);
    if (net.forms[2] == Form_Singular)
        row(0);
    if (net.forms[3] == Form_Singular)
        row(nv - 1);
    if (net.forms[0] == Form_Closed)
        column(nu - 1);
    else if (net.forms[0] == Form_Periodic)
        for (long k = 0; k < net.degreeU && k < nu; ++k)
            column(nu - 1 - k);
    if (net.forms[3] == Form_Closed)
        row(nv - 1);
    else if (net.forms[3] == Form_Periodic)
        for (long k = 0; k < net.degreeV && k < nv; ++k)
            row(nv - 1 - k);
    return true;
}

bool SidesMatch(const Net& a, int sideA, const Net& b, int sideB, bool& reversed)
{
    const std::vector<size_t> pa = a.Side(sideA), pb = b.Side(sideB);
    if (pa.size() != pb.size() || a.DegreeAlong(sideA) != b.DegreeAlong(sideB) ||
        (a.FormAlong(sideA) == Form_Periodic) != (b.FormAlong(sideB) == Form_Periodic) ||
        (a.FormAlong(sideA) == Form_Closed) != (b.FormAlong(sideB) == Form_Closed))
        return false;
    const auto all = [&](bool backwards)
    {
        for (size_t k = 0; k < pa.size(); ++k)
        {
            const size_t other = pb[backwards ? pb.size() - 1 - k : k];
            const BasePoint3D<double> d = a.points[pa[k]] - b.points[other];
            if (d.Dot(d) > c_SamePointSquared)
                return false;
        }
        return true;
    };
    if (all(false))
    {
        reversed = false;
        return true;
    }
    reversed = true;
    return all(true);
}

// Step d: indices shared with the faces across this face's edges.
bool ShareAlongEdges(NetMap& nets, Net& net)
{
    const IwFaceuse* faceuse = net.kernelFace->GetFaceuse(IW_OT_SAME);
    if (!faceuse)
        return true;
    IwTArray<IwLoopuse*> loopuses;
    faceuse->GetLoopuses(loopuses);
    for (const IwLoopuse* loopuse : loopuses)
    {
        IwTArray<IwEdgeuse*> uses;
        loopuse->GetEdgeuses(uses);
        for (const IwEdgeuse* use : uses)
        {
            const IwEdgeuse* radial = Radial(use);
            const IwFace* across = FaceOf(radial);
            if (!radial || across == net.kernelFace)
                continue;
            const auto found = nets.find(across);
            if (found == nets.end() || !found->second.face || !found->second.surface || !net.surface)
                return false;
            Net& other = found->second;
            const IwBSplineCurve* trim = TrimCurve(use);
            const IwBSplineCurve* otherTrim = TrimCurve(radial);
            SurfaceEdge_Type side, otherSide;
            bool reversed = false;
            if (!trim || !otherTrim || !IsSurfaceEdge(net.surface, trim, side) ||
                !IsSurfaceEdge(other.surface, otherTrim, otherSide) ||
                !SidesMatch(net, side, other, otherSide, reversed))
                return false;
            if (other.done)
            {
                const std::vector<size_t> mine = net.Side(side), theirs = other.Side(otherSide);
                for (size_t k = 0; k < mine.size(); ++k)
                    net.grid[mine[k]] = other.grid[theirs[reversed ? theirs.size() - 1 - k : k]];
                continue;
            }
            const IwEdge* edge = use->GetEdge();
            for (const IwVertex* vertex : {edge->GetStartVertex(), edge->GetEndVertex()})
            {
                const std::optional<SurfaceCorner_Type> corner =
                    vertex ? CornerAt(net, use, vertex) : std::nullopt;
                if (!corner)
                    continue;
                if (const std::optional<int32_t> index =
                        SharedCornerIndex(nets, vertex, net.kernelFace, across))
                    net.grid[net.CornerPosition(*corner)] = *index;
            }
        }
    }
    return true;
}

int32_t NewPoint(std::vector<EditPoint>& points, const BasePoint3D<double>& at)
{
    points.push_back({at, 0});
    return static_cast<int32_t>(points.size() - 1);
}

// Step f: one point for each collapsed side, then the closing columns and rows repeat the opening ones.
void ResolveRepeats(Net& net, std::vector<EditPoint>& points)
{
    const long nu = net.countU, nv = net.countV;
    const size_t lastU = size_t(nu - 1), lastV = size_t(nv - 1);
    struct Ends
    {
        int side;
        size_t i0, j0, i1, j1;
    };
    const Ends singular[] = {
        {0, 0, 0, 0, lastV}, {3, 0, lastV, lastU, lastV}, {1, lastU, lastV, lastU, 0}, {2, 0, 0, lastU, 0}};
    for (const Ends& ends : singular)
    {
        if (net.forms[ends.side] != Form_Singular)
            continue;
        const size_t first = net.Position(long(ends.i0), long(ends.j0));
        const size_t second = net.Position(long(ends.i1), long(ends.j1));
        const int32_t index = net.grid[first] >= 0    ? net.grid[first]
                              : net.grid[second] >= 0 ? net.grid[second]
                                                      : NewPoint(points, net.points[first]);
        for (size_t position : net.Side(ends.side))
            net.grid[position] = index;
    }
    const long wrapU = net.forms[0] == Form_Closed ? 1 : net.forms[0] == Form_Periodic ? net.degreeU : 0;
    for (long j = 0; j < nv; ++j)
        for (long k = 0; k < wrapU && k < nu; ++k)
        {
            int32_t& entry = net.grid[net.Position(nu - wrapU + k, j)];
            if (entry == c_Repeat)
                entry = net.grid[net.Position(k, j)];
        }
    const long wrapV = net.forms[3] == Form_Closed ? 1 : net.forms[3] == Form_Periodic ? net.degreeV : 0;
    for (long i = 0; i < nu; ++i)
        for (long k = 0; k < wrapV && k < nv; ++k)
        {
            int32_t& entry = net.grid[net.Position(i, nv - wrapV + k)];
            if (entry == c_Repeat)
                entry = net.grid[net.Position(i, k)];
        }
}
} // namespace

int PeriodicUnclampDirection(const Face& face)
{
    const bool u = face.GetSurfaceEdgeForm(SurfaceEdge_UMin) == Form_Periodic;
    const bool v = face.GetSurfaceEdgeForm(SurfaceEdge_VMax) == Form_Periodic;
    return u && v ? 2 : u ? 0 : v ? 1 : -1;
}

bool BuildEditPointGrids(const IwBrep* brep, std::vector<EditPoint>& points,
                         std::vector<std::vector<int32_t>>& grids)
{
    points.clear();
    grids.clear();
    if (!brep)
        return false;
    IwTArray<IwEdge*> edges;
    brep->GetEdges(edges);
    for (const IwEdge* edge : edges)
        if (!IsAllowedEdge(edge))
            return false;

    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    NetMap nets;
    for (const IwFace* face : faces)
        if (face->GetCFace() || !PrepareNet(face, nets[face]))
            return false;

    std::vector<EditPoint> collected;
    collected.reserve(1000);
    for (const IwFace* face : faces)
    {
        Net& net = nets[face];
        if (!ShareAlongEdges(nets, net))
            return false;
        net.done = true;
        if (net.grid.empty())
            continue;
        for (size_t k = 0; k < net.grid.size(); ++k)
            if (net.grid[k] == c_NeedsPoint)
                net.grid[k] = NewPoint(collected, net.points[k]);
        ResolveRepeats(net, collected);
        for (int32_t index : net.grid)
            if (index < 0)
                return false;
    }
    grids.reserve(faces.GetSize());
    for (const IwFace* face : faces)
        grids.push_back(std::move(nets[face].grid));
    points = std::move(collected);
    return true;
}
