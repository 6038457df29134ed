#pragma once

// Removing trim loops from the faces of kernel B-reps, for the delete command and for the drawing and
// surface commands that take a face's boundary away.

class IwBrep;
class IwLoop;

// Removes the loop from its face: a hole closes, an outer boundary gives way to the surface's whole
// domain.  The loop's records, and every edge and vertex no remaining loop uses, are gone afterwards (the
// B-rep's records are replaced, so callers find its elements again).  purge is kept for callers that ask
// for the unused edges to go; they always do.  False, the B-rep unchanged, when the kernel refuses.
bool DeleteLoop(IwLoop* loop, bool purge);

// Deletes every edge and vertex of the B-rep that no face uses.
void PurgeUnusedEdgesAndVertices(IwBrep* brep);
