#pragma once

// The kernel's call back for skinning a closed surface through section curves:
// the system's own closed loft, its first and last rows made to follow given
// boundary curves.

#include "platform/kernel/IwBase.h"
#include "platform/kernel/IwTArray.h"

class IwBSplineCurve;
class IwBSplineSurface;
class IwContext;

// Lofts the sections (along v) closed across u, with the degree and the loft
// parameters when given, in the calling thread's context; the kernel context is
// not read. Sections are made compatible first unless `compatible` is nonzero.
// A boundary lying 250 tolerances or more from the loft's edge row fails the
// call; one lying half a tolerance or more away replaces that row (a tolerance of
// 0 means the loft's size-relative tolerance). A swapUV of 1 exchanges u and v.
// IW_SUCCESS with the new surface in `surface`; IW_ERR_GENERAL when `refuse` is
// nonzero or nothing could be built, `surface` then untouched.
IwStatus CreatePeriodicSkinnedSurface(IwContext& context, const IwTArray<IwBSplineCurve*>& sections, long compatible,
                                      long swapUV, const IwBSplineCurve* firstBoundary,
                                      const IwBSplineCurve* lastBoundary, double tolerance, long refuse,
                                      const IwTArray<double>* parameters, const void* reserved,
                                      IwBSplineSurface*& surface, long degree);
