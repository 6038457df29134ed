#pragma once

// Fillet and sweep definitions, made in the calling thread's context.

#include <vector>

class IwBlendCurveCrossSectionFSG;
class IwBrep;
class IwBSplineCurve;
class IwBSplineFilletLaw;
class IwCircularCrossSectionFSG;
class IwConstantDistanceFS;
class IwConstantRadiusFS;
class IwEdgeuse;
class IwFilletLaw;
class IwLinearFilletLaw;
class IwFilletExecutive;
class IwLinearCrossSectionFSG;
class IwSweepRail;
class IwVariableRadiusFS;

IwFilletExecutive* NewIwFilletExecutive(IwBrep* brep, long mode);

// The definitions keep their values as given; `second` is optional (null for none).
IwConstantDistanceFS* NewIwConstantDistanceFS(double tolerance, double angle1, double angle2, double distance,
                                              IwEdgeuse* edgeuse);
IwConstantRadiusFS* NewIwConstantRadiusFS(double tolerance, double angle1, double angle2, double radius,
                                          IwEdgeuse* edgeuse, const double* second);
IwVariableRadiusFS* NewIwVariableRadiusFS(double tolerance, double angle1, double angle2, IwEdgeuse* edgeuse,
                                          IwFilletLaw* law, long flag);

// A radius law through the radii at the parameters; null unless both lists are
// equally long, not empty, and the parameters increase.
IwBSplineFilletLaw* NewIwBSplineFilletLaw(const std::vector<double>& parameters,
                                          const std::vector<double>& radii);
// A radius law from a curve over its natural interval: the radius at a curve
// parameter is the height of the curve's point above the x axis (its y), so a
// law curve is drawn in the xy plane. The law keeps the curve as samples at
// its knots, and between knots of a curved span at 4 * degree steps, since the
// fillet operation reads a law as radii at parameters. Null for a null or
// empty curve.
IwBSplineFilletLaw* NewIwBSplineFilletLaw(const IwBSplineCurve* curve);

// A radius changing linearly from start to end of the edge.
IwLinearFilletLaw* NewIwLinearFilletLaw(double start, double end);

IwCircularCrossSectionFSG* NewIwCircularCrossSectionFSG(bool flag1, double value, bool flag2, bool flag3);
IwLinearCrossSectionFSG* NewIwLinearCrossSectionFSG();
// Continuity 1, 2 or 3 for G1, G2 or G3.
IwBlendCurveCrossSectionFSG* NewIwBlendCurveCrossSectionFSG(unsigned continuity, double bulge);

// A rail over the curve, rolled by the z direction.
IwSweepRail* NewIwSweepRail(IwBSplineCurve* curve);
