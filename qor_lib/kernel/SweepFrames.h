#pragma once

// Frames along sweep rails: a frame at every rail parameter that turns as
// little as possible and, on closed rails, comes back to where it started;
// fixed-direction frames; and the frame between two rails. In every frame z
// points against the direction of travel, so that a profile drawn in the
// frame's x-y plane faces backwards along the rail.

#include "runtime/ParamPlane.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class IwCurve;

// A rail: the kernel curves of its segments in order, and whether it closes.
struct SweepRail
{
    std::vector<const IwCurve*> segments;
    bool closed = false;
};

// The frames built along a rail, per segment: frames, their rail parameters and
// their twists (radians), one entry per frame in each list.
struct FrameInfo
{
    int32_t directional = 0;
    BasePoint3D<double> direction;
    std::vector<std::vector<BaseParamPlane<double>>> frames;
    std::vector<std::vector<double>> parameters;
    std::vector<std::vector<double>> twists;
};

// Rotation-minimising frames along the rail; startDirection (may be null) fixes
// the first x axis. On a closed rail the twist that brings the last frame onto
// the first is spread along the rail by arc length. False when a sampled
// tangent vanishes; the lists then hold what was built before.
bool BuildFreeformFrames(const SweepRail& rail, FrameInfo& info, const BasePoint3D<double>* startDirection);
// Frames that keep the direction as their y axis; nothing is sampled.
void BuildDirectionalFrames(const BasePoint3D<double>& direction, FrameInfo& info);

// The frame at t of the kernel curve of segment segmentIndex.
BaseParamPlane<double> GetFrame(const IwCurve& curve, double t, std::size_t segmentIndex, const FrameInfo& info);

// The frame halfway between two rails at the common parameter t (x from the
// first rail to the second) and the distance between the rails there.
void GetTwoRailFrame(const IwCurve& rail1, const IwCurve& rail2, double t, bool useDirection,
                     const BasePoint3D<double>& direction, BaseParamPlane<double>& frame, double& distance);

// The vector carried from unit tangent a to unit tangent b by the rotation that takes a to b.
BasePoint3D<double> CalculateNextSweepNormal(const BasePoint3D<double>& a, const BasePoint3D<double>& b,
                                             const BasePoint3D<double>& vector);

// One list of zero twists per list of frames.
void InitializeTwistsList(const std::vector<std::vector<BaseParamPlane<double>>>& frames,
                          std::vector<std::vector<double>>& twists);

// Searches both ways from t for the nearest parameter whose unit tangent the
// predicate accepts, and refines it by bisection; the accepted tangent is
// written out. False when no probe is accepted.
using GoodTangentTest = std::function<bool(double t, const BasePoint3D<double>& tangent)>;
bool FindNextGoodTangent(const IwCurve& curve, double t, const GoodTangentTest& accept,
                         BasePoint3D<double>& tangentOut);
