/*
 * Turns the inputs of the scaling commands into a pair of matrices: transform, and normalTransform
 * with the reciprocal factors. Each GetTransform resets both to identity before reading inputs, so
 * returning true early means the objects are left as they are, while false stops the calculation.
 * The factor comes from input 2 or, failing that, from the reference points in inputs 3 and 4.
 * Virtual GetOrigin and CalculatePointScaleFactor let the plane and direction variants alter that
 * shared path.
 */
#include "factories/editing/ScaleFactories.h"

#include <cmath>

namespace
{
constexpr double c_ZeroFactor = 1e-12;
constexpr double c_ZeroDistance = 1e-12;
} // namespace

// The zero test is exact: 4 gives 0.25, 0 gives 0, and 1e-13 still gives 1e13.
double ReciprocalOrZero(double factor)
{
    return factor == 0 ? 0 : 1 / factor;
}

// Only distances count, so the points need not be in line and the ratio is never negative: A at
// distance 2 and B at 6 give 3.
bool CalculatePointScaleFactor(const BasePoint3D<double>& origin, const BasePoint3D<double>& refA,
                               const BasePoint3D<double>& refB, double& factor)
{
    const double a = (refA - origin).Length();
    const double b = (refB - origin).Length();
    if (a < c_ZeroDistance || b < c_ZeroDistance)
        return false;
    factor = b / a;
    return factor >= c_ZeroFactor;
}

bool ReferenceScaleFactoryBase::GetMakeCopies()
{
    return MakeCopiesInput(5);
}

bool ReferenceScaleFactoryBase::GetOrigin(BasePoint3D<double>& origin) const
{
    return GetPointInput(1, origin);
}

bool ReferenceScaleFactoryBase::CalculatePointScaleFactor(double& factor) const
{
    BasePoint3D<double> origin;
    BasePoint3D<double> a;
    BasePoint3D<double> b;
    // Stops at the first missing point, leaving the factor untouched. The :: is needed because the
    // member of the same name hides the free function.
    return GetOrigin(origin) && GetPointInput(3, a) && GetPointInput(4, b) &&
           ::CalculatePointScaleFactor(origin, a, b, factor);
}

bool ReferenceScaleFactoryBase::GetFactor(double& factor) const
{
    // A typed factor wins. The measuring call is virtual, so Scale1DFactory's version is used for
    // that command.
    return GetDoubleInput(2, factor) || CalculatePointScaleFactor(factor);
}

QorVariant ReferenceScaleFactoryBase::get_scale()
{
    double factor = 1;
    CalculatePointScaleFactor(factor);
    return QorVariant(factor);
}

QOR_SCRIPTABLE_MEMBERS(ReferenceScaleFactoryBase, MoveRotateScaleFactoryBase)
{
    table.Getter(L"scale", &ReferenceScaleFactoryBase::get_scale);
}

bool ScaleFactory::GetTransform()
{
    transform.SetIdentity();
    normalTransform.SetIdentity();
    BasePoint3D<double> origin;
    double f = 0;
    if (!GetOrigin(origin) || !GetFactor(f))
        return false;
    // A zero factor never collapses the objects.
    if (std::abs(f) <= c_ZeroFactor)
        return true;
    // The test above makes the division possible; it takes the absolute value, so -2 passes and
    // gives -0.5 here.
    transform.Scaling(origin, f, f, f);
    normalTransform.Scaling(origin, 1 / f, 1 / f, 1 / f);
    return true;
}

bool Scale2DFactory::GetOrigin(BasePoint3D<double>& origin) const
{
    BaseParamPlane<double> frame;
    if (!GetCoordinateFrameInput(1, frame))
        return false;
    // Makes the inherited ratio start at the frame's origin; the distances are full 3D ones, not
    // projected onto the plane.
    origin = frame.origin;
    return true;
}

bool Scale2DFactory::GetTransform()
{
    transform.SetIdentity();
    normalTransform.SetIdentity();
    BaseParamPlane<double> frame;
    double f = 0;
    if (!GetCoordinateFrameInput(1, frame) || !GetFactor(f))
        return false;
    if (std::abs(f) <= c_ZeroFactor)
        return true;
    transform.Scaling(frame, f, f, 1);
    normalTransform.Scaling(frame, 1 / f, 1 / f, 1);
    return true;
}

bool Scale1DFactory::CalculatePointScaleFactor(double& factor) const
{
    BasePoint3D<double> origin;
    BasePoint3D<double> a;
    BasePoint3D<double> b;
    if (!GetOrigin(origin) || !GetPointInput(3, a) || !GetPointInput(4, b))
        return false;
    // Overwrites whatever ratio was measured, so GetFactor succeeds and GetTransform flattens.
    if (!::CalculatePointScaleFactor(origin, a, b, factor))
        factor = 0;
    return true;
}

bool Scale1DFactory::GetTransform()
{
    transform.SetIdentity();
    normalTransform.SetIdentity();
    BasePoint3D<double> origin;
    BasePoint3D<double> reference;
    double f = 0;
    // The reference point is required even with a typed factor, because it gives the direction.
    if (!GetOrigin(origin) || !GetPointInput(3, reference) || !GetFactor(f))
        return false;
    // Negative factors (and not-a-number) are not applied by this command.
    if (!(f >= 0))
        return true;
    const BasePoint3D<double> direction = reference - origin;
    if (direction.LengthSq() < c_ZeroLengthSq)
        return true;
    // The direction becomes the frame's z axis, which is why the factor goes third below.
    const BaseParamPlane<double> frame(origin, direction.Normalized());
    transform.Scaling(frame, 1, 1, f);
    normalTransform.Scaling(frame, 1, 1, ReciprocalOrZero(f));
    return true;
}

bool ScaleNonUniformFactory::GetTransform()
{
    transform.SetIdentity();
    normalTransform.SetIdentity();
    BaseParamPlane<double> frame;
    double x = 0;
    double y = 0;
    double z = 0;
    if (!GetCoordinateFrameInput(1, frame) || !GetDoubleInput(2, x) || !GetDoubleInput(3, y) ||
        !GetDoubleInput(4, z))
        return false;
    // Three zero factors would collapse everything to a point and are refused; one or two are
    // accepted and flatten, so 1, 1, 0 also gives reciprocals 1, 1, 0.
    if (std::abs(x) < c_ZeroFactor && std::abs(y) < c_ZeroFactor && std::abs(z) < c_ZeroFactor)
        return false;
    transform.Scaling(frame, x, y, z);
    normalTransform.Scaling(frame, ReciprocalOrZero(x), ReciprocalOrZero(y), ReciprocalOrZero(z));
    return true;
}
