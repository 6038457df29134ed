#pragma once

#include "platform/kernel/IwBase.h"

#include <vector>

class IwBrep;
class IwBSplineCurve;
class IwContext;

// Where two B-reps meet: the section curves, one curve per edge of the
// section (touching ones are not joined), made in the context and owned by the caller. Every result is a
// B-spline curve (an exact line, circle or ellipse keeps its form inside). Faces closer than the tolerance
// count as meeting. IW_EMPTY_RESULT when they do not meet.
IwStatus IwIntersectBreps(IwContext& context, const IwBrep& brep, const IwBrep& other, double tolerance,
                          std::vector<IwBSplineCurve*>& curves);
