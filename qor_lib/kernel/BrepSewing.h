#pragma once

// Bringing a kernel B-rep into the shape the system expects after construction,
// import or editing: consistent tolerances, open edges sewn, closed shells made
// solid, and a B-rep that is not one clean solid split into solids and sheets.

#include "platform/kernel/IwTArray.h"

#include <vector>

class IwBrep;
class IwFace;
class IwFaceuse;
class IwShell;

// Sets the tolerance of the B-rep and its faces to `tolerance` (≤ 0: the
// B-rep's size-relative tolerance), and that of its edges and vertices to the
// same, or to a 100000th of it unless keepFull. An edge this tightens more
// than the conversion to OCCT widens on its own keeps the distance its trims
// lie from it (with a margin) where that is within the tolerance it had. Every
// vertex keeps its edges' tolerances, and what the ends of their curves and
// trims need (with the margin) within the tolerance it had.
void ResetTolerances(IwBrep* brep, double tolerance, bool keepFull);

// Sews open edges together in up to five passes of growing tolerance and makes
// closed shells solid; the B-rep is changed in place. `option` is what the
// importers and some constructions pass for B-reps that arrive with open
// edges. True when no lamina (naked) edge is left; false leaves the B-rep with
// what the passes could sew.
bool SewBrep(IwBrep* brep, bool option);
// SewBrep for a caller that knows the B-rep's size-relative tolerance `r`
// (GetRelativeTolerance(brep, false)), which costs a global box search.
bool SewBrepWithin(IwBrep* brep, double r);

// Consumes the B-rep and appends the pieces to `out` (the caller owns them):
// the B-rep itself when it is one clean solid, otherwise one solid per solid
// region first, then the remaining faces in connected sheets that meet only at
// non-manifold edges (a sheet that would still keep such an edge goes face by face).
void NormalizeBrep(IwBrep* brep, std::vector<IwBrep*>& out);

// One solid B-rep per solid region of the B-rep, appended to `out`; the B-rep is not changed.
void CopyVolumes(const IwBrep* brep, std::vector<IwBrep*>& out);

// Starts a new mark and marks every edge that is neither manifold nor lamina.
void MarkNonManifoldEdges(IwBrep* brep);
// The unmarked faces in connected chunks that do not cross marked edges, in
// the order of each chunk's first face; the caller starts the mark and marks
// the fence edges (and faces to leave out) first.
void GatherChunksBetweenMarkedEdges(IwBrep* brep, std::vector<std::vector<IwFace*>>& chunks);
// The connected components of the B-rep's faces.
void GatherContiguousChunks(IwBrep* brep, std::vector<std::vector<IwFace*>>& chunks);

// Appends every face use reachable from `start` across non-lamina edges,
// depth first, the start first.
void CollectAdjacentFaceuses(IwFaceuse* start, std::vector<IwFaceuse*>& out);

// Deletes every edge that no face uses; the number deleted.
// Deletes every vertex that no edge uses; the number deleted.
// Both rebuild the B-rep from its faces when there is anything to delete, so
// either takes away wire edges and loose vertices alike.
int RemoveWireEdges(IwBrep* brep);
int RemoveShellVertices(IwBrep* brep);

// Merges every B-rep of the list into the first without intersecting them and
// returns the first; the later B-reps are deleted and their entries set to
// null. Null for an empty list (or when the merge fails; the list is then unchanged).
IwBrep* NonIntersectingMerge(std::vector<IwBrep*>& breps);

bool HasLaminaEdges(const IwBrep* brep);
bool HasLaminaEdges(const IwFace* face);
bool HasLaminaEdges(const IwShell* shell);
