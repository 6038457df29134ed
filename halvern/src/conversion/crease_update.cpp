#include "conversion/crease_update.h"

#include "mesh/mesh_edges.h"
#include "runtime/alloc.h"
#include "runtime/bbox_tree.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cstring>

namespace
{
// Squared distance within which a vertex counts as the stored end.
constexpr double same_point_bound = 1e-26;

// The vertices within the bound of p, nearest first (equal distances by
// index), into hits; the buffer has room for every point of the tree.
void vertices_at(const bbox_tree* tree, const double* p, lib_array<keyed_record>& buffer,
                 lib_array<int32_t>& hits)
{
    bbox_tree_query q{buffer.data(),          0,
                      int64_t(buffer.size()), 0,
                      same_point_bound,       tree->data->points,
                      tree->data->index,      {p[0], p[1], p[2]}};
    bbox_tree_search(tree, &q);
    std::sort(buffer.begin(), buffer.begin() + q.count,
              [](const keyed_record& a, const keyed_record& b)
              { return a.key < b.key || (a.key == b.key && a.payload < b.payload); });
    hits.clear();
    for (int64_t i = 0; i < q.count; ++i)
        hits.push_back(int32_t(buffer[size_t(i)].payload)); // room reserved by the caller
}
} // namespace

int32_t update_creased_edge_array_ei(tri_mesh* mesh, const double (*ends)[2][3], int64_t count)
{
    if (!mesh)
        return -1;
    const uint64_t n = shvec_size(mesh->creases);
    if (count < 0 || uint64_t(count) != n || (n > 0 && !ends))
    {
        print_warning("update_creased_edge_array_ei(): %lld end pairs for %llu creased edges\n",
                      static_cast<long long>(count), static_cast<unsigned long long>(n));
        return -1;
    }
    if (n == 0)
        return 0;
    if (mesh->numv <= 0 || !mesh->verts || (!mesh->edges && !mesh->edge_hash))
        return -1;
    auto points = static_cast<double(*)[3]>(mem_dup(mesh->verts, mesh->numv, sizeof(double[3])));
    bbox_tree* tree = points ? bbox_tree_create(points, mesh->numv) : nullptr; // takes the points over
    lib_array<keyed_record> buffer;
    lib_array<int32_t> near0, near1;
    lib_array<tri_mesh_crease> kept;
    const size_t nv = size_t(mesh->numv);
    if (!tree || !buffer.resize(nv) || !near0.reserve(nv) || !near1.reserve(nv) || !kept.reserve(size_t(n)))
    {
        bbox_tree_destroy(tree);
        return -1;
    }
    int32_t result = 0;
    for (uint64_t i = 0; i < n; ++i)
    {
        vertices_at(tree, ends[i][0], buffer, near0);
        vertices_at(tree, ends[i][1], buffer, near1);
        int32_t edge = -1;
        for (size_t r = 0; r < near0.size() && edge < 0; ++r)
            for (size_t s = 0; s < near1.size() && edge < 0; ++s)
                edge = tri_mesh_find_edge(mesh, near0[r], near1[s]);
        if (edge < 0)
        {
            print_warning("update_creased_edge_array_ei(): couldn't find creased edge %d\n", int32_t(i));
            result = 1;
            continue;
        }
        kept.push_back({edge, mesh->creases[i].sharpness});
    }
    bbox_tree_destroy(tree);
    std::sort(kept.begin(), kept.end(),
              [](const tri_mesh_crease& a, const tri_mesh_crease& b)
              { return a.edge < b.edge || (a.edge == b.edge && a.sharpness < b.sharpness); });
    std::copy(kept.begin(), kept.end(), mesh->creases);
    shvec_set_size(mesh->creases, kept.size());
    return result;
}
