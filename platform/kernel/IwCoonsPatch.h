#pragma once

// Coons patches: the surface that blends four boundary curves bilinearly, so that it takes each of them
// as its border.

#include "platform/kernel/IwBase.h"

#include <vector>

class IwBSplineCurve;
class IwBSplineSurface;
class IwContext;

// A new surface bounded by three or four curves that meet end to end in a loop (each may run either
// way), their ends within the tolerance of each other; with three, one side of the patch shrinks to a
// point.  An error, and no surface, when the curves do not close a loop or the patch cannot be made.
IwStatus IwCreateCoonsPatch(IwContext& context, double tolerance, const std::vector<const IwBSplineCurve*>& boundary,
                            IwBSplineSurface*& surface);
