#include "curves/cedge_reverse.h"

#include "curves/cedge.h"
#include "curves/iges_bspline_curve.h"
#include "curves/planar_curve_on_surface.h"
#include "curves/typed_data.h"
#include "numerics/bspline_basis.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"
#include "surfaces/surface_normal.h"
#include "surfaces/surface_point.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
// p(t) -> p(a + b - t) in place for d + 1 coefficients, highest power
// first, so that the range [a, b] is run the other way: p(-t), then a
// Taylor shift by -(a + b).  Needs no memory, so cannot fail.
void poly_reverse_range(double* c, int d, double a_plus_b)
{
    for (int i = 0; i <= d; ++i)
        if ((d - i) % 2 == 1)
            c[i] = -c[i];
    for (int i = 0; i < d; ++i)
        for (int j = 1; j <= d - i; ++j)
            c[j] -= a_plus_b * c[j - 1];
}

// The polynomials of a segment in its parameter, over its range ([0, 1]
// when the range is empty).
void reverse_polys(const cedge& s, double* data, int count)
{
    const double a_plus_b = s.t_start == s.t_end ? 1 : s.t_start + s.t_end;
    for (int j = 0; j < count; ++j)
        poly_reverse_range(data + size_t(j) * size_t(s.n), s.n - 1, a_plus_b);
}

// Knot i of the reversed curve lies as far from the first knot as knot
// m - i lay from the last.
void reverse_knots(const double* k, int m, double* out)
{
    const double first = k[0], last = k[m];
    for (int i = 0; i <= m - i; ++i)
    {
        const double a = k[i], b = k[m - i];
        out[i] = first + (last - b);
        out[m - i] = first + (last - a);
    }
}

// A B-spline record with its span table for the reversed knots, built
// before anything changes.
struct bspline_plan
{
    cedge_bspline_data* rec;
    double** table;
};

bool first_holder(const cedge* head, int32_t i)
{
    for (int32_t j = 0; j < i; ++j)
        if (head[j].type == SEG_BSPLINE && head[j].data == head[i].data)
            return false;
    return true;
}

// Everything the reversal allocates, so that a failure leaves the cedge as
// it was: span tables of the reversed knots and the frames that circle arcs
// without one receive.
struct reversal_plan
{
    lib_array<bspline_plan> bsplines;
    lib_array<int32_t> new_frames;
    cedge* head = nullptr;

    bool prepare(cedge* h)
    {
        head = h;
        lib_array<double> knots;
        for (int32_t i = 0; i <= head->last; ++i)
        {
            cedge& s = head[i];
            if (s.type == SEG_TRIGCIRCLE && s.data && !s.xform)
            {
                if (!new_frames.push_back(i) || !(s.xform = static_cast<double*>(lib_malloc(12 * sizeof(double)))))
                    return false;
                const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
                std::memcpy(s.xform, identity, sizeof identity);
            }
            auto rec = static_cast<cedge_bspline_data*>(s.data);
            if (s.type != SEG_BSPLINE || !rec || !first_holder(head, i))
                continue;
            const iges_bspline_curve* c = rec->curve;
            bspline_plan plan{rec, nullptr};
            if (c && c->knots && c->ctrl && rec->span_table)
            {
                const int m = c->K + c->M + 1;
                if (!knots.resize(size_t(m) + 1))
                    return false;
                reverse_knots(c->knots, m, knots.data());
                if (!(plan.table = nubs_basis_all(c->M, knots.data(), m + 1, nubs_basis_shifted)))
                    return false;
            }
            if (!bsplines.push_back(plan))
            {
                free_2d(reinterpret_cast<void**>(plan.table));
                return false;
            }
        }
        return true;
    }

    void abandon()
    {
        for (size_t i = 0; i < bsplines.size(); ++i)
            free_2d(reinterpret_cast<void**>(bsplines[i].table));
        for (size_t i = 0; i < new_frames.size(); ++i)
        {
            cedge& s = head[new_frames[i]];
            lib_free(s.xform);
            s.xform = nullptr;
        }
    }

    // Control points in reverse order, the knot gaps reversed from the same
    // first knot, and the span table of the new knots.
    void commit_bsplines()
    {
        for (size_t i = 0; i < bsplines.size(); ++i)
        {
            cedge_bspline_data* rec = bsplines[i].rec;
            iges_bspline_curve* c = rec->curve;
            if (!c || !c->knots || !c->ctrl)
                continue;
            std::reverse(c->ctrl, c->ctrl + c->K + 1);
            reverse_knots(c->knots, c->K + c->M + 1, c->knots);
            if (bsplines[i].table)
            {
                free_2d(reinterpret_cast<void**>(rec->span_table));
                rec->span_table = bsplines[i].table;
            }
        }
    }
};

void reverse_trigcircle(cedge& s)
{
    auto d = static_cast<double*>(s.data);
    const double theta = d[0], r = d[1];
    const double c = std::cos(theta), sn = std::sin(theta);
    double* a0 = s.xform;
    double* a1 = s.xform + 3;
    for (int k = 0; k < 3; ++k)
    {
        const double x = a0[k], y = a1[k];
        a0[k] = c * x + sn * y;
        a1[k] = c * y - sn * x;
    }
    d[0] = -theta;
    const double p0[3] = {r, 0, 0}, p1[3] = {r * c, -r * sn, 0};
    const double t0[3] = {0, -r * theta, 0}, t1[3] = {-r * theta * sn, -r * theta * c, 0};
    std::memcpy(s.p0, p0, sizeof p0);
    std::memcpy(s.p1, p1, sizeof p1);
    std::memcpy(s.t0, t0, sizeof t0);
    std::memcpy(s.t1, t1, sizeof t1);
}

void reverse_segment_data(cedge& s)
{
    auto d = static_cast<double*>(s.data);
    if (!d)
        return;
    switch (s.type)
    {
    case SEG_GSELLIPS:
        for (int k = 4; k < 7; ++k)
            d[k] = -d[k];
        break;
    case SEG_PQUAD:
        reverse_polys(s, s.planar ? d : d + 10, 1);
        break;
    case SEG_POLY:
        reverse_polys(s, d, s.planar ? 1 : 2);
        break;
    case SEG_PPOLY:
        reverse_polys(s, d, 3);
        break;
    case SEG_RAT:
        reverse_polys(s, d, 4);
        break;
    case SEG_INTERSECTION:
        for (int k = 0; k < 2; ++k)
        {
            std::swap(d[2 * k], d[6 - 2 * k]);
            std::swap(d[2 * k + 1], d[7 - 2 * k]);
        }
        if (s.planar)
            s.planar = uint8_t(3 - s.planar);
        if (s.comp)
            s.comp = uint8_t(3 - s.comp);
        break;
    case SEG_TRIGCIRCLE:
        reverse_trigcircle(s);
        break;
    case SEG_BSPLINE:
        if (auto b = static_cast<cedge_bspline_data*>(s.data); b->curve && b->curve->knots)
        {
            const iges_bspline_curve* c = b->curve;
            const double k0 = c->knots[0], kl = c->knots[c->K + c->M + 1];
            const double start = s.t_start;
            s.t_start = kl - (s.t_end - k0);
            s.t_end = kl - (start - k0);
        }
        break;
    default:
        break;
    }
}

point3 vec(const double* v)
{
    return {v[0], v[1], v[2]};
}

void store(double* v, point3 p)
{
    v[0] = p.x;
    v[1] = p.y;
    v[2] = p.z;
}

const typed_data* surface_of(const planar_curve_on_surface_data* d)
{
    return d->mesh ? reinterpret_cast<const typed_data*>(d->mesh->sfcdata) : nullptr;
}

bool same_plane(const planar_curve_on_surface_data* a, const planar_curve_on_surface_data* b)
{
    for (int k = 0; k < 4; ++k)
        if (!(std::fabs(a->plane[k] - b->plane[k]) < 1e-13))
            return false;
    return true;
}

// A run of plane-curve segments on one plane gets the frame of its new
// start and parameters that run from 0 to 1 along the new second axis.
void reframe_plane_run(cedge* first, int32_t count)
{
    planar_curve_on_surface_data* d0 = planar_curve_on_surface_of(first);
    const typed_data* surface = surface_of(d0);
    if (!surface)
        return;
    double normal[3] = {0, 0, 0};
    const point3 P = sfcdata_eval(surface, normal, nullptr, first->p0[0], first->p0[1]);
    if (!std::isfinite(P.x))
        return;
    const point3 abc{d0->plane[0], d0->plane[1], d0->plane[2]};
    const point3 PN = point3_add(P, vec(normal));
    const double lambda = -(point3_dot(PN, abc) + d0->plane[3]) / point3_dot(abc, abc);
    point3 X = point3_sub(point3_add(PN, point3_scale(lambda, abc)), P);
    if (const double len = point3_norm(X); len > 0)
        X = point3_scale(1 / len, X);
    const point3 W = point3_cross(X, abc);
    const point3 Y = point3_dot(vec(d0->axis2), W) < 0 ? W : point3_scale(-1, W);
    for (int32_t j = 0; j < count; ++j)
    {
        cedge& s = first[j];
        planar_curve_on_surface_data* d = planar_curve_on_surface_of(&s);
        store(d->origin, P);
        store(d->axis1, X);
        store(d->axis2, Y);
        d->start_uv[0] = s.p0[0];
        d->start_uv[1] = s.p0[1];
        const typed_data* sj = surface_of(d);
        const point3 S0 = sfcdata_point(sj, nullptr, nullptr, s.p0[0], s.p0[1]);
        const point3 S1 = sfcdata_point(sj, nullptr, nullptr, s.p1[0], s.p1[1]);
        d->start_offset = s.t_start = j == 0 ? 0 : point3_dot(point3_sub(S0, P), Y);
        s.t_end = point3_dot(point3_sub(S1, P), Y);
    }
    // A run that does not advance along its axis keeps its lengths unscaled.
    const double T = first[count - 1].t_end;
    if (!(std::fabs(T) > 0) || !std::isfinite(T))
        return;
    for (int32_t j = 0; j < count; ++j)
    {
        cedge& s = first[j];
        planar_curve_on_surface_data* d = planar_curve_on_surface_of(&s);
        d->run_length = T;
        d->start_offset /= T;
        s.t_start /= T;
        s.t_end /= T;
    }
}

void reframe_plane_curves(cedge* head)
{
    for (int32_t i = 0; i <= head->last;)
    {
        const planar_curve_on_surface_data* d = planar_curve_on_surface_of(head + i);
        if (!d)
        {
            ++i;
            continue;
        }
        int32_t end = i + 1;
        while (end <= head->last)
        {
            const planar_curve_on_surface_data* e = planar_curve_on_surface_of(head + end);
            if (!e || !same_plane(d, e))
                break;
            ++end;
        }
        reframe_plane_run(head + i, end - i);
        i = end;
    }
}

// Per-end surface parameters follow the ends; the two surfaces of an
// intersection trade places.  Shared records are treated once.
void swap_surface_ends(cedge* head)
{
    const int32_t treated = cedge_has_distinct_sfcdata(head) ? head->last : 0;
    for (int32_t i = 0; i <= treated; ++i)
    {
        cedge& s = head[i];
        if (!s.sfcdata)
            continue;
        if (s.type == SEG_INTERSECTION)
        {
            typed_data** list = cedge_surface_list(&s);
            if (shvec_size(list) >= 2)
                std::swap(list[0], list[1]);
            continue;
        }
        auto sfc = static_cast<sfcdata*>(s.sfcdata);
        if (!s.sfcdata_shared && hvec_size(sfc->vertex_uv) == 2)
            for (int k = 0; k < 2; ++k)
                std::swap(sfc->vertex_uv[0][k], sfc->vertex_uv[1][k]);
    }
}
} // namespace

int cedge_reverse(cedge* head)
{
    if (!head)
        return 0;
    reversal_plan plan;
    if (!plan.prepare(head))
    {
        plan.abandon();
        return -1;
    }
    plan.commit_bsplines();
    const int32_t last = head->last;
    std::reverse(head, head + last + 1);
    for (int32_t k = 0; k <= last; ++k)
    {
        cedge& s = head[k];
        for (int i = 0; i < 3; ++i)
        {
            std::swap(s.p0[i], s.p1[i]);
            const double t0 = s.t0[i];
            s.t0[i] = -s.t1[i];
            s.t1[i] = -t0;
        }
        reverse_segment_data(s);
        s.last = last;
        s.idx = k;
    }
    reframe_plane_curves(head);
    swap_surface_ends(head);
    return 0;
}
