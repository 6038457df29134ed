#pragma once

// Curves of a boolean's list as cutting B-reps: closed planar curves extruded into solids (capped when
// asked), open planar chains and single straight lines into surfaces, each straight through the other
// objects of the boolean and a tenth of their depth beyond them on either side.

#include "script/RefCounted.h"

#include <vector>

class BRep;
class ObjectList;

// The cutting extrusions of the list's curves (edges and standalone curves), through the objects of
// `other` (of `own` when there is none), appended to operands and to madeFromCurves.
void AppendCuttingExtrusions(ObjectList* own, ObjectList* other, std::vector<BRep*>& operands,
                             std::vector<CRefPtr<BRep>>& madeFromCurves, bool cap);
