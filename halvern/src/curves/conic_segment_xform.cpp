#include "curves/conic_segment_xform.h"

#include "curves/cedge_hermite.h"
#include "curves/coincide.h"
#include "curves/rotation_frames.h"
#include "numerics/geom.h"
#include "numerics/linalg.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"

#include <cmath>

namespace
{
point3 cross(point3 a, point3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool finite_all(const double* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}
} // namespace

double* conic_segment_xform(const double points[6], const double tangents[6], const double* normals,
                            int32_t planar)
{
    if (!points || !tangents || !finite_all(points, 6) || !finite_all(tangents, 6) ||
        (normals && !finite_all(normals, 6)) ||
        points_coincide(points[0], points[1], points[2], points[3], points[4], points[5]) ||
        (tangents[0] == 0 && tangents[1] == 0 && tangents[2] == 0) ||
        (tangents[3] == 0 && tangents[4] == 0 && tangents[5] == 0))
    {
        print_warning("conic_segment_xform(): degenerate ends or tangents\n");
        return nullptr;
    }
    const point3 P0{points[0], points[1], points[2]}, P1{points[3], points[4], points[5]};
    const point3 T0{tangents[0], tangents[1], tangents[2]}, T1{tangents[3], tangents[4], tangents[5]};
    const double d = point3_distance(P0, P1);
    const point3 quad[4] = {P0, P1, {P0.x + d * T0.x, P0.y + d * T0.y, P0.z + d * T0.z},
                            {P1.x + d * T1.x, P1.y + d * T1.y, P1.z + d * T1.z}};
    plane3 plane;
    best_fit_plane(&plane, quad, 4);
    const point3 n = plane.n;
    const point3 back{-T1.x, -T1.y, -T1.z};

    double A[9]; // row-major: local to space, axis images as columns
    if (!normals && planar)
    {
        mat3 M;
        if (std::fabs(n.x) < 1e-13 && std::fabs(n.y) < 1e-13 && std::fabs(std::fabs(n.z) - 1) < 1e-13)
            M = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        else
            frame_from_axis(&M, n.x, n.y, n.z);
        const auto express = [&](point3 v, double out[2])
        {
            out[0] = v.x * M.m[0] + v.y * M.m[3] + v.z * M.m[6];
            out[1] = v.x * M.m[1] + v.y * M.m[4] + v.z * M.m[7];
        };
        double p0[2], p1[2], a[2], b[2], r[4];
        express(P0, p0);
        express(P1, p1);
        express(T0, a);
        express(back, b);
        rotation2d_balancing_tangents(p0, p1, a, b, r);
        const double B[9] = {r[0], r[1], 0, r[2], r[3], 0, 0, 0, 1};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                A[3 * i + j] = M.m[3 * i] * B[j] + M.m[3 * i + 1] * B[3 + j] + M.m[3 * i + 2] * B[6 + j];
    }
    else
    {
        point3 extra[2] = {cross(n, T0), cross(n, T1)};
        if (normals)
            extra[0] = {normals[0], normals[1], normals[2]}, extra[1] = {normals[3], normals[4], normals[5]};
        point3 p0 = P0, p1 = P1, t0 = T0, t1 = back;
        double R[9]; // images of the axes under the map from space to the local frame
        conic_setup_frame(&p0, &p1, &t0, &t1, extra, R, n);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                A[3 * i + j] = R[3 * i + j];
    }
    auto* out = static_cast<double*>(lib_malloc(12 * sizeof(double)));
    if (!out)
        return nullptr;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[3 * i + j] = A[3 * j + i];
    out[9] = P0.x, out[10] = P0.y, out[11] = P0.z;
    if (!finite_all(out, 12))
    {
        lib_free(out);
        print_warning("conic_segment_xform(): degenerate ends or tangents\n");
        return nullptr;
    }
    return out;
}
