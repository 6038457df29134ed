#pragma once

// Mitres between blends: where two blend surfaces that meet at an angle (not tangentially) end on each
// other, the edge they share is the curve where they cut through each other (IwBlendMitre.cpp).

#include "platform/kernel/IwBase.h"

class IwContext;
class IwCurve;
class IwSurface;

// The curve along which the two surfaces cross, from `from` to `to` (the two vertices the blends share),
// each of which lies on both surfaces within the tolerance; the curve's ends are those points exactly, and
// the curve lies on both surfaces within the tolerance. IW_ERR_GENERAL and no curve when the surfaces do
// not cross along one curve through both points within their domains.
IwStatus IwIntersectBlendsBetween(IwContext& context, const IwSurface& first, const IwSurface& second,
                                  const IwPoint3d& from, const IwPoint3d& to, double tolerance, IwCurve*& curve);
