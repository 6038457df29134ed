#include "surfaces/patch_area.h"

#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_reverse.h"
#include "curves/cedge_tangent.h"
#include "curves/typed_data.h"
#include "mesh/tri_mesh.h"
#include "numerics/accurate_integral.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "surfaces/boundary_point.h"
#include "surfaces/surface_point.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
struct double_integral
{
    double_integrand_fn f;
    const void* context;
    double q; // the outer variable of the inner integral
};

double inner_integrand(const void* rec, double p)
{
    auto d = static_cast<const double_integral*>(rec);
    return d->f(p, d->q, d->context);
}

// The inner integral at q: the accurate_integral scheme at 1e-13, silent.
double inner_integral(const void* rec, double q)
{
    double_integral d = *static_cast<const double_integral*>(rec);
    d.q = q;
    integrand_adaptor_rec adaptor{[](const void* r, double p, double) { return inner_integrand(r, p); }, &d, 0};
    return accurate_integral(integrand_adaptor, nullptr, &adaptor, nullptr, 0, 1, 1e-13, 1e-13);
}

struct patch_context
{
    cedge* b[4];
    const typed_data* surface;
    double length[4];
};

double total_length(cedge* c)
{
    double l = 0;
    for (int32_t i = 0; i <= c->last; ++i)
        l += cedge_seg_arclength(c + i);
    return l;
}

double quad_patch_area_integrand(double p, double q, const void* context)
{
    auto c = static_cast<const patch_context*>(context);
    const double at[4] = {q, p, q, p};
    cedge_point_rec r[4];
    double D[4][2];
    for (int i = 0; i < 4; ++i)
    {
        r[i] = patch_boundary_point(c->b[i], 0, at[i]);
        double t[3];
        cedge_tangent(t, c->b[i], r[i]);
        D[i][0] = c->length[i] * t[0];
        D[i][1] = c->length[i] * t[1];
    }
    const point3 k00 = cedge_start_point(c->b[0]), k01 = cedge_end_point(c->b[0]);
    const point3 k10 = cedge_end_point(c->b[1]), k11 = cedge_end_point(c->b[2]);
    const double K00[2] = {k00.x, k00.y}, K01[2] = {k01.x, k01.y}, K10[2] = {k10.x, k10.y}, K11[2] = {k11.x, k11.y};
    double X[2], Xp[2], Xq[2];
    for (int k = 0; k < 2; ++k)
    {
        const double q0 = r[0].p[k], q1 = r[1].p[k], q2 = r[2].p[k], q3 = r[3].p[k];
        X[k] = (1 - p) * q0 + p * q2 + (1 - q) * q1 + q * q3 -
               ((1 - p) * (1 - q) * K00[k] + (1 - p) * q * K01[k] + p * (1 - q) * K10[k] + p * q * K11[k]);
        Xp[k] = q2 - q0 + (1 - q) * D[1][k] + q * D[3][k] -
                (-(1 - q) * K00[k] - q * K01[k] + (1 - q) * K10[k] + q * K11[k]);
        Xq[k] = (1 - p) * D[0][k] + p * D[2][k] - q1 + q3 -
                (-(1 - p) * K00[k] + (1 - p) * K01[k] - p * K10[k] + p * K11[k]);
    }
    double d1[6];
    sfcdata_point(c->surface, d1, nullptr, X[0], X[1]);
    const point3 n = point3_cross({d1[0], d1[1], d1[2]}, {d1[3], d1[4], d1[5]});
    return point3_norm(n) * std::fabs(Xp[0] * Xq[1] - Xq[0] * Xp[1]);
}

// The quad's boundary curve from a to b in the parameter plane; null with
// a message when the edge has no curve or memory runs out.
cedge* boundary_curve(const tri_mesh* mesh, int32_t a, int32_t b)
{
    const int32_t e = tri_mesh_find_edge_curve(mesh, a, b);
    cedge* c = e >= 0 ? cedge_copy(mesh->edge_curves[e].curve) : nullptr;
    if (!c)
    {
        print_warning("tri_mesh_quad_surface_area(): no curve for edge (%d, %d)\n", a, b);
        return nullptr;
    }
    if (b < a)
        cedge_reverse(c);
    cedge_to_param_space(c);
    return c;
}
} // namespace

double accurate_double_integral(double_integrand_fn f, const void* context)
{
    const double_integral rec{f, context, 0};
    double S = gauss16_panels(inner_integral, &rec, 0, 1, 1);
    double best = std::numeric_limits<double>::infinity();
    const bool report = log_level != 0;
    for (int k = 2; k <= 256; k *= 2)
    {
        const double prev = S;
        S = gauss16_panels(inner_integral, &rec, 0, 1, k);
        const double err = std::fabs(S - prev);
        if (report)
            print_warning("nsub_outer=%d: accurate_double_integral err = %.15g\n", k, err);
        if (err < 1e-13)
            return S;
        const double rerr = err / std::fabs(S);
        if (report)
            print_warning("nsub_outer=%d, accurate_double_integral rerr = %.15g\n", k, rerr);
        if (rerr < 1e-13)
            return S;
        best = std::min(rerr, std::min(err, best));
        if (err > best && rerr > best)
        {
            if (report)
                print_warning("nsub_outer=%d: accurate_double_integral(): error is increasing\n", k);
            return prev;
        }
    }
    return S;
}

double tri_mesh_quad_surface_area(const tri_mesh* mesh)
{
    if (!mesh || !mesh->edge_curves || hvec_size(mesh->edge_curves) != 4)
        return 0;
    if (!mesh->quads || hvec_size(mesh->quads) < 1 || !mesh->sfcdata)
    {
        print_warning("tri_mesh_quad_surface_area(): no quad with a surface\n");
        return 0;
    }
    const int32_t* v = mesh->quads[0];
    patch_context c{};
    c.surface = reinterpret_cast<const typed_data*>(mesh->sfcdata);
    bool ok = true;
    for (int i = 0; i < 4 && ok; ++i)
        ok = (c.b[i] = boundary_curve(mesh, v[i], v[(i + 1) % 4])) != nullptr;
    double area = 0;
    if (ok)
    {
        cedge_reverse(c.b[0]);
        cedge_reverse(c.b[3]);
        for (int i = 0; i < 4; ++i)
            c.length[i] = total_length(c.b[i]);
        area = accurate_double_integral(quad_patch_area_integrand, &c);
    }
    for (cedge* b : c.b)
        if (b)
            cedge_free(b);
    return area;
}
