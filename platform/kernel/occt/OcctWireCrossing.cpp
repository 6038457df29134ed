#include "platform/kernel/occt/OcctWireCrossing.h"

#include "platform/kernel/occt/OcctTrimSpans.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <BndLib_Add2dCurve.hxx>
#include <Bnd_Box2d.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2dInt_GInter.hxx>
#include <IntRes2d_Domain.hxx>
#include <IntRes2d_IntersectionPoint.hxx>
#include <IntRes2d_IntersectionSegment.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <memory>
#include <numeric>
#include <optional>
#include <vector>

namespace
{
// The checker's tolerance for the intersection of two trims, at their ends and along them.
constexpr double c_IntersectionTolerance = 1e-10;

// An edge's trim as the checker loads it: the whole curve, the edge's range within the curve's own, and the
// checker's box of it over that range; with boxes that hold the trim over the range span by span.
struct Trim
{
    TopoDS_Edge edge;
    Handle(Geom2dAdaptor_Curve) curve;
    double first = 0, last = 0;
    Bnd_Box2d box;
    TrimSpans spans;
};

Trim MakeTrim(const TopoDS_Edge& edge, const TopoDS_Face& face)
{
    Trim trim;
    trim.edge = edge;
    trim.curve = new Geom2dAdaptor_Curve(BRep_Tool::CurveOnSurface(edge, face, trim.first, trim.last));
    trim.first = std::max(trim.first, trim.curve->FirstParameter());
    trim.last = std::min(trim.last, trim.curve->LastParameter());
    BndLib_Add2dCurve::Add(*trim.curve, trim.first, trim.last, 0., trim.box);
    trim.spans = SpansOfTrim(*trim.curve, trim.first, trim.last, trim.box);
    return trim;
}

struct WireTrims
{
    TopoDS_Wire wire;
    std::vector<Trim> trims;
    Bnd_Box2d box;
};

// What an intersection of two trims tells of their wires: nothing (the trims are apart), that they cross, or
// that they only touch where they share vertices, which settles the two wires as not crossing.
enum class Finding
{
    Nothing,
    Crossing,
    Touching
};

// The vertices two wires share, as points on the face's surface with their tolerances.
struct SharedVertices
{
    std::vector<gp_Pnt> points;
    std::vector<double> tolerances;
};

SharedVertices Shared(const TopoDS_Wire& first, const TopoDS_Wire& second, const TopoDS_Face& face,
                      const BRepAdaptor_Surface& surface)
{
    TopTools_MapOfShape ofFirst;
    for (TopExp_Explorer v(first, TopAbs_VERTEX); v.More(); v.Next())
        ofFirst.Add(v.Current());
    SharedVertices shared;
    for (TopExp_Explorer v(second, TopAbs_VERTEX); v.More(); v.Next())
    {
        if (!ofFirst.Contains(v.Current()))
            continue;
        const TopoDS_Vertex& vertex = TopoDS::Vertex(v.Current());
        const gp_Pnt2d uv = BRep_Tool::Parameters(vertex, face);
        shared.points.push_back(surface.Value(uv.X(), uv.Y()));
        shared.tolerances.push_back(BRep_Tool::Tolerance(vertex));
    }
    return shared;
}

// The checker's reading of one intersection: a part of it away from every shared vertex is a crossing.
// Overlaps count as at a shared vertex when one of their ends is there within its tolerance, points when they
// are within it and the intersection's own precision.
Finding Judge(const Geom2dInt_GInter& intersection, const SharedVertices& shared, const BRepAdaptor_Surface& surface)
{
    if (!intersection.IsDone())
        return Finding::Crossing;
    const std::size_t count = shared.points.size();
    if (intersection.NbSegments() > 0)
    {
        if (count == 0)
            return Finding::Crossing;
        for (int i = 1; i <= intersection.NbSegments(); ++i)
        {
            const IntRes2d_IntersectionSegment& segment = intersection.Segment(i);
            if (!segment.HasFirstPoint() || !segment.HasLastPoint())
                return Finding::Crossing;
            const gp_Pnt2d& from = segment.FirstPoint().Value();
            const gp_Pnt2d& to = segment.LastPoint().Value();
            const gp_Pnt start = surface.Value(from.X(), from.Y()), end = surface.Value(to.X(), to.Y());
            bool atShared = false;
            for (std::size_t j = 0; j < count && !atShared; ++j)
                atShared = start.IsEqual(shared.points[j], shared.tolerances[j]) ||
                           end.IsEqual(shared.points[j], shared.tolerances[j]);
            if (!atShared)
                return Finding::Crossing;
        }
        return Finding::Touching;
    }
    if (intersection.NbPoints() > 0)
    {
        if (count == 0)
            return Finding::Crossing;
        for (int i = 1; i <= intersection.NbPoints(); ++i)
        {
            const gp_Pnt2d& uv = intersection.Point(i).Value();
            const gp_Pnt point = surface.Value(uv.X(), uv.Y());
            bool atShared = false;
            for (std::size_t j = 0; j < count && !atShared; ++j)
            {
                const double reach = shared.tolerances[j] + 1e-8;
                atShared = point.SquareDistance(shared.points[j]) <= reach * reach;
            }
            if (!atShared)
                return Finding::Crossing;
        }
        return Finding::Touching;
    }
    return Finding::Nothing;
}

// Whether two wires cross: the first pair of their trims, in the wires' order, whose intersection finds
// anything decides. The vertices they share matter only then.
bool Cross(const WireTrims& first, const WireTrims& second, const TopoDS_Face& face, const BRepAdaptor_Surface& surface)
{
    std::optional<SharedVertices> shared;
    std::optional<Geom2dInt_GInter> intersection;
    for (const Trim& a : first.trims)
        for (const Trim& b : second.trims)
        {
            if (a.edge.IsSame(b.edge) || a.box.IsOut(b.box) || !a.spans.Meet(b.spans))
                continue;
            gp_Pnt2d aStart, aEnd, bStart, bEnd;
            BRep_Tool::UVPoints(a.edge, face, aStart, aEnd);
            BRep_Tool::UVPoints(b.edge, face, bStart, bEnd);
            IntRes2d_Domain aDomain, bDomain;
            aDomain.SetValues(aStart, a.first, c_IntersectionTolerance, aEnd, a.last, c_IntersectionTolerance);
            bDomain.SetValues(bStart, b.first, c_IntersectionTolerance, bEnd, b.last, c_IntersectionTolerance);
            if (!intersection)
                intersection.emplace();
            intersection->Perform(*a.curve, aDomain, *b.curve, bDomain, c_IntersectionTolerance,
                                  c_IntersectionTolerance);
            if (intersection->IsDone() && intersection->IsEmpty())
                continue;
            if (!shared)
                shared = Shared(first.wire, second.wire, face, surface);
            const Finding finding = Judge(*intersection, *shared, surface);
            if (finding != Finding::Nothing)
                return finding == Finding::Crossing;
        }
    return false;
}
} // namespace

BRepCheck_Status WireCrossing(const TopoDS_Face& face)
{
    TopTools_MapOfShape seen;
    for (TopExp_Explorer w(face.Oriented(TopAbs_FORWARD), TopAbs_WIRE); w.More(); w.Next())
        if (!seen.Add(w.Current()))
            return BRepCheck_RedundantWire;
    // One wire makes no pair: the checker's step only boxes its trims then, which finds nothing. Most faces a
    // fillet or a Boolean makes have one wire.
    if (seen.Extent() < 2)
        return BRepCheck_NoError;
    std::vector<WireTrims> wires;
    wires.reserve(static_cast<std::size_t>(seen.Extent()));
    for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next())
    {
        WireTrims& wire = wires.emplace_back();
        wire.wire = TopoDS::Wire(w.Current());
        for (TopExp_Explorer e(wire.wire, TopAbs_EDGE); e.More(); e.Next())
        {
            wire.trims.push_back(MakeTrim(TopoDS::Edge(e.Current()), face));
            wire.box.Add(wire.trims.back().box);
        }
    }
    // The pairs of wires whose boxes meet, a wire with a void box with every other, swept in order of the boxes'
    // left sides; each pair judged with its wires in the face's order.
    std::vector<double> left(wires.size()), right(wires.size());
    std::vector<std::size_t> order(wires.size());
    std::iota(order.begin(), order.end(), 0);
    for (std::size_t i = 0; i < wires.size(); ++i)
    {
        double bottom, top;
        if (wires[i].box.IsVoid())
        {
            left[i] = -Precision::Infinite();
            right[i] = Precision::Infinite();
        }
        else
            wires[i].box.Get(left[i], bottom, right[i], top);
    }
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return left[a] < left[b]; });
    std::optional<BRepAdaptor_Surface> surface;
    for (std::size_t a = 0; a < order.size(); ++a)
        for (std::size_t b = a + 1; b < order.size() && left[order[b]] <= right[order[a]]; ++b)
        {
            const WireTrims& first = wires[std::min(order[a], order[b])];
            const WireTrims& second = wires[std::max(order[a], order[b])];
            if (!first.box.IsVoid() && !second.box.IsVoid() && first.box.IsOut(second.box))
                continue;
            if (!surface)
                surface.emplace(face, Standard_False);
            if (Cross(first, second, face, *surface))
                return BRepCheck_IntersectingWires;
        }
    return BRepCheck_NoError;
}
