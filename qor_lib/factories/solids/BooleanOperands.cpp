/*
 * Turns selected objects into kernel operands, runs single boolean attempts on them and turns the
 * outcome back into document objects. Operands are gathered first, then copied for each tolerance
 * level, because an attempt consumes what it is given. Picked faces travel as marker attributes on
 * the surfaces of their parent B-rep: gathering sets them, the merge reads them to limit each
 * side, and they are stripped before a result becomes an object. Originals are removed by a
 * separate step that skips those listed as failed.
 */
#include "factories/solids/BooleanOperands.h"

#include "database/ObjectList.h"
#include "factories/solids/BooleanCutters.h"
#include "factories/solids/CheckedBRep.h"
#include "factories/solids/OperandTolerances.h"
#include "factories/surfaces/MergeTolerances.h"
#include "kernel/BrepSewing.h"
#include "kernel/FaceCopy.h"
#include "kernel/KernelAttributeClasses.h"
#include "kernel/KernelAttributes.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "kernel/KernelTolerance.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/Face.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwMerge.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"

#include <map>
#include <set>

// Ignores the context passed in and builds the copy in the global one; without a global context
// the copied surface gets no marker.
IwAttribute* SubsetMarkerAttribute::MakeCopy(IwContext&) const
{
    IwContext* context = GetIwContext();
    return context ? new SubsetMarkerAttribute(*context) : nullptr;
}

namespace
{
bool IsSubsetMarked(const IwSurface* surface)
{
    return surface && dynamic_cast<SubsetMarkerAttribute*>(surface->FindAttribute(SubsetMarkerAttributeID));
}

// The surfaces of the B-rep that carry a subset marker.
IwTArray<IwSurface*> MarkedSurfaces(const IwBrep* brep)
{
    IwTArray<IwSurface*> surfaces, marked;
    brep->GetSurfaces(surfaces);
    for (IwSurface* surface : surfaces)
    {
        if (IsSubsetMarked(surface))
            marked.Add(surface);
    }
    return marked;
}

// Appends whole B-reps first, then the parents of picked faces, then extrusions made from curves.
// A picked face contributes its entire parent; only the markers tell which part was picked.
void CollectOperands(ObjectList* list, ObjectList* other, bool extrudeCurves, std::vector<BRep*>& out,
                     std::vector<CRefPtr<BRep>>& madeFromCurves, bool capExtrusions)
{
    std::vector<BRep*> breps;
    list->GetBReps(breps);
    for (BRep* brep : breps)
    {
        // A marker left from an earlier run would make this whole B-rep look like a partial pick.
        RemoveAttributeFromSurfaces(brep->GetIwBrep(), SubsetMarkerAttributeID);
        out.push_back(brep);
    }
    std::vector<Face*> faces;
    list->GetFaces(faces, false);
    std::map<BRep*, std::vector<Face*>> byParent;
    GatherBrepFaces(faces, byParent);
    IwContext* context = GetIwContext();
    for (auto& [parent, picked] : byParent)
    {
        RemoveAttributeFromSurfaces(parent->GetIwBrep(), SubsetMarkerAttributeID);
        out.push_back(parent);
        for (Face* face : picked)
        {
            IwSurface* surface = face->GetIwFace() ? face->GetIwFace()->GetSurface() : nullptr;
            // Faces can share a surface. If two picked faces lie on the same one, the second finds
            // the marker already there and adds none.
            if (surface && context && !IsSubsetMarked(surface))
                surface->AddAttribute(new SubsetMarkerAttribute(*context));
        }
    }
    if (extrudeCurves)
        AppendCuttingExtrusions(list, other, out, madeFromCurves, capExtrusions);
}
}

// Appends to the output vectors without clearing them, and either may be null to gather one side
// only. An empty first list yields nothing, even for the second; an empty second list is treated
// as absent, so the first side's extrusions are built without a counterpart.
void GetBooleanBreps(ObjectList* first, ObjectList* second, bool extrudeFirstCurves, bool extrudeSecondCurves,
                     std::vector<BRep*>* firstOperands, std::vector<BRep*>* secondOperands,
                     std::vector<CRefPtr<BRep>>& madeFromCurves, bool capExtrusions)
{
    if (!first || first->GetItems().empty())
        return;
    if (second && second->GetItems().empty())
        second = nullptr;
    if (firstOperands)
        CollectOperands(first, second, extrudeFirstCurves, *firstOperands, madeFromCurves, capExtrusions);
    if (second && secondOperands)
        CollectOperands(second, first, extrudeSecondCurves, *secondOperands, madeFromCurves, capExtrusions);
}

// The caller owns the copy, normally until it hands it to MergeOperands, which also ends the
// record made here by RememberCopy. Null gives null.
IwBrep* CopyOperand(const IwBrep* brep)
{
    IwBrep* copy = brep ? NewIwBrep(brep) : nullptr;
    // The copy is as large as the original, whose box its cached shape keeps until some geometry changes:
    // operands are copied again at each tolerance level.
    if (copy)
    {
        ResetTolerances(copy, OperandTolerance(brep), false);
        RememberCopy(copy, brep);
    }
    return copy;
}

bool HasSubsetMarks(const IwBrep* brep)
{
    return brep && !MarkedSurfaces(brep).IsEmpty();
}

// The space around a B-rep counts as a region too: an open sheet has 1 and fails the test, a
// closed box has 2 and passes. Null leaves the list empty and gives false.
bool HasVolume(const IwBrep* brep)
{
    IwTArray<IwRegion*> regions;
    if (brep)
        brep->GetRegions(regions);
    return regions.GetSize() > 1;
}

// Takes ownership of a, b and everything in more, whatever the outcome, so callers must not use
// them afterwards and need fresh copies for the next level. A null result in the returned attempt
// means failure.
MergeAttempt MergeOperands(IwBrep* a, IwBrep* b, int level, long operation, bool subsets, bool cutOnly,
                           const std::vector<IwBrep*>& more, bool deferCheck)
{
    // Ownership is taken before the first return, so a null operand or missing context still frees
    // the others.
    std::unique_ptr<IwBrep> first(a), second(b);
    std::vector<std::unique_ptr<IwBrep>> seconds;
    for (IwBrep* brep : more)
        seconds.emplace_back(brep);
    MergeAttempt attempt;
    IwContext* context = GetIwContext();
    if (!a || !b || !context)
        return attempt;
    double tolerance = 0, angle = 0;
    // Only a and b determine the tolerance and angle; the B-reps in more have no influence.
    GetBooleanTolerances(OperandToleranceWithEdges(a), OperandToleranceWithEdges(b), level, tolerance, angle);
    // The operands end with this attempt: a B-rep made later where one was is no copy of its source.
    for (const IwBrep* brep : {a, b})
        ForgetOperand(brep);
    for (const IwBrep* brep : more)
        ForgetOperand(brep);
    IwMerge merge(*context, a, b, tolerance, angle);
    if (subsets)
    {
        // A side without markers gets no subset and takes part whole. With 2 marked surfaces in a
        // and none in b, only the primary subset is set. Markers in more are not read.
        const IwTArray<IwSurface*> primary = MarkedSurfaces(a), secondary = MarkedSurfaces(b);
        if (!primary.IsEmpty())
            merge.SetPrimarySubset(primary);
        if (!secondary.IsEmpty())
            merge.SetSubset(secondary);
    }
    merge.SetCutOnly(cutOnly);
    merge.DeferCheck(deferCheck);
    // The operands are this attempt's to consume.
    merge.SetOperandsOwn(true);
    for (IwBrep* brep : more)
        merge.AddSecond(brep);
    // The first attempt intersects the operands as they are; the retries let elements within the level's
    // tolerance meet.
    if (level > 0)
        merge.SetFuzzyValue(tolerance);
    if (merge.ManifoldBoolean(operation, attempt.result) == IW_SUCCESS)
    {
        attempt.intersectionEdges = merge.GetIntersectionEdges();
        // When checking was deferred, this pending check has to reach CreateBooleanResult, which
        // refuses the result if it does not pass.
        attempt.check = merge.TakePendingCheck();
    }
    else
        attempt.result = nullptr;
    return attempt;
}

// Copies each group of faces bounded by marked edges into its own B-rep, then joins the copies
// without intersecting them again. The input is consumed, but stays alive until return because the
// chunks point at its faces.
IwBrep* SeparateIntoMarkedChunksAndRecombine(IwBrep* brep)
{
    std::unique_ptr<IwBrep> owned(brep);
    if (!brep)
        return nullptr;
    std::vector<std::vector<IwFace*>> chunks;
    GatherChunksBetweenMarkedEdges(brep, chunks);
    std::vector<IwBrep*> copies;
    for (const std::vector<IwFace*>& chunk : chunks)
    {
        if (IwBrep* copy = CopyFaces(brep, chunk))
            copies.push_back(copy);
    }
    return NonIntersectingMerge(copies);
}

// Works all or nothing: objects collect in a local list and reach created only once every part is
// valid. If the second of three parts fails, the first object is dropped, the third part is
// deleted and created stays unchanged.
bool CreateBooleanResult(IwBrep* result, const InputPropertyInfo& info, GeometryFactoryBase::ObjectVector& created,
                         IwPendingCheck* operationCheck)
{
    std::vector<IwBrep*> parts;
    NormalizeBrep(result, parts);
    GeometryFactoryBase::ObjectVector made;
    bool valid = !parts.empty();
    // The faces the operation kept as they were show with the inputs' meshes.
    std::vector<const Face*> inputFaces;
    for (const auto& entry : info.faces)
        inputFaces.push_back(entry.second);
    for (IwBrep* part : parts)
    {
        // After a failure the loop keeps running only to free the remaining parts.
        if (!valid)
        {
            delete part;
            continue;
        }
        IwTArray<IwSurface*> surfaces;
        part->GetSurfaces(surfaces);
        // Surfaces can bring state and markers over from the inputs, which must not carry into the
        // new object.
        for (IwSurface* surface : surfaces)
            RemoveObjectState(surface);
        RemoveAttributeFromSurfaces(part, SubsetMarkerAttributeID);
        CRefPtr<BRep> object = CreateCheckedBRep(part, nullptr, inputFaces);
        if (!object)
        {
            valid = false;
            continue;
        }
        AssignParentPropertiesFromFirstSelectedInput(object.Get(), info);
        object->SetFlagBits(ObjectFlags::UpdateWithHistory, true);
        made.emplace_back(object.Get());
    }
    // The operation's check is consulted last, and only if all parts succeeded; a null check
    // counts as passed.
    if (!valid || (operationCheck && !operationCheck->Passed()))
        return false;
    created.insert(created.end(), made.begin(), made.end());
    return true;
}

// Curves stay in the document unless curveMode is set. Picked faces are not removed themselves;
// their parent B-rep is, unless it is in failed.
void RemoveBooleanOriginalObjects(ObjectList* first, ObjectList* second, bool curveMode, bool firstOnly,
                                  GeometryFactoryBase::ObjectVector& removed,
                                  const std::set<const GeomObjectBase*>& failed)
{
    for (ObjectList* list : {first, firstOnly ? nullptr : second})
    {
        if (!list)
            continue;
        std::vector<Face*> faces;
        for (const CRefPtr<GeomObjectBase>& object : list->GetItems())
        {
            if (!object || failed.count(object.Get()))
                continue;
            if (auto* face = dynamic_cast<Face*>(object.Get()))
                faces.push_back(face);
            else if (curveMode || !dynamic_cast<Curve*>(object.Get()))
                removed.push_back(object);
        }
        // Grouping by parent lists it once per list: three picked faces of one box remove that box
        // a single time.
        std::map<BRep*, std::vector<Face*>> byParent;
        GatherBrepFaces(faces, byParent);
        for (const auto& entry : byParent)
        {
            if (!failed.count(entry.first))
                removed.emplace_back(entry.first);
        }
    }
}
