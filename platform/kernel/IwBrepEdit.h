#pragma once

#include "platform/kernel/IwBase.h"

#include <vector>

class IwBrep;
class IwLoop;

// Edits of a B-rep's trims, done in place (records are replaced as by the
// clean-up operations; surviving elements keep their attributes). Each answers
// 1000 when it changed the B-rep, IW_EMPTY_RESULT (1002) when there was
// nothing to do and 1001 on failure; the B-rep is unchanged unless 1000.

// Removes the loops from their faces. An inner loop (a hole) closes; the
// outer loop of a face gives the face its surface's whole natural domain,
// keeping its remaining holes. Edges that no face uses any more go with their
// loops; a shell that closes becomes the boundary of a solid. Refused when a
// result is not valid.
IwStatus IwRemoveLoops(IwBrep& brep, const std::vector<IwLoop*>& loops);

// Shrinks every face's B-spline (or bounded) surface to the parameter extent
// of the face's trims; the faces' shapes stay.
IwStatus IwShrinkFaceSurfaces(IwBrep& brep);
