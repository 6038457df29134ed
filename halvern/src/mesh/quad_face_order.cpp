#include "mesh/quad_face_order.h"

#include "curves/typed_data.h"
#include "mesh/face_order.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

namespace
{
// A face by its corners after the first, with its index before the order.
struct face_entry
{
    int32_t b, c, old;
    bool operator<(const face_entry& o) const
    {
        return b < o.b || (b == o.b && (c < o.c || (c == o.c && old < o.old)));
    }
};

// A loose triangle turned to start at its smallest corner.
struct loose_entry
{
    int32_t a;
    face_entry rest;
    bool operator<(const loose_entry& o) const { return a < o.a || (a == o.a && rest < o.rest); }
};

bool written_from_quads(const tri_mesh* mesh, uint64_t nq)
{
    for (uint64_t q = 0; q < nq; ++q)
    {
        const int32_t* c = mesh->quads[q];
        if (!(c[0] >= 0 && c[0] < c[1] && c[0] < c[2] && c[0] < c[3] && c[1] != c[2] && c[1] != c[3] && c[2] != c[3]))
            return false;
        if (q > 0 && !std::lexicographical_compare(mesh->quads[q - 1], mesh->quads[q - 1] + 4, c, c + 4))
            return false;
        const int32_t* t0 = mesh->faces[2 * q];
        const int32_t* t1 = mesh->faces[2 * q + 1];
        if (t0[0] != c[0] || t0[1] != c[1] || t0[2] != c[2] || t1[0] != c[0] || t1[1] != c[2] || t1[2] != c[3])
            return false;
    }
    return true;
}
} // namespace

int32_t tri_mesh_order_quad_faces(tri_mesh* mesh, int32_t* face_map)
{
    const uint64_t nq = hvec_size(mesh->quads);
    const int32_t nf = mesh->numf;
    if (nf < 2 || uint64_t(nf) < 2 * nq || shvec_size(mesh->ngons) > 0 || sfc_is_per_face(mesh->sfcdata) ||
        !written_from_quads(mesh, nq))
        return 0;
    lib_array<loose_entry> loose;
    lib_array<face_entry> group;
    lib_array<int32_t> order;
    lib_array<std::array<int32_t, 3>> corners;
    lib_array<uint8_t> flags;
    if (!loose.reserve(size_t(nf) - 2 * nq) || !group.resize_for_overwrite(size_t(nf)) ||
        !order.resize_for_overwrite(size_t(nf)) || !corners.resize_for_overwrite(size_t(nf)) ||
        !flags.assign(mesh->face_flags, size_t(nf)))
        return -1;
    for (int32_t f = int32_t(2 * nq); f < nf; ++f)
    {
        int32_t v[3] = {mesh->faces[f][0], mesh->faces[f][1], mesh->faces[f][2]};
        rotate_canonical(v, 3);
        loose.push_back({v[0], {v[1], v[2], f}}); // within the reserved room
    }
    std::sort(loose.begin(), loose.end());

    // The faces starting at one vertex at a time: its quads' triangles
    // and its loose triangles, in the sort's order.
    size_t q = 0, t = 0, placed = 0;
    while (q < nq || t < loose.size())
    {
        const int32_t v = q < nq && (t == loose.size() || mesh->quads[q][0] <= loose[t].a) ? mesh->quads[q][0]
                                                                                            : loose[t].a;
        size_t n = 0;
        for (; q < nq && mesh->quads[q][0] == v; ++q)
        {
            const int32_t* c = mesh->quads[q];
            group[n++] = {c[1], c[2], int32_t(2 * q)};
            group[n++] = {c[2], c[3], int32_t(2 * q + 1)};
        }
        for (; t < loose.size() && loose[t].a == v; ++t)
            group[n++] = loose[t].rest;
        for (size_t i = 1; i < n; ++i)
            for (size_t j = i; j > 0 && group[j] < group[j - 1]; --j)
                std::swap(group[j - 1], group[j]);
        for (size_t i = 0; i < n; ++i, ++placed)
        {
            if (i > 0 && group[i].b == group[i - 1].b && group[i].c == group[i - 1].c)
                return 0;
            order[placed] = group[i].old;
            corners[placed] = {v, group[i].b, group[i].c};
        }
    }
    assert(placed == size_t(nf));

    auto quad_tris = nq > 0 ? static_cast<int32_t(*)[2]>(lib_malloc(nq * sizeof(int32_t[2]))) : nullptr;
    auto face_quads = nq > 0 ? static_cast<int32_t(*)[2]>(lib_malloc(2 * nq * sizeof(int32_t[2]))) : nullptr;
    if (nq > 0 && (!quad_tris || !face_quads))
    {
        lib_free(quad_tris);
        lib_free(face_quads);
        return -1;
    }
    // Each face lies in one quad at most, so its quad's record follows
    // the face order.
    size_t record = 0;
    for (int32_t g = 0; g < nf; ++g)
    {
        const int32_t old = order[size_t(g)];
        std::memcpy(mesh->faces[g], corners[size_t(g)].data(), sizeof(int32_t[3]));
        mesh->face_flags[g] = flags[size_t(old)];
        face_map[old] = g;
        if (uint64_t(old) < 2 * nq)
        {
            face_quads[record][0] = g;
            face_quads[record++][1] = old / 2;
        }
    }
    for (uint64_t i = 0; i < nq; ++i)
    {
        const int32_t a = face_map[2 * i], b = face_map[2 * i + 1];
        quad_tris[i][0] = std::min(a, b);
        quad_tris[i][1] = std::max(a, b);
    }
    lib_free(mesh->quad_tris);
    lib_free(mesh->face_quads);
    mesh->quad_tris = quad_tris;
    mesh->face_quads = face_quads;
    assert(tri_mesh_faces_canonical(mesh));
    return 1;
}
