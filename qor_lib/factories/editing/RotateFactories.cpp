/*
 * Turns a selection about the z axis of a frame or about a line given by two points. Both
 * factories settle the axis first, then take the angle through AngleOf, and SetRotation writes
 * transform and normalTransform. The free CalculatePointAngle does the measuring for both, and the
 * script getters use the same path. Angles are in degrees at the inputs and in script, and in
 * radians everywhere between.
 */
#include "factories/editing/RotateFactories.h"

#include "script/CoordinateFrameOM.h"
#include "script/MethodArgs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr double c_DegreesToRadians = 0.017453292519943295;
constexpr double c_RadiansToDegrees = 57.29577951308232;
constexpr double c_ZeroAngle = 1e-12;

// The angle typed in degrees, else the one measured between the reference points.
template <class Factory> bool AngleOf(const Factory& factory, size_t angleInput, double& angle)
{
    if (factory.GetDoubleInput(angleInput, angle))
    {
        angle *= c_DegreesToRadians;
        return true;
    }
    return factory.CalculatePointAngle(angle);
}

void SetRotation(const BasePoint3D<double>& point, const BasePoint3D<double>& axis, double angle,
                 BaseMatrix<double>& transform, BaseMatrix<double>& normal)
{
    transform.SetIdentity();
    normal.SetIdentity();
    // An angle this small leaves both matrices as the identity set above.
    if (std::abs(angle) <= c_ZeroAngle)
        return;
    transform = RotationAbout(point, axis, angle);
    normal = Transposed(transform);
}

QorVariant AngleInDegrees(bool measured, double angle)
{
    return QorVariant(measured ? angle * c_RadiansToDegrees : 0.0);
}
} // namespace

BaseMatrix<double> RotationAbout(const BasePoint3D<double>& point, const BasePoint3D<double>& axis, double angle)
{
    BaseMatrix<double> rotation;
    // An axis too short to give a direction leaves the matrix as constructed, so a caller that
    // needs a turn must check its axis first.
    if (axis.LengthSq() >= c_ZeroLengthSq)
        rotation.Rotation(point, axis.Normalized(), angle);
    return rotation;
}

bool CalculatePointAngle(const BaseParamPlane<double>& frame, const BasePoint3D<double>& refA,
                         const BasePoint3D<double>& refB, double& angle)
{
    // Heights above the plane do not count, as both points are projected along the frame's z axis
    // first.
    const BasePoint3D<double> a = frame.ProjectZ(refA);
    const BasePoint3D<double> b = frame.ProjectZ(refB);
    const BasePoint3D<double>& origin = frame.origin;
    if ((a - origin).LengthSq() <= c_ZeroLengthSq && (b - origin).LengthSq() <= c_ZeroLengthSq &&
        (a - b).LengthSq() <= c_ZeroLengthSq)
        return false;
    const BasePoint3D<double> u = (a - origin).Normalized();
    const BasePoint3D<double> p = frame.zaxis.Cross(u).Normalized();
    const double x = (b - origin).Dot(u);
    const double y = (b - origin).Dot(p);
    // With b on the origin there is no direction to measure, and the division below would be by
    // zero.
    if (x * x + y * y < c_ZeroLengthSq)
        return false;
    // The arc cosine covers only half a turn, and the sign of y tells the halves apart. With z up,
    // a = (1, 0, 0) and b = (0, -1, 0), x is 0 and y is -1, so 90 degrees becomes 270.
    angle = std::acos(std::clamp(x / std::sqrt(x * x + y * y), -1.0, 1.0));
    if (y < 0)
        angle = 2 * std::numbers::pi - angle;
    return true;
}

bool RotateFactory::GetMakeCopies()
{
    return MakeCopiesInput(5);
}

bool RotateFactory::CalculatePointAngle(double& angle) const
{
    BaseParamPlane<double> frame;
    BasePoint3D<double> a;
    BasePoint3D<double> b;
    // The leading :: is needed, because the member of the same name hides the free function.
    return GetCoordinateFrameInput(1, frame) && GetPointInput(3, a) && GetPointInput(4, b) &&
           ::CalculatePointAngle(frame, a, b, angle);
}

bool RotateFactory::GetTransform()
{
    BaseParamPlane<double> frame;
    double angle = 0;
    if (!GetCoordinateFrameInput(1, frame) || !AngleOf(*this, 2, angle))
        return false;
    SetRotation(frame.origin, frame.zaxis, angle, transform, normalTransform);
    return true;
}

QorVariant RotateFactory::get_angle()
{
    double angle = 0;
    // Reports the angle between the reference points, not a typed one, and 0 when it cannot be
    // measured.
    return AngleInDegrees(CalculatePointAngle(angle), angle);
}

QOR_SCRIPTABLE_MEMBERS(RotateFactory, MoveRotateScaleFactoryBase)
{
    table.Getter(L"angle", &RotateFactory::get_angle);
}

bool RotateAxisFactory::GetMakeCopies()
{
    return MakeCopiesInput(6);
}

bool RotateAxisFactory::CalculatePlane(BaseParamPlane<double>& plane) const
{
    BasePoint3D<double> start;
    BasePoint3D<double> end;
    if (!GetPointInput(1, start) || !GetPointInput(2, end))
        return false;
    BasePoint3D<double> direction = end - start;
    if (direction.LengthSq() < c_ZeroLengthSq)
        return false;
    direction.Normalize();
    // The axis becomes the plane's normal, with its start as the origin. The in-plane axes come
    // from the constructor unless a reference point sets them below.
    plane = BaseParamPlane<double>(start, direction);
    BasePoint3D<double> refA;
    if (GetPointInput(4, refA))
    {
        const BasePoint3D<double> onPlane = plane.ProjectZ(refA);
        // A reference point on the axis projects onto the start and gives no direction, so the
        // axes stay as they are.
        if ((onPlane - start).LengthSq() > c_ZeroLengthSq)
        {
            plane.xaxis = (onPlane - start).Normalized();
            plane.yaxis = direction.Cross(plane.xaxis).Normalized();
        }
    }
    return true;
}

bool RotateAxisFactory::CalculatePointAngle(double& angle) const
{
    BaseParamPlane<double> plane;
    BasePoint3D<double> a;
    BasePoint3D<double> b;
    return CalculatePlane(plane) && GetPointInput(4, a) && GetPointInput(5, b) &&
           ::CalculatePointAngle(plane, a, b, angle);
}

bool RotateAxisFactory::GetTransform()
{
    BaseParamPlane<double> plane;
    double angle = 0;
    if (!CalculatePlane(plane) || !AngleOf(*this, 3, angle))
        return false;
    SetRotation(plane.origin, plane.zaxis, angle, transform, normalTransform);
    return true;
}

QorVariant RotateAxisFactory::get_angle()
{
    double angle = 0;
    return AngleInDegrees(CalculatePointAngle(angle), angle);
}

QorVariant RotateAxisFactory::get_plane()
{
    BaseParamPlane<double> plane;
    // Without a usable axis there is no plane to return, so this raises an error where get_angle
    // answers 0.
    if (!CalculatePlane(plane))
        return ThrowOperationFailed();
    return QorVariant(static_cast<QorScriptable*>(CreateCoordinateFrame(plane)));
}

QOR_SCRIPTABLE_MEMBERS(RotateAxisFactory, MoveRotateScaleFactoryBase)
{
    table.Getter(L"angle", &RotateAxisFactory::get_angle);
    table.Getter(L"plane", &RotateAxisFactory::get_plane);
}
