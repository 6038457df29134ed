#include "factories/solids/BrepOffsets.h"

#include "factories/solids/CheckedBRep.h"

#include "kernel/BrepCleanup.h"
#include "kernel/BrepSewing.h"
#include "kernel/FaceCopy.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "kernel/KernelTolerance.h"
#include "objects/BRep.h"
#include "objects/Face.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepEdit.h"
#include "platform/kernel/IwOffsetExecutive.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
constexpr double c_Zero = 1e-12;

// The relative tolerance of the B-rep (not lowered to its edges), no coarser than a fiftieth of the
// offset's size.
double OffsetTolerance(const IwBrep* brep, double distance)
{
    double tolerance = GetRelativeTolerance(brep, false);
    if (distance > c_Zero)
        tolerance = std::min(std::abs(distance) / 50, tolerance);
    return tolerance;
}
}

IwBrep* OffsetBrep(IwBrep* brep, const IwTArray<IwFace*>& shellFaces, double distance)
{
    std::unique_ptr<IwBrep> owned(brep);
    IwContext* context = GetIwContext();
    if (!brep || !context)
        return nullptr;
    if (!brep->IsManifoldSolid())
        OrientTrimmedSurfaces(brep);
    IwOffsetExecutive executive(*context, brep, distance, OffsetTolerance(brep, distance));
    executive.SetShellFaces(shellFaces);
    IwBrep* result = nullptr;
    if (executive.DoSolidOffset(result) != IW_SUCCESS || !result)
        return nullptr;
    if (!HasAllNURBSSurfaces(result))
    {
        delete result;
        return nullptr;
    }
    return result;
}

void OffsetBrep(IwBrep* brep, double distance, GeometryFactoryBase* factory, BRep* parent,
                GeometryFactoryBase::ObjectVector& created)
{
    IwBrep* result = OffsetBrep(brep, {}, distance);
    if (!result)
        return;
    std::vector<IwBrep*> pieces;
    NormalizeBrep(result, pieces);
    for (IwBrep* piece : pieces)
    {
        CRefPtr<BRep> made = CreateCheckedBRep(piece, nullptr);
        if (!made)
            continue;
        if (factory && parent)
            factory->RelateObjects(parent, made.Get(), Relation_MadeFrom);
        created.emplace_back(made.Get());
    }
}

IwBrep* ShellBrep(const IwBrep* brep, const std::vector<IwFace*>& faces, double thickness, bool centerline)
{
    IwBrep* result = ShellBrep(brep, faces, thickness, centerline, false);
    return result ? result : ShellBrep(brep, faces, thickness, centerline, true);
}

IwBrep* ShellBrep(const IwBrep* brep, const std::vector<IwFace*>& faces, double thickness, bool centerline,
                  bool shrink)
{
    IwContext* context = GetIwContext();
    std::unique_ptr<IwBrep> copy(brep ? NewIwBrep(brep) : nullptr);
    if (!copy || !context)
        return nullptr;
    // Surfaces that reach far beyond their faces can make the walls' offsets fail or meet where the faces
    // never go: cut back to the faces they hold, the faces keep their shapes and their order.
    if (shrink && IwShrinkFaceSurfaces(*copy) != IW_SUCCESS)
        return nullptr;
    std::vector<IwFace*> chosen;
    if (!GetMatchingFacesInCopiedBrep(brep, copy.get(), faces, chosen))
        return nullptr;
    const bool notSolid = !copy->IsManifoldSolid();
    if (notSolid && !centerline)
        OrientTrimmedSurfaces(copy.get());
    IwTArray<IwFace*> openings;
    for (IwFace* face : chosen)
        openings.Add(face);
    IwBrep* result = nullptr;
    if (IwOffsetExecutive::ShellBrep(*context, copy.get(), thickness, centerline, openings,
                                     OffsetTolerance(copy.get(), thickness), result) != IW_SUCCESS ||
        !result)
        return nullptr;
    if (!HasAllNURBSSurfaces(result))
    {
        delete result;
        return nullptr;
    }
    if (notSolid)
        MergeCoplanarFaces(result);
    return result;
}

bool AppendCheckedPieces(IwBrep* result, const BRep* properties, GeometryFactoryBase::ObjectVector& created)
{
    std::vector<IwBrep*> pieces;
    NormalizeBrep(result, pieces);
    GeometryFactoryBase::ObjectVector made;
    bool valid = !pieces.empty();
    for (IwBrep* piece : pieces)
    {
        CRefPtr<BRep> object = valid ? CreateCheckedBRep(piece, properties) : CRefPtr<BRep>();
        if (!valid)
            delete piece;
        else if (!object)
            valid = false;
        else
            made.emplace_back(object.Get());
    }
    if (!valid)
        return false;
    created.insert(created.end(), made.begin(), made.end());
    return true;
}

void ShellBrep(BRep* brep, const std::vector<Face*>& faces, double thickness, bool centerline,
               GeometryFactoryBase::ObjectVector& removed, GeometryFactoryBase::ObjectVector& created)
{
    std::vector<IwFace*> kernelFaces;
    for (Face* face : faces)
        kernelFaces.push_back(face->GetIwFace());
    IwBrep* result = ShellBrep(brep->GetIwBrep(), kernelFaces, thickness, centerline);
    // All pieces or none: the B-rep is replaced only by a whole shell.
    if (result && AppendCheckedPieces(result, brep, created))
        removed.emplace_back(brep);
}
