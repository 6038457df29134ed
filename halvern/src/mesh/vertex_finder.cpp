#include "mesh/vertex_finder.h"

#include "runtime/alloc.h"
#include "runtime/bbox_tree.h"
#include "runtime/hvec.h"

nearest_vertex_finder::nearest_vertex_finder(const tri_mesh* m) : m_(m) {}

nearest_vertex_finder::~nearest_vertex_finder()
{
    bbox_tree_destroy(tree_);
}

const exact_positions& nearest_vertex_finder::positions()
{
    if (!indexed_)
        positions_.build(m_->verts, m_->numv);
    indexed_ = true;
    return positions_;
}

int32_t nearest_vertex_finder::operator()(const double* p)
{
    const int32_t only = positions().find(p);
    return only >= 0 ? only : tree_nearest(p);
}

int32_t nearest_vertex_finder::at(const double* p)
{
    const int32_t only = positions().find(p);
    return only != exact_positions::several ? only : tree_nearest(p);
}

int32_t nearest_vertex_finder::tree_nearest(const double* p)
{
    if (!tree_ && !tree_failed_ && m_->numv > 0)
    {
        auto points = static_cast<double(*)[3]>(mem_dup(m_->verts, m_->numv, sizeof(double[3])));
        tree_ = points ? bbox_tree_create(points, m_->numv) : nullptr;
        tree_failed_ = !tree_;
    }
    if (!tree_)
        return -1;
    int32_t* hit = bbox_tree_k_nearest(1, tree_, p[0], p[1], p[2]);
    const int32_t v = shvec_size(hit) == 1 ? hit[0] : -1;
    shvec_free(hit);
    return v;
}
