#include "numerics/fair_quintic.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "curves/cedge.h"
#include "curves/cedge_polyline.h"
#include "curves/rotation_frames.h"
#include "numerics/linalg.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"

namespace
{

// How the local second derivatives at one end of a segment depend on that
// end's two curvature variables (along e2 and e3 of the point frame):
// y'' = y[0] m0 + y[1] m1 and z'' = z[0] m0 + z[1] m1.
struct EndCoupling
{
    double y[2];
    double z[2];
};

struct Span
{
    point3 axes[3]; // c0, c1, c2
    double length;  // L
    double end[2];  // Y1, Z1
    double slope_y[2];
    double slope_z[2];
    EndCoupling ends[2];
};

point3 local(const Span& s, point3 v)
{
    return {point3_dot(v, s.axes[0]), point3_dot(v, s.axes[1]), point3_dot(v, s.axes[2])};
}

// A unit-speed curve with tangent e1 and second derivative m0 e2 + m1 e3,
// written as y(x), z(x) over the segment's x axis.
EndCoupling end_coupling(const point3 frame[3], const Span& s)
{
    double g[3][3];
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            g[a][b] = point3_dot(frame[a], s.axes[b]);
    const double k = g[0][0];
    if (!(std::fabs(k) > 0.0))
        return {};
    const double k2 = k * k;
    return {{(g[1][1] - g[1][0] * g[0][1] / k) / k2, (g[2][1] - g[2][0] * g[0][1] / k) / k2},
            {(g[1][2] - g[1][0] * g[0][2] / k) / k2, (g[2][2] - g[2][0] * g[0][2] / k) / k2}};
}

// Point frame: e3 along the normal, e1 along the tangent's part
// perpendicular to it.
void point_frame(point3 t, point3 n, point3 frame[3])
{
    mat3 f;
    frame_from_axis(&f, n.x, n.y, n.z);
    point3 e[3];
    for (int j = 0; j < 3; ++j)
        e[j] = {f.m[j], f.m[3 + j], f.m[6 + j]};
    double c = point3_dot(t, e[0]);
    double s = point3_dot(t, e[1]);
    const double h = std::hypot(c, s);
    if (h > 0.0)
    {
        c /= h;
        s /= h;
    }
    else
    {
        c = 1.0;
        s = 0.0;
    }
    frame[0] = point3_add(point3_scale(c, e[0]), point3_scale(s, e[1]));
    frame[1] = point3_sub(point3_scale(c, e[1]), point3_scale(s, e[0]));
    frame[2] = e[2];
}

bool setup_span(Span* s, point3 p0, point3 p1, point3 t0, point3 t1, point3 n0, point3 n1)
{
    const point3 fit[4] = {p0, p1, point3_add(p0, t0), point3_add(p1, t1)};
    plane3 plane;
    best_fit_plane(&plane, fit, 4);
    point3 q1 = p1, a0 = t0, a1 = point3_scale(-1.0, t1);
    point3 extra[2] = {n0, n1};
    double r[9];
    conic_setup_frame(&p0, &q1, &a0, &a1, extra, r, plane.n);
    for (int k = 0; k < 3; ++k)
        s->axes[k] = {r[k], r[3 + k], r[6 + k]};
    const point3 d = local(*s, point3_sub(p1, p0));
    s->length = d.x;
    s->end[0] = d.y;
    s->end[1] = d.z;
    const point3 l0 = local(*s, t0), l1 = local(*s, t1);
    s->slope_y[0] = l0.y / l0.x;
    s->slope_z[0] = l0.z / l0.x;
    s->slope_y[1] = l1.y / l1.x;
    s->slope_z[1] = l1.z / l1.x;
    return s->length != 0.0 && std::isfinite(s->length) && std::isfinite(s->slope_y[0]) &&
           std::isfinite(s->slope_z[0]) && std::isfinite(s->slope_y[1]) && std::isfinite(s->slope_z[1]);
}

// The quintic with value 0, slope a and second derivative p at t = 0 and
// value v, slope b and second derivative q at t = 1.
void hermite_quintic(double v, double a, double b, double p, double q, double out[6])
{
    const double u = v - p / 2 - a;
    const double w = b - p - a;
    const double h = (q - p) / 2;
    const double c[6] = {6 * u - 3 * w + h, -15 * u + 7 * w - 2 * h, 10 * u - 4 * w + h, p / 2, a, 0.0};
    std::memcpy(out, c, sizeof c);
}

// Accumulates the fairness energy of every span, a quadratic form in the 2n
// curvature variables: E = sum q[i][i] m_i^2 + sum over i < j of
// cross(i, j) m_i m_j + sum g_i m_i.  Each span contributes, with
// p = L^2 y''(0) and q = L^2 y''(L) in its parameter t, the third-derivative
// energy (1/3) L^-8 integral of y_ttt^2 + z_ttt^2 = L^-8 (3 p^2 + 3 q^2 - 2 p q
// + g0 p + g1 q + const) for y and alike for z.  The matrix receives each
// cross coefficient on both sides, halved afterwards.
void assemble(const Span* spans, int nseg, int n, double* q, double* g)
{
    const int dim = 2 * n;
    for (int s = 0; s < nseg; ++s)
    {
        const Span& sp = spans[s];
        const int ends[2] = {2 * s, 2 * ((s + 1) % n)};
        const double w4 = std::pow(sp.length, -4);
        const double w6 = std::pow(sp.length, -6);
        double grad_y[2], grad_z[2];
        for (int c = 0; c < 2; ++c)
        {
            const double v = sp.end[c];
            const double slope0 = c == 0 ? sp.slope_y[0] : sp.slope_z[0];
            const double slope1 = c == 0 ? sp.slope_y[1] : sp.slope_z[1];
            const double a = sp.length * slope0, b = sp.length * slope1;
            double* grad = c == 0 ? grad_y : grad_z;
            grad[0] = 8 * (3 * a + 2 * b - 5 * v);
            grad[1] = -8 * (2 * a + 3 * b - 5 * v);
        }
        for (int e = 0; e < 2; ++e)
        {
            const EndCoupling& ce = sp.ends[e];
            for (int alpha = 0; alpha < 2; ++alpha)
            {
                const int i = ends[e] + alpha;
                g[i] += w6 * (grad_y[e] * ce.y[alpha] + grad_z[e] * ce.z[alpha]);
                for (int beta = 0; beta < 2; ++beta)
                {
                    // 3 (y''^2 + z''^2) at this end.
                    const int j = ends[e] + beta;
                    q[i * dim + j] +=
                        3 * w4 * (ce.y[alpha] * ce.y[beta] + ce.z[alpha] * ce.z[beta]) * (i == j ? 1 : 2);
                    // -2 (y''(0) y''(L) + z''(0) z''(L)) between the ends.
                    if (e == 0)
                    {
                        const EndCoupling& other = sp.ends[1];
                        const int k = ends[1] + beta;
                        const double cross =
                            -2 * w4 * (ce.y[alpha] * other.y[beta] + ce.z[alpha] * other.z[beta]);
                        q[i * dim + k] += cross;
                        q[k * dim + i] += cross;
                    }
                }
            }
        }
    }
    for (int i = 0; i < dim; ++i)
        for (int j = 0; j < dim; ++j)
            if (i != j)
                q[i * dim + j] *= 0.5;
}

// Minimises the energy: q m = -g / 2 over the variables that the energy
// reaches at all; the others stay 0.  The kept rows are compacted into
// sparse rows (the diagonal first, then the entries whose column is kept),
// ordered by column, cleared of negligible entries and solved densely.  A
// system without right-hand side or a singular one leaves every variable 0.
void solve_curvatures(const double* q, const double* g, int dim, double* m)
{
    double largest = 0.0;
    for (int i = 0; i < dim; ++i)
        if (std::isfinite(q[i * dim + i]))
            largest = std::fmax(largest, std::fabs(q[i * dim + i]));
    if (largest == 0.0)
        return;
    const std::size_t cells = static_cast<std::size_t>(dim) * dim;
    int* kept = static_cast<int*>(lib_malloc(dim * sizeof(int)));
    int* renumbered = static_cast<int*>(lib_malloc(dim * sizeof(int)));
    auto* row = static_cast<sparse_entry*>(lib_malloc(dim * sizeof(sparse_entry)));
    double* a = static_cast<double*>(lib_calloc(cells, sizeof(double)));
    double* r = static_cast<double*>(lib_malloc(dim * sizeof(double)));
    if (kept && renumbered && row && a && r)
    {
        int nk = 0;
        for (int i = 0; i < dim; ++i)
        {
            renumbered[i] = std::fabs(q[i * dim + i]) / largest >= 1e-13 ? nk : -1;
            if (renumbered[i] >= 0)
                kept[nk++] = i;
        }
        double rhs_scale = 0.0;
        for (int i = 0; i < nk; ++i)
        {
            const int v = kept[i];
            r[i] = -0.5 * g[v] / largest;
            if (std::isfinite(r[i]))
                rhs_scale = std::fmax(rhs_scale, std::fabs(r[i]));
            int count = 0;
            row[count++] = {q[v * dim + v] / largest, i};
            for (int w = 0; w < dim; ++w)
                if (w != v && renumbered[w] >= 0 && q[v * dim + w] != 0.0)
                    row[count++] = {q[v * dim + w] / largest, renumbered[w]};
            std::qsort(row, count, sizeof(sparse_entry), sparse_entry_compare);
            for (int k = 0; k < count; ++k)
                a[i * nk + row[k].column] = std::fabs(row[k].value) < 1e-12 ? 0.0 : row[k].value;
        }
        if (rhs_scale > 0.0)
        {
            for (int i = 0; i < nk; ++i)
            {
                r[i] /= rhs_scale;
                if (std::fabs(r[i]) < 1e-12)
                    r[i] = 0.0;
            }
            if (matrix_gauss_solve(a, r, nk) == 0)
                for (int i = 0; i < nk; ++i)
                    m[kept[i]] = r[i] * rhs_scale;
        }
    }
    lib_free(kept);
    lib_free(renumbered);
    lib_free(row);
    lib_free(a);
    lib_free(r);
}

} // namespace

fair_quintic_segment* fair_quintic_segments(const point3* points, const point3* tangents,
                                            const point3* normals, int n, int closed)
{
    if (n < 2)
        return nullptr;
    const int nseg = closed ? n : n - 1;
    const int dim = 2 * n;
    auto* out = static_cast<fair_quintic_segment*>(hvec_new(nseg, sizeof(fair_quintic_segment)));
    auto* spans = static_cast<Span*>(lib_malloc(nseg * sizeof(Span)));
    auto* frames = static_cast<point3*>(lib_malloc(3 * n * sizeof(point3)));
    auto* q = static_cast<double*>(lib_calloc(static_cast<std::size_t>(dim) * dim, sizeof(double)));
    auto* g = static_cast<double*>(lib_calloc(dim, sizeof(double)));
    auto* m = static_cast<double*>(lib_calloc(dim, sizeof(double)));
    bool ok = out && spans && frames && q && g && m;
    for (int k = 0; k < n && ok; ++k)
        point_frame(tangents[k], normals[k], frames + 3 * k);
    for (int s = 0; s < nseg && ok; ++s)
    {
        const int i = s, j = (s + 1) % n;
        ok = setup_span(&spans[s], points[i], points[j], tangents[i], tangents[j], normals[i], normals[j]);
        spans[s].ends[0] = end_coupling(frames + 3 * i, spans[s]);
        spans[s].ends[1] = end_coupling(frames + 3 * j, spans[s]);
    }
    if (ok)
    {
        assemble(spans, nseg, n, q, g);
        solve_curvatures(q, g, dim, m);
        for (int s = 0; s < nseg; ++s)
        {
            const Span& sp = spans[s];
            fair_quintic_segment& seg = out[s];
            const int ends[2] = {2 * s, 2 * ((s + 1) % n)};
            for (int k = 0; k < 3; ++k)
            {
                seg.xform[3 * k] = sp.axes[k].x;
                seg.xform[3 * k + 1] = sp.axes[k].y;
                seg.xform[3 * k + 2] = sp.axes[k].z;
            }
            seg.xform[9] = points[s].x;
            seg.xform[10] = points[s].y;
            seg.xform[11] = points[s].z;
            const double end[3] = {sp.length, sp.end[0], sp.end[1]};
            const double t0[3] = {1.0, sp.slope_y[0], sp.slope_z[0]};
            const double t1[3] = {1.0, sp.slope_y[1], sp.slope_z[1]};
            std::memcpy(seg.end, end, sizeof end);
            std::memcpy(seg.t0, t0, sizeof t0);
            std::memcpy(seg.t1, t1, sizeof t1);
            double second[2][2]; // [end][y or z]
            for (int e = 0; e < 2; ++e)
            {
                const EndCoupling& c = sp.ends[e];
                const double m0 = m[ends[e]], m1 = m[ends[e] + 1];
                second[e][0] = c.y[0] * m0 + c.y[1] * m1;
                second[e][1] = c.z[0] * m0 + c.z[1] * m1;
            }
            const double l = sp.length, l2 = l * l;
            hermite_quintic(sp.end[0], l * sp.slope_y[0], l * sp.slope_y[1], l2 * second[0][0],
                            l2 * second[1][0], seg.coeffs);
            hermite_quintic(sp.end[1], l * sp.slope_z[0], l * sp.slope_z[1], l2 * second[0][1],
                            l2 * second[1][1], seg.coeffs + 6);
        }
    }
    lib_free(spans);
    lib_free(frames);
    lib_free(q);
    lib_free(g);
    lib_free(m);
    if (!ok)
    {
        hvec_free(out);
        return nullptr;
    }
    return out;
}

int sparse_entry_compare(const void* a, const void* b)
{
    const int x = static_cast<const sparse_entry*>(a)->column;
    const int y = static_cast<const sparse_entry*>(b)->column;
    return x < y ? -1 : (x > y ? 1 : 0);
}

cedge* cedge_fair_quintic_through_points(const point3* points, const point3* tangents, const point3* normals,
                                         int n, int closed)
{
    fair_quintic_segment* segs = fair_quintic_segments(points, tangents, normals, n, closed);
    if (!segs)
        return nullptr;
    static_assert(sizeof(point3) == 3 * sizeof(double));
    cedge* head = cedge_polyline_3d(reinterpret_cast<const double(*)[3]>(points), n, closed);
    bool ok = head != nullptr;
    for (uint64_t k = 0; ok && k < hvec_size(segs); ++k)
    {
        cedge& c = head[k];
        const fair_quintic_segment& s = segs[k];
        c.xform = static_cast<double*>(lib_malloc(sizeof s.xform));
        c.data = lib_malloc(sizeof s.coeffs);
        ok = c.xform && c.data;
        if (!ok)
            break;
        std::memcpy(c.xform, s.xform, sizeof s.xform);
        std::memcpy(c.data, s.coeffs, sizeof s.coeffs);
        std::memset(c.p0, 0, sizeof c.p0);
        std::memcpy(c.p1, s.end, sizeof c.p1);
        std::memcpy(c.t0, s.t0, sizeof c.t0);
        std::memcpy(c.t1, s.t1, sizeof c.t1);
        c.type = SEG_POLY;
        c.n = 6;
    }
    hvec_free(segs);
    if (!ok)
    {
        cedge_free(head);
        return nullptr;
    }
    return head;
}
