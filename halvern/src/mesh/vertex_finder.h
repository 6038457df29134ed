// The vertex of a mesh nearest to a point, for callers that look up many
// points lying exactly on vertices: such a point is found by its position,
// and only the others ask a tree over the vertices.  Both indexes are built
// when first needed, so a finder that is never asked costs nothing.
#pragma once

#include "halvern.h"
#include "runtime/exact_positions.h"

#include <cstdint>

class nearest_vertex_finder
{
public:
    // The mesh's vertices must stay as they are while the finder is used.
    explicit nearest_vertex_finder(const tri_mesh* m);
    nearest_vertex_finder(const nearest_vertex_finder&) = delete;
    nearest_vertex_finder& operator=(const nearest_vertex_finder&) = delete;
    ~nearest_vertex_finder();
    // The vertex the tree finds nearest to p (the only vertex lying exactly
    // at p, when one does), or -1 when the mesh has no vertices or memory
    // runs out.
    int32_t operator()(const double* p);
    // The same for a caller that wants only a vertex lying at p: -1 without
    // asking the tree when no vertex lies exactly there.
    int32_t at(const double* p);
    // Whether the tree could not be built.
    bool out_of_memory() const { return tree_failed_; }

private:
    int32_t tree_nearest(const double* p);
    const exact_positions& positions();

    const tri_mesh* m_;
    exact_positions positions_;
    bool indexed_ = false;
    bbox_tree* tree_ = nullptr;
    bool tree_failed_ = false;
};
