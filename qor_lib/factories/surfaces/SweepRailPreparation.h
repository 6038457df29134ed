#pragma once

// Where profiles sit on a sweep rail, and the rail reshaped before sweeping: a profile's rail parameter
// (also used to place objects along a path), joining tangent-continuous rail segments, giving closed rails
// with a corner enough segments to miter, and the frames of profiles drawn apart on a world plane.

#include "objects/Curve.h"
#include "runtime/ParamPlane.h"

#include <vector>

// Two unit tangents closer than one degree count as aligned (cos 1°).
inline constexpr double c_SweepTangentAlignment = 0.9998476951563913;

// The rail parameter of the profile: where its start (else its end) lies on the rail, else where it
// crosses the rail; then, with closestFallback, the rail's point closest to the profile; without it, the one
// crossing of the profile's plane inside its control-point rectangle, else the rail point closest to the
// average of its control points. Snapped with SnapRailParam.
double GetProfileRailParam(const Curve* rail, const Curve* profile, unsigned closestFallback);

// t snapped to a knot of the rail within 1e-8, then to a segment end whose point lies within the model
// tolerance of the rail's point there.
double SnapRailParam(const Curve* rail, double t);

// Replaces the rail by one whose tangent-continuous neighbouring segments (within one degree) are joined;
// the parameters of the joints removed are appended to fusedJoints when given.
void FuseRailG1Segments(CRefPtr<Curve>& rail, std::vector<double>* fusedJoints);

// A closed rail of one or two segments with a corner gets segments to miter: two segments split the longer
// at half its length, one segment is split at a third and two thirds of its length. Others stay.
void SplitRailForMitering(CRefPtr<Curve>& rail);

// Profiles drawn on a world plane away from the rail: sorted along the plane's direction of their widest
// spread (in place), and one frame per profile in the new order, at its centre, with x along that direction.
void GetAutoPositionSourceFrames(std::vector<Curve*>& profiles, std::vector<BaseParamPlane<double>>& frames,
                                 const BaseParamPlane<double>& plane);
