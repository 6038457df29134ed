#include "curves/cedge_intersect_plane.h"

#include "curves/affine_map.h"
#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_point_rec.h"
#include "curves/cedge_seg_alone.h"
#include "curves/seg_plane_graph.h"
#include "curves/seg_plane_search.h"
#include "numerics/poly_realfast.h"
#include "numerics/poly_roots.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();

struct seg_range
{
    double ts, te;
};

seg_range range_of(const cedge* s)
{
    return s->t_start != s->t_end ? seg_range{s->t_start, s->t_end} : seg_range{0, 1};
}

// Where the chord from S to E meets the plane, as a fraction of the chord;
// +inf for a chord parallel to it.
double chord_fraction(const double plane[4], point3 S, point3 E)
{
    const double den = plane[0] * (E.x - S.x) + plane[1] * (E.y - S.y) + plane[2] * (E.z - S.z);
    if (std::fabs(den) < 1e-13)
        return inf;
    return -(plane[0] * S.x + plane[1] * S.y + plane[2] * S.z + plane[3]) / den;
}

// Whether the segment's final point is its local point through its maps
// alone, so that a polynomial of its local point meets the plane in a
// polynomial equation.
bool plain_maps(const cedge* s)
{
    return !s->comp && !s->fixed_z;
}

// Sum of coefficient arrays weighted by w (count arrays of n values each).
void weighted(double* out, const double* data, int n, const double* w, int count)
{
    std::fill(out, out + n, 0.0);
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < n; ++i)
            out[i] += w[k] * data[k * n + i];
}

// Appends the roots of c (degree deg) in (lo, hi), or also within 1e-12 of
// the ends when near_ends; false when memory runs out.
bool keep_roots(const double* roots, size_t count, double lo, double hi, const seg_range* near_ends,
                lib_array<double>& out)
{
    for (size_t i = 0; i < count; ++i)
    {
        const double r = roots[i];
        const bool near = near_ends && (std::fabs(r - near_ends->ts) < 1e-12 || std::fabs(r - near_ends->te) < 1e-12);
        if ((near || (lo < r && r < hi)) && !out.push_back(r))
            return false;
    }
    return true;
}

// Roots by the eigenvalue solver (any real root) in (lo, hi).
bool all_roots_within(const double* c, int deg, double lo, double hi, lib_array<double>& out)
{
    int count = 0, lost = 0;
    double* roots = solve_poly(c, deg, &count, 1, &lost);
    if (!roots && count < 0)
        return false;
    const bool ok = keep_roots(roots, size_t(std::max(count, 0)), lo, hi, nullptr, out);
    lib_free(roots);
    return ok;
}

// Roots by isolation in [lo, hi], kept in (lo, hi) or near the ends.
bool isolated_roots(const double* c, int deg, double lo, double hi, const seg_range* near_ends,
                    lib_array<double>& out)
{
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return all_roots_within(c, deg, lo, hi, out);
    double* roots = solve_poly_realfast(c, deg, lo, hi, nullptr);
    const bool ok = !roots || keep_roots(roots, shvec_size(roots), lo, hi, near_ends, out);
    shvec_free(roots);
    return ok;
}

// The closed forms of the polynomial types in the segment's local frame:
// local plane q (unit normal in world), margin e.  false when memory runs out.
bool polynomial_roots(const cedge* s, const double q[4], double e, lib_array<double>& R)
{
    const auto* d = static_cast<const double*>(s->data);
    const int n = s->n;
    if (!d || n < 1 || n > 51)
        return true;
    lib_array<double> c;
    if (!c.resize(size_t(n)))
        return false;
    const seg_range r = range_of(s);
    const double span = r.te - r.ts, lo = r.ts - e * std::fabs(span), hi = r.te + e * std::fabs(span);
    switch (s->type)
    {
    case SEG_POLY:
    {
        if (n < 2)
            return true;
        // y(t) and, off the plane z = 0, z(t); x runs linearly with t.
        const bool flat = s->planar;
        const double w[2] = {q[1], flat ? 0 : q[2]};
        weighted(c.data(), d, n, w, flat ? 1 : 2);
        const double x0 = s->p0[0], dx = s->p1[0] - x0;
        c.data()[n - 2] += q[0] * dx;
        c.data()[n - 1] += q[0] * x0 + q[3];
        return all_roots_within(c.data(), n - 1, -e, 1 + e, R);
    }
    case SEG_PPOLY:
    {
        weighted(c.data(), d, n, q, 3);
        c.data()[n - 1] += q[3];
        return n < 2 || isolated_roots(c.data(), n - 1, lo, hi, nullptr, R);
    }
    case SEG_RAT:
    {
        weighted(c.data(), d, n, q, 4);
        // Roots within 1e-12 of an end also count (the end itself may lie
        // on the plane).
        const double widen = std::max(e * std::fabs(span), 1e-12);
        return n < 2 || isolated_roots(c.data(), n - 1, r.ts - widen, r.te + widen, &r, R);
    }
    default:
        return true;
    }
}

// Records for the parameters (world points), kept when within
// 1e-12 max(1, |coordinates|) of the plane; a parameter the segment cannot
// be evaluated at is reported and skipped.
cedge_point_rec* assemble(const cedge* s, const double plane[4], const lib_array<double>& R,
                          const lib_array<double>& E)
{
    const size_t N = R.size() + E.size();
    auto* out = static_cast<cedge_point_rec*>(hvec_new(N, sizeof(cedge_point_rec)));
    if (!out)
        return nullptr;
    size_t kept = 0;
    for (size_t i = 0; i < N; ++i)
    {
        const double t = i < R.size() ? R.data()[i] : E.data()[i - R.size()];
        if (!std::isfinite(t))
        {
            print_warning("cedge_intersect_plane_single_ext(): didn't compute t value\n");
            continue;
        }
        const point3 p = cedge_seg_point_final(s, t);
        double scale = 1;
        for (double v : {p.x, p.y, p.z})
            if (std::isfinite(v))
                scale = std::max(scale, std::fabs(v));
        const double residual = plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
        if (!(std::fabs(residual) < 1e-12 * scale))
            continue;
        cedge_point_rec& r = out[kept++];
        r = cedge_point_rec{};
        r.p[0] = p.x, r.p[1] = p.y, r.p[2] = p.z;
        r.t = t;
        r.seg = s->idx;
    }
    hvec_set_size(out, kept);
    cip_statistics().single_calls.fetch_add(1, std::memory_order_relaxed);
    return out;
}

// Appends src's records to *dst (created on first use) with seg set; false
// when memory runs out.
bool append(cedge_point_rec** dst, const cedge_point_rec* src, int seg)
{
    const size_t n = hvec_size(src), have = *dst ? hvec_size(*dst) : 0;
    auto* grown = static_cast<cedge_point_rec*>(*dst ? hvec_resize(*dst, have + n)
                                                     : hvec_new(n, sizeof(cedge_point_rec)));
    if (!grown)
        return false;
    for (size_t i = 0; i < n; ++i)
    {
        grown[have + i] = src[i];
        grown[have + i].seg = seg;
    }
    *dst = grown;
    return true;
}
} // namespace

cip_counters& cip_statistics()
{
    static cip_counters counters;
    return counters;
}

cedge_point_rec* cedge_intersect_plane_single_ext(const cedge* seg, int32_t search_mode, double e, double a,
                                                  double b, double c, double d)
{
    const double norm = std::sqrt(a * a + b * b + c * c);
    if (!seg || !(norm > 0) || !std::isfinite(norm) || !std::isfinite(d) || std::isnan(e))
        return nullptr;
    const double plane[4] = {a / norm, b / norm, c / norm, d / norm};
    cedge s = cedge_seg_alone(seg);
    const double L = cedge_seg_arclength(&s);
    const point3 S = cedge_seg_start_point(&s), Ept = cedge_seg_end_point(&s);
    const double frac = chord_fraction(plane, S, Ept);
    const double tol = L >= 1 || !(L > 0) ? 1e-12 : 1e-12 / L;
    const bool at0 = std::fabs(frac) < tol, at1 = std::fabs(frac - 1) < tol;
    if (s.type == SEG_LIN && !s.comp)
    {
        // The chord is the segment: its point at the chord estimate, in
        // world coordinates like the hits of every other type.
        if (!(at0 || at1 || (frac >= 0 && frac <= 1)))
            return nullptr;
        auto* out = static_cast<cedge_point_rec*>(hvec_new(1, sizeof(cedge_point_rec)));
        if (!out)
            return nullptr;
        out[0] = cedge_point_rec{};
        const double u = frac;
        out[0].p[0] = S.x + u * (Ept.x - S.x), out[0].p[1] = S.y + u * (Ept.y - S.y),
        out[0].p[2] = S.z + u * (Ept.z - S.z);
        out[0].t = u;
        out[0].seg = seg->idx;
        out[0].deriv_flag = at0 || at1;
        return out;
    }
    const seg_range r = range_of(&s);
    lib_array<double> R, E;
    if ((at0 && !E.push_back(r.ts)) || (at1 && !E.push_back(r.te)))
        return nullptr;
    bool ok;
    const bool polynomial = s.type == SEG_POLY || s.type == SEG_PPOLY || s.type == SEG_RAT;
    // Conic and quadric graphs in the plane z = 0 other than CONIC carry a
    // polynomial alone; the search serves them.
    const bool graph = s.type == SEG_CONIC || ((s.type == SEG_BIQUAD || s.type == SEG_PQUAD) && !s.planar);
    if (plain_maps(&s) && (polynomial || graph))
    {
        // The plane in the frame of the local point: back through xform,
        // then through pre_xform.
        double q[4], local[4];
        plane_to_xform_frame(q, plane, s.xform);
        plane_to_xform_frame(local, q, s.pre_xform);
        ok = polynomial ? polynomial_roots(&s, local, e, R) : graph_plane_roots(&s, local, R);
    }
    else
        ok = seg_plane_search(&s, search_mode, e, plane, R);
    if (!ok || R.size() + E.size() == 0)
        return nullptr;
    return assemble(&s, plane, R, E);
}

cedge_point_rec* cedge_intersect_plane(cedge* head, int32_t skip_by_chord, int32_t search_mode, double ext, double a,
                                       double b, double c, double d)
{
    if (!head)
        return nullptr;
    const int last = head->last;
    double L_max = 0;
    for (int l = 0; l <= last; ++l)
        L_max = std::max(L_max, cedge_seg_arclength(head + l));
    const double plane[4] = {a, b, c, d};
    cedge_point_rec* result = nullptr;
    bool failed = false;
    for (int l = 0; l <= last && !failed; ++l)
    {
        cedge s = cedge_seg_alone(head + l);
        cedge_point_rec* hits = nullptr;
        if (l > 0 && l < last)
        {
            if (skip_by_chord)
            {
                const double frac = chord_fraction(plane, cedge_seg_start_point(&s), cedge_seg_end_point(&s));
                if (!(frac >= -1e-12 && frac <= 1.000000000001))
                    continue;
            }
            hits = cedge_intersect_plane_single_ext(&s, search_mode, 0, a, b, c, d);
        }
        else
        {
            // The end segments reach ext times the longest length past the
            // curve's ends; a segment without length gets no margin.
            const double len = s.arclen;
            const double e = ext == 0 || !(len > 0) ? 0 : L_max / len * ext;
            hits = cedge_intersect_plane_single_ext(&s, search_mode, e, a, b, c, d);
            if (hits && last > 0)
            {
                // Hits past the interior joint belong to the next segment.
                const bool range = s.t_start != s.t_end;
                const double T1 = range ? s.t_end : 1, T0 = range ? s.t_start : 0;
                size_t kept = 0;
                for (size_t i = 0; i < hvec_size(hits); ++i)
                    if (l == 0 ? hits[i].t <= T1 : hits[i].t >= T0)
                        hits[kept++] = hits[i];
                hvec_set_size(hits, kept);
            }
        }
        if (hits)
        {
            failed = !append(&result, hits, l);
            hvec_free(hits);
        }
    }
    cip_statistics().calls.fetch_add(1, std::memory_order_relaxed);
    if (failed)
    {
        hvec_free(result);
        return nullptr;
    }
    return result;
}
