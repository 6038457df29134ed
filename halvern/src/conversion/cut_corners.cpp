#include "conversion/cut_corners.h"

#include "conversion/quad_topology.h"
#include "runtime/hvec.h"

#include <algorithm>
#include <cmath>

namespace
{
// The vertices of m that pass keep, ascending, as an shvec (null when none).
template <class Keep> int32_t* vertex_list(const tri_mesh* m, Keep keep, bool* failed)
{
    lib_array<int32_t> list;
    for (int32_t v = 0; v < m->numv; ++v)
        if (keep(v) && !list.push_back(v))
            return *failed = true, nullptr;
    if (list.empty())
        return nullptr;
    auto out = static_cast<int32_t*>(shvec_new(list.size(), sizeof(int32_t)));
    if (!out)
        return *failed = true, nullptr;
    std::copy(list.begin(), list.end(), out);
    return out;
}
} // namespace

bool one_quad_corner(const tri_mesh* m, int32_t v)
{
    return vertex_on_boundary(m, v) && vertex_edge_neighbours(m, v) == 2;
}

int32_t* one_quad_corners(const tri_mesh* m, bool* failed)
{
    return vertex_list(m, [m](int32_t v) { return one_quad_corner(m, v); }, failed);
}

bool cut_positions::build(const tri_mesh* mesh)
{
    points_.clear();
    // The old index would point into the points as they are rewritten.
    index_.build(nullptr, 0);
    for (uint64_t i = 0; i < shvec_size(mesh->creases); ++i)
    {
        const tri_mesh_crease& c = mesh->creases[i];
        if (!std::isinf(c.sharpness) || c.edge < 0 || c.edge >= mesh->nume)
            continue;
        for (int k = 0; k < 2; ++k)
        {
            point p;
            std::copy_n(mesh->verts[mesh->edges[c.edge][k]], 3, p.x);
            // Positions that are not numbers would break the order.
            if (std::isfinite(p.x[0]) && std::isfinite(p.x[1]) && std::isfinite(p.x[2]) && !points_.push_back(p))
                return false;
        }
    }
    const auto less = [](const point& a, const point& b)
    { return std::lexicographical_compare(a.x, a.x + 3, b.x, b.x + 3); };
    std::sort(points_.begin(), points_.end(), less);
    // Ends shared by several creased edges are kept once: then no more
    // positions are left than there are vertices, and each one a single index.
    const auto same = [](const point& a, const point& b) { return std::equal(a.x, a.x + 3, b.x); };
    points_.truncate(size_t(std::unique(points_.begin(), points_.end(), same) - points_.begin()));
    index_.build(reinterpret_cast<const double(*)[3]>(points_.data()), int32_t(points_.size()));
    return true;
}

bool cut_positions::contains(const double* p) const
{
    // The index tells positions apart at a glance; it answers several only
    // for a position that is not a number, or for all when it found no
    // memory: the search settles those.
    const int32_t at = index_.find(p);
    if (at != exact_positions::several)
        return at >= 0;
    // The cut copies positions: exact comparison.
    const point* it = std::lower_bound(points_.begin(), points_.end(), p,
                                       [](const point& a, const double* key)
                                       { return std::lexicographical_compare(a.x, a.x + 3, key, key + 3); });
    return it != points_.end() && std::equal(it->x, it->x + 3, p);
}

bool cut_positions::treated_corner(const tri_mesh* m, int32_t v) const
{
    return one_quad_corner(m, v) && !contains(m->verts[v]);
}

int32_t* cut_positions::corners_of(const tri_mesh* m, bool* failed) const
{
    if (points_.empty())
        return nullptr;
    // Few vertices lie at a cut position, and asking is one read of the
    // vertex; whether one lies on the boundary costs a search per edge.
    return vertex_list(m, [this, m](int32_t v) { return contains(m->verts[v]) && one_quad_corner(m, v); }, failed);
}
