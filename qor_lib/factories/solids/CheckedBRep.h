#pragma once

// The document object of a kernel B-rep that an operation made, checked as it will be kept.

#include "script/RefCounted.h"

#include <vector>

class BRep;
class Face;
class IwBrep;

// The B-rep (consumed) as a document B-rep with the template's properties (none: defaults), given its own
// size-relative tolerance first: OCCT's operations widen the edges they make, and the object's edge curves
// must run with their trims as tightly as the inputs' did, or as their trims allow
// (ResetTolerances). It must convert back and pass OCCT's checker;
// null when it does not, so that a broken body is a failure, never a result. A face that is one of the
// mesh sources as it was (the same surface, trims and side: a face the operation kept) takes that face's
// display mesh instead of being meshed again; the others are meshed on the machine's cores.
CRefPtr<BRep> CreateCheckedBRep(IwBrep* brep, const BRep* properties,
                                const std::vector<const Face*>& meshSources = {});
