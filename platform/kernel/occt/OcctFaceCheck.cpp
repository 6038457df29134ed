#include "platform/kernel/occt/OcctFaceCheck.h"

#include "platform/kernel/IwParallel.h"
#include "platform/kernel/occt/OcctEdgeInFace.h"
#include "platform/kernel/occt/OcctParallel.h"
#include "platform/kernel/occt/OcctPlainClosure.h"
#include "platform/kernel/occt/OcctSharedEdges.h"
#include "platform/kernel/occt/OcctSimpleFaceCheck.h"
#include "platform/kernel/occt/OcctVertexOnEdge.h"
#include "platform/kernel/occt/OcctWireCrossingRecord.h"
#include "platform/kernel/occt/OcctWireOrientation.h"
#include "platform/kernel/occt/OcctWireRecord.h"
#include "platform/kernel/occt/OcctWireSelfCrossing.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_Edge.hxx>
#include <BRepCheck_Face.hxx>
#include <BRepCheck_IndexedDataMapOfShapeResult.hxx>
#include <BRepCheck_Vertex.hxx>
#include <BRepCheck_Wire.hxx>
#include <BRep_PointRepresentation.hxx>
#include <BRep_TVertex.hxx>
#include <Standard_Failure.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace
{
using Results = BRepCheck_IndexedDataMapOfShapeResult;

// The results the analyzer makes for a shape and everything in it, each shape as oriented where first met, in
// the analyzer's order; each result checks its shape on its own when made.
void Put(const TopoDS_Shape& shape, Results& results)
{
    if (results.Contains(shape))
        return;
    Handle(BRepCheck_Result) result;
    switch (shape.ShapeType())
    {
    case TopAbs_VERTEX:
        // A vertex with no points given is checked without a record (occt/OcctVertexOnEdge).
        if (HasNoPointsGiven(TopoDS::Vertex(shape)))
            return;
        result = new BRepCheck_Vertex(TopoDS::Vertex(shape));
        break;
    case TopAbs_EDGE:
        result = new BRepCheck_Edge(TopoDS::Edge(shape));
        break;
    case TopAbs_WIRE:
        result = OcctWireRecord::Of(TopoDS::Wire(shape));
        break;
    case TopAbs_FACE:
        result = new BRepCheck_Face(TopoDS::Face(shape));
        break;
    default:
        break;
    }
    results.Add(shape, result);
    for (TopoDS_Iterator it(shape); it.More(); it.Next())
        Put(it.Value(), results);
}

bool HasAny(const BRepCheck_ListOfStatus& statuses, std::initializer_list<BRepCheck_Status> wanted)
{
    for (const BRepCheck_Status status : statuses)
        for (const BRepCheck_Status w : wanted)
            if (status == w)
                return true;
    return false;
}

bool HasError(const BRepCheck_ListOfStatus& statuses)
{
    for (const BRepCheck_Status status : statuses)
        if (status != BRepCheck_NoError)
            return true;
    return false;
}

bool HasPointOnSurface(const TopoDS_Vertex& vertex)
{
    for (const Handle(BRep_PointRepresentation)& point :
         static_cast<const BRep_TVertex*>(vertex.TShape().get())->Points())
        if (point->IsPointOnSurface())
            return true;
    return false;
}

// Whether the shape of the result at the index is met at an earlier index in another orientation. The analyzer's
// steps in a face take each shape once whatever its orientation, where the results key it with its orientation.
bool MetEarlier(const Results& results, int index)
{
    const TopoDS_Shape& shape = results.FindKey(index);
    for (const TopAbs_Orientation orientation : {TopAbs_FORWARD, TopAbs_REVERSED, TopAbs_INTERNAL, TopAbs_EXTERNAL})
        if (orientation != shape.Orientation())
            if (const int other = results.FindIndex(shape.Oriented(orientation)); other != 0 && other < index)
                return true;
    return false;
}

// The wires of a face whose steps another face takes: their own and in the face, and their edges' and
// vertices', as those read only the wire's edges and the face's surface, alike in both faces. No other wire of
// the face holds their edges (it meets no edge twice), so these get no records in the face.
class StepsElsewhere
{
public:
    StepsElsewhere(const std::vector<TopoDS_Shape>& wires, const std::vector<TopoDS_Shape>* elsewhere)
        : m_wires(wires.size(), false)
    {
        for (std::size_t i = 0; elsewhere && i < wires.size(); ++i)
            for (const TopoDS_Shape& w : *elsewhere)
                m_wires[i] = m_wires[i] || w.IsSame(wires[i]);
    }

    bool Any() const { return std::find(m_wires.begin(), m_wires.end(), true) != m_wires.end(); }

    bool Wire(std::size_t i) const { return m_wires[i]; }

private:
    std::vector<bool> m_wires;
};

// The results of the face and everything in it but the wires whose steps another face takes.
void PutFace(const TopoDS_Face& face, const StepsElsewhere& elsewhere, Results& results)
{
    if (!elsewhere.Any())
    {
        Put(face, results);
        return;
    }
    results.Add(face, new BRepCheck_Face(face));
    std::size_t wire = 0;
    for (TopoDS_Iterator it(face); it.More(); it.Next())
        if (it.Value().ShapeType() != TopAbs_WIRE || !elsewhere.Wire(wire++))
            Put(it.Value(), results);
}

// The analyzer's steps for a face: its vertices, edges and wires checked in it, then its wires' orientation,
// which it asks only where its edges lie on it and its wires passed; wires clearly about the face's material
// (occt/OcctWireOrientation) pass that step without it. The results hold every shape of the face as first met in
// the order an explorer meets them, and the wires are the face's own: they are walked instead of the face, with
// no map of the shapes done.
void CheckInFace(const TopoDS_Face& face, const std::vector<TopoDS_Shape>& wires, const Results& results,
                 const OcctTraceMeasures* measured, OcctOuterWireClassifiers* classifiers,
                 const StepsElsewhere& elsewhere)
{
    // A vertex's check in a face compares only its points given on the face's surface: one with no points
    // given on surfaces passes it there whatever the face (and has no result).
    for (int i = 1; i <= results.Extent(); ++i)
        if (results.FindKey(i).ShapeType() == TopAbs_VERTEX &&
            HasPointOnSurface(TopoDS::Vertex(results.FindKey(i))) && !MetEarlier(results, i))
            results(i)->InContext(face);
    bool curvesOnFace = true;
    for (int i = 1; i <= results.Extent(); ++i)
    {
        if (results.FindKey(i).ShapeType() != TopAbs_EDGE || MetEarlier(results, i))
            continue;
        const TopoDS_Edge& e = TopoDS::Edge(results.FindKey(i));
        const Handle(BRepCheck_Edge) edge = Handle(BRepCheck_Edge)::DownCast(results(i));
        // Trims shown to lie on their edge spare the checker's comparison of them, its other steps its own.
        const bool onEdge = TrimsLieOnEdge(e, face, measured);
        if (onEdge)
            edge->GeometricControls(Standard_False);
        edge->InContext(face);
        if (onEdge)
            edge->GeometricControls(Standard_True);
        if (curvesOnFace && edge->IsStatusOnShape(face) &&
            HasAny(edge->StatusOnShape(face), {BRepCheck_NoCurveOnSurface, BRepCheck_InvalidCurveOnSurface,
                                               BRepCheck_InvalidRange, BRepCheck_InvalidCurveOnClosedSurface}))
            curvesOnFace = false;
    }
    bool wiresPassed = curvesOnFace;
    for (std::size_t k = 0; k < wires.size(); ++k)
    {
        if (elsewhere.Wire(k))
            continue;
        const Handle(BRepCheck_Result)& wire = results.FindFromKey(wires[k]);
        wire->InContext(face);
        if (wiresPassed && wire->IsStatusOnShape(face) && HasError(wire->StatusOnShape(face)))
            wiresPassed = false;
    }
    const Handle(BRepCheck_Face) faceResult = Handle(BRepCheck_Face)::DownCast(results.FindFromKey(face));
    if (curvesOnFace && wiresPassed)
    {
        if (!ClearlyBoundsMaterial(face, faceResult->IntersectWires(Standard_False) == BRepCheck_NoError,
                                   classifiers))
            faceResult->OrientationOfWires(true);
    }
    else
        faceResult->SetUnorientable();
}

// Whether the shape is the same (whatever its orientation) as one of the parent's first children.
bool IsSameAsOneOfFirstChildren(const TopoDS_Shape& parent, int first, const TopoDS_Shape& shape)
{
    TopoDS_Iterator earlier(parent);
    for (int i = 0; i < first && earlier.More(); ++i, earlier.Next())
        if (earlier.Value().IsSame(shape))
            return true;
    return false;
}

// The analyzer's steps for an edge: its polygons on triangulations, its vertices checked on it. False where a
// vertex without a record fails its check on the edge.
bool CheckEdge(const TopoDS_Edge& edge, const Results& results)
{
    const Handle(BRepCheck_Edge) result = Handle(BRepCheck_Edge)::DownCast(results.FindFromKey(edge));
    const BRepCheck_Status polygons = result->CheckPolygonOnTriangulation(edge);
    if (polygons != BRepCheck_NoError)
        result->SetStatus(polygons);
    // An edge's vertices are its children, met in the order an explorer meets them; an iterator spares the
    // explorer's stack, made anew for each edge. An edge has few of them: one met before is found among the
    // children before it, with no map made for each edge.
    int child = 0;
    for (TopoDS_Iterator v(edge); v.More(); v.Next(), ++child)
    {
        if (v.Value().ShapeType() != TopAbs_VERTEX || IsSameAsOneOfFirstChildren(edge, child, v.Value()))
            continue;
        if (const Handle(BRepCheck_Result)* record = results.Seek(v.Value()))
            (*record)->InContext(edge);
        else if (!VertexLiesOnEdgeEnds(TopoDS::Vertex(v.Value()), edge))
            return false;
    }
    return true;
}

// Every status every result holds, its shape's own and in each context: the analyzer's verdict reads some of
// them, so none in error means it accepts.
bool NoneInError(const Results& results)
{
    for (int i = 1; i <= results.Extent(); ++i)
    {
        const Handle(BRepCheck_Result)& result = results(i);
        if (result.IsNull())
            continue;
        if (HasError(result->Status()))
            return false;
        for (result->InitContextIterator(); result->MoreShapeInContext(); result->NextShapeInContext())
            if (HasError(result->StatusOnShape()))
                return false;
    }
    return true;
}

} // namespace

bool IsValidFaceAlone(const TopoDS_Face& face, int threads, const OcctEdgeSet* checkedElsewhere,
                      const OcctTraceMeasures* measured, OcctOuterWireClassifiers* classifiers,
                      const std::vector<TopoDS_Shape>* wiresCheckedElsewhere)
{
    // A face whose steps surely pass is told so without the checker's records: a plane bounded by one wire of
    // lines in closed form, any other by the proofs the steps below take. Not where the trims were measured
    // when their edges were made same-parameter (a file's B-reps): the steps below skip those trims and spread
    // the face's steps over the threads, which the proofs alone do not, so they would cost more there.
    if (IsPlainlyValidLinePlane(face) ||
        (measured == nullptr && IsSurelyValidFace(face, classifiers, checkedElsewhere)))
        return true;
    std::vector<TopoDS_Shape> wires;
    TopTools_MapOfShape seen;
    for (TopoDS_Iterator it(face); it.More(); it.Next())
        if (it.Value().ShapeType() == TopAbs_WIRE && !seen.Add(it.Value()))
            // A wire met twice is a fault the analyzer words; its record would be shared by both.
            return BRepCheck_Analyzer(face).IsValid();
        else if (it.Value().ShapeType() == TopAbs_WIRE)
            wires.push_back(it.Value());
    try
    {
        const StepsElsewhere elsewhere(wires, wiresCheckedElsewhere);
        Results results;
        PutFace(face, elsewhere, results);
        const Handle(BRepCheck_Face) faceResult = Handle(BRepCheck_Face)::DownCast(results.FindFromKey(face));
        // A face of one wire is not searched: the closure's proof refuses a wire with an edge met twice. A face
        // that leaves a wire's steps to another was found to meet none.
        const bool noEdgeMetTwice = wires.size() == 1 || elsewhere.Any() || HasNoEdgeMetTwice(face);
        for (std::size_t k = 0; k < wires.size(); ++k)
            if (!elsewhere.Wire(k))
                Handle(OcctWireRecord)::DownCast(results.FindFromKey(wires[k]))
                    ->SetFaceHasNoEdgeMetTwice(noEdgeMetTwice);
        {
            // The analyzer's later calls find these done. Without an update the crossing adds no status of its
            // own: only the orientation the analyzer asks for later records it. A wire whose edges are shown
            // free of crossings has its record skip the analyzer's own search for them.
            const IwScopedThreadParallelism parallelism(threads);
            IwParallelFor(static_cast<int>(wires.size()) + 1, [&](int i) {
                if (i == 0)
                {
                    RecordWireCrossing(*faceResult, face);
                    return true;
                }
                if (elsewhere.Wire(static_cast<std::size_t>(i - 1)))
                    return true;
                const TopoDS_Wire& wire = TopoDS::Wire(wires[static_cast<std::size_t>(i - 1)]);
                const Handle(BRepCheck_Wire) record = Handle(BRepCheck_Wire)::DownCast(results.FindFromKey(wire));
                if (IsFreeOfSelfCrossing(wire, face, threads))
                    record->GeometricControls(Standard_False);
                record->InContext(face);
                return true;
            });
        }
        CheckInFace(face, wires, results, measured, classifiers, elsewhere);
        bool verticesPass = true;
        for (int i = 1; verticesPass && i <= results.Extent(); ++i)
            if (results.FindKey(i).ShapeType() == TopAbs_EDGE &&
                !(checkedElsewhere && checkedElsewhere->Contains(results.FindKey(i))))
                verticesPass = CheckEdge(TopoDS::Edge(results.FindKey(i)), results);
        if (verticesPass && NoneInError(results))
            return true;
    }
    catch (const Standard_Failure&)
    {
        // The analyzer records a failure where it is thrown and goes on: its own verdict decides.
    }
    return BRepCheck_Analyzer(face).IsValid();
}
