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
#include <utility>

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

// The quad's corners as the form needs them: the first the smallest, all
// distinct, after the quad before it, its triangles (c0, c1, c2) and
// (c0, c2, c3) at faces 2q and 2q + 1.
bool written_from_quad(const tri_mesh* mesh, uint64_t q)
{
    const int32_t* c = mesh->quads[q];
    if (!(c[0] >= 0 && c[0] < c[1] && c[0] < c[2] && c[0] < c[3] && c[1] != c[2] && c[1] != c[3] && c[2] != c[3]))
        return false;
    // After the quad before it, nearly always settled by the first corners.
    const int32_t* p = q > 0 ? mesh->quads[q - 1] : nullptr;
    if (p && !(p[0] != c[0] ? p[0] < c[0] : std::lexicographical_compare(p + 1, p + 4, c + 1, c + 4)))
        return false;
    const int32_t* t0 = mesh->faces[2 * q];
    const int32_t* t1 = mesh->faces[2 * q + 1];
    return t0[0] == c[0] && t0[1] == c[1] && t0[2] == c[2] && t1[0] == c[0] && t1[1] == c[2] && t1[2] == c[3];
}

// The ordered faces, flags and quad records, handed to the mesh once the
// order is known whole and freed otherwise.
struct ordered_tables
{
    int32_t (*faces)[3] = nullptr;
    uint8_t* flags = nullptr;
    int32_t (*quad_tris)[2] = nullptr;
    int32_t (*face_quads)[2] = nullptr;
    ~ordered_tables()
    {
        lib_free(faces);
        lib_free(flags);
        lib_free(quad_tris);
        lib_free(face_quads);
    }
};
} // namespace

int32_t tri_mesh_order_quad_faces(tri_mesh* mesh, int32_t* face_map)
{
    const uint64_t nq = hvec_size(mesh->quads);
    const int32_t nf = mesh->numf;
    if (nf < 2 || uint64_t(nf) < 2 * nq || shvec_size(mesh->ngons) > 0 || sfc_is_per_face(mesh->sfcdata))
        return 0;
    lib_array<loose_entry> loose;
    lib_array<face_entry> group;
    ordered_tables out;
    if (!loose.reserve(size_t(nf) - 2 * nq) || !group.resize_for_overwrite(size_t(nf)))
        return -1;
    // The order is written straight into fresh tables, the mesh's own left
    // as they are until it is known whole.
    out.faces = static_cast<int32_t(*)[3]>(lib_malloc(size_t(nf) * sizeof(int32_t[3]) + 1));
    out.flags = static_cast<uint8_t*>(lib_malloc(size_t(nf) + 1));
    out.quad_tris = nq > 0 ? static_cast<int32_t(*)[2]>(lib_malloc(nq * sizeof(int32_t[2]))) : nullptr;
    out.face_quads = nq > 0 ? static_cast<int32_t(*)[2]>(lib_malloc(2 * nq * sizeof(int32_t[2]))) : nullptr;
    if (!out.faces || !out.flags || (nq > 0 && (!out.quad_tris || !out.face_quads)))
        return -1;
    for (int32_t f = int32_t(2 * nq); f < nf; ++f)
    {
        int32_t v[3] = {mesh->faces[f][0], mesh->faces[f][1], mesh->faces[f][2]};
        rotate_canonical(v, 3);
        loose.push_back({v[0], {v[1], v[2], f}}); // within the reserved room
    }
    std::sort(loose.begin(), loose.end());

    // The faces starting at one vertex at a time: its quads' triangles
    // and its loose triangles, in the sort's order.  Each quad is checked
    // as it is met, and each face lies in one quad at most, so its quad's
    // record follows the face order.
    size_t q = 0, t = 0, placed = 0, record = 0;
    const auto place = [&](int32_t v, const face_entry& face)
    {
        const int32_t old = face.old, at = int32_t(placed++);
        out.faces[at][0] = v;
        out.faces[at][1] = face.b;
        out.faces[at][2] = face.c;
        out.flags[at] = mesh->face_flags[old];
        face_map[old] = at;
        if (uint64_t(old) < 2 * nq)
        {
            out.face_quads[record][0] = at;
            out.face_quads[record++][1] = old / 2;
        }
    };
    while (q < nq || t < loose.size())
    {
        const int32_t v = q < nq && (t == loose.size() || mesh->quads[q][0] <= loose[t].a) ? mesh->quads[q][0]
                                                                                            : loose[t].a;
        // The quads starting at v, each checked as it is met.
        const size_t first = q;
        for (; q < nq && mesh->quads[q][0] == v; ++q)
            if (!written_from_quad(mesh, q))
                return 0;
        // Most vertices start one quad and no loose triangle: its two
        // triangles then differ in their second corner already, c1 != c2.
        if (q == first + 1 && (t == loose.size() || loose[t].a != v))
        {
            const int32_t* c = mesh->quads[first];
            const face_entry low{c[1], c[2], int32_t(2 * first)}, high{c[2], c[3], int32_t(2 * first + 1)};
            place(v, c[1] < c[2] ? low : high);
            place(v, c[1] < c[2] ? high : low);
            continue;
        }
        size_t n = 0;
        for (size_t k = first; k < q; ++k)
        {
            const int32_t* c = mesh->quads[k];
            group[n++] = {c[1], c[2], int32_t(2 * k)};
            group[n++] = {c[2], c[3], int32_t(2 * k + 1)};
        }
        for (; t < loose.size() && loose[t].a == v; ++t)
            group[n++] = loose[t].rest;
        for (size_t i = 1; i < n; ++i)
            for (size_t j = i; j > 0 && group[j] < group[j - 1]; --j)
                std::swap(group[j - 1], group[j]);
        for (size_t i = 0; i < n; ++i)
        {
            if (i > 0 && group[i].b == group[i - 1].b && group[i].c == group[i - 1].c)
                return 0;
            place(v, group[i]);
        }
    }
    assert(placed == size_t(nf));
    for (uint64_t i = 0; i < nq; ++i)
    {
        const int32_t a = face_map[2 * i], b = face_map[2 * i + 1];
        out.quad_tris[i][0] = std::min(a, b);
        out.quad_tris[i][1] = std::max(a, b);
    }
    lib_free(mesh->faces);
    lib_free(mesh->face_flags);
    lib_free(mesh->quad_tris);
    lib_free(mesh->face_quads);
    mesh->faces = std::exchange(out.faces, nullptr);
    mesh->face_flags = std::exchange(out.flags, nullptr);
    mesh->quad_tris = std::exchange(out.quad_tris, nullptr);
    mesh->face_quads = std::exchange(out.face_quads, nullptr);
    assert(tri_mesh_faces_canonical(mesh));
    return 1;
}
