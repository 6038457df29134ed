#pragma once

// Mitres between blends: where two blend surfaces that meet at an angle (not tangentially) end on each
// other, the edge they share is the curve where they cut through each other (IwBlendMitre.cpp).

#include "platform/kernel/IwBase.h"

class IwContext;
class IwCurve;
class IwSurface;

// The curve along which the two surfaces cross, from `from` to `to` (the two vertices the blends share),
// each of which lies on both surfaces within the tolerance, over [0, 1]; its ends are those points exactly,
// and with it its curves in the two surfaces' parameter planes over the same parameters (`onFirst`,
// `onSecond`), each traced on its surface within the tolerance of the curve; `apart` is the farthest they
// were found from it, which the edge that takes them is to allow. The caller owns the three curves.
// IW_ERR_GENERAL and no curves when the surfaces do not cross along one curve through both points within
// their domains.
IwStatus IwIntersectBlendsBetween(IwContext& context, const IwSurface& first, const IwSurface& second,
                                  const IwPoint3d& from, const IwPoint3d& to, double tolerance, IwCurve*& curve,
                                  IwCurve*& onFirst, IwCurve*& onSecond, double& apart);

// The parameter near `t` where the curve, run on past its interval where need be, crosses the surface:
// where a round beside a mitre runs out on a face, its blend meets the neighbouring blend's contact with
// that face there. IW_ERR_GENERAL where the search leaves the curve's neighbourhood of `t` by more than
// `reach` along it, or does not reach the surface within the tolerance.
IwStatus IwCrossingNear(const IwCurve& curve, const IwSurface& surface, double reach, double tolerance, double& t);

// The parameters near `s` on the first curve and `t` on the second where the two curves, run on past their
// intervals where need be, cross (their points nearest each other, within the tolerance): where rounds of
// a chain meet at a slight angle, their contacts with a face both touch end apart, each square to its own
// round, and cross a little short of both ends. IW_ERR_GENERAL where the search leaves either start by
// more than `reach` along its curve, or the curves pass each other farther apart than the tolerance.
IwStatus IwCurvesCrossingNear(const IwCurve& first, const IwCurve& second, double reach, double tolerance, double& s,
                              double& t);
