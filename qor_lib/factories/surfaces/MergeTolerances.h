#pragma once

// The tolerance every fuse, subtraction or intersection of kernel B-reps runs at, by level (0 the tightest
// usual one to 3 the most lenient retry), and one attempt of the kernel merge at a level.

#include "platform/kernel/IwBase.h"

class IwBrep;

// The smaller of the two B-reps' size-relative tolerances (lowered to their edges), scaled by the level:
// 0 as is, 1 halved, 2 a tenth, 3 a fiftieth, any other level as at 0; the angle is always 20 degrees.
void GetBooleanTolerances(IwBrep* a, IwBrep* b, int level, double& tolerance, double& angleTolerance);
// The same from the two size-relative tolerances (lowered to their edges).
void GetBooleanTolerances(double relativeA, double relativeB, int level, double& tolerance, double& angleTolerance);

// One kernel merge of a with b (operation 0 union, 1 intersection, 2 difference, 3 merge) at the level's
// tolerances, in the calling thread's kernel context; the new B-rep, or null when the merge failed or left
// nothing. The operands stay unchanged.
IwBrep* MergeAtLevel(IwBrep* a, IwBrep* b, int level, long operation);
