/*
 * Collects the four boundary curves of a one-quad mesh, turns them to the directions the Coons
 * patch expects and evaluates it. The work is done on copies, made and freed in each call, so the
 * mesh's curves stay as they are.
 */
#include "surfaces/chunk_surface.h"

#include "curves/cedge.h"
#include "curves/cedge_reverse.h"
#include "mesh/tri_mesh.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "surfaces/coons_patch.h"

#include <limits>

namespace
{
void no_point(double point[3], const char* why)
{
    print_warning("chunk_surface_point(): %s\n", why);
    point[0] = point[1] = point[2] = std::numeric_limits<double>::infinity();
}
} // namespace

void chunk_surface_point(double point[3], const tri_mesh* mesh, double* d1, double* d2, int32_t flag, double u,
                         double v)
{
    if (flag != 0)
        return no_point(point, "cross-boundary chunk patches are not available");
    if (!mesh || mesh->numv != 4 || !mesh->quads || hvec_size(mesh->quads) < 1 || !mesh->edge_curves)
        return no_point(point, "not a one-quad chunk mesh");
    const int32_t* c = mesh->quads[0];
    // Side r joins c_r and c_(r+1); sides 0 and 3 run from c_(r+1) to c_r,
    // sides 1 and 2 from c_r to c_(r+1).
    coons_sides s{};
    // The loop stops at the first failure; sides not reached stay null and are skipped when
    // freeing.
    bool ok = true;
    for (int r = 0; r < 4 && ok; ++r)
    {
        const int32_t a = c[r], b = c[(r + 1) % 4];
        const int32_t e = tri_mesh_find_edge_curve(mesh, a, b);
        ok = e >= 0 && (s.side[r] = cedge_copy(mesh->edge_curves[e].curve)) != nullptr;
        const bool from_a = a < b; // the stored curve runs from the lower vertex
        // With c0 = 2 and c1 = 5 the stored curve runs 2 to 5, but side 0 must run c1 to c0, so it
        // is reversed.
        if (ok && ((r == 0 || r == 3) == from_a))
            cedge_reverse(s.side[r]);
    }
    if (ok)
    {
        coons_sides_measure(&s);
        coons_patch_point(point, &s, d1, d2, u, v);
    }
    else
        no_point(point, "a side has no curve");
    for (cedge* side : s.side)
        if (side)
            cedge_free(side);
}
