#include "platform/kernel/occt/OcctCreaseBandsApart.h"

#include "platform/kernel/IwParallel.h"
#include "platform/kernel/occt/OcctCreaseEdgeDivide.h"
#include "platform/kernel/occt/OcctCreaseFaceDivide.h"
#include "platform/kernel/occt/OcctCreaseSurfaceSplit.h"
#include "platform/kernel/occt/OcctFaceUVBounds.h"
#include "platform/kernel/occt/OcctLeanReShape.h"
#include "platform/kernel/occt/OcctParallel.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box2d.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_ElementarySurface.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SweptSurface.hxx>
#include <Message_Msg.hxx>
#include <NCollection_IndexedDataMap.hxx>
#include <Precision.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <Standard_ProgramError.hxx>
#include <ShapeExtend.hxx>
#include <ShapeUpgrade_FaceDivide.hxx>
#include <ShapeUpgrade_WireDivide.hxx>
#include <ShapeUpgrade_SplitSurface.hxx>
#include <ShapeUpgrade_ShapeDivideContinuity.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace
{
// Whether OCCT's surface tool leaves `surface` as it is whatever the face's bounds: a B-spline, Bézier,
// elementary or swept surface (trimmed or not) that its own continuity keeps at the criterion or above. The
// tool then returns at once, finds nothing to split or mend, and reports nothing done; offset surfaces, whose
// tool asks more of the surface under them, and other kinds are left to it.
bool SurfaceStaysAsItIs(const Handle(Geom_Surface)& surface, GeomAbs_Shape criterion)
{
    if (surface.IsNull() || surface->Continuity() < criterion)
        return false;
    Handle(Geom_Surface) basis = surface;
    while (const auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(basis))
        basis = trimmed->BasisSurface();
    return basis->IsKind(STANDARD_TYPE(Geom_BSplineSurface)) || basis->IsKind(STANDARD_TYPE(Geom_BezierSurface)) ||
           basis->IsKind(STANDARD_TYPE(Geom_ElementarySurface)) || basis->IsKind(STANDARD_TYPE(Geom_SweptSurface));
}

// Whether OCCT's surface tool may change `surface` itself, not a copy: where a linear extrusion's profile (that of
// the surface under a trimmed or offset one) falls below the criterion at a knot the tool can remove, it gives the
// extrusion the profile without that knot.
bool SurfaceToolMayChange(Handle(Geom_Surface) surface)
{
    for (;;)
    {
        if (const auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface))
            surface = trimmed->BasisSurface();
        else if (const auto offset = Handle(Geom_OffsetSurface)::DownCast(surface))
            surface = offset->BasisSurface();
        else
            return surface->IsKind(STANDARD_TYPE(Geom_SurfaceOfLinearExtrusion));
    }
}

// OCCT's division of one face that asks its surface tool only about a surface the tool may change. Before the
// tool reports nothing done, OCCT finds the face's bounds from its trims and copies the surface over them
// (0.7 M instructions a face on v5_teapot, where 26 of the 53 faces divided have such a surface); nothing of
// that reaches the face, whose edges are then divided as before.
class CreaseFaceDivision : public OcctCreaseFaceDivide
{
public:
    explicit CreaseFaceDivision(GeomAbs_Shape criterion) : m_Criterion(criterion) {}

    Standard_Boolean SplitSurface() override
    {
        if (!myResult.IsNull() && myResult.ShapeType() == TopAbs_FACE &&
            SurfaceStaysAsItIs(BRep_Tool::Surface(TopoDS::Face(myResult)), m_Criterion))
            return Standard_False;
        return OcctCreaseFaceDivide::SplitSurface();
    }

private:
    GeomAbs_Shape m_Criterion;
};

// A context that also keeps, in order, each replacement and removal made in it while it is given a list.
class RecordingReShape : public OcctLeanReShape
{
public:
    struct Record
    {
        TopoDS_Shape shape;
        TopoDS_Shape replacement;
        bool removed;
    };
    std::vector<Record>* records = nullptr;

protected:
    void replace(const TopoDS_Shape& shape, const TopoDS_Shape& replacement, const TReplacementKind kind) override
    {
        // Merges cannot be made again through the public calls; OCCT's division makes none.
        if (kind != TReplacementKind_Modify && kind != TReplacementKind_Remove)
            throw Standard_ProgramError("crease division: a merge in a recorded context");
        if (records)
            records->push_back({shape, replacement, kind == TReplacementKind_Remove});
        ShapeBuild_ReShape::replace(shape, replacement, kind);
    }
};

// Makes `records` in `context`, in their order, as they were made in the context they come from.
void MakeRecords(const std::vector<RecordingReShape::Record>& records, ShapeBuild_ReShape& context)
{
    for (const RecordingReShape::Record& record : records)
        if (record.removed)
            context.Remove(record.shape);
        else
            context.Replace(record.shape, record.replacement);
}

// For each face, the earlier faces that share a vertex, an edge, a surface or a curve with it (the surfaces
// under trimmed and offset ones included), in their order; none when something of the faces is recorded in
// `context`.
std::optional<std::vector<std::vector<int>>> EarlierNeighbours(const std::vector<TopoDS_Face>& faces,
                                                                const ShapeBuild_ReShape& context)
{
    std::vector<std::vector<int>> earlier(faces.size());
    std::unordered_map<const void*, std::vector<int>> owners;
    const auto own = [&](const void* element, int face) {
        std::vector<int>& list = owners[element];
        if (!list.empty() && list.back() == face)
            return;
        for (const int other : list)
            earlier[static_cast<std::size_t>(face)].push_back(other);
        list.push_back(face);
    };
    for (int i = 0; i < static_cast<int>(faces.size()); ++i)
    {
        const TopoDS_Face& face = faces[static_cast<std::size_t>(i)];
        for (Handle(Geom_Surface) surface = BRep_Tool::Surface(face); !surface.IsNull();)
        {
            own(surface.get(), i);
            if (const auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface))
                surface = trimmed->BasisSurface();
            else if (const auto offset = Handle(Geom_OffsetSurface)::DownCast(surface))
                surface = offset->BasisSurface();
            else
                surface.Nullify();
        }
        if (context.IsRecorded(face))
            return std::nullopt;
        for (TopAbs_ShapeEnum type : {TopAbs_WIRE, TopAbs_EDGE, TopAbs_VERTEX})
            for (TopExp_Explorer e(face, type); e.More(); e.Next())
            {
                if (context.IsRecorded(e.Current()))
                    return std::nullopt;
                own(e.Current().TShape().get(), i);
            }
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
        {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            double first = 0, last = 0;
            if (const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last); !curve.IsNull())
                own(curve.get(), i);
            if (const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, face, first, last); !curve.IsNull())
                own(curve.get(), i);
        }
        std::vector<int>& list = earlier[static_cast<std::size_t>(i)];
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return earlier;
}

// Runs run(i) for i = 0, 1, ... up to the count of `earlier` on the kernel's threads, each after run(k) for
// every k in earlier[i] has returned; an exception stops what has not started and is raised again.
void RunInOrderOfNeed(const std::vector<std::vector<int>>& earlier, const std::function<void(int)>& run)
{
    const int count = static_cast<int>(earlier.size());
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<char> started(earlier.size(), 0), done(earlier.size(), 0);
    int running = 0;
    bool stopped = false;
    // The first face not started whose earlier neighbours are all done. The first face not done is always
    // one while nothing runs, so a helper waits only while another runs a face.
    const auto ready = [&] {
        for (int i = 0; i < count; ++i)
            if (!started[static_cast<std::size_t>(i)] &&
                std::all_of(earlier[static_cast<std::size_t>(i)].begin(), earlier[static_cast<std::size_t>(i)].end(),
                            [&](int k) { return done[static_cast<std::size_t>(k)] != 0; }))
                return i;
        return -1;
    };
    IwParallelFor(count, [&](int) {
        std::unique_lock lock(mutex);
        for (;;)
        {
            int next = -1;
            changed.wait(lock, [&] { return stopped || (next = ready()) >= 0 || running == 0; });
            if (stopped || next < 0)
                return true;
            started[static_cast<std::size_t>(next)] = 1;
            ++running;
            lock.unlock();
            try
            {
                run(next);
            }
            catch (...)
            {
                lock.lock();
                stopped = true;
                changed.notify_all();
                throw;
            }
            lock.lock();
            --running;
            done[static_cast<std::size_t>(next)] = 1;
            changed.notify_all();
        }
    });
}

// OCCT's division at creases below a criterion, of surfaces, edges and parameter-plane curves alike; its
// surface tool as the division sets it up.
class CreaseDivision : public ShapeUpgrade_ShapeDivideContinuity
{
public:
    CreaseDivision(const TopoDS_Shape& shape, GeomAbs_Shape criterion)
        : ShapeUpgrade_ShapeDivideContinuity(shape), m_Criterion(criterion)
    {
        SetBoundaryCriterion(criterion);
        SetPCurveCriterion(criterion);
        SetSurfaceCriterion(criterion);
    }

    Handle(ShapeUpgrade_SplitSurface) SurfaceTool() const { return GetSplitFaceTool()->GetSplitSurfaceTool(); }

    // OCCT's division of a compound, face by face in its order into one context, without the shapes OCCT
    // builds from that context after each face and for the whole compound: the callers apply the context
    // themselves, so those were built and dropped (on v5_teapot a walk of every piece made so far, after each of
    // the 57 faces divided). Result() is not kept.
    Standard_Boolean Perform(const Standard_Boolean newContext) override
    {
        if (myShape.IsNull() || myShape.ShapeType() != TopAbs_COMPOUND)
            return ShapeUpgrade_ShapeDivideContinuity::Perform(newContext);
        if (newContext || myContext.IsNull())
            myContext = new OcctLeanReShape;
        // OCCT then moves each face to the compound's origin and back.
        if (myContext->ModeConsiderLocation())
            return ShapeUpgrade_ShapeDivideContinuity::Perform(Standard_False);
        const TopoDS_Shape compound = myShape;
        Standard_Integer status = ShapeExtend::EncodeStatus(ShapeExtend_OK);
        if (!DivideInOrderOfNeed(compound, status))
            for (TopoDS_Iterator it(compound, Standard_False); it.More(); it.Next())
            {
                myShape = myContext->Apply(it.Value());
                if (myShape.ShapeType() == TopAbs_FACE)
                    myStatus = DivideFace(TopoDS::Face(myShape.Oriented(TopAbs_FORWARD)), myContext);
                else
                    Perform(Standard_False);
                status |= myStatus;
            }
        myShape = compound;
        myResult.Nullify();
        myStatus = status;
        return Status(ShapeExtend_DONE);
    }

    // OCCT's face division with its tools as OCCT sets them up, its surface and edge tools ours, which give
    // OCCT's answers for less.
    Handle(ShapeUpgrade_FaceDivide) GetSplitFaceTool() const override
    {
        const Handle(ShapeUpgrade_FaceDivide) tools = ShapeUpgrade_ShapeDivideContinuity::GetSplitFaceTool();
        Handle(CreaseFaceDivision) division = new CreaseFaceDivision(m_Criterion);
        division->SetSplitSurfaceTool(new OcctCreaseSurfaceSplit(m_Criterion));
        const Handle(ShapeUpgrade_WireDivide) wires = tools->GetWireDivideTool();
        wires->SetEdgeDivideTool(new OcctCreaseEdgeDivide(m_Criterion));
        division->SetWireDivideTool(wires);
        return division;
    }

private:
    // A face's division reads and records in the context only what belongs to the face (and the pieces made
    // of it), and changes nothing in place but the face's own elements and geometry; so, when nothing of the
    // faces is recorded yet, each face is divided on a context of its own, made of the records of the earlier
    // faces it shares something with, after them, on the kernel's threads. The records are then made in the
    // context face after face in the compound's order, as one division after another would make them. False,
    // and nothing done, on one thread or where the faces form one chain (the records would be made twice for
    // nothing), or when a child of the compound is not a face or something of them is recorded.
    bool DivideInOrderOfNeed(const TopoDS_Shape& compound, Standard_Integer& status) const
    {
        if (IwThreadParallelism() < 2)
            return false;
        std::vector<TopoDS_Face> faces;
        for (TopoDS_Iterator it(compound, Standard_False); it.More(); it.Next())
        {
            if (it.Value().ShapeType() != TopAbs_FACE)
                return false;
            faces.push_back(TopoDS::Face(it.Value()));
        }
        const std::optional<std::vector<std::vector<int>>> earlier = EarlierNeighbours(faces, *myContext);
        if (!earlier || IsOneChain(*earlier))
            return false;
        std::vector<std::vector<RecordingReShape::Record>> records(faces.size());
        std::vector<Standard_Integer> statuses(faces.size(), ShapeExtend::EncodeStatus(ShapeExtend_OK));
        RunInOrderOfNeed(*earlier, [&](int i) {
            const std::size_t face = static_cast<std::size_t>(i);
            const Handle(RecordingReShape) context = new RecordingReShape;
            for (const int k : (*earlier)[face])
                MakeRecords(records[static_cast<std::size_t>(k)], *context);
            context->records = &records[face];
            const TopoDS_Shape applied = context->Apply(faces[face]);
            statuses[face] = DivideFace(TopoDS::Face(applied.Oriented(TopAbs_FORWARD)), context);
        });
        for (std::size_t i = 0; i < faces.size(); ++i)
        {
            MakeRecords(records[i], *myContext);
            status |= statuses[i];
        }
        return true;
    }

    // Whether every face waits for the one before it: then no two run at once, and the faces are divided one
    // after another in the one context, the same records made once.
    static bool IsOneChain(const std::vector<std::vector<int>>& earlier)
    {
        for (std::size_t i = 1; i < earlier.size(); ++i)
            if (!std::binary_search(earlier[i].begin(), earlier[i].end(), static_cast<int>(i) - 1))
                return false;
        return true;
    }

    // OCCT's division of one face the context has been applied to, as its own Perform does it for a face, less
    // the face it builds at the end: its status.
    Standard_Integer DivideFace(const TopoDS_Face& face, const Handle(ShapeBuild_ReShape)& context) const
    {
        Standard_Integer status = ShapeExtend::EncodeStatus(ShapeExtend_OK);
        const Handle(ShapeUpgrade_FaceDivide) split = GetSplitFaceTool();
        split->SetPrecision(myPrecision);
        split->SetMaxTolerance(myMaxTol);
        split->SetSurfaceSegmentMode(mySegmentMode);
        if (const Handle(ShapeUpgrade_WireDivide) wires = split->GetWireDivideTool(); !wires.IsNull())
        {
            wires->SetMinTolerance(myMinTol);
            wires->SetEdgeMode(myEdgeMode);
        }
        // OCCT applies the context to the face once more here, which gives back the face just applied.
        try
        {
            OCC_CATCH_SIGNALS
            split->Init(face);
            split->SetContext(context);
            split->Perform();
            if (split->Status(ShapeExtend_FAIL))
                status |= ShapeExtend::EncodeStatus(ShapeExtend_FAIL2);
            if (split->Status(ShapeExtend_DONE))
            {
                context->Replace(face, split->Result());
                SendMsg(face, GetFaceMsg(), Message_Info);
                if (split->Status(ShapeExtend_DONE1))
                    status |= ShapeExtend::EncodeStatus(ShapeExtend_DONE1);
                if (split->Status(ShapeExtend_DONE2))
                    status |= ShapeExtend::EncodeStatus(ShapeExtend_DONE2);
            }
        }
        catch (const Standard_Failure&)
        {
            status |= ShapeExtend::EncodeStatus(ShapeExtend_FAIL2);
        }
        return status;
    }

    GeomAbs_Shape m_Criterion;
};

struct FaceDivision
{
    Handle(ShapeBuild_ReShape) context = new OcctLeanReShape;
    TopoDS_Shape pieces;
    bool divided = false;
    bool failed = false;
};

void Divide(const TopoDS_Face& face, GeomAbs_Shape criterion, FaceDivision& out)
{
    const OcctDivision division = DivideAtCreases(face, criterion, out.context);
    out.divided = division.divided;
    out.failed = division.failed;
    out.pieces = out.context->Apply(face);
}

// The edges and vertices of the faces, each with the faces it belongs to, in the faces' order.
using Owners = NCollection_IndexedDataMap<TopoDS_Shape, std::vector<int>, TopTools_ShapeMapHasher>;

Owners OwnersOf(const std::vector<TopoDS_Face>& faces)
{
    Owners owners;
    for (int i = 0; i < static_cast<int>(faces.size()); ++i)
        for (TopAbs_ShapeEnum type : {TopAbs_VERTEX, TopAbs_EDGE})
            for (TopExp_Explorer e(faces[i], type); e.More(); e.Next())
            {
                const TopoDS_Shape element = e.Current().Oriented(TopAbs_FORWARD);
                std::vector<int>* faceList = owners.ChangeSeek(element);
                if (!faceList)
                    faceList = &owners.ChangeFromIndex(owners.Add(element, {}));
                if (faceList->empty() || faceList->back() != i)
                    faceList->push_back(i);
            }
    return owners;
}

std::vector<TopoDS_Edge> Edges(const TopoDS_Shape& shape)
{
    std::vector<TopoDS_Edge> edges;
    for (TopExp_Explorer e(shape, TopAbs_EDGE); e.More(); e.Next())
        edges.push_back(TopoDS::Edge(e.Current().Oriented(TopAbs_FORWARD)));
    return edges;
}

// Start, middle and end of an edge's curve in space.
std::array<gp_Pnt, 3> Stations(const TopoDS_Edge& edge)
{
    const BRepAdaptor_Curve curve(edge);
    const double first = curve.FirstParameter(), last = curve.LastParameter();
    return {curve.Value(first), curve.Value(0.5 * (first + last)), curve.Value(last)};
}

// Joins the copies that later faces' divisions made of what they share with an earlier face onto the earlier
// face's copies: the copy of an edge takes the later faces' curves in their pieces' parameter planes, edges
// and vertices the larger tolerance.
class Join
{
public:
    explicit Join(const std::vector<FaceDivision>& divisions) : m_Divisions(divisions) {}

    Handle(ShapeBuild_ReShape) context = new OcctLeanReShape;

    bool Vertex(const TopoDS_Vertex& laterCopy, const TopoDS_Vertex& earlierCopy)
    {
        // A vertex met by three faces or more is joined more than once: each copy goes to the one it was
        // joined to already.
        const TopoDS_Vertex later = TopoDS::Vertex(Joined(m_Vertices, laterCopy));
        const TopoDS_Vertex earlier = TopoDS::Vertex(Joined(m_Vertices, earlierCopy));
        if (later.IsSame(earlier))
            return true;
        if (BRep_Tool::Pnt(later).Distance(BRep_Tool::Pnt(earlier)) >
            BRep_Tool::Tolerance(later) + BRep_Tool::Tolerance(earlier))
            return false;
        m_Vertices.Bind(later, earlier);
        m_Builder.UpdateVertex(earlier, BRep_Tool::Tolerance(later));
        context->Replace(later, earlier);
        return true;
    }

    // The pieces of one edge from two divisions, joined piece by piece where they run over the same stretches.
    bool Edge(const TopoDS_Shape& later, int laterFace, const TopoDS_Shape& earlier)
    {
        const std::vector<TopoDS_Edge> laterPieces = Edges(later), earlierPieces = Edges(earlier);
        if (laterPieces.size() != earlierPieces.size())
            return false;
        TopTools_IndexedDataMapOfShapeListOfShape laterFaces;
        TopExp::MapShapesAndAncestors(m_Divisions[static_cast<std::size_t>(laterFace)].pieces, TopAbs_EDGE,
                                      TopAbs_FACE, laterFaces);
        for (const TopoDS_Edge& piece : laterPieces)
        {
            const auto match = std::find_if(earlierPieces.begin(), earlierPieces.end(),
                                            [&](const TopoDS_Edge& e) { return SameStretch(piece, e); });
            if (match == earlierPieces.end() || !Piece(piece, *match, laterFaces))
                return false;
        }
        return true;
    }

private:
    static TopoDS_Shape Joined(const TopTools_DataMapOfShapeShape& joins, TopoDS_Shape shape)
    {
        while (const TopoDS_Shape* to = joins.Seek(shape))
            shape = *to;
        return shape;
    }

    static bool SameStretch(const TopoDS_Edge& a, const TopoDS_Edge& b)
    {
        if (a.IsSame(b))
            return true;
        if (BRep_Tool::Degenerated(a) || BRep_Tool::Degenerated(b))
            return false;
        const double tolerance = std::max(BRep_Tool::Tolerance(a), BRep_Tool::Tolerance(b));
        const std::array<gp_Pnt, 3> pa = Stations(a), pb = Stations(b);
        for (std::size_t i = 0; i < pa.size(); ++i)
            if (pa[i].Distance(pb[i]) > tolerance)
                return false;
        return true;
    }

    bool Piece(const TopoDS_Edge& later, const TopoDS_Edge& earlier,
               const TopTools_IndexedDataMapOfShapeListOfShape& laterFaces)
    {
        if (later.IsSame(earlier))
            return true;
        if (const TopoDS_Shape* joined = m_Edges.Seek(later))
            return joined->IsSame(earlier);
        double lf = 0, ll = 0, ef = 0, el = 0;
        BRep_Tool::Range(later, lf, ll);
        BRep_Tool::Range(earlier, ef, el);
        if (std::abs(lf - ef) > Precision::PConfusion() || std::abs(ll - el) > Precision::PConfusion())
            return false;
        TopoDS_Vertex lv1, lv2, ev1, ev2;
        TopExp::Vertices(later, lv1, lv2);
        TopExp::Vertices(earlier, ev1, ev2);
        if (lv1.IsNull() || lv2.IsNull() || ev1.IsNull() || ev2.IsNull() || !Vertex(lv1, ev1) || !Vertex(lv2, ev2))
            return false;
        const TopTools_ListOfShape* faces = laterFaces.Seek(later);
        if (!faces)
            return false;
        TopTools_MapOfShape done;
        for (const TopoDS_Shape& f : *faces)
        {
            const TopoDS_Face& face = TopoDS::Face(f);
            if (!done.Add(face))
                continue;
            // A seam of a later piece has two curves there; no band divides along one.
            if (BRep_Tool::IsClosed(later, face))
                return false;
            double first = 0, last = 0;
            const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(later, face, first, last);
            if (curve.IsNull())
                return false;
            m_Builder.UpdateEdge(earlier, curve, face, BRep_Tool::Tolerance(later));
        }
        m_Edges.Bind(later, earlier);
        context->Replace(later, earlier);
        return true;
    }

    const std::vector<FaceDivision>& m_Divisions;
    BRep_Builder m_Builder;
    TopTools_DataMapOfShapeShape m_Vertices;
    TopTools_DataMapOfShapeShape m_Edges;
};
// The faces' divisions joined: the contexts to apply in turn, none when the pieces do not join up.
OcctDividedApart JoinDivisions(const std::vector<TopoDS_Face>& faces, const std::vector<FaceDivision>& divisions)
{
    OcctDividedApart out;
    for (const FaceDivision& division : divisions)
    {
        out.divided |= division.divided;
        out.failed |= division.failed;
    }
    // First every face gives way to its pieces and each edge and vertex to the first division's copy of it
    // (neighbours outside the faces take those); then the later divisions' copies give way to the first's.
    Handle(ShapeBuild_ReShape) pieces = new OcctLeanReShape;
    Join join(divisions);
    for (std::size_t i = 0; i < faces.size(); ++i)
        if (!divisions[i].pieces.IsSame(faces[i]))
            pieces->Replace(faces[i], divisions[i].pieces);
    const Owners owners = OwnersOf(faces);
    for (int i = 1; i <= owners.Extent(); ++i)
    {
        const TopoDS_Shape& element = owners.FindKey(i);
        const std::vector<int>& faceList = owners.FindFromIndex(i);
        const TopoDS_Shape first = divisions[static_cast<std::size_t>(faceList.front())].context->Apply(element);
        if (first.IsNull())
        {
            if (faceList.size() > 1)
                return {};
            pieces->Remove(element);
            continue;
        }
        if (!first.IsSame(element))
            pieces->Replace(element, first);
        for (std::size_t k = 1; k < faceList.size(); ++k)
        {
            const TopoDS_Shape later = divisions[static_cast<std::size_t>(faceList[k])].context->Apply(element);
            if (later.IsNull())
                return {};
            const bool joined = element.ShapeType() == TopAbs_VERTEX
                                    ? later.ShapeType() == TopAbs_VERTEX && first.ShapeType() == TopAbs_VERTEX &&
                                          join.Vertex(TopoDS::Vertex(later), TopoDS::Vertex(first))
                                    : join.Edge(later, faceList[k], first);
            if (!joined)
                return {};
        }
    }
    out.contexts = {pieces, join.context};
    return out;
}

// The faces divided each on a context of its own, then joined: the contexts to apply in turn, none when the
// pieces do not join up. `divisions` gets the divisions; the ones it held are freed as one more task after the
// faces': a division's context holds every shape it made on the way, and freeing the bands of v3_Camera's face of
// 61 creases took 2.1 ms of its B-rep's 31 ms at 4 threads, on the one thread the conversion waits for.
OcctDividedApart DivideEachApart(const std::vector<TopoDS_Face>& faces, GeomAbs_Shape criterion,
                                 std::vector<FaceDivision>& divisions)
{
    std::vector<FaceDivision> earlier = std::move(divisions);
    divisions = std::vector<FaceDivision>(faces.size());
    const int count = static_cast<int>(faces.size());
    IwParallelFor(count + (earlier.empty() ? 0 : 1), [&](int i) {
        if (i == count)
            earlier.clear();
        else
            Divide(faces[static_cast<std::size_t>(i)], criterion, divisions[static_cast<std::size_t>(i)]);
        return true;
    });
    return JoinDivisions(faces, divisions);
}

// The box of a parameter-plane curve's points over its whole domain, from its poles (a B-spline or Bézier curve,
// rational or not, lies within their hull) or its ends (a line over its range); false for other curves.
bool AddCurveHull(const Handle(Geom2d_Curve)& curve, double first, double last, Bnd_Box2d& box)
{
    Handle(Geom2d_Curve) basis = curve;
    while (const auto trimmed = Handle(Geom2d_TrimmedCurve)::DownCast(basis))
        basis = trimmed->BasisCurve();
    if (const auto bspline = Handle(Geom2d_BSplineCurve)::DownCast(basis))
    {
        for (const gp_Pnt2d& pole : bspline->Poles())
            box.Add(pole);
        return true;
    }
    if (const auto bezier = Handle(Geom2d_BezierCurve)::DownCast(basis))
    {
        for (const gp_Pnt2d& pole : bezier->Poles())
            box.Add(pole);
        return true;
    }
    if (basis->IsKind(STANDARD_TYPE(Geom2d_Line)) && !Precision::IsInfinite(first) && !Precision::IsInfinite(last))
    {
        box.Add(basis->Value(first));
        box.Add(basis->Value(last));
        return true;
    }
    return false;
}

// Whether OCCT's surface tool, given the face's bounds, surely finds no split value, without measuring the bounds:
// the face's bounds are those of points on its parameter-plane curves, so they lie within the curves' hulls, and
// the tool splits a B-spline surface only at an inner knot that leaves less continuity than asked for and lies
// more than Precision::Confusion() inside the bounds (or inside the surface's own range when the bounds lie off
// it, which a point of the trims inside the range rules out). Where no such knot lies strictly inside the hulls'
// box there is none to find. Only non-periodic B-spline surfaces, whose tool keeps their range; false where it
// cannot tell.
bool NoCreaseWithinTrims(const TopoDS_Face& face, GeomAbs_Shape criterion)
{
    const auto surface = Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(face));
    if (surface.IsNull() || surface->IsUPeriodic() || surface->IsVPeriodic())
        return false;
    // The continuity the tool asks for at a knot, as it reads the criterion.
    const int asked = criterion == GeomAbs_C2 ? 2 : criterion == GeomAbs_C3 ? 3 : criterion == GeomAbs_CN ? 4 : 1;
    Bnd_Box2d hull;
    std::optional<gp_Pnt2d> onTrims;
    for (TopExp_Explorer e(face.Oriented(TopAbs_FORWARD), TopAbs_EDGE); e.More(); e.Next())
    {
        // A seam's two curves alike; the point on the trims from the curve the bounds are measured on.
        for (const bool asExplored : {true, false})
        {
            const TopoDS_Edge edge = TopoDS::Edge(asExplored ? e.Current() : e.Current().Reversed());
            double first = 0, last = 0;
            const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, face, first, last);
            if (curve.IsNull())
                continue;
            if (!AddCurveHull(curve, first, last, hull))
                return false;
            if (asExplored && !onTrims)
                onTrims = curve->Value(first);
        }
    }
    if (!onTrims || hull.IsVoid())
        return false;
    // A surface as continuous as asked for is left as it is.
    if (surface->Continuity() >= criterion)
        return true;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    surface->Bounds(u0, u1, v0, v1);
    // Kept off the range's far end by more than the tool's margin there and rounding.
    const double margin = 2 * Precision::PConfusion();
    if (!(onTrims->X() >= u0 && onTrims->X() <= u1 - margin && onTrims->Y() >= v0 && onTrims->Y() <= v1 - margin))
        return false;
    double umin = 0, vmin = 0, umax = 0, vmax = 0;
    hull.Get(umin, vmin, umax, vmax);
    // The inner knots leaving less continuity than asked for that lie strictly inside the hulls' box, by direction.
    std::vector<std::pair<bool, int>> creases;
    const auto gather = [&](bool inU, const TColStd_Array1OfReal& knots, const TColStd_Array1OfInteger& multiplicities,
                            int degree, int firstIndex, int lastIndex, double low, double high) {
        for (int i = firstIndex + 1; i <= lastIndex - 1; ++i)
            if (degree - multiplicities(i) < asked && knots(i) > low && knots(i) < high)
                creases.emplace_back(inU, i);
    };
    gather(true, surface->UKnots(), surface->UMultiplicities(), surface->UDegree(), surface->FirstUKnotIndex(),
           surface->LastUKnotIndex(), umin, umax);
    gather(false, surface->VKnots(), surface->VMultiplicities(), surface->VDegree(), surface->FirstVKnotIndex(),
           surface->LastVKnotIndex(), vmin, vmax);
    if (creases.empty())
        return true;
    // The tool first tries to remove such a knot inside the bounds, within its tolerance (Precision::Confusion(),
    // as the division sets it), from a copy of the surface, and splits there only where that fails. With one such
    // knot its removal is the only one it tries, on the surface as it is, whether or not the knot lies inside the
    // bounds: where it succeeds, here on a copy, nothing is split.
    if (creases.size() != 1)
        return false;
    const auto [inU, index] = creases.front();
    const int degree = inU ? surface->UDegree() : surface->VDegree();
    const int multiplicity = degree - asked;
    if (multiplicity < 0)
        return false;
    const auto copy = Handle(Geom_BSplineSurface)::DownCast(surface->Copy());
    const bool removed = inU ? copy->RemoveUKnot(index, multiplicity, Precision::Confusion())
                             : copy->RemoveVKnot(index, multiplicity, Precision::Confusion());
    if (!removed)
        return false;
    return multiplicity == 0 ||
           degree - (inU ? copy->UMultiplicity(index) : copy->VMultiplicity(index)) >= asked;
}
} // namespace

OcctDivision DivideAtCreases(const TopoDS_Shape& faces, GeomAbs_Shape criterion,
                             const Handle(ShapeBuild_ReShape)& context)
{
    CreaseDivision divide(faces, criterion);
    divide.SetContext(context);
    const bool divided = divide.Perform(false);
    return {divided, divide.Status(ShapeExtend_FAIL)};
}

bool SplitsAtCreases(const TopoDS_Face& face, GeomAbs_Shape criterion)
{
    if (NoCreaseWithinTrims(face, criterion))
        return false;
    Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    // The face is the B-rep's own, shared with its surface: the tool gets a copy of a surface it would change.
    if (!surface.IsNull() && SurfaceToolMayChange(surface))
        surface = Handle(Geom_Surface)::DownCast(surface->Copy());
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    OcctFaceUVBounds(face, u0, u1, v0, v1);
    if (surface.IsNull() || Precision::IsInfinite(u0) || Precision::IsInfinite(u1) || Precision::IsInfinite(v0) ||
        Precision::IsInfinite(v1))
        return true;
    const Handle(ShapeUpgrade_SplitSurface) split = CreaseDivision(face, criterion).SurfaceTool();
    split->Init(surface, u0, u1, v0, v1);
    split->Compute(true);
    // The split values hold the bounds.
    return split->USplitValues()->Length() > 2 || split->VSplitValues()->Length() > 2;
}

OcctDividedApart DivideBandsApart(const TopoDS_Shape& faces, const Handle(ShapeBuild_ReShape)& bands,
                                  GeomAbs_Shape criterion)
{
    std::vector<TopoDS_Face> banded;
    std::vector<TopoDS_Shape> others;
    for (TopoDS_Iterator it(faces); it.More(); it.Next())
    {
        const TopoDS_Shape applied = bands->Apply(it.Value());
        std::vector<TopoDS_Face> pieces;
        for (TopExp_Explorer f(applied, TopAbs_FACE); f.More(); f.Next())
            pieces.push_back(TopoDS::Face(f.Current().Oriented(TopAbs_FORWARD)));
        if (pieces.size() > 1)
            banded.insert(banded.end(), pieces.begin(), pieces.end());
        else
            others.push_back(applied);
    }
    std::vector<FaceDivision> divisions;
    OcctDividedApart out = DivideEachApart(banded, criterion, divisions);
    if (out.contexts.empty() || others.empty())
        return out;
    // The other faces may divide what they share with bands further: they come after, each apart from the
    // others as the bands, or one after another as they would after the bands in one context where their
    // pieces do not agree.
    BRep_Builder builder;
    TopoDS_Compound rest;
    builder.MakeCompound(rest);
    std::vector<TopoDS_Face> forward;
    for (TopoDS_Shape other : others)
    {
        for (const Handle(ShapeBuild_ReShape)& context : out.contexts)
            other = context->Apply(other);
        builder.Add(rest, other);
        for (TopExp_Explorer f(other, TopAbs_FACE); f.More(); f.Next())
            forward.push_back(TopoDS::Face(f.Current().Oriented(TopAbs_FORWARD)));
    }
    OcctDividedApart after = DivideEachApart(forward, criterion, divisions);
    if (after.contexts.empty())
    {
        Handle(ShapeBuild_ReShape) context = new OcctLeanReShape;
        static_cast<OcctDivision&>(after) = DivideAtCreases(rest, criterion, context);
        after.contexts.push_back(context);
    }
    out.divided |= after.divided;
    out.failed |= after.failed;
    out.contexts.insert(out.contexts.end(), after.contexts.begin(), after.contexts.end());
    return out;
}
