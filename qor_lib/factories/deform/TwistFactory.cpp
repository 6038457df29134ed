/*
 * Reads the twist's inputs, sets up one deformer from them and passes the originals through it; an
 * angle or axis point that can't be read, or an axis the deformer refuses, ends the run with false
 * before anything is deformed.
 */
#include "factories/deform/TwistFactory.h"

#include "factories/deform/TwistSpaceDeformer.h"

#include <algorithm>
#include <numbers>

namespace
{
// Ease values beyond this bend the ease curve back on itself.
constexpr double c_EaseLimit = 5;
constexpr double c_DefaultEase = 0.5;

double EaseInput(const TwistFactory& factory, size_t index)
{
    // Preset because the result of the read is ignored: the ease is optional.
    double ease = c_DefaultEase;
    factory.GetDoubleInput(index, ease);
    return std::clamp(ease, -c_EaseLimit, c_EaseLimit);
}
} // namespace

TwistFactory::TwistFactory()
{
    originalsDisplay = OriginalsDisplay_Wireframe;
    makeCopies = false;
}

bool TwistFactory::TransformObjects(const ObjectVector& originals, ObjectVector& created)
{
    createdToOriginal.clear();
    BeginPass();
    double degrees = 0;
    if (!GetDoubleInput(3, degrees))
        return false;
    // The deformer takes radians: 90 degrees become about 1.571.
    const double theta = degrees * std::numbers::pi / 180;
    BasePoint3D<double> start, end;
    if (!GetPointInput(1, start) || !GetPointInput(2, end))
        return false;
    bool limit = false;
    GetBoolInput(4, limit);
    TwistSpaceDeformer deformer;
    if (!deformer.Initialize(start, end, theta, limit, EaseInput(*this, 5), EaseInput(*this, 6)))
        return false;
    DeformOriginals(originals, deformer, created);
    ReportFailures();
    return true;
}
