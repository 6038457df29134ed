#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwFilletDefinitions.h"
#include "platform/kernel/occt/OcctBooleanRun.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctEdgeFaceNormal.h"
#include "platform/kernel/occt/OcctFaceCheck.h"
#include "platform/kernel/occt/OcctFacesToCheck.h"
#include "platform/kernel/occt/OcctHolds.h"
#include "platform/kernel/occt/OcctOperation.h"
#include "platform/kernel/occt/OcctParallel.h"
#include "platform/kernel/occt/OcctShapeCheck.h"
#include "platform/kernel/occt/OcctShapesOnce.h"
#include "platform/kernel/occt/OcctSharedEdges.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepFeat_SplitShape.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRep_Builder.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRep_Tool.hxx>
#include <ChFi3d.hxx>
#include <ShapeFix_Shell.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <Bnd_Box.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_Line.hxx>
#include <Precision.hxx>
#include <TopLoc_Location.hxx>
#include <Geom_Surface.hxx>
#include <TopTools_MapIteratorOfMapOfShape.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_DataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

namespace
{
// Samples of a radius law along its edge: the fillet interpolates them.
constexpr int c_LawSamples = 24;

enum class SectionKind
{
    Circular,
    Linear,
};

IwFace* FaceOf(const IwEdgeuse* use)
{
    const IwLoopuse* loopuse = use ? use->GetLoopuse() : nullptr;
    const IwFaceuse* faceuse = loopuse ? loopuse->GetFaceuse() : nullptr;
    return faceuse ? faceuse->GetFace() : nullptr;
}

// One loaded definition with the shapes it works on.
struct EdgeJob
{
    const IwFilletSolver* solver = nullptr;
    TopoDS_Edge edge;
    // The face of the definition's edge use: a chamfer's first distance lies on it.
    TopoDS_Face face;
};

// The section all definitions share; none when they differ or one cannot be honoured.
std::optional<SectionKind> SectionOf(const std::vector<EdgeJob>& jobs)
{
    std::optional<SectionKind> kind;
    for (const EdgeJob& job : jobs)
    {
        const IwFilletSurfaceGenerator* generator = job.solver->GetSurfaceGenerator();
        if (dynamic_cast<const IwBlendCurveCrossSectionFSG*>(generator))
            return std::nullopt;
        const SectionKind own =
            dynamic_cast<const IwLinearCrossSectionFSG*>(generator) ? SectionKind::Linear : SectionKind::Circular;
        if (kind && *kind != own)
            return std::nullopt;
        kind = own;
    }
    return kind;
}

// A fillet's contact lines lie `distance` apart where its radius is
// distance / (2 sin(φ / 2)), φ the angle between the faces' normals.
bool ConstantDistanceRadius(const TopoDS_Edge& edge, const TopTools_ListOfShape& faces, double distance, double t,
                            double& radius)
{
    if (faces.Extent() != 2)
        return false;
    gp_Dir n1, n2;
    if (!OcctEdgeFaceNormal(TopoDS::Face(faces.First()), edge, t, n1) ||
        !OcctEdgeFaceNormal(TopoDS::Face(faces.Last()), edge, t, n2))
        return false;
    const double half = std::sin(n1.Angle(n2) / 2);
    if (!(half > 1e-6))
        return false;
    radius = distance / (2 * half);
    return true;
}

// The radius of the definition at edge parameter t, over the edge's range.
bool RadiusAt(const IwFilletSolver& solver, const TopoDS_Edge& edge, const TopTools_ListOfShape& faces, double t,
              const IwExtent1d& range, double& radius)
{
    if (const auto* distance = dynamic_cast<const IwConstantDistanceFS*>(&solver))
        return ConstantDistanceRadius(edge, faces, distance->GetDistance(), t, radius);
    if (const auto* variable = dynamic_cast<const IwVariableRadiusFS*>(&solver))
    {
        double out[3] = {};
        if (!variable->GetLaw() || variable->GetLaw()->Evaluate(t, range, false, out) != IW_SUCCESS)
            return false;
        radius = out[0];
        return true;
    }
    return false;
}

// A radius that changes along the edge, set on its contour as (relative
// abscissa, radius) samples in the contour's direction, or exactly when the
// law is linear or the radius turns out constant.
bool SetRadiusLaw(BRepFilletAPI_MakeFillet& fillet, const EdgeJob& job, const TopTools_ListOfShape& faces,
                  double tolerance)
{
    const TopoDS_Edge& edge = job.edge;
    fillet.Add(1.0, edge);
    const Standard_Integer contour = fillet.Contour(edge);
    // A law runs along one edge; a chain of tangent edges would stretch it over all of them.
    if (contour == 0 || fillet.NbEdges(contour) != 1)
        return false;
    const BRepAdaptor_Curve curve(edge);
    const IwExtent1d range{curve.FirstParameter(), curve.LastParameter()};
    const gp_Pnt start = curve.Value(range.min);
    const bool reversed = !curve.IsClosed() &&
                          BRep_Tool::Pnt(fillet.FirstVertex(contour)).Distance(start) >
                              BRep_Tool::Pnt(fillet.LastVertex(contour)).Distance(start);

    if (const auto* variable = dynamic_cast<const IwVariableRadiusFS*>(job.solver);
        variable && variable->GetLaw() && variable->GetLaw()->IsLinearLaw())
    {
        double r0[3] = {}, r1[3] = {};
        if (variable->GetLaw()->Evaluate(range.min, range, false, r0) != IW_SUCCESS ||
            variable->GetLaw()->Evaluate(range.max, range, false, r1) != IW_SUCCESS || !(r0[0] > tolerance) ||
            !(r1[0] > tolerance))
            return false;
        fillet.SetRadius(reversed ? r1[0] : r0[0], reversed ? r0[0] : r1[0], contour, 1);
        return true;
    }

    const double length = GCPnts_AbscissaPoint::Length(curve, range.min, range.max);
    if (!(length > 0))
        return false;
    std::vector<gp_Pnt2d> samples;
    double least = 1e300, most = -1e300;
    for (int k = 0; k <= c_LawSamples; ++k)
    {
        const double t = range.min + range.GetLength() * k / c_LawSamples;
        double radius = 0;
        if (!RadiusAt(*job.solver, edge, faces, t, range, radius) || !std::isfinite(radius) || !(radius > tolerance))
            return false;
        const double along = k == 0 ? 0 : k == c_LawSamples ? 1 : GCPnts_AbscissaPoint::Length(curve, range.min, t) / length;
        samples.emplace_back(reversed ? 1 - along : along, radius);
        least = std::min(least, radius);
        most = std::max(most, radius);
    }
    if (most - least <= 1e-12 * most)
    {
        fillet.SetRadius(most, contour, 1);
        return true;
    }
    // A radius growing evenly with the length is OCCT's linear law, which it keeps exact; its
    // interpolation of the samples would only come close.
    const double r0 = samples.front().Y(), r1 = samples.back().Y();
    const auto onLine = [&](const gp_Pnt2d& sample)
    {
        const double along = reversed ? 1 - sample.X() : sample.X();
        return std::abs(sample.Y() - (r0 + along * (r1 - r0))) <= 1e-12 * most;
    };
    if (std::all_of(samples.begin(), samples.end(), onLine))
    {
        fillet.SetRadius(reversed ? r1 : r0, reversed ? r0 : r1, contour, 1);
        return true;
    }
    if (reversed)
        std::reverse(samples.begin(), samples.end());
    TColgp_Array1OfPnt2d table(1, static_cast<Standard_Integer>(samples.size()));
    for (std::size_t i = 0; i < samples.size(); ++i)
        table.SetValue(static_cast<Standard_Integer>(i + 1), samples[i]);
    fillet.SetRadius(table, contour, 1);
    return true;
}

// The shape when it passes the checker; null otherwise. The faces it kept from the input (`inputs` holds the
// input's faces) passed as the input's own; the faces made or changed are checked each alone with their wires,
// edges and vertices as the checker checks them (occt/OcctFaceCheck; a face with many holes goes in parts, which
// spares comparing every hole with every other), and its shells and solids as the checker checks them, since
// they must see every face. These checks need nothing of each other: they run side by side on the kernel's
// threads, the shells and solids last, so that on one thread a refused face ends the check first.
TopoDS_Shape Checked(const TopoDS_Shape& shape, const TopTools_IndexedMapOfShape& inputs)
{
    if (shape.IsNull())
        return {};
    if (OcctHolds(shape, TopAbs_EDGE, TopAbs_FACE) || OcctHolds(shape, TopAbs_VERTEX, TopAbs_EDGE))
        return IsValidShape(shape) ? shape : TopoDS_Shape();
    BRep_Builder builder;
    TopoDS_Compound made;
    builder.MakeCompound(made);
    for (TopExp_Explorer face(shape, TopAbs_FACE); face.More(); face.Next())
        if (!inputs.Contains(face.Current()))
            AddFaceToCheck(TopoDS::Face(face.Current()), builder, made);
    const std::vector<TopoDS_Face> faces = DistinctFaces(made);
    // The made faces share most of their edges: each edge's own steps are taken in the first face holding it.
    const std::vector<OcctEdgeSet> earlier = EdgesOfEarlierFaces(faces);
    const int count = static_cast<int>(faces.size());
    const int passed = IwParallelFor(count + 1, [&](int i) {
        const auto k = static_cast<std::size_t>(i);
        return i < count ? IsValidFaceAlone(faces[k], 1, &earlier[k]) : ShellsAndSolidsPass(shape);
    });
    return passed == count + 1 ? shape : TopoDS_Shape();
}

TopoDS_Shape Checked(const TopoDS_Shape& shape, const TopoDS_Shape& input)
{
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(input, TopAbs_FACE, faces);
    return Checked(shape, faces);
}

// The run's history of the shape's vertices, edges and faces, as BRepTools_History's constructor from an
// algorithm records it (removed, modified and generated, element after element in the order its map gives
// them), the shape's elements mapped once each.
template <class Algorithm> Handle(BRepTools_History) HistoryOf(const TopoDS_Shape& shape, Algorithm& algorithm)
{
    TopTools_IndexedMapOfShape elements;
    MapShapesOnce(shape, elements);
    Handle(BRepTools_History) history = new BRepTools_History;
    for (int i = 1; i <= elements.Extent(); ++i)
    {
        const TopoDS_Shape& element = elements(i);
        if (!BRepTools_History::IsSupportedType(element))
            continue;
        if (algorithm.IsDeleted(element))
            history->Remove(element);
        for (const TopoDS_Shape& modified : algorithm.Modified(element))
            history->AddModified(element, modified);
        for (const TopoDS_Shape& generated : algorithm.Generated(element))
            history->AddGenerated(element, generated);
    }
    return history;
}

// One run of OCCT's fillet or chamfer on the jobs' edges of the shape, whose edges' faces `edgeFaces` holds,
// with its history where `history` is given; null on failure.
TopoDS_Shape RunJobs(const TopoDS_Shape& shape, const TopTools_IndexedDataMapOfShapeListOfShape& edgeFaces,
                     const std::vector<EdgeJob>& jobs, SectionKind kind, double tolerance,
                     const Message_ProgressRange& range, Handle(BRepTools_History)* history)
{
    if (kind == SectionKind::Linear)
    {
        BRepFilletAPI_MakeChamfer chamfer(shape);
        for (const EdgeJob& job : jobs)
        {
            const auto* sizes = dynamic_cast<const IwConstantRadiusFS*>(job.solver);
            if (!sizes)
                return {};
            const double d1 = sizes->GetRadius(), d2 = sizes->GetSecondValue().value_or(d1);
            if (!(d1 > tolerance) || !(d2 > tolerance) || job.face.IsNull())
                return {};
            chamfer.Add(d1, d2, job.edge, job.face);
        }
        chamfer.Build(range);
        if (!chamfer.IsDone())
            return {};
        if (history)
            *history = HistoryOf(shape, chamfer);
        return Checked(chamfer.Shape(), shape);
    }

    BRepFilletAPI_MakeFillet fillet(shape, ChFi3d_Rational);
    for (const EdgeJob& job : jobs)
    {
        const TopTools_ListOfShape* faces = edgeFaces.Seek(job.edge);
        if (!faces)
            return {};
        if (const auto* constant = dynamic_cast<const IwConstantRadiusFS*>(job.solver))
        {
            if (!(constant->GetRadius() > tolerance))
                return {};
            fillet.Add(constant->GetRadius(), job.edge);
        }
        else if (!SetRadiusLaw(fillet, job, *faces, tolerance))
            return {};
    }
    fillet.Build(range);
    if (!fillet.IsDone())
        return {};
    if (history)
        *history = HistoryOf(shape, fillet);
    return Checked(fillet.Shape(), shape);
}

// The shapes that stand for the original in the result of the steps so far: itself before the first step.
std::vector<TopoDS_Shape> Images(const TopoDS_Shape& original, const Handle(BRepTools_History)& history)
{
    if (history.IsNull())
        return {original};
    if (history->IsRemoved(original))
        return {};
    std::vector<TopoDS_Shape> images;
    for (const TopoDS_Shape& image : history->Modified(original))
        images.push_back(image);
    if (images.empty())
        images.push_back(original);
    return images;
}

// Where the elements of the original shape went in a shape made from it: each element's images.
struct Traced
{
    TopoDS_Shape shape;
    TopTools_DataMapOfShapeListOfShape images;
    // The shape passed the checker as it is (a finished run, checked as the B-rep it stands for).
    bool checked = false;
};

Traced Trace(const TopoDS_Shape& shape, const TopTools_IndexedMapOfShape& originals,
             const Handle(BRepTools_History)& history)
{
    Traced traced{shape, {}};
    for (int i = 1; i <= originals.Extent(); ++i)
    {
        TopTools_ListOfShape list;
        for (const TopoDS_Shape& image : Images(originals(i), history))
            list.Append(image);
        traced.images.Bind(originals(i), list);
    }
    return traced;
}

// A Boolean of two traced shapes, the images followed through it; null on failure. Run non-destructively:
// the runs share their untouched elements with the B-rep's cached shape, whose tolerances OCCT's default
// mode would grow in place.
template <class Boolean>
Traced Combine(const Traced& a, const Traced& b, const TopTools_IndexedMapOfShape& originals)
{
    Boolean boolean;
    TopTools_ListOfShape arguments, tools;
    arguments.Append(a.shape);
    tools.Append(b.shape);
    const IwOcctRun run = OcctRunBoolean(boolean, arguments, tools, Message_ProgressRange());
    if (run.result.IsNull())
        return {};
    const Handle(BRepTools_History)& history = run.history;
    Traced traced{run.result, {}};
    for (int i = 1; i <= originals.Extent(); ++i)
    {
        TopTools_ListOfShape list;
        TopTools_MapOfShape seen;
        for (const Traced* part : {&a, &b})
            if (const TopTools_ListOfShape* before = part->images.Seek(originals(i)))
                for (const TopoDS_Shape& shape : *before)
                    for (const TopoDS_Shape& image : Images(shape, history))
                        if (seen.Add(image))
                            list.Append(image);
        traced.images.Bind(originals(i), list);
    }
    return traced;
}

// What is done to each fillet run's rounds before the runs are combined: the caller's finisher on the run
// as a B-rep, with the attributes of the source's elements carried over.
struct Finishing
{
    const IwFilletExecutive::RoundFinisher* finish = nullptr;
    IwContext* context = nullptr;
    const IwShapeMap* inputs = nullptr;
    double tolerance = 0;
    bool splitCorners = false;
};

// The corner patches of a run: the faces OCCT generates from the originals' vertices.
TopTools_MapOfShape CornerPatches(const TopTools_IndexedMapOfShape& originals, const Handle(BRepTools_History)& history)
{
    TopTools_MapOfShape corners;
    for (int i = 1; i <= originals.Extent(); ++i)
        if (originals(i).ShapeType() == TopAbs_VERTEX)
            for (const TopoDS_Shape& generated : history->Generated(originals(i)))
                if (generated.ShapeType() == TopAbs_FACE)
                    corners.Add(generated);
    return corners;
}

// A corner patch's sides in the order its outer wire runs, with their lengths and unit tangents at their
// ends the way the wire runs; none where a side has no tangent at an end.
struct PatchSide
{
    TopoDS_Edge edge;
    double length;
    gp_Vec atStart, atEnd;
};
std::vector<PatchSide> PatchSides(const TopoDS_Face& face)
{
    std::vector<PatchSide> sides;
    for (BRepTools_WireExplorer it(BRepTools::OuterWire(face), face); it.More(); it.Next())
    {
        const TopoDS_Edge& edge = it.Current();
        if (BRep_Tool::Degenerated(edge))
            continue;
        const BRepAdaptor_Curve curve(edge);
        gp_Pnt p;
        gp_Vec first, last;
        curve.D1(curve.FirstParameter(), p, first);
        curve.D1(curve.LastParameter(), p, last);
        if (first.Magnitude() < 1e-300 || last.Magnitude() < 1e-300)
            return {};
        const bool reversed = edge.Orientation() == TopAbs_REVERSED;
        sides.push_back({edge, GCPnts_AbscissaPoint::Length(curve), (reversed ? -last : first).Normalized(),
                         (reversed ? -first : last).Normalized()});
    }
    return sides;
}

// The sides of a corner patch left whole: each that runs on within 10 degrees of straight into a neighbour
// more than eight times as long, neither of its neighbours left whole. Cut at its middle, such a side would
// leave two needle pieces either side of a cut far longer than their sides there, whose derivative across
// that cut collapses and folds them; left whole, it runs on as part of that neighbour's half side in one
// piece (IwBlendCornerPatches.cpp). At least three sides stay cut.
TopTools_MapOfShape ShortSides(const std::vector<PatchSide>& sides)
{
    const int count = static_cast<int>(sides.size());
    const double straight = 10 * M_PI / 180;
    TopTools_MapOfShape whole;
    for (int i = 0; i < count && count - whole.Extent() > 3; ++i)
    {
        const PatchSide &side = sides[i], &before = sides[(i + count - 1) % count], &after = sides[(i + 1) % count];
        if (!whole.Contains(before.edge) && !whole.Contains(after.edge) &&
            ((before.atEnd.Angle(side.atStart) < straight && 8 * side.length < before.length) ||
             (side.atEnd.Angle(after.atStart) < straight && 8 * side.length < after.length)))
            whole.Add(side.edge);
    }
    return whole;
}

// Two sides of a patch that leave a corner within this angle of each other make a cusp there: a piece
// with its corner there would have its two directions almost the same way, and (where the faces across
// cross, as they do at one of the shared solids' corners at 1.7 degrees) no room to turn between the
// faces' tangent planes. The crossing corners at 8.6 degrees of that solid are filled by the star's pieces.
constexpr double c_CuspRadians = 5 * M_PI / 180;

// Where a corner patch is cut: segments in its parameter plane between its points (indices into `points`,
// each point one vertex of the cuts that meet there), and how many pieces they cut it into.
struct PatchCuts
{
    std::vector<gp_Pnt2d> points;
    std::vector<std::pair<int, int>> segments;
    int pieces = 0;
    TopoDS_Vertex cusp; // where a cusp's piece is cut off, or null
};

// The point of the side's trim at the fraction of the way the wire runs along it.
std::optional<gp_Pnt2d> AlongTrim(const TopoDS_Edge& edge, const TopoDS_Face& face, double fraction)
{
    double a = 0, b = 0;
    const Handle(Geom2d_Curve) trim = BRep_Tool::CurveOnSurface(edge, face, a, b);
    if (trim.IsNull())
        return std::nullopt;
    const bool forward = edge.Orientation() != TopAbs_REVERSED;
    return trim->Value(forward ? (1 - fraction) * a + fraction * b : fraction * a + (1 - fraction) * b);
}

// The cuts of a corner patch: from the average of its cut sides' midpoints to each of them (ShortSides
// left whole). At one cusp (two sides leaving a corner within c_CuspRadians; where one of them is left whole,
// the side it runs on from stands for it), the cusp's piece is cut off by the line between the two cut sides'
// midpoints, which becomes a side of the rest: the rest is cut as a patch of its own, from the average of its
// sides' midpoints (the cut sides' remaining halves cut at theirs, the line at its own) to each of them. None
// when a trim is missing or fewer than three sides are cut.
std::optional<PatchCuts> CutsOf(const TopoDS_Face& face)
{
    const std::vector<PatchSide> sides = PatchSides(face);
    const TopTools_MapOfShape whole = ShortSides(sides);
    const int count = static_cast<int>(sides.size());
    // The cut sides' indices, and where the one cusp lies: between sides `before` and `after`, of the cut
    // sides `back` and `ahead` (where one is left whole, its neighbour).
    std::vector<int> cut;
    int cusps = 0, before = -1, after = -1, back = -1, ahead = -1;
    for (int i = 0; i < count; ++i)
    {
        if (!whole.Contains(sides[i].edge))
            cut.push_back(i);
        const int next = (i + 1) % count;
        if ((-sides[i].atEnd).Angle(sides[next].atStart) < c_CuspRadians)
        {
            ++cusps;
            before = i;
            after = next;
            back = whole.Contains(sides[i].edge) ? (i + count - 1) % count : i;
            ahead = whole.Contains(sides[next].edge) ? (next + 1) % count : next;
        }
    }
    PatchCuts cuts;
    const auto point = [&](int side, double fraction) -> int
    {
        const std::optional<gp_Pnt2d> at = AlongTrim(sides[side].edge, face, fraction);
        cuts.points.push_back(at.value_or(gp_Pnt2d(1e300, 1e300)));
        return at ? static_cast<int>(cuts.points.size()) - 1 : -1;
    };
    // Each cut side's middle, or at a cusp the middles of the rest's sides; the key of the centre last.
    std::vector<int> middles;
    if (cusps == 1 && cut.size() >= 3 && back != ahead && !whole.Contains(sides[back].edge) && !whole.Contains(sides[ahead].edge))
    {
        const int a = point(back, 0.5), b = point(ahead, 0.5);
        if (a < 0 || b < 0)
            return std::nullopt;
        cuts.points.push_back(gp_Pnt2d(0.5 * (cuts.points[a].XY() + cuts.points[b].XY())));
        const int m = static_cast<int>(cuts.points.size()) - 1;
        cuts.segments = {{a, m}, {m, b}};
        if (!TopExp::CommonVertex(sides[before].edge, sides[after].edge, cuts.cusp))
            return std::nullopt;
        for (const int i : cut)
            middles.push_back(i == back ? point(i, 0.25) : i == ahead ? point(i, 0.75) : point(i, 0.5));
        middles.push_back(m);
        if (std::count(middles.begin(), middles.end(), -1) > 0)
            return std::nullopt;
    }
    else
    {
        // In the order of the face's edges, which the centre's sum takes.
        TopTools_IndexedMapOfShape edges;
        TopExp::MapShapes(face, TopAbs_EDGE, edges);
        for (int e = 1; e <= edges.Extent(); ++e)
        {
            const TopoDS_Edge& edge = TopoDS::Edge(edges(e));
            if (BRep_Tool::Degenerated(edge) || whole.Contains(edge))
                continue;
            double a = 0, b = 0;
            const Handle(Geom2d_Curve) trim = BRep_Tool::CurveOnSurface(edge, face, a, b);
            if (trim.IsNull())
                return std::nullopt;
            cuts.points.push_back(trim->Value((a + b) / 2));
            middles.push_back(static_cast<int>(cuts.points.size()) - 1);
        }
    }
    if (middles.size() < 3)
        return std::nullopt;
    gp_XY centre(0, 0);
    for (const int m : middles)
        centre += cuts.points[m].XY() / static_cast<double>(middles.size());
    cuts.points.push_back(gp_Pnt2d(centre));
    const int inside = static_cast<int>(cuts.points.size()) - 1;
    for (const int m : middles)
        cuts.segments.emplace_back(m, inside);
    cuts.pieces = static_cast<int>(middles.size()) + (cuts.segments.size() > middles.size() ? 1 : 0);
    return cuts;
}

// The piece at a cusp with a degenerate edge at the cusp, between the two sides that meet there: the piece's
// surface collapses a side to that point (IwBlendCornerPatches.cpp), whose line in its parameter plane the
// edge carries. Here, on the patch's surface, the edge's curve lies at the cusp's parameters.
TopoDS_Face WithCuspEdge(const TopoDS_Face& piece, const TopoDS_Vertex& cusp)
{
    const BRep_Builder builder;
    TopoDS_Edge degenerate;
    builder.MakeEdge(degenerate);
    const gp_Pnt2d at = BRep_Tool::Parameters(cusp, piece);
    builder.UpdateEdge(degenerate, new Geom2d_Line(at, gp::DX2d()), piece, BRep_Tool::Tolerance(cusp));
    builder.Range(degenerate, 0, Precision::PConfusion());
    builder.Degenerated(degenerate, true);
    builder.Add(degenerate, cusp.Oriented(TopAbs_FORWARD));
    builder.Add(degenerate, cusp.Oriented(TopAbs_REVERSED));
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    bool added = false;
    for (BRepTools_WireExplorer it(BRepTools::OuterWire(piece), piece); it.More(); it.Next())
    {
        builder.Add(wire, it.Current());
        if (!added && TopExp::LastVertex(it.Current(), true).IsSame(cusp))
        {
            builder.Add(wire, degenerate);
            added = true;
        }
    }
    if (!added)
        return {};
    wire.Closed(true);
    TopLoc_Location location;
    TopoDS_Face face;
    builder.MakeFace(face, BRep_Tool::Surface(piece, location), location, BRep_Tool::Tolerance(piece));
    builder.Add(face, wire);
    face.Orientation(piece.Orientation());
    return face;
}

// The run with each corner patch cut into pieces by lines in its parameter plane (CutsOf), the sides cut
// where the lines meet them; `corners` becomes the pieces and `history` tells where the run's elements went.
// Null when a patch cannot be cut so or does not fall into the pieces the cuts make.
Traced SplitCorners(const Traced& run, TopTools_MapOfShape& corners, const TopTools_IndexedMapOfShape& originals,
                    Handle(BRepTools_History)& history)
{
    BRepFeat_SplitShape splitter(run.shape);
    std::vector<std::pair<TopoDS_Shape, int>> patches;
    std::vector<std::pair<TopoDS_Shape, TopoDS_Vertex>> cusps;
    for (TopTools_MapIteratorOfMapOfShape it(corners); it.More(); it.Next())
    {
        const TopoDS_Face& face = TopoDS::Face(it.Key());
        const std::optional<PatchCuts> cuts = CutsOf(face);
        if (!cuts)
            return {};
        const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
        Bnd_Box box;
        BRepBndLib::Add(face, box);
        const double size = std::sqrt(box.SquareExtent());
        std::vector<TopoDS_Vertex> vertices;
        for (const gp_Pnt2d& at : cuts->points)
            vertices.push_back(BRepBuilderAPI_MakeVertex(surface->Value(at.X(), at.Y())));
        for (const auto& [from, to] : cuts->segments)
        {
            const GCE2d_MakeSegment segment{cuts->points[from], cuts->points[to]};
            if (!segment.IsDone())
                return {};
            BRepBuilderAPI_MakeEdge cut(segment.Value(), surface, vertices[from], vertices[to]);
            if (!cut.IsDone())
                return {};
            // The cut only tells where the patch is cut: the pieces' own edges replace it, so its curve in
            // space is approximated loosely.
            BRepLib::BuildCurves3d(cut.Edge(), 1e-4 * size, GeomAbs_C1, 8);
            splitter.Add(cut.Edge(), face);
        }
        patches.emplace_back(face, cuts->pieces);
        if (!cuts->cusp.IsNull())
            cusps.emplace_back(face, cuts->cusp);
    }
    splitter.Build();
    if (!splitter.IsDone())
        return {};
    // The pieces at cusps, given their degenerate edges.
    BRepTools_ReShape reshape;
    for (const auto& [patch, cusp] : cusps)
        for (const TopoDS_Shape& piece : splitter.Modified(patch))
        {
            TopTools_IndexedMapOfShape vertices;
            TopExp::MapShapes(piece, TopAbs_VERTEX, vertices);
            if (!vertices.Contains(cusp))
                continue;
            const TopoDS_Face with = WithCuspEdge(TopoDS::Face(piece), cusp);
            if (with.IsNull())
                return {};
            reshape.Replace(piece, with);
        }
    // The splitter answers for the faces and edges it was given only (not their vertices, which stay).
    history = new BRepTools_History;
    TopTools_IndexedMapOfShape cutInto;
    for (const TopAbs_ShapeEnum type : {TopAbs_FACE, TopAbs_EDGE})
        TopExp::MapShapes(run.shape, type, cutInto);
    for (int i = 1; i <= cutInto.Extent(); ++i)
        for (const TopoDS_Shape& image : splitter.Modified(cutInto(i)))
            if (!image.IsSame(cutInto(i)))
                history->AddModified(cutInto(i), reshape.IsRecorded(image) ? reshape.Value(image) : image);
    corners.Clear();
    for (const auto& [patch, sides] : patches)
    {
        const std::vector<TopoDS_Shape> pieces = Images(patch, history);
        if (static_cast<int>(pieces.size()) != sides)
            return {};
        for (const TopoDS_Shape& piece : pieces)
            corners.Add(piece);
    }
    Traced split{cusps.empty() ? splitter.Shape() : reshape.Apply(splitter.Shape()), {}};
    for (int i = 1; i <= originals.Extent(); ++i)
    {
        TopTools_ListOfShape list;
        for (const TopoDS_Shape& before : run.images.Find(originals(i)))
            for (const TopoDS_Shape& image : Images(before, history))
                list.Append(image);
        split.images.Bind(originals(i), list);
    }
    return split;
}

// The faces the run made, as the run's B-rep has them: its corner patches, and rounds, every other face
// that stands for no original face.
IwFilletRounds MadeFaces(const Traced& run, const TopTools_IndexedMapOfShape& originals,
                         const TopTools_MapOfShape& corners, const IwShapeMap& made)
{
    TopTools_MapOfShape kept;
    for (int i = 1; i <= originals.Extent(); ++i)
        if (originals(i).ShapeType() == TopAbs_FACE)
            for (const TopoDS_Shape& image : run.images.Find(originals(i)))
                kept.Add(image);
    IwFilletRounds faces;
    for (TopExp_Explorer explorer(run.shape, TopAbs_FACE); explorer.More(); explorer.Next())
        if (!kept.Contains(explorer.Current()))
            if (auto* face = dynamic_cast<IwFace*>(made.Find(explorer.Current())))
                (corners.Contains(explorer.Current()) ? faces.corners : faces.rounds).push_back(face);
    return faces;
}

// The run after the finisher, its images followed through the conversions; null when the finisher fails.
Traced Finished(const Traced& rounded, const Handle(BRepTools_History)& history,
                const TopTools_IndexedMapOfShape& originals, const Finishing& finishing)
{
    if (!finishing.finish || !*finishing.finish)
        return rounded;
    TopTools_MapOfShape corners = CornerPatches(originals, history);
    Handle(BRepTools_History) whole = history;
    Traced run = rounded;
    if (finishing.splitCorners && !corners.IsEmpty())
    {
        Handle(BRepTools_History) split;
        run = SplitCorners(rounded, corners, originals, split);
        if (run.shape.IsNull())
            return {};
        whole = new BRepTools_History(*history);
        whole->Merge(split);
    }
    IwShapeMap made;
    const std::unique_ptr<IwBrep> brep(FromOcctShape(*finishing.context, run.shape, finishing.tolerance, &made));
    CarryAttributesThroughHistory(*finishing.inputs, whole, made);
    // The finished run is checked once, here, whatever the finisher checked itself: as the shape the B-rep
    // converts to, which then stands for the run (the B-rep goes with this run, so nothing else holds that
    // shape) and is not checked again as the result.
    if (!(*finishing.finish)(*brep, MadeFaces(run, originals, corners, made)) || brep->CheckTopology() != IW_SUCCESS)
        return {};
    const std::shared_ptr<const IwOcctShape> again = CachedOcctShape(*brep);
    Traced finished{again->shape, {}, true};
    for (int i = 1; i <= originals.Extent(); ++i)
    {
        TopTools_ListOfShape list;
        for (const TopoDS_Shape& image : run.images.Find(originals(i)))
            if (const IwTopology* element = made.Find(image))
                if (const TopoDS_Shape shape = again->map.FindShape(element); !shape.IsNull())
                    list.Append(shape);
        finished.images.Bind(originals(i), list);
    }
    return finished;
}

TopTools_IndexedMapOfShape Originals(const TopoDS_Shape& shape)
{
    TopTools_IndexedMapOfShape originals;
    for (const TopAbs_ShapeEnum type : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX})
        TopExp::MapShapes(shape, type, originals);
    return originals;
}

// The checked result of the traced shape (checked here unless it was already), with the history of the
// originals' elements that led to it.
TopoDS_Shape Result(const Traced& traced, const TopTools_IndexedMapOfShape& originals, Handle(BRepTools_History)& history)
{
    history = new BRepTools_History;
    for (int i = 1; i <= originals.Extent(); ++i)
        for (const TopoDS_Shape& image : traced.images.Find(originals(i)))
            if (!image.IsSame(originals(i)))
                history->AddModified(originals(i), image);
    return traced.checked ? traced.shape : Checked(traced.shape, originals);
}

// All definitions in one run, rounds finished. A run left unfinished is traced only for the attributes the
// result carries over, so its history is left unrecorded where the source carries none.
TopoDS_Shape RunTogether(const TopoDS_Shape& shape, const TopTools_IndexedDataMapOfShapeListOfShape& edgeFaces,
                         const std::vector<EdgeJob>& jobs, SectionKind kind, double tolerance,
                         const Message_ProgressRange& range, Handle(BRepTools_History)& history,
                         const Finishing& finishing)
{
    const bool finishes = finishing.finish && *finishing.finish;
    const bool traced = finishes || CarriesAttributes(*finishing.inputs);
    const TopoDS_Shape rounded =
        RunJobs(shape, edgeFaces, jobs, kind, tolerance, range, traced ? &history : nullptr);
    if (rounded.IsNull() || !finishes)
        return rounded;
    const TopTools_IndexedMapOfShape originals = Originals(shape);
    const Traced finished = Finished(Trace(rounded, originals, history), history, originals, finishing);
    return finished.shape.IsNull() ? TopoDS_Shape() : Result(finished, originals, history);
}

bool HasSolid(const TopoDS_Shape& shape)
{
    return OcctHolds(shape, TopAbs_SOLID);
}

// Edges rounded in one OCCT run with straight corners, and whether two of them meet at a vertex.
struct RoundSet
{
    bool convex = true;
    std::vector<EdgeJob> jobs;
    bool paired = false;
};

// The jobs in sets rounded one run each, rounds of convex and of concave edges apart. The edges of one
// contour (a chain that meets tangentially, which OCCT rounds as one) stay in one set. Other edges of a set
// share no vertex, except, where `pairs`, two convex edges at a convex corner of three straight edges
// between planes: OCCT cuts two rounds through each other there when the third edge stays sharp, which is
// what the Boolean of the two made apart gives, so that a box's twelve edges take two runs and one Boolean
// instead of three runs and two.
std::vector<RoundSet> RoundSets(const TopoDS_Shape& shape, const std::vector<EdgeJob>& jobs, bool pairs)
{
    // Only rounds and chamfers of one size along their edges are paired.
    pairs = pairs && std::all_of(jobs.begin(), jobs.end(), [](const EdgeJob& job)
                                 { return dynamic_cast<const IwConstantRadiusFS*>(job.solver) != nullptr; });
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces, vertexEdges;
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    if (pairs)
        TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_VERTEX, TopAbs_EDGE, vertexEdges);
    const auto convexEdge = [&](const TopoDS_Edge& edge)
    {
        const TopTools_ListOfShape* faces = edgeFaces.Seek(edge);
        return faces && faces->Extent() >= 2 &&
               ChFi3d::DefineConnectType(edge, TopoDS::Face(faces->First()), TopoDS::Face(faces->Last()), 1e-6,
                                         Standard_True) != ChFiDS_Concave;
    };
    // A convex corner of three straight edges between planes. Where a third edge turns concave, or the
    // faces are curved, OCCT's two rounds leave another corner than the Boolean (on curved faces by up to
    // a few millionths of the volume).
    const auto plain = [&](const TopoDS_Edge& edge)
    {
        const TopTools_ListOfShape* faces = edgeFaces.Seek(edge);
        return convexEdge(edge) && BRepAdaptor_Curve(edge).GetType() == GeomAbs_Line &&
               std::all_of(faces->begin(), faces->end(), [](const TopoDS_Shape& face)
                           { return BRepAdaptor_Surface(TopoDS::Face(face), Standard_False).GetType() == GeomAbs_Plane; });
    };
    const auto convexCorner = [&](const TopoDS_Vertex& vertex)
    {
        const TopTools_ListOfShape* edges = pairs ? vertexEdges.Seek(vertex) : nullptr;
        return edges && edges->Extent() == 3 &&
               std::all_of(edges->begin(), edges->end(),
                           [&](const TopoDS_Shape& edge) { return plain(TopoDS::Edge(edge)); });
    };
    BRepFilletAPI_MakeFillet contours(shape);
    for (const EdgeJob& job : jobs)
        contours.Add(1.0, job.edge);

    struct Set
    {
        RoundSet set;
        std::vector<int> contours;
        // How many of the set's edges end at each of their vertices.
        TopTools_DataMapOfShapeInteger vertices;
    };
    // Whether the set can take another convex edge ending at the vertex.
    const auto open = [&](const Set& set, const TopoDS_Vertex& vertex)
    {
        const Standard_Integer* ending = set.vertices.Seek(vertex);
        return !ending || (set.set.convex && *ending == 1 && convexCorner(vertex));
    };
    std::vector<Set> sets;
    for (const EdgeJob& job : jobs)
    {
        const int contour = contours.Contour(job.edge);
        const bool convex = convexEdge(job.edge);
        TopoDS_Vertex first, last;
        TopExp::Vertices(job.edge, first, last);
        auto set = std::find_if(sets.begin(), sets.end(), [&](const Set& set) {
            return std::find(set.contours.begin(), set.contours.end(), contour) != set.contours.end();
        });
        const bool own = set != sets.end();
        if (!own)
            set = std::find_if(sets.begin(), sets.end(), [&](const Set& set) {
                return set.set.convex == convex && open(set, first) && (first.IsSame(last) || open(set, last));
            });
        if (set == sets.end())
            set = sets.insert(sets.end(), Set{{convex, {}, false}, {}, {}});
        set->set.jobs.push_back(job);
        set->contours.push_back(contour);
        for (const TopoDS_Vertex& vertex : {first, last})
        {
            if (Standard_Integer* ending = set->vertices.ChangeSeek(vertex))
            {
                set->set.paired = set->set.paired || !own;
                ++*ending;
            }
            else
                set->vertices.Bind(vertex, 1);
            if (first.IsSame(last))
                break;
        }
    }
    std::vector<RoundSet> result;
    for (Set& set : sets)
        result.push_back(std::move(set.set));
    return result;
}

double Volume(const TopoDS_Shape& shape)
{
    GProp_GProps properties;
    BRepGProp::VolumeProperties(shape, properties);
    return std::abs(properties.Mass());
}

// Whether every edge where two rounds of the run meet lies as close to both as a Boolean's intersection of
// them would: OCCT's corner of two rounds approximates their meeting curve more loosely on some sizes (on
// a box 1.2e-7 to 5e-7 where a Boolean keeps 1e-7), which moves the volume by up to a millionth.
bool PreciseMitres(const TopoDS_Shape& run, const TopTools_IndexedMapOfShape& originals,
                   const Handle(BRepTools_History)& history)
{
    TopTools_MapOfShape rounds;
    for (int i = 1; i <= originals.Extent(); ++i)
        if (originals(i).ShapeType() == TopAbs_EDGE)
            for (const TopoDS_Shape& generated : history->Generated(originals(i)))
                if (generated.ShapeType() == TopAbs_FACE)
                    rounds.Add(generated);
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndUniqueAncestors(run, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    for (int i = 1; i <= edgeFaces.Extent(); ++i)
    {
        const TopTools_ListOfShape& faces = edgeFaces(i);
        if (faces.Extent() == 2 && rounds.Contains(faces.First()) && rounds.Contains(faces.Last()) &&
            BRep_Tool::Tolerance(TopoDS::Edge(edgeFaces.FindKey(i))) > Precision::Confusion())
            return false;
    }
    return true;
}

// Straight corners on a solid: each set of edges that meet at no corner (or two at a corner where OCCT's
// own corner of two is the Boolean's, RoundSets) is rounded on the solid by itself, so that every round
// runs on to the faces beyond its corners, and the results are combined:
// the solid keeps what every convex round keeps and gains what every concave round adds. Rounds that
// meet so cut through each other instead of meeting in a rounded corner patch. Each Boolean is checked
// against the volumes it must give (what a round takes away or adds lies within the solid's corners), so
// that a Boolean that loses material fails the run instead of returning a fragment.
// The result is traced from the elements of the solid.
Traced StraightCorners(const TopoDS_Shape& shape, const TopTools_IndexedMapOfShape& originals,
                       const std::vector<EdgeJob>& jobs, SectionKind kind, double tolerance,
                       const Message_ProgressRange& range, const Finishing& finishing)
{
    const Traced source = Trace(shape, originals, nullptr);
    const double solid = Volume(shape), slack = 1e-6 * solid;

    std::optional<Traced> kept;
    double keptVolume = solid;
    std::vector<std::pair<Traced, double>> added;
    // Paired rounds are left to OCCT's own corner of two only where no finisher changes them, so that
    // the finisher sees every round run out on the faces beyond its corners.
    std::vector<RoundSet> sets = RoundSets(shape, jobs, !finishing.finish || !*finishing.finish);
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    for (std::size_t k = 0; k < sets.size(); ++k)
    {
        // A copy: the sets grow below.
        const RoundSet set = sets[k];
        const bool convex = set.convex;
        Handle(BRepTools_History) own;
        const TopoDS_Shape rounded = RunJobs(shape, edgeFaces, set.jobs, kind, tolerance, range, &own);
        // Where OCCT could not cut two paired rounds through each other and made a corner patch, or no
        // round at all, the set's edges are rounded in sets that share no vertex.
        if (set.paired && (rounded.IsNull() || !CornerPatches(originals, own).IsEmpty() ||
                           !PreciseMitres(rounded, originals, own)))
        {
            for (RoundSet& apart : RoundSets(shape, set.jobs, false))
                sets.push_back(std::move(apart));
            continue;
        }
        if (rounded.IsNull())
            return {};
        Traced traced = Finished(Trace(rounded, originals, own), own, originals, finishing);
        if (traced.shape.IsNull())
            return {};
        const double volume = Volume(traced.shape);
        if (convex)
        {
            // What both keep: no more than either, and no less than what is left when both take theirs away.
            const double least = keptVolume + volume - solid, most = std::min(keptVolume, volume);
            if (kept)
            {
                kept = Combine<BRepAlgoAPI_Common>(*kept, traced, originals);
                keptVolume = kept->shape.IsNull() ? 0 : Volume(kept->shape);
            }
            else
            {
                kept = std::move(traced);
                keptVolume = volume;
            }
            if (kept->shape.IsNull() || keptVolume < least - slack || keptVolume > most + slack)
                return {};
        }
        else
        {
            // What the round adds lies outside the solid.
            Traced addition = Combine<BRepAlgoAPI_Cut>(traced, source, originals);
            const double gained = addition.shape.IsNull() ? -1 : Volume(addition.shape);
            if (addition.shape.IsNull() || std::abs(gained - (volume - solid)) > slack)
                return {};
            added.emplace_back(std::move(addition), gained);
        }
    }
    Traced result = kept ? std::move(*kept) : source;
    double volume = keptVolume;
    for (const auto& [addition, gained] : added)
    {
        const double least = std::max(volume, gained), most = volume + gained;
        result = Combine<BRepAlgoAPI_Fuse>(result, addition, originals);
        volume = result.shape.IsNull() ? 0 : Volume(result.shape);
        if (result.shape.IsNull() || volume < least - slack || volume > most + slack)
            return {};
    }
    return result;
}

TopoDS_Shape RunStraightCorners(const TopoDS_Shape& shape, const std::vector<EdgeJob>& jobs, SectionKind kind,
                                double tolerance, const Message_ProgressRange& range,
                                Handle(BRepTools_History)& history, const Finishing& finishing)
{
    const TopTools_IndexedMapOfShape originals = Originals(shape);
    const Traced result = StraightCorners(shape, originals, jobs, kind, tolerance, range, finishing);
    return result.shape.IsNull() ? TopoDS_Shape() : Result(result, originals, history);
}

// The largest size a job rounds or chamfers with; 0 when it has none.
double LargestSize(const EdgeJob& job, const TopTools_ListOfShape& faces)
{
    if (const auto* constant = dynamic_cast<const IwConstantRadiusFS*>(job.solver))
        return std::max(constant->GetRadius(), constant->GetSecondValue().value_or(0.0));
    const BRepAdaptor_Curve curve(job.edge);
    const IwExtent1d range{curve.FirstParameter(), curve.LastParameter()};
    double largest = 0;
    for (int k = 0; k <= c_LawSamples; ++k)
    {
        double radius = 0;
        if (!RadiusAt(*job.solver, job.edge, faces, range.min + range.GetLength() * k / c_LawSamples, range, radius) ||
            !std::isfinite(radius))
            return 0;
        largest = std::max(largest, radius);
    }
    return largest;
}

// Straight corners on a sheet: the sheet is thickened into a solid, the solid's rounds are made with
// straight corners as above, and what the thickening added is taken away again. The sheet's rounds lie on
// its concave side; the solid lies on the side where most edges turn convex, whose rounds then take away
// the same as on the sheet, and it is twice the largest size thick, which is as deep as a round reaches
// into a sharp wedge.
TopoDS_Shape RunStraightCornersOnSheet(const TopoDS_Shape& shape, std::vector<EdgeJob> jobs, SectionKind kind,
                                       double tolerance, const Message_ProgressRange& range,
                                       Handle(BRepTools_History)& history, const Finishing& finishing)
{
    // One shell, its faces turned to face one way: neither the convexity of its edges nor its offset means
    // anything otherwise.
    TopExp_Explorer shells(shape, TopAbs_SHELL);
    if (!shells.More())
        return {};
    const TopoDS_Shell own = TopoDS::Shell(shells.Current());
    shells.Next();
    TopTools_IndexedMapOfShape all, inShell;
    TopExp::MapShapes(shape, TopAbs_FACE, all);
    TopExp::MapShapes(own, TopAbs_FACE, inShell);
    if (shells.More() || all.Extent() != inShell.Extent())
        return {};
    ShapeFix_Shell fix;
    if (fix.FixFaceOrientation(own, Standard_True, Standard_False); fix.NbShells() != 1)
        return {};
    const TopoDS_Shell sheet = fix.Shell();

    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(sheet, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    double largest = 0;
    int convex = 0;
    for (const EdgeJob& job : jobs)
    {
        const TopTools_ListOfShape& faces = edgeFaces.FindFromKey(job.edge);
        largest = std::max(largest, LargestSize(job, faces));
        // Convex with the faces' normals pointing out of the material, which then lies behind them.
        convex += ChFi3d::DefineConnectType(job.edge, TopoDS::Face(faces.First()), TopoDS::Face(faces.Last()), 1e-6,
                                            Standard_True) != ChFiDS_Concave;
    }
    if (!(largest > tolerance))
        return {};
    const bool behind = 2 * convex >= static_cast<int>(jobs.size());
    // Offset faces joined where they cross, so that creases stay sharp on the far side too.
    BRepOffset_MakeOffset thicken;
    thicken.Initialize(sheet, (behind ? -2 : 2) * largest, tolerance, BRepOffset_Skin, Standard_False, Standard_False,
                       GeomAbs_Intersection, Standard_True);
    thicken.MakeOffsetShape();
    if (!thicken.IsDone() || !HasSolid(thicken.Shape()) || !BRepCheck_Analyzer(thicken.Shape()).IsValid())
        return {};
    // Walls of neighbouring boundary edges that lie in one surface become one face, so that a round runs
    // out on it in one edge, as on the far faces of a solid; the sheet's own elements stay as they are.
    ShapeUpgrade_UnifySameDomain unify;
    unify.Initialize(thicken.Shape(), Standard_True, Standard_True, Standard_False);
    for (const TopAbs_ShapeEnum type : {TopAbs_EDGE, TopAbs_VERTEX})
        for (TopExp_Explorer element(sheet, type); element.More(); element.Next())
            unify.KeepShape(element.Current());
    unify.Build();
    const TopoDS_Shape solid = unify.Shape();
    if (!HasSolid(solid) || !BRepCheck_Analyzer(solid).IsValid())
        return {};

    // The solid holds the sheet's own elements; a chamfer's face is taken as the solid has it.
    const TopTools_IndexedMapOfShape sheetElements = Originals(sheet), originals = Originals(solid);
    for (int i = 1; i <= sheetElements.Extent(); ++i)
        if (!originals.Contains(sheetElements(i)))
            return {};
    TopTools_IndexedMapOfShape solidFaces;
    TopExp::MapShapes(solid, TopAbs_FACE, solidFaces);
    for (EdgeJob& job : jobs)
        if (!job.face.IsNull())
            job.face = TopoDS::Face(solidFaces.FindKey(solidFaces.FindIndex(job.face)));

    const Traced rounded = StraightCorners(solid, originals, jobs, kind, tolerance, range, finishing);
    if (rounded.shape.IsNull())
        return {};
    TopTools_MapOfShape added;
    for (int i = 1; i <= solidFaces.Extent(); ++i)
        if (!sheetElements.Contains(solidFaces(i)))
            for (const TopoDS_Shape& image : rounded.images.Find(solidFaces(i)))
                added.Add(image);
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    for (TopExp_Explorer face(rounded.shape, TopAbs_FACE); face.More(); face.Next())
        if (!added.Contains(face.Current()))
            builder.Add(shell, face.Current());
    // The solid lies in front of the sheet's faces where it was thickened along their normals: its own
    // faces there point back.
    Traced result{behind ? TopoDS_Shape(shell) : shell.Reversed(), {}};
    for (int i = 1; i <= sheetElements.Extent(); ++i)
        result.images.Bind(sheetElements(i), rounded.images.Find(sheetElements(i)));
    return Result(result, sheetElements, history);
}
} // namespace

IwStatus IwFilletExecutive::CreateFilletCorners()
{
    m_corners.clear();
    std::map<const IwVertex*, int> uses;
    std::vector<IwVertex*> order;
    for (const std::unique_ptr<IwFilletSolver>& solver : m_solvers)
    {
        const IwEdgeuse* use = solver->GetEdgeuse();
        if (!use || !use->GetEdge() || use->GetBrep() != m_brep)
            return IW_ERR_GENERAL;
        const IwEdge* edge = use->GetEdge();
        for (IwVertex* vertex : {edge->GetStartVertex(), edge->GetEndVertex()})
        {
            if (vertex && uses[vertex]++ == 1)
                order.push_back(vertex);
            if (vertex && edge->GetStartVertex() == edge->GetEndVertex())
                break;
        }
    }
    for (IwVertex* vertex : order)
        m_corners.push_back({vertex, false});
    return IW_SUCCESS;
}

IwStatus IwFilletExecutive::DoFilleting()
{
    if (m_solvers.empty())
        return IW_ERR_GENERAL;
    const bool oneByOne =
        std::any_of(m_corners.begin(), m_corners.end(), [](const IwFilletCorner& corner) { return corner.straight; });
    const double tolerance = m_brep->GetTolerance();
    const std::vector<IwFilletSolver*> solvers = [this]
    {
        std::vector<IwFilletSolver*> all;
        for (const std::unique_ptr<IwFilletSolver>& solver : m_solvers)
            all.push_back(solver.get());
        return all;
    }();

    IwBrep* filleted = nullptr;
    const IwStatus status = RunOcctOperation(
        *m_brep->GetContext(), {m_brep}, m_brep->GetTolerance(),
        [&](const std::vector<TopoDS_Shape>& shapes, const IwShapeMap& map, const Message_ProgressRange& range)
        {
            IwOcctRun run;
            std::vector<EdgeJob> jobs;
            for (const IwFilletSolver* solver : solvers)
            {
                const IwEdgeuse* use = solver->GetEdgeuse();
                const TopoDS_Shape edge = use && use->GetBrep() == m_brep ? map.FindShape(use->GetEdge()) : TopoDS_Shape();
                if (edge.IsNull() || edge.ShapeType() != TopAbs_EDGE)
                    return run;
                const TopoDS_Shape face = FaceOf(use) ? map.FindShape(FaceOf(use)) : TopoDS_Shape();
                jobs.push_back({solver, TopoDS::Edge(edge), face.IsNull() ? TopoDS_Face() : TopoDS::Face(face)});
            }
            const std::optional<SectionKind> kind = SectionOf(jobs);
            if (!kind)
                return run;
            // OCCT's fillet finds an edge's faces in the shape it is given; the
            // face of a chamfer's first distance is found the same way.
            TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
            TopExp::MapShapesAndAncestors(shapes.front(), TopAbs_EDGE, TopAbs_FACE, edgeFaces);
            for (EdgeJob& job : jobs)
            {
                const TopTools_ListOfShape* faces = edgeFaces.Seek(job.edge);
                if (!faces || faces->Extent() < 2)
                    return run;
                for (const TopoDS_Shape& face : *faces)
                    if (face.IsSame(job.face))
                        job.face = TopoDS::Face(face);
            }
            const TopoDS_Shape& shape = shapes.front();
            const Finishing finishing{&m_finisher, m_brep->GetContext(), &map, tolerance, m_splitCorners};
            if (!oneByOne)
                run.result = RunTogether(shape, edgeFaces, jobs, *kind, tolerance, range, run.history, finishing);
            else if (HasSolid(shape))
                run.result = RunStraightCorners(shape, jobs, *kind, tolerance, range, run.history, finishing);
            else
                run.result = RunStraightCornersOnSheet(shape, jobs, *kind, tolerance, range, run.history, finishing);
            return run;
        },
        filleted);
    if (status != IW_SUCCESS)
        return status == IW_EMPTY_RESULT ? IW_ERR_GENERAL : status;
    std::unique_ptr<IwBrep> result(filleted);
    m_brep->ReplaceContents(*result);
    return IW_SUCCESS;
}
