#include "surfaces/patch_area.h"

#include "curves/cedge.h"
#include "curves/cedge_reverse.h"
#include "curves/typed_data.h"
#include "mesh/tri_mesh.h"
#include "numerics/accurate_integral.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "surfaces/coons_patch.h"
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
    coons_sides sides; // the boundary in the parameter plane
    const typed_data* surface;
};

// The area element at (p, q): the surface's at the Coons point of the
// parameter plane times the Jacobian of the Coons map.
double quad_patch_area_integrand(double p, double q, const void* context)
{
    auto c = static_cast<const patch_context*>(context);
    double X[3], Xd[6];
    coons_patch_point(X, &c->sides, Xd, nullptr, p, q);
    double d1[6];
    sfcdata_point(c->surface, d1, nullptr, X[0], X[1]);
    const point3 n = point3_cross({d1[0], d1[1], d1[2]}, {d1[3], d1[4], d1[5]});
    return point3_norm(n) * std::fabs(Xd[0] * Xd[4] - Xd[3] * Xd[1]);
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
    cedge** b = c.sides.side;
    bool ok = true;
    for (int i = 0; i < 4 && ok; ++i)
        ok = (b[i] = boundary_curve(mesh, v[i], v[(i + 1) % 4])) != nullptr;
    double area = 0;
    if (ok)
    {
        // B0 from V1 to V0 and B3 from V0 to V3: the Coons layout.
        cedge_reverse(b[0]);
        cedge_reverse(b[3]);
        coons_sides_measure(&c.sides);
        area = accurate_double_integral(quad_patch_area_integrand, &c);
    }
    for (cedge* side : c.sides.side)
        if (side)
            cedge_free(side);
    return area;
}
