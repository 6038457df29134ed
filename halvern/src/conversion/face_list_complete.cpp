/*
 * Copies the list, appends the other triangles of each listed triangle's quad or n-gon, then
 * sorts, removes repeats and swaps the result in for the old list.
 */
#include "conversion/face_list_complete.h"

#include "conversion/quad_topology.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>

namespace
{

int32_t ngon_of(const tri_mesh* m, int32_t f)
{
    const uint64_t n = shvec_size(m->ngon_faces);
    const int32_t(*records)[2] = m->ngon_faces;
    const auto* end = records + n;
    // The binary search relies on the records ascending by triangle.
    const auto* it = std::lower_bound(records, end, f, [](const int32_t* r, int32_t key) { return r[0] < key; });
    return it != end && (*it)[0] == f ? (*it)[1] : -1;
}

} // namespace

int32_t face_list_add_quad_ngon_triangles(int32_t** list, const tri_mesh* mesh)
{
    const int32_t* in = *list;
    const uint64_t n = shvec_size(in);
    const int32_t nquad = int32_t(hvec_size(mesh->quads));
    lib_array<int32_t> out;
    if (!out.assign(in, n))
        return -1;
    // Walks the input, not out, so appended triangles are not expanded in turn.
    for (uint64_t i = 0; i < n; ++i)
    {
        const int32_t f = in[i];
        const int32_t q = quad_of_face(mesh, nquad, f);
        // A triangle found in a quad is not looked up among the n-gons.
        if (q >= 0 && mesh->quad_tris)
        {
            for (int k = 0; k < 2; ++k)
                if (mesh->quad_tris[q][k] >= 0 && mesh->quad_tris[q][k] != f && !out.push_back(mesh->quad_tris[q][k]))
                    return -1;
            continue;
        }
        const int32_t g = ngon_of(mesh, f);
        if (g < 0 || !mesh->ngon_tris || g >= int32_t(shvec_size(mesh->ngons)) || !mesh->ngon_tris[g])
            continue;
        for (int64_t t = 0; t < int64_t(shvec_size(mesh->ngons[g])) - 2; ++t)
            if (mesh->ngon_tris[g][t] != f && !out.push_back(mesh->ngon_tris[g][t]))
                return -1;
    }
    // Two listed triangles of one quad add each other: {2, 3} grows to {2, 3, 3, 2} and comes back
    // to {2, 3}.
    std::sort(out.begin(), out.end());
    out.truncate(size_t(std::unique(out.begin(), out.end()) - out.begin()));
    auto result = static_cast<int32_t*>(shvec_new(out.size(), sizeof(int32_t)));
    if (!result)
        return -1;
    std::copy(out.begin(), out.end(), result);
    // in points at the old list, so it is released only once the new one is filled; every earlier
    // failure leaves it untouched.
    shvec_free(*list);
    *list = result;
    return 0;
}
