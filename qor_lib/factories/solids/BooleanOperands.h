#pragma once

// What the boolean commands share: the objects of a command's lists as kernel operands (whole B-reps, and
// B-reps whose picked faces are marked as the part that takes part), one merge attempt with the marked faces
// and the cut-only option, and the final kernel B-rep turned into document objects with the inputs it replaces.

#include "commands/GeometryFactory.h"
#include "platform/kernel/IwAttribute.h"
#include "platform/kernel/IwPendingCheck.h"

#include <set>
#include <vector>

class BRep;
class IwBrep;
class IwEdge;
class IwMerge;
class ObjectList;

constexpr std::uint64_t SubsetMarkerAttributeID = 10009;

// On the surface of every face the user picked: only the faces it marks take part in the merge. Copies of
// the B-rep keep it.
class SubsetMarkerAttribute : public IwAttribute
{
public:
    explicit SubsetMarkerAttribute(IwContext& context) : IwAttribute(context, SubsetMarkerAttributeID) {}
    IwAttribute* MakeCopy(IwContext& context) const override;
};

// The operands of the first list and, when given, the second: every B-rep whole (old markers taken off),
// and the parent B-rep of picked faces with those faces' surfaces marked. Curves of a list whose flag is
// set become cutting extrusions through the other objects (capped when capExtrusions), kept alive in
// madeFromCurves. Nothing when the first list is missing or empty.
void GetBooleanBreps(ObjectList* first, ObjectList* second, bool extrudeFirstCurves, bool extrudeSecondCurves,
                     std::vector<BRep*>* firstOperands, std::vector<BRep*>* secondOperands,
                     std::vector<CRefPtr<BRep>>& madeFromCurves, bool capExtrusions);

// The operand as the booleans use it: a copy in the calling thread's context with tolerances reset to its
// size-relative one; the caller owns it.
IwBrep* CopyOperand(const IwBrep* brep);

// Whether any face of the B-rep is marked as picked.
bool HasSubsetMarks(const IwBrep* brep);

// Whether the B-rep encloses a volume.
bool HasVolume(const IwBrep* brep);

// The result of one merge attempt, with the edges where the operands crossed, and the kernel's check of
// it when that was left running (empty otherwise: the result has passed).
struct MergeAttempt
{
    IwBrep* result = nullptr;
    std::vector<IwEdge*> intersectionEdges;
    IwPendingCheck check;
};

// Merges a with b (both consumed) at the level's tolerances; with subsets the marked faces of each operand
// are the ones intersected; cutOnly keeps a's pieces split by b. No result when the kernel fails.
// `more` (consumed too) are further second operands in the same run (union and difference only).
// deferCheck hands the result over while the kernel still checks it (MergeAttempt::check).
MergeAttempt MergeOperands(IwBrep* a, IwBrep* b, int level, long operation, bool subsets, bool cutOnly,
                           const std::vector<IwBrep*>& more = {}, bool deferCheck = false);

// The faces grouped into chunks that do not cross marked edges, each copied into its own B-rep, put back
// together without intersecting (so pieces that met at the marked edges no longer share them). Consumes the
// B-rep; null when no chunk could be copied.
IwBrep* SeparateIntoMarkedChunksAndRecombine(IwBrep* brep);

// The final B-rep (consumed) as document B-reps, one per separate piece, each with the properties of the
// earliest-selected input it came from, flagged to update with history, appended to created. False, with
// nothing appended, when no piece or any piece does not make a valid B-rep object, or when the kernel's
// check of the operation that made it (operationCheck, still running) refuses it: a broken body is a
// failure, never a result. The pieces are made while that check runs.
bool CreateBooleanResult(IwBrep* result, const InputPropertyInfo& info, GeometryFactoryBase::ObjectVector& created,
                         IwPendingCheck* operationCheck = nullptr);

// The inputs the result replaces: each list's objects but faces and curves (curves too in curve mode),
// and the parent B-rep of every picked face once; the second list only unless firstOnly. Operands that
// gave no result (`failed`: B-reps, or the curves of a failed planar region) stay, whole or as the parent
// of picked faces.
void RemoveBooleanOriginalObjects(ObjectList* first, ObjectList* second, bool curveMode, bool firstOnly,
                                  GeometryFactoryBase::ObjectVector& removed,
                                  const std::set<const GeomObjectBase*>& failed = {});
