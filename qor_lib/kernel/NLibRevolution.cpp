#include "kernel/NLibRevolution.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "kernel/KernelContext.h"
#include "kernel/NLibRecords.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr double c_OnAxis = 1e-7;
constexpr const char* c_Routine = "N_APPREV2";

using Vector = BasePoint3D<double>;

// v turned about the unit axis by `angle` (Rodrigues).
Vector Turn(const Vector& v, const Vector& axis, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return v * c + axis.Cross(v) * s + axis * (axis.Dot(v) * (1 - c));
}

IwBSplineSurface* Refuse()
{
    E_seterr(14, c_Routine);
    return nullptr;
}
}

IwBSplineSurface* NLibApproximateRevSrf(const IwBSplineCurve* profile, const BasePoint3D<double>& axisPoint,
                                        const BasePoint3D<double>& axisDirection, double angle, long arcPointCount)
{
    if (!profile || profile->IsEmpty())
        return nullptr;
    NLibScope scope;
    const NLibCurve* record = my_create_nlib_curve(profile, scope.Workspace());
    if (!record)
        return nullptr;
    Vector axis = axisDirection;
    if (record->rational || !(angle > 0) || angle > 360 || axis.LengthSq() < c_ZeroLengthSq)
        return Refuse();
    axis.Normalize();

    struct Row
    {
        Vector point, foot, radial;
        double radius;
    };
    std::vector<Row> rows;
    long master = -1;
    for (long j = 0; j < record->controlCount; ++j)
    {
        const double* h = &record->points[4 * j];
        const Vector point{h[0] / h[3], h[1] / h[3], h[2] / h[3]};
        const Vector foot = axisPoint + axis * (point - axisPoint).Dot(axis);
        const Vector radial = point - foot;
        rows.push_back({point, foot, radial, radial.Length()});
        if (rows.back().radius > c_OnAxis && (master < 0 || rows.back().radius > rows[master].radius))
            master = j;
    }
    if (master < 0)
        return Refuse(); // the profile lies on the axis

    const Row& m = rows[master];
    const Vector x = m.radial * (1 / m.radius);
    Vector y = m.radial.Cross(axis);
    y.Normalize();
    const bool full = angle == 360;
    NLibCurve* arc = nullptr;
    const double centre[3] = {m.foot.x, m.foot.y, m.foot.z}, xs[3] = {x.x, x.y, x.z}, ys[3] = {y.x, y.y, y.z};
    if (N_appcu2(scope.Workspace(), centre, xs, ys, m.radius, angle * std::numbers::pi / 180, arcPointCount, 3, arc))
        return Refuse();

    NLibSurface* surface = S_getsur(scope.Workspace(), arc->controlCount, record->controlCount, arc->degree,
                                    record->degree, static_cast<long>(arc->knots.size()),
                                    static_cast<long>(record->knots.size()));
    if (!surface)
        return Refuse();
    surface->knotsU = arc->knots;
    surface->knotsV = record->knots;
    const long nu = arc->controlCount;
    for (long j = 0; j < record->controlCount; ++j)
    {
        const Row& row = rows[j];
        // Each point is revolved itself: the master arc is turned to the point's
        // side of the axis, then moved and scaled to its foot and radius.
        double turn = 0;
        if (row.radius > c_OnAxis)
        {
            const Vector direction = row.radial * (1 / row.radius);
            turn = std::atan2(x.Cross(direction).Dot(axis), x.Dot(direction));
        }
        for (long i = 0; i < nu; ++i)
        {
            Vector point = row.point;
            const bool end = i == 0 || (full && i == nu - 1);
            if (row.radius > c_OnAxis && !end)
            {
                const double* h = &arc->points[4 * i];
                const Vector q = Vector{h[0], h[1], h[2]} - m.foot;
                point = row.foot + Turn(q, axis, turn) * (row.radius / m.radius);
            }
            double* target = &surface->points[4 * (i + nu * j)];
            target[0] = point.x;
            target[1] = point.y;
            target[2] = point.z;
            target[3] = 1;
        }
    }
    IwBSplineSurface* result = IwBSplineSurface::CreateFromRecord(*GetIwContext(), *surface);
    return result ? result : Refuse();
}
