#include "conversion/vertex_fans.h"

#include "conversion/neighbour_prune.h"
#include "mesh/mesh_check.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "mesh/vertex_lists.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cassert>

namespace
{
int32_t position_in_face(const int32_t f[3], int32_t v)
{
    return f[0] == v ? 0 : f[1] == v ? 1 : f[2] == v ? 2 : -1;
}

// The corner after v (step 1) or before v (step 2) in face f.
int32_t corner_from(const tri_mesh* m, int32_t f, int32_t v, int step)
{
    const int32_t k = position_in_face(m->faces[f], v);
    return m->faces[f][(k + step) % 3];
}

// The face beyond the side (v, c) of face f: the other face of that edge,
// or, across a quad diagonal (no edge), the other of the first two faces of
// v that contain c.  -1 when there is none.
// The edge of side (v, c) of face f: read from face f's own edges where
// they name it, else searched in the table.
int32_t side_edge(const tri_mesh* m, int32_t v, int32_t f, int32_t c)
{
    if (m->face_edges && m->edges)
        for (int k = 0; k < 3; ++k)
        {
            const int32_t e = m->face_edges[f][k];
            if (e >= 0 && e < m->nume &&
                ((m->edges[e][0] == v && m->edges[e][1] == c) || (m->edges[e][0] == c && m->edges[e][1] == v)))
                return e;
        }
    return tri_mesh_find_side_edge(m, f, v, c);
}

int32_t face_across(const tri_mesh* m, int32_t v, int32_t f, int32_t c)
{
    const int32_t e = side_edge(m, v, f, c);
    if (e >= 0)
    {
        const int32_t other = m->edge_faces[e][0] == f ? m->edge_faces[e][1] : m->edge_faces[e][0];
        return other == f ? -1 : other;
    }
    const int32_t* faces = m->vert_faces[v];
    int32_t found = 0;
    for (uint64_t i = 0; i < shvec_size(faces) && found < 2; ++i)
    {
        if (position_in_face(m->faces[faces[i]], c) < 0)
            continue;
        ++found;
        if (faces[i] != f)
            return faces[i];
    }
    return -1;
}

// Replaces v's neighbour list by the sorted other corners of its faces:
// written over the list, shortened, where it has room for them.
bool rebuild_neighbours_of(tri_mesh* m, int32_t v, lib_array<int32_t>& corners)
{
    corners.clear();
    const int32_t* faces = m->vert_faces[v];
    for (uint64_t i = 0; i < shvec_size(faces); ++i)
        for (int k = 0; k < 3; ++k)
            if (m->faces[faces[i]][k] != v && !corners.push_back(m->faces[faces[i]][k]))
                return false;
    std::sort(corners.begin(), corners.end());
    const size_t n = size_t(std::unique(corners.begin(), corners.end()) - corners.begin());
    if (int32_t* own = m->vert_verts[v]; own && shvec_size(own) >= n)
    {
        std::copy(corners.begin(), corners.begin() + n, own);
        shvec_set_size(own, n);
        return true;
    }
    auto list = static_cast<int32_t*>(shvec_new(n, sizeof(int32_t)));
    if (!list)
        return false;
    std::copy(corners.begin(), corners.begin() + n, list);
    vertex_list_set(m->vert_verts, v, list);
    return true;
}

bool rebuild_neighbours(tri_mesh* m)
{
    lib_array<int32_t> corners;
    for (int32_t v = 0; v < m->numv; ++v)
        if (!rebuild_neighbours_of(m, v, corners))
            return false;
    return true;
}

bool in_list(const lib_array<int32_t>& list, int32_t f)
{
    return std::find(list.begin(), list.end(), f) != list.end();
}

// Orders the faces and neighbours of one vertex.
bool order_vertex(tri_mesh* m, int32_t v, lib_array<int32_t>& forward, lib_array<int32_t>& backward,
                  lib_array<int32_t>& ordered)
{
    int32_t* faces = m->vert_faces[v];
    const uint64_t n = shvec_size(faces);
    forward.clear();
    backward.clear();
    // Only faces of v's own list are walked: a face the edge table puts
    // across an edge of v but that v's list lacks would overrun the list.
    const auto at_vertex = [&](int32_t f) { return std::find(faces, faces + n, f) != faces + n; };
    const int32_t f0 = faces[0];
    if (!forward.push_back(f0))
        return false;
    bool open = false;
    for (int32_t f = f0; forward.size() < n;)
    {
        const int32_t next = face_across(m, v, f, corner_from(m, f, v, 2));
        if (next < 0)
            open = true;
        if (next < 0 || next == f0 || in_list(forward, next) || !at_vertex(next))
            break;
        if (!forward.push_back(next))
            return false;
        f = next;
    }
    for (int32_t f = f0; open && forward.size() + backward.size() < n;)
    {
        const int32_t next = face_across(m, v, f, corner_from(m, f, v, 1));
        if (next < 0 || in_list(forward, next) || in_list(backward, next) || !at_vertex(next))
            break;
        if (!backward.push_back(next))
            return false;
        f = next;
    }
    // Farthest of the second walk first, then f0 and the first walk, then
    // any face of another fan in its old order.  Walks that took n distinct
    // faces of the list took all of it.
    ordered.clear();
    if (!ordered.reserve(size_t(n)))
        return false;
    for (size_t i = backward.size(); i-- > 0;)
        ordered.push_back(backward[i]);
    for (int32_t f : forward)
        ordered.push_back(f);
    for (uint64_t i = 0; ordered.size() < n && i < n; ++i)
        if (!in_list(ordered, faces[i]))
            ordered.push_back(faces[i]);
    std::copy(ordered.begin(), ordered.end(), faces);

    int32_t* nbrs = m->vert_verts[v];
    const uint64_t len = shvec_size(nbrs);
    uint64_t k = 0;
    if (k < len)
        nbrs[k++] = corner_from(m, faces[0], v, 1);
    if (k < len)
        nbrs[k++] = corner_from(m, faces[0], v, 2);
    for (uint64_t i = 1; i < n && k < len; ++i)
        nbrs[k++] = corner_from(m, faces[i], v, 2);
    return true;
}
} // namespace

int32_t tri_mesh_order_vertex_fans(tri_mesh* mesh)
{
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_VERT_FACES | CHECK_EDGES,
                        "tri_mesh_order_vertex_fans") ||
        (mesh->numv > 0 && (!mesh->vert_faces || !mesh->vert_verts || (mesh->nume > 0 && !mesh->edge_faces))))
        return -1;
    const bool rebuilt = !(mesh->flags & TM_STALE_NBRS);
    // Marked first: lists left half rebuilt by a failure hold diagonals.
    mesh->flags |= TM_STALE_NBRS;
    if (rebuilt && !rebuild_neighbours(mesh))
        return -1;
    lib_array<int32_t> forward, backward, ordered;
    for (int32_t v = 0; v < mesh->numv; ++v)
        if (shvec_size(mesh->vert_faces[v]) > 1 && !order_vertex(mesh, v, forward, backward, ordered))
            return -1;
    if (rebuilt)
        tri_mesh_prune_neighbours(mesh);
    return 0;
}

int32_t order_vertex_fans_at(tri_mesh* mesh, const int32_t* vertices, size_t count, lib_array<int32_t>* edges)
{
    assert(tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_VERT_FACES | CHECK_EDGES, "order_vertex_fans_at"));
    // The listed vertices' lists are made afresh from their faces and the
    // edge table; no other list is read, so stale ones elsewhere may stay.
    if (!mesh ||
        (mesh->numv > 0 && (!mesh->vert_faces || !mesh->vert_verts || (mesh->nume > 0 && !mesh->edge_faces))))
        return -1;
    lib_array<int32_t> corners, forward, backward, ordered;
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t v = vertices[i];
        if (v < 0 || v >= mesh->numv)
            return -1;
        if (!rebuild_neighbours_of(mesh, v, corners) ||
            (shvec_size(mesh->vert_faces[v]) > 1 && !order_vertex(mesh, v, forward, backward, ordered)))
        {
            // The list may hold diagonals now.
            mesh->flags |= TM_STALE_NBRS;
            return -1;
        }
        // In fan order entry k is a corner of face k - 1 (the first two
        // entries of the first face), whose rows name its edge where it has
        // one.
        int32_t* list = mesh->vert_verts[v];
        const int32_t* fan = mesh->vert_faces[v];
        const uint64_t nfan = shvec_size(fan);
        uint64_t kept = 0;
        for (uint64_t k = 0; k < shvec_size(list); ++k)
            if (const int32_t e = nfan > 0 ? tri_mesh_find_side_edge(
                                                 mesh, fan[std::min(std::max<uint64_t>(k, 1), nfan) - 1], v, list[k])
                                           : tri_mesh_find_edge(mesh, v, list[k]);
                e >= 0)
            {
                list[kept++] = list[k];
                if (edges && !edges->push_back(e))
                {
                    mesh->flags |= TM_STALE_NBRS;
                    return -1;
                }
            }
        shvec_set_size(list, kept);
    }
    return 0;
}
