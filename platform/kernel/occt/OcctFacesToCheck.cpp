#include "platform/kernel/occt/OcctFacesToCheck.h"

#include "platform/kernel/occt/OcctFaceCheck.h"
#include "platform/kernel/occt/OcctOuterWireClassifiers.h"
#include "platform/kernel/occt/OcctParallel.h"
#include "platform/kernel/occt/OcctSharedEdges.h"
#include "platform/kernel/occt/OcctSharedWires.h"

#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Tool.hxx>
#include <BndLib_Add2dCurve.hxx>
#include <Bnd_Box2d.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <numeric>
#include <vector>

namespace
{
// Below this many holes a face goes whole: the pairs cost less than its outer wire checked again per part.
constexpr std::size_t c_MinHoles = 16;
// Holes per part at least: the pairs within a part grow with its square, the parts with the outer wire's
// edges checked once per part.
constexpr std::size_t c_MinHolesPerPart = 8;

// The wire's box in the face's parameter plane as the checker makes it before it tests two wires for
// crossings: the boxes of its edges' curves there, each over its edge's range within the curve's own.
Bnd_Box2d WireBox(const TopoDS_Wire& wire, const TopoDS_Face& face, std::size_t& edges)
{
    Bnd_Box2d box;
    edges = 0;
    for (TopExp_Explorer e(wire, TopAbs_EDGE); e.More(); e.Next())
    {
        double first = 0, last = 0;
        const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(TopoDS::Edge(e.Current()), face, first, last);
        if (curve.IsNull())
            return {};
        const Geom2dAdaptor_Curve adaptor(curve);
        BndLib_Add2dCurve::Add(adaptor, std::max(first, adaptor.FirstParameter()),
                               std::min(last, adaptor.LastParameter()), 0., box);
        ++edges;
    }
    return box;
}

double Area(const Bnd_Box2d& box)
{
    double x0, y0, x1, y1;
    box.Get(x0, y0, x1, y1);
    return (x1 - x0) * (y1 - y0);
}

bool Holds(const Bnd_Box2d& outer, const Bnd_Box2d& inner)
{
    double ox0, oy0, ox1, oy1, ix0, iy0, ix1, iy1;
    outer.Get(ox0, oy0, ox1, oy1);
    inner.Get(ix0, iy0, ix1, iy1);
    return ox0 <= ix0 && oy0 <= iy0 && ix1 <= ox1 && iy1 <= oy1;
}

// The groups of holes (indices into boxes) whose boxes meet, directly or through others.
std::vector<std::vector<std::size_t>> MeetingGroups(const std::vector<Bnd_Box2d>& boxes,
                                                    const std::vector<std::size_t>& holes)
{
    std::vector<std::size_t> leader(boxes.size());
    std::iota(leader.begin(), leader.end(), 0);
    auto find = [&](std::size_t i) {
        while (leader[i] != i)
            i = leader[i] = leader[leader[i]];
        return i;
    };
    std::vector<double> left(boxes.size()), right(boxes.size());
    for (std::size_t i : holes)
    {
        double y0, y1;
        boxes[i].Get(left[i], y0, right[i], y1);
    }
    std::vector<std::size_t> byLeft = holes;
    std::sort(byLeft.begin(), byLeft.end(), [&](std::size_t a, std::size_t b) { return left[a] < left[b]; });
    for (std::size_t a = 0; a < byLeft.size(); ++a)
        for (std::size_t b = a + 1; b < byLeft.size() && left[byLeft[b]] <= right[byLeft[a]]; ++b)
            if (!boxes[byLeft[a]].IsOut(boxes[byLeft[b]]))
                leader[find(byLeft[a])] = find(byLeft[b]);
    std::vector<std::vector<std::size_t>> groups;
    std::vector<std::size_t> groupOf(boxes.size(), boxes.size());
    for (std::size_t i : byLeft)
    {
        std::size_t& group = groupOf[find(i)];
        if (group == boxes.size())
        {
            group = groups.size();
            groups.emplace_back();
        }
        groups[group].push_back(i);
    }
    return groups;
}

// Whether the wire alone bounds material on the face's surface (the infinite point lies outside it), as the
// checker tells an outer wire from a hole.
bool BoundsMaterial(const TopoDS_Face& forward, const TopoDS_Wire& wire, const BRep_Builder& builder)
{
    TopoDS_Face alone = TopoDS::Face(forward.EmptyCopied());
    builder.Add(alone, wire);
    return BRepTopAdaptor_FClass2d(alone, Precision::PConfusion()).PerformInfinitePoint() == TopAbs_OUT;
}

// The wire again as a wire of its own over the same edges, as it was placed. The checker's record of a
// wire is not safe for two faces at once (it keeps its vertex map and closure verdict in itself), and it
// checks faces on several threads: every part gets its own outer wire.
TopoDS_Wire OwnWire(const TopoDS_Wire& wire, const BRep_Builder& builder)
{
    TopoDS_Shape stored = wire;
    stored.Orientation(TopAbs_FORWARD);
    stored.Location(TopLoc_Location());
    TopoDS_Wire copy = TopoDS::Wire(stored.EmptyCopied());
    for (TopoDS_Iterator it(stored, Standard_False, Standard_False); it.More(); it.Next())
        builder.Add(copy, it.Value());
    copy.Closed(wire.Closed());
    copy.Location(wire.Location());
    copy.Orientation(wire.Orientation());
    return copy;
}

// The face as parts, or nothing when it goes whole.
std::vector<TopoDS_Face> Parts(const TopoDS_Face& face, const BRep_Builder& builder)
{
    // Fewer children than that many wires hold fewer wires: most faces are told so before any wire is mapped.
    if (face.Infinite() || face.NbChildren() < static_cast<int>(c_MinHoles + 1))
        return {};
    const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
    std::vector<TopoDS_Wire> wires;
    TopTools_MapOfShape seen;
    for (TopoDS_Iterator it(forward); it.More(); it.Next())
    {
        const TopoDS_Shape& wire = it.Value();
        const TopAbs_Orientation orientation = wire.Orientation();
        if (wire.ShapeType() != TopAbs_WIRE || (orientation != TopAbs_FORWARD && orientation != TopAbs_REVERSED) ||
            !seen.Add(wire))
            return {};
        wires.push_back(TopoDS::Wire(wire));
    }
    if (wires.size() < c_MinHoles + 1)
        return {};
    std::vector<Bnd_Box2d> boxes;
    std::vector<std::size_t> edges(wires.size());
    for (std::size_t i = 0; i < wires.size(); ++i)
    {
        boxes.push_back(WireBox(wires[i], face, edges[i]));
        if (boxes.back().IsVoid())
            return {};
    }
    std::size_t outer = 0;
    for (std::size_t i = 1; i < wires.size(); ++i)
        if (Area(boxes[i]) > Area(boxes[outer]))
            outer = i;
    std::vector<std::size_t> holes;
    std::size_t holeEdges = 0;
    for (std::size_t i = 0; i < wires.size(); ++i)
    {
        if (i == outer)
            continue;
        if (!Holds(boxes[outer], boxes[i]) || !(Area(boxes[i]) < Area(boxes[outer])))
            return {};
        holes.push_back(i);
        holeEdges += edges[i];
    }
    // The outer wire is checked again in every part: no more parts than its edges go into the holes'.
    const std::size_t maxParts = std::max<std::size_t>(1, holeEdges / std::max<std::size_t>(1, edges[outer]));
    const std::size_t perPart = std::max(c_MinHolesPerPart, (holes.size() + maxParts - 1) / maxParts);
    if (perPart >= holes.size() || !BoundsMaterial(forward, wires[outer], builder))
        return {};
    std::vector<std::vector<std::size_t>> parts(1);
    for (const std::vector<std::size_t>& group : MeetingGroups(boxes, holes))
    {
        if (parts.back().size() >= perPart)
            parts.emplace_back();
        parts.back().insert(parts.back().end(), group.begin(), group.end());
    }
    if (parts.size() < 2)
        return {};
    std::vector<TopoDS_Face> made;
    for (std::vector<std::size_t>& part : parts)
    {
        // The wires in the face's order, as the checker would meet them.
        part.push_back(outer);
        std::sort(part.begin(), part.end());
        TopoDS_Face piece = TopoDS::Face(forward.EmptyCopied());
        for (std::size_t i : part)
            builder.Add(piece, i == outer && !made.empty() ? OwnWire(wires[i], builder) : wires[i]);
        piece.Orientation(face.Orientation());
        made.push_back(piece);
    }
    return made;
}
} // namespace

bool AddFaceToCheck(const TopoDS_Face& face, const BRep_Builder& builder, TopoDS_Compound& compound)
{
    const std::vector<TopoDS_Face> parts = Parts(face, builder);
    if (parts.empty())
    {
        builder.Add(compound, face);
        return false;
    }
    for (const TopoDS_Face& part : parts)
        builder.Add(compound, part);
    return true;
}

std::vector<TopoDS_Face> DistinctFaces(const TopoDS_Compound& faces)
{
    std::vector<TopoDS_Face> each;
    TopTools_MapOfShape seen;
    for (TopoDS_Iterator it(faces); it.More(); it.Next())
        if (seen.Add(it.Value()))
            each.push_back(TopoDS::Face(it.Value()));
    return each;
}

bool FacesToCheckPass(const TopoDS_Compound& faces)
{
    const std::vector<TopoDS_Face> each = DistinctFaces(faces);
    // The faces, and the parts of one face, share most of their edges: each edge's own steps are taken in the
    // first face holding it.
    const std::vector<OcctEdgeSet> earlier = EdgesOfEarlierFaces(each);
    // The parts of a face share its outer wire whole: its steps in the face are taken in the first part.
    const std::vector<std::vector<TopoDS_Shape>> earlierWires = WiresOfEarlierFaces(each);
    // The parts of a face nest their holes in one outer wire: its classifier is made once.
    OcctOuterWireClassifiers classifiers;
    const int count = static_cast<int>(each.size());
    return IwParallelFor(count, [&](int i) {
               const auto k = static_cast<std::size_t>(i);
               return IsValidFaceAlone(each[k], 1, &earlier[k], nullptr, &classifiers, &earlierWires[k]);
           }) == count;
}
