/*
 * Builds, repairs, turns and compares coordinate frames. Axes are mostly derived by cross
 * products, whose operand order keeps z = x × y. The transform and rotation functions return new
 * frames, while Normalize, the Orient methods and ReorientDegenerateRectFrame change the frame
 * they are given.
 */
#include "runtime/ParamPlane.h"

#include <cmath>
#include <initializer_list>

template <typename T>
BaseParamPlane<T>::BaseParamPlane(const BasePoint3D<T>& o, const BasePoint3D<T>& normal)
    : origin(o), zaxis(normal.Normalized())
{
    // Crossing with world z makes x horizontal. The y that follows does not point upward: normal
    // (0, -1, 0) gives x = (-1, 0, 0) and y = (0, 0, -1).
    xaxis = zaxis.Cross({0, 0, 1});
    if (xaxis.LengthSq() < T(c_ZeroLengthSq))
    {
        // For normal (0, 0, 1) this gives x = (1, 0, 0) and then y = (0, 1, 0), the world axes.
        xaxis = BasePoint3D<T>{0, 1, 0}.Cross(zaxis);
    }
    xaxis.Normalize();
    yaxis = zaxis.Cross(xaxis);
}

// The direction of x is kept and y is bent to be perpendicular to it. Lengths matter only at the
// end, so they are set last. Parallel x and y give a zero z, and from it no usable axes.
template <typename T> void BaseParamPlane<T>::Normalize()
{
    zaxis = xaxis.Cross(yaxis);
    yaxis = zaxis.Cross(xaxis);
    xaxis = yaxis.Cross(zaxis);
    xaxis.Normalize();
    yaxis.Normalize();
    zaxis.Normalize();
}

template <typename T> void BaseParamPlane<T>::OrientXYAxes()
{
    struct Axes
    {
        BasePoint3D<T> x, y;
    };
    // Quarter turns about z: 0, 1, 2 and 3 of them.
    const Axes candidates[4] = {{xaxis, yaxis}, {yaxis, -xaxis}, {-xaxis, -yaxis}, {-yaxis, xaxis}};

    // Prefer a candidate whose x lies along world x either way; among those one
    // whose y lies along +world y, else the one whose y points most upward.
    int best = -1;
    for (int k = 0; k < 4; ++k)
    {
        // Written as a negation so that a NaN is skipped too.
        if (!(std::abs(candidates[k].x.x) > T(c_CosOneDegree)))
        {
            continue;
        }
        // With x = (0, 1, 0) and y = (-1, 0, 0), turn 1 has x along world x but y along -y, so it
        // is only noted; turn 3 gives the world axes and ends the search.
        if (candidates[k].y.y > T(c_CosOneDegree))
        {
            best = k;
            break;
        }
        if (best < 0 || candidates[k].y.z > candidates[best].y.z)
        {
            best = k;
        }
    }
    if (best < 0)
    {
        best = 0;
        for (int k = 1; k < 4; ++k)
        {
            // The strict comparison keeps the smaller number of turns on a tie.
            if (candidates[k].y.z > candidates[best].y.z)
            {
                best = k;
            }
        }
    }
    xaxis = candidates[best].x;
    yaxis = candidates[best].y;
}

// The member functions defined above are instantiated for double only; another element type needs
// its own line here.
template struct BaseParamPlane<double>;

BaseParamPlane<double> TransformParamPlane(const BaseMatrix<double>& matrix,
                                           const BaseParamPlane<double>& frame)
{
    BaseParamPlane<double> result;
    result.origin = matrix.TransformNoW(frame.origin);
    result.xaxis = matrix.TransformVector(frame.xaxis).Normalized();
    result.yaxis = matrix.TransformVector(frame.yaxis).Normalized();
    // Recomputed, not transformed: under a mirroring matrix the frame stays right-handed, and z
    // may then point opposite to the mirrored old z.
    result.zaxis = result.xaxis.Cross(result.yaxis);
    return result;
}

BaseParamPlane<double> RotateParamPlane(const BasePoint3D<double>& axis, double angle,
                                        const BaseParamPlane<double>& frame)
{
    // The geometry kernel's axis placement is not available here; a rotation matrix
    // about the axis through the world origin turns the frame the same way.
    BaseMatrix<double> rotation;
    rotation.Rotation(c_Origin, axis, angle);
    return {rotation.TransformNoW(frame.origin), rotation.TransformVector(frame.xaxis),
            rotation.TransformVector(frame.yaxis), rotation.TransformVector(frame.zaxis)};
}

BasePoint3D<double> RotateVectorAroundVector(const BasePoint3D<double>& v, const BasePoint3D<double>& axis,
                                             double angle)
{
    // The turned world axes are the images of x, y and z, so weighting them with v's components
    // gives the turned v. For v = (1, 0, 0) and a quarter turn about z the result is (0, 1, 0).
    const BaseParamPlane<double> turned = RotateParamPlane(axis.Normalized(), angle, c_WorldPlane);
    return turned.EvaluateVector(v);
}

bool AreFramesOrthogonal(const BaseParamPlane<double>& a, const BaseParamPlane<double>& b)
{
    if (a.xaxis == b.xaxis && a.yaxis == b.yaxis)
    {
        return true;
    }
    for (const BasePoint3D<double>& u : {a.xaxis, a.yaxis, a.zaxis})
    {
        for (const BasePoint3D<double>& v : {b.xaxis, b.yaxis, b.zaxis})
        {
            const double dot = std::abs(u.Dot(v));
            // Two frames 45° apart about z give a dot product of 0.707, neither parallel nor
            // perpendicular. A NaN fails both comparisons and so also returns false.
            if (!(dot > c_CosOneDegree || dot < c_SinOneDegree))
            {
                return false;
            }
        }
    }
    return true;
}

void ReorientDegenerateRectFrame(BaseParamPlane<double>& frame, const BasePoint3D<double>& point)
{
    // Copies, since the axes are overwritten below while the old ones are still needed.
    const BasePoint3D<double> x = frame.xaxis, y = frame.yaxis;
    BasePoint3D<double> normal = x.Cross(y);
    if (normal.Length() > 0)
        normal.Normalize();
    // Tested first, so a point with no extent either way is treated as flat in x. From the world
    // frame, point (0, 5, 0) gives the axes of c_RightPlane and (5, 0, 0) those of c_FrontPlane.
    if (std::abs(point.Dot(x) - frame.origin.Dot(x)) < 1e-12)
    {
        frame.xaxis = y;
        frame.yaxis = normal;
        frame.zaxis = x;
    }
    else if (std::abs(point.Dot(y) - frame.origin.Dot(y)) < 1e-12)
    {
        frame.yaxis = normal;
        frame.zaxis = -y;
    }
}
