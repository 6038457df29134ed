// Plain 3-D points, vectors, planes and 3x3 matrices passed by value, with
// the small operations on them.  Their behaviour at degenerate input is part
// of their contract: callers rely on a zero vector being returned unchanged
// by point3_normalize, on parallel planes being reported, and so on.
#pragma once

struct point2
{
    double x, y;
};

struct point3
{
    double x, y, z;
};

struct point4
{
    double x, y, z, w;
};

// The plane of the points X with n.X + d = 0.
struct plane3
{
    point3 n;
    double d;
};

// Nine doubles in row order.  A point is transformed as a row vector: entry j
// of the result is the sum over i of p_i times m[3 i + j].  As a frame, the
// three columns are the first, second and third axis.
struct mat3
{
    double m[9];
};

// p maps to p * rot + t.
struct rigid3
{
    mat3 rot;
    point3 t;
};

struct bbox3
{
    double xmin, xmax, ymin, ymax, zmin, zmax;
};

point3 point3_make(double x, double y, double z);
point4 point4_make(double x, double y, double z, double w);
point4 point4_from_point3(point3 p, double w);
point3 point3_add(point3 a, point3 b);
point3 point3_sub(point3 a, point3 b);
point3 point3_scale(double s, point3 p);
double point3_dot(point3 a, point3 b);
point3 point3_cross(point3 a, point3 b);
double point3_norm(point3 p);
double point3_distance(point3 a, point3 b);
point3 point3_normalize(point3 p); // a zero vector is returned unchanged
point3 point3_lerp(point3 p, point3 q, double t);
point3 point3_mul_mat3(point3 p, const mat3* m);
// Stores the sum of n (at least 2) point3 arguments passed by value.
void point3_sum_va(point3* out, int n, ...);

point2 point2_sub(point2 a, point2 b);
point2 point2_normalize(point2 p); // no test for length 0

double sqr(double x);
double fmax3(double a, double b, double c); // a NaN argument is ignored
double pow_int(double x, int n);            // 1 for n = 0, 0 for negative n
void dvec_scale(double* v, int n, double factor);

// 1 when every coordinate difference is below t * max(1, the largest finite
// |coordinate| of p and q); with t = 0 only for equal coordinates.
int points_coincide_tol(double t, point3 p, point3 q);
double point3_line_param(point3 p, point3 a, point3 b);
void point3_project_to_plane(point3* out, point3 n, double d, point3 p);
void plane_from_points3(plane3* out, point3 p1, point3 p2, point3 p3);
// Two points of the line where the planes meet and 0, or 1 for parallel
// planes.  normals_unit says the normals need no normalisation.
int plane_plane_intersect(point3* a, point3* b, int normals_unit, plane3 pa, plane3 pb);
// Solves m x = v and m y = w for the 2x2 matrix m (rows) with the given
// determinant; a singular system gets the shortest solutions of its longer
// equation.
void solve2x2_two_rhs(const double m[4], const double v[2], const double w[2], double x[2], double y[2],
                      double det);
// Rotation about coordinate axis 0 (x), 1 (y) or 2 (z) through the origin;
// other axis values leave the plane unchanged.
void plane_rotate_axis(plane3* out, int axis, double angle, plane3 p);
void plane_angular_mean(plane3* out, double t, plane3 a, plane3 b);
void point3_angular_mean(point3* out, point3 p, point3 q, double t);
// Right-handed orthonormal frame whose third axis is the unit direction.
void frame_from_axis(mat3* out, double x, double y, double z);
void rigid_transform_inverse(rigid3* out, const rigid3* in);
void triangle_scale_about_centroid(point3* p0, point3* p1, point3* p2, double s);
// (f_uu, f_uv, f_vv) from f's first derivatives fd = (f_u, f_v), the
// Jacobian rows (u_s, v_s, -) and (u_t, v_t, -), and the second derivatives
// (u_ss, v_ss, f_ss, u_st, v_st, f_st, u_tt, v_tt, f_tt) of the new
// parametrisation.
void second_derivs_reparam(double out[3], const double fd[2], const double jac[6], const double second[9]);
// Parameter-space direction (and its derivative, when deriv is not null) of
// a curve with tangent t and second derivative k on a surface with frame
// (S_u, S_v) and second derivatives (S_uu, S_uv, S_vv).  0 for a degenerate
// frame; 2 when the curve's second derivative is matched, else 1.
int surface_curve_param_dir(const point3 frame[2], const point3 second[3], double dir[2], double* deriv,
                            point3 t, point3 k);
// +1 for a counter-clockwise closed polygon of n (at least 3) x, y pairs,
// else -1.
int polygon2d_orientation(const double* pts, int n);
void bbox2d_of_points(double out[4], const double* pts, int n);
double bbox_max_extent(bbox3 box);
