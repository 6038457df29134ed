#include "platform/kernel/occt/OcctWireRecord.h"

#include "platform/kernel/occt/OcctPlainClosure.h"
#include "platform/kernel/occt/OcctPlainOrientation.h"
#include "platform/kernel/occt/OcctUnionFind.h"

#include <BRepCheck.hxx>
#include <Standard_Mutex.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace
{
// Whether the checker's own check of the wire finds nothing: it has edges, each reached from the first
// through the vertices they share. True only where every child is an edge bounded by vertices and those, each
// the same shape under the same placement wherever met, join every edge to the first.
bool EdgesPlainlyConnected(const TopoDS_Wire& wire)
{
    struct End
    {
        const void* vertex;
        std::size_t edge;
        TopLoc_Location placement;
    };
    std::vector<End> ends;
    std::size_t edges = 0;
    for (TopoDS_Iterator it(wire); it.More(); it.Next(), ++edges)
    {
        if (it.Value().ShapeType() != TopAbs_EDGE)
            return false;
        const std::size_t before = ends.size();
        for (TopoDS_Iterator v(it.Value()); v.More(); v.Next())
        {
            if (v.Value().ShapeType() != TopAbs_VERTEX)
                return false;
            ends.push_back({v.Value().TShape().get(), edges, v.Value().Location()});
        }
        if (ends.size() == before)
            return false;
    }
    if (edges == 0)
        return false;
    std::sort(ends.begin(), ends.end(), [](const End& a, const End& b) { return a.vertex < b.vertex; });
    OcctUnionFind sets(edges);
    for (std::size_t k = 1; k < ends.size(); ++k)
    {
        if (ends[k].vertex != ends[k - 1].vertex)
            continue;
        if (!ends[k].placement.IsEqual(ends[k - 1].placement))
            return false;
        sets.Join(ends[k].edge, ends[k - 1].edge);
    }
    for (std::size_t e = 1; e < edges; ++e)
        if (sets.Find(e) != sets.Find(0))
            return false;
    return true;
}

// Records let go of and kept for the thread's next ones: enough for the wires of a face with many holes.
constexpr std::size_t c_KeptRecords = 256;

// Set once the thread's kept records are freed at its end, after which none is kept.
thread_local bool keptRecordsFreed = false;

struct KeptRecords
{
    std::vector<OcctWireRecord*> records;
    ~KeptRecords()
    {
        keptRecordsFreed = true;
        for (OcctWireRecord* record : records)
            delete record;
    }
};

std::vector<OcctWireRecord*>* ThreadsKeptRecords()
{
    thread_local KeptRecords kept;
    return keptRecordsFreed ? nullptr : &kept.records;
}
} // namespace

// The checker's record is made on no wire, which its own check finds empty at once, and then set on the wire,
// whose own check is then this record's.
OcctWireRecord::OcctWireRecord(const TopoDS_Wire& wire) : BRepCheck_Wire(TopoDS_Wire())
{
    Init(wire);
}

Handle(OcctWireRecord) OcctWireRecord::Of(const TopoDS_Wire& wire)
{
    std::vector<OcctWireRecord*>* kept = ThreadsKeptRecords();
    if (!kept || kept->empty())
        return new OcctWireRecord(wire);
    OcctWireRecord* record = kept->back();
    kept->pop_back();
    record->MakeReady(wire);
    return record;
}

void OcctWireRecord::MakeReady(const TopoDS_Wire& wire)
{
    faceHasNoEdgeMetTwice_ = false;
    Init(wire);
    // The checker's own flags (its closure found, geometric controls on) as a new record has them: its check
    // made already, the checker's only clears them.
    BRepCheck_Wire::Minimum();
}

void OcctWireRecord::Delete() const
{
    std::vector<OcctWireRecord*>* kept = ThreadsKeptRecords();
    if (checkersSteps_ || !kept || kept->size() >= c_KeptRecords)
    {
        BRepCheck_Wire::Delete();
        return;
    }
    // Nothing it holds keeps the wire or the faces it was checked in.
    OcctWireRecord* record = const_cast<OcctWireRecord*>(this);
    record->myShape.Nullify();
    record->myMap.Clear();
    kept->push_back(record);
}

void OcctWireRecord::Minimum()
{
    if (myMin || !EdgesPlainlyConnected(TopoDS::Wire(myShape)))
    {
        checkersSteps_ = true;
        BRepCheck_Wire::Minimum();
        return;
    }
    const Handle(BRepCheck_HListOfStatus) statuses = new BRepCheck_HListOfStatus();
    (*myMap.Bound(myShape, statuses))->Append(BRepCheck_NoError);
    myMin = Standard_True;
}

void OcctWireRecord::SetFaceHasNoEdgeMetTwice(bool noEdgeMetTwice)
{
    faceHasNoEdgeMetTwice_ = noEdgeMetTwice;
}

bool OcctWireRecord::PassedOnItsOwn()
{
    Standard_Mutex::Sentry lock(myMutex.get());
    const BRepCheck_ListOfStatus& statuses = *myMap(myShape);
    return !statuses.IsEmpty() && statuses.First() == BRepCheck_NoError;
}

void OcctWireRecord::InContext(const TopoDS_Shape& context)
{
    if (context.ShapeType() != TopAbs_FACE)
    {
        checkersSteps_ = true;
        BRepCheck_Wire::InContext(context);
        return;
    }
    Handle(BRepCheck_HListOfStatus) statuses;
    {
        Standard_Mutex::Sentry lock(myMutex.get());
        if (myMap.IsBound(context))
            return;
        statuses = *myMap.Bound(context, new BRepCheck_HListOfStatus());
    }
    const TopoDS_Face& face = TopoDS::Face(context);
    // A face's wires are its children: an iterator finds this one as the checker's explorer does, without the
    // explorer's stack.
    TopoDS_Iterator w(face);
    while (w.More() && !w.Value().IsSame(myShape))
        w.Next();
    if (!w.More())
    {
        BRepCheck::Add(*statuses, BRepCheck_SubshapeNotInShape);
        return;
    }
    // The checker's steps in a face, each asked only where the one before passed: the crossing of the wire's
    // edges (where geometric controls are on), the closure of its edges and their orientation, both asked
    // only where the record's own check found nothing (the closure reads that first) and they are not shown
    // to pass, then the closure in the plane, told where it is shown to pass.
    TopoDS_Edge crossing1;
    TopoDS_Edge crossing2;
    BRepCheck_Status status = BRepCheck_NoError;
    if (GeometricControls())
    {
        checkersSteps_ = true;
        status = SelfIntersect(face, crossing1, crossing2, Standard_True);
    }
    const TopoDS_Wire& wire = TopoDS::Wire(myShape);
    if (status == BRepCheck_NoError && !(PassedOnItsOwn() && IsPlainlyClosedAndOrientedInFace(wire, face)))
    {
        checkersSteps_ = true;
        status = Closed();
        if (status == BRepCheck_NoError)
            status = Orientation(face);
    }
    if (status == BRepCheck_NoError && !(faceHasNoEdgeMetTwice_ && IsPlainlyClosedInFace(wire, face)))
    {
        checkersSteps_ = true;
        status = Closed2d(face);
    }
    if (status != BRepCheck_NoError)
        BRepCheck::Add(*statuses, status);
    if (statuses->IsEmpty())
        statuses->Append(BRepCheck_NoError);
}
