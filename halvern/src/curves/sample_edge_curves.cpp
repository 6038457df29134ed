#include "curves/sample_edge_curves.h"

#include <algorithm>
#include <cmath>
#include <limits>

void sample_edge_curves(double box[6], tri_mesh* mesh, int32_t widen_flat)
{
    const double inf = std::numeric_limits<double>::infinity();
    double lo[3] = {inf, inf, inf}, hi[3] = {-inf, -inf, -inf};
    for (int32_t v = 0; v < mesh->numv; ++v)
        for (int k = 0; k < 3; ++k)
        {
            const double c = mesh->verts[v][k];
            if (std::isfinite(c))
            {
                lo[k] = std::min(lo[k], c);
                hi[k] = std::max(hi[k], c);
            }
        }
    for (int k = 0; k < 3; ++k)
        if (lo[k] > hi[k])
            lo[k] = hi[k] = 0;
    if (widen_flat)
    {
        const double largest = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
        for (int k = 0; k < 3; ++k)
            if (hi[k] - lo[k] < 0.001 * largest)
                hi[k] += 0.5 * largest;
    }
    for (int k = 0; k < 3; ++k)
    {
        box[2 * k] = mesh->bbox_min[k] = lo[k];
        box[2 * k + 1] = mesh->bbox_max[k] = hi[k];
        mesh->center[k] = 0.5 * (lo[k] + hi[k]);
    }
}
