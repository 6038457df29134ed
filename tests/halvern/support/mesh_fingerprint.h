// FNV-1a fingerprints of a mesh's tables, bit for bit: a faster build of a
// table must give the same bytes as the build it replaces.
#pragma once

#include "halvern.h"
#include "runtime/hvec.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Per-vertex lists (vert_faces, vert_verts) as plain vectors, so a failed
// comparison prints them; none for a table the mesh does not have.
inline std::vector<std::vector<int32_t>> per_vertex_lists(int32_t* const* lists, int32_t count)
{
    std::vector<std::vector<int32_t>> out;
    for (int32_t v = 0; lists && v < count; ++v)
        out.emplace_back(lists[v], lists[v] + shvec_size(lists[v]));
    return out;
}

struct fingerprint
{
    uint64_t h = 1469598103934665603ull;
    void add(const void* data, size_t bytes)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < bytes; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    }
    template <class T> void add(const T& v) { add(&v, sizeof v); }
};

// The edge table, its face and vertex adjacency, the face flags and the
// quads' triangles, after a build that gave result.
inline uint64_t edge_tables_of(const tri_mesh* m, int32_t result)
{
    fingerprint f;
    f.add(result);
    if (result < 0)
        return f.h; // tables filled so far are not part of the contract
    f.add(m->nume);
    f.add(m->flags);
    f.add(m->edges, size_t(m->nume) * sizeof(int32_t[2]));
    f.add(m->edge_faces, size_t(m->nume) * sizeof(int32_t[2]));
    f.add(m->face_edges, size_t(m->numf) * sizeof(int32_t[3]));
    f.add(m->face_flags, size_t(m->numf) * sizeof(m->face_flags[0]));
    for (int32_t v = 0; v < m->numv; ++v)
    {
        f.add(shvec_size(m->vert_verts[v]));
        f.add(m->vert_verts[v], shvec_size(m->vert_verts[v]) * sizeof(int32_t));
    }
    if (m->quad_tris)
        f.add(m->quad_tris, hvec_size(m->quads) * sizeof(int32_t[2]));
    f.add(hvec_size(m->edge_curves));
    return f.h;
}
