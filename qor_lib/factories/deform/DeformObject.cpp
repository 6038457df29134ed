/*
 * Makes a deformed counterpart of one object, choosing the method by its type. B-reps are copied
 * and deformed whole, curves are approximated segment by segment, and points are simply mapped.
 * The source is passed along when the new object is created. The result is assigned only once the
 * new object exists, so a failure on the way leaves the caller's reference as it was.
 */
#include "factories/deform/DeformObject.h"

#include "kernel/BrepSewing.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "kernel/KernelTolerance.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Curve.h"
#include "objects/CurveSegment.h"
#include "objects/PointObject.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwDeform.h"
#include "platform/kernel/IwSpaceDeformer.h"

#include <memory>
#include <vector>

namespace
{
// All changes are made to a copy of the kernel B-rep, so the object keeps its shape whichever step
// fails.
DeformOutcome_Type DeformBRep(const BRep& object, IwSpaceDeformer& deformer, CRefPtr<GeomObjectBase>& result)
{
    std::unique_ptr<IwBrep> copy(NewIwBrep(object.GetIwBrep()));
    if (!copy)
        return DeformOutcome_Failed;
    // Set before deforming, from the size of the undeformed copy; the tolerances are reset
    // afterwards, once the shape has changed.
    copy->SetTolerance(GetRelativeTolerance(copy.get(), false), 0);
    // A deformation that fails or would leave an invalid B-rep keeps the original rather than adding a
    // broken solid.
    if (IwDeformBrep(*copy, deformer) != IW_SUCCESS)
        return DeformOutcome_Failed;
    ResetTolerances(copy.get(), 0, false);
    BRep* deformed = CreateBRep(copy.release(), &object);
    if (!deformed)
        return DeformOutcome_Failed;
    result = deformed;
    return DeformOutcome_Deformed;
}

DeformOutcome_Type DeformCurve(const Curve& object, IwSpaceDeformer& deformer,
                               CRefPtr<GeomObjectBase>& result)
{
    IwContext* context = GetIwContext();
    std::vector<IwBSplineCurve*> segments;
    segments.reserve(object.GetSegmentCount());
    // Captures the list by reference, so it deletes whatever has been gathered by the time it is
    // called. If the third of three segments fails, the two finished ones are freed.
    auto release = [&segments]
    {
        for (IwBSplineCurve* segment : segments)
            delete segment;
    };
    for (size_t i = 0; i < object.GetSegmentCount(); ++i)
    {
        const IwBSplineCurve* curve = object.GetSegment(i)->GetCurve();
        IwBSplineCurve* deformed = nullptr;
        double achieved = 0;
        // The zero only avoids measuring a null curve; the test below rejects that case.
        const double tolerance = curve ? GetRelativeTolerance(curve) : 0;
        // A segment that cannot be approximated would leave a gap in the curve: the original is kept.
        if (!curve || !context ||
            IwApproximateDeformedCurve(*context, *curve, curve->GetNaturalInterval(), deformer, tolerance,
                                       achieved, deformed) != IW_SUCCESS)
        {
            release();
            return DeformOutcome_Failed;
        }
        deformed->RemoveExtraKnots(tolerance / 2);
        segments.push_back(deformed);
    }
    // The segments are deleted here only if no curve comes back; after a success this function
    // leaves them alone.
    Curve* made = CreateCurve(segments, &object);
    if (!made)
    {
        release();
        return DeformOutcome_Failed;
    }
    result = made;
    return DeformOutcome_Deformed;
}
} // namespace

DeformOutcome_Type DeformObject(GeomObjectBase* object, IwSpaceDeformer* deformer,
                                CRefPtr<GeomObjectBase>& result)
{
    // A null argument counts as not deformable rather than failed, so it does not add to the
    // failures reported to the user.
    if (!object || !deformer)
        return DeformOutcome_NotDeformable;
    switch (object->GetType())
    {
    case GeomObject_BRep:
        return DeformBRep(static_cast<const BRep&>(*object), *deformer, result);
    case GeomObject_Curve:
        return DeformCurve(static_cast<const Curve&>(*object), *deformer, result);
    case GeomObject_PointObject:
    {
        const auto* point = static_cast<const PointObject*>(object);
        const BasePoint3D<double>& p = point->GetPoint();
        // A point needs no refit, so this branch has no tolerance and no failed outcome.
        const IwVector3d q = deformer->DeformPoint({p.x, p.y, p.z});
        result = CreatePointObject({q.x, q.y, q.z}, point);
        return DeformOutcome_Deformed;
    }
    default:
        return DeformOutcome_NotDeformable;
    }
}
