#include "platform/kernel/occt/OcctWireRecord.h"

#include "platform/kernel/occt/OcctPlainClosure.h"
#include "platform/kernel/occt/OcctPlainOrientation.h"

#include <BRepCheck.hxx>
#include <Standard_Mutex.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>

OcctWireRecord::OcctWireRecord(const TopoDS_Wire& wire) : BRepCheck_Wire(wire) {}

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
    TopExp_Explorer w(face, TopAbs_WIRE);
    while (w.More() && !w.Current().IsSame(myShape))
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
        status = SelfIntersect(face, crossing1, crossing2, Standard_True);
    const TopoDS_Wire& wire = TopoDS::Wire(myShape);
    if (status == BRepCheck_NoError && !(PassedOnItsOwn() && IsPlainlyClosedAndOrientedInFace(wire, face)))
    {
        status = Closed();
        if (status == BRepCheck_NoError)
            status = Orientation(face);
    }
    if (status == BRepCheck_NoError && !(faceHasNoEdgeMetTwice_ && IsPlainlyClosedInFace(wire, face)))
        status = Closed2d(face);
    if (status != BRepCheck_NoError)
        BRepCheck::Add(*statuses, status);
    if (statuses->IsEmpty())
        statuses->Append(BRepCheck_NoError);
}
