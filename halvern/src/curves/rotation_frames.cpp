#include "curves/rotation_frames.h"

#include <cmath>

namespace
{

constexpr double kTol = 1e-13;

bool is_zero(double x)
{
    return std::fabs(x) < kTol;
}

// [0, 2 pi) by whole turns, a value within kTol of 2 pi becoming 0.
double whole_turns(double angle)
{
    angle = std::fmod(angle, 2 * M_PI);
    if (angle < 0.0)
        angle += 2 * M_PI;
    return std::fabs(angle - 2 * M_PI) < kTol ? 0.0 : angle;
}

void compose(double out9[9], const double second[9], const double first[9])
{
    double r[9];
    for (int i = 0; i < 3; ++i)
    {
        const point3 image = rotation_apply(second, {first[3 * i], first[3 * i + 1], first[3 * i + 2]});
        r[3 * i] = image.x;
        r[3 * i + 1] = image.y;
        r[3 * i + 2] = image.z;
    }
    for (int i = 0; i < 9; ++i)
        out9[i] = r[i];
}

} // namespace

point3 rotation_apply(const double r[9], point3 v)
{
    return {v.x * r[0] + v.y * r[3] + v.z * r[6], v.x * r[1] + v.y * r[4] + v.z * r[7],
            v.x * r[2] + v.y * r[5] + v.z * r[8]};
}

void rotation_matrix_axis_angle(double out9[9], double angle, point3 axis)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const point3 units[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const double a[3] = {axis.x, axis.y, axis.z};
    for (int i = 0; i < 3; ++i)
    {
        // Rodrigues: c e_i + s (axis x e_i) + (1 - c) a_i axis.
        const point3 image =
            point3_add(point3_add(point3_scale(c, units[i]), point3_scale(s, point3_cross(axis, units[i]))),
                       point3_scale((1 - c) * a[i], axis));
        out9[3 * i] = image.x;
        out9[3 * i + 1] = image.y;
        out9[3 * i + 2] = image.z;
    }
}

void rotation_matrix_coord_axis(int k, double out9[9], double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    double r[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (angle != 0)
    {
        // Images of the two axes that turn, in the order of the right hand.
        const int a = (k + 1) % 3, b = (k + 2) % 3;
        if (k < 0 || k > 2)
            return;
        r[3 * a + a] = c;
        r[3 * a + b] = s;
        r[3 * b + a] = -s;
        r[3 * b + b] = c;
    }
    for (int i = 0; i < 9; ++i)
        out9[i] = r[i];
}

void rotation_to_axis(double out9[9], point3 u, point3 v)
{
    const double cosine = point3_dot(u, v) / (point3_norm(u) * point3_norm(v));
    const double angle = std::acos(std::fmax(-1.0, std::fmin(1.0, cosine)));
    point3 axis;
    if (std::fabs(angle) < kTol || std::fabs(angle - M_PI) < kTol)
    {
        // Any axis perpendicular to u.
        axis.y = is_zero(u.y) ? 1.0 : -u.z / u.y;
        axis.z = !is_zero(u.y) ? 1.0 : (!is_zero(u.x) && is_zero(u.z) ? 1.0 : 0.0);
        axis.x = is_zero(u.x) ? 1.0 : 0.0;
        axis = point3_normalize(axis);
    }
    else
        axis = point3_normalize(point3_cross(u, v));
    rotation_matrix_axis_angle(out9, angle, axis);
}

void conic_setup_frame(point3* p0, point3* p1, point3* t0, point3* t1, point3* extra, double out9[9],
                       point3 normal)
{
    double r1[9];
    rotation_to_axis(r1, normal, {0.0, 1.0, 0.0});
    point3 chord = rotation_apply(r1, point3_sub(*p1, *p0));
    point3 a0 = rotation_apply(r1, *t0);
    point3 a1 = rotation_apply(r1, *t1);

    const double phi = std::atan2(chord.z, chord.x);
    const double a = whole_turns(std::atan2(a0.z, a0.x) - phi);
    const double b = whole_turns(std::atan2(a1.z, a1.x) - phi);
    const double psi = a <= M_PI ? phi + (a + b - M_PI) / 2 : phi - (3 * M_PI - a - b) / 2;
    double r2[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (psi != 0.0)
    {
        const double c = std::cos(psi);
        const double s = std::sin(psi);
        const double about_y[9] = {c, 0, -s, 0, 1, 0, s, 0, c};
        for (int i = 0; i < 9; ++i)
            r2[i] = about_y[i];
    }
    *p1 = rotation_apply(r2, chord);
    *t0 = rotation_apply(r2, a0);
    *t1 = rotation_apply(r2, a1);
    compose(out9, r2, r1);
    if (extra)
        for (int i = 0; i < 2; ++i)
            extra[i] = rotation_apply(out9, extra[i]);
}
