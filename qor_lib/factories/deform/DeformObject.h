#pragma once

// Turns one document object into its counterpart deformed through a space deformer: B-reps and curves are
// refitted within their size-relative tolerances, points are moved and get a fresh id.  Shared by flow and
// twist.  Runs on the thread that calculates; the kernel objects it makes live in that thread's context.

#include "objects/GeomObjectBase.h"

class IwSpaceDeformer;

enum DeformOutcome_Type : int32_t
{
    DeformOutcome_Deformed = 0,
    // Kinds that are not deformed (construction lines, meshes, annotations, faces and segments alone).
    DeformOutcome_NotDeformable = 1,
    // The geometry could not be refitted within its tolerance, or the B-rep would not be valid: the
    // original is kept.
    DeformOutcome_Failed = 2,
};

// Sets result to the deformed object unless the outcome says otherwise (result is then left untouched).
DeformOutcome_Type DeformObject(GeomObjectBase* object, IwSpaceDeformer* deformer,
                                CRefPtr<GeomObjectBase>& result);
