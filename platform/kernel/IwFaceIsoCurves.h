#pragma once

#include "platform/kernel/IwBase.h"

#include <vector>

class IwBSplineCurve;
class IwContext;
class IwFace;

// The pieces of an isoparametric curve of the face's surface that lie inside the trimmed face, in order
// along the curve: with direction 0 the curve along u at v = value, with 1 the curve along v at u = value,
// each piece over its part of the surface's natural domain. A piece ends where the curve crosses the face's
// boundary; a curve crossing a hole comes back in several pieces. The curves are made in the context and
// owned by the caller. IW_EMPTY_RESULT when no part lies inside.
IwStatus IwExtractIsoCurves(IwContext& context, const IwFace& face, int direction, double value, double tolerance,
                            std::vector<IwBSplineCurve*>& curves);
