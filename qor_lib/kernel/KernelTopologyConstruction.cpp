/*
 * Creates topology records by first resolving the owner to its B-rep and then asking that B-rep to
 * make the record. OwningBrep does the resolving for regions and shells and, through NewEmpty, for
 * the plain elements; when it finds no B-rep, the caller gets null. The polygon B-rep functions
 * work apart from this and take a context or the polygon B-rep directly.
 */
#include "kernel/KernelTopologyConstruction.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwPolyBrep.h"
#include "kernel/KernelContext.h"
#include "runtime/Units.h"

namespace
{
// The polygon B-rep's expected element counts.
constexpr IwPolyBrep::Sizes c_PolyBrepSizes = {50, 50, 30, 30, 30, 30, 30};

IwBrep* OwningBrep(IwObject* owner)
{
    if (!owner)
        return nullptr;
    // Tested before the topology case, so a B-rep is returned as itself and not asked for an
    // owning B-rep.
    if (owner->IsKindOf(IW_TYPE_BREP))
        return static_cast<IwBrep*>(owner);
    if (owner->IsKindOf(IW_TYPE_TOPOLOGY))
        return static_cast<IwTopology*>(owner)->GetBrep();
    return nullptr;
}

template <class T> T* NewEmpty(IwObject* owner)
{
    IwBrep* brep = OwningBrep(owner);
    return brep ? brep->CreateEmpty<T>() : nullptr;
}
} // namespace

IwRegion* NewIwRegion(IwObject* owner)
{
    IwBrep* brep = OwningBrep(owner);
    return brep ? brep->CreateRegion() : nullptr;
}

IwShell* NewIwShell(IwObject* owner)
{
    IwBrep* brep = OwningBrep(owner);
    if (!brep)
        return nullptr;
    // Only a region is used as given; with a face or the B-rep itself as owner the shell goes into
    // the infinite region.
    IwRegion* region =
        owner->IsKindOf(IW_TYPE_REGION) ? static_cast<IwRegion*>(owner) : brep->GetInfiniteRegion();
    return brep->CreateShell(*region);
}

IwFace* NewIwFace(IwObject* owner)
{
    return NewEmpty<IwFace>(owner);
}

IwFaceuse* NewIwFaceuse(IwObject* owner)
{
    return NewEmpty<IwFaceuse>(owner);
}

IwLoop* NewIwLoop(IwObject* owner)
{
    return NewEmpty<IwLoop>(owner);
}

IwLoopuse* NewIwLoopuse(IwObject* owner)
{
    return NewEmpty<IwLoopuse>(owner);
}

IwEdge* NewIwEdge(IwObject* owner)
{
    return NewEmpty<IwEdge>(owner);
}

IwEdgeuse* NewIwEdgeuse(IwObject* owner)
{
    return NewEmpty<IwEdgeuse>(owner);
}

IwVertex* NewIwVertex(IwObject* owner)
{
    return NewEmpty<IwVertex>(owner);
}

IwVertexuse* NewIwVertexuse(IwObject* owner)
{
    return NewEmpty<IwVertexuse>(owner);
}

IwCFace* NewIwCFace(IwBrep* brep, IwFace* first, IwFace* second)
{
    return brep && first && second ? brep->CreateCFace(*first, *second) : nullptr;
}

IwPolyBrep* NewIwPolyBrep(IwContext* context, const IwPolyBrep* source)
{
    // The context is dereferenced on both paths, so it must not be null; the sizes below apply
    // only to a new, empty one.
    if (source)
        return source->Copy(*context);
    return new IwPolyBrep(*context, GetTolerance(), c_PolyBrepSizes);
}

IwPolyBrep* NewIwPolyBrep(const IwPolyBrep* source)
{
    return NewIwPolyBrep(GetIwContext(), source);
}

IwPolyVertex* NewIwPolyVertex(IwPolyBrep* polyBrep, const BasePoint3D<double>& point, double tolerance)
{
    return polyBrep ? polyBrep->CreateVertex({point.x, point.y, point.z}, tolerance) : nullptr;
}
