/*
 * Marks the corners of the listed faces in one byte per vertex, then reads the marks in ascending
 * vertex order, as a compact list or as a map from vertex to list position. Both results rest on
 * the same marking, so for equal arguments list[map[v]] is v wherever map[v] is not -1. Repeated
 * faces and shared corners change nothing.
 */
#include "conversion/face_vertex_subset.h"

#include "mesh/tri_mesh.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>

namespace
{
// One byte per vertex, set for the corners of the listed live faces.  False
// for a face outside the mesh, a bad count or no memory.
bool flag_used_vertices(const tri_mesh* mesh, const int32_t* faces, int32_t count, lib_array<uint8_t>& used,
                        const char* caller)
{
    // Null face arrays pass when numf is 0: the range test below then refuses a listed face before
    // either array is read.
    if (!mesh || count < 0 || (count > 0 && !faces) || mesh->numv < 0 ||
        (mesh->numf > 0 && (!mesh->faces || !mesh->face_flags)))
    {
        print_warning("%s(): invalid face list\n", caller);
        return false;
    }
    if (!used.resize(size_t(mesh->numv), 0))
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t f = faces[i];
        if (f < 0 || f >= mesh->numf)
        {
            print_warning("%s(): face %d is not in the mesh\n", caller, f);
            return false;
        }
        // Skipped before its corners are read, so a bad index in a deleted face does not fail the
        // call.
        if (mesh->face_flags[f] == FACE_DELETED)
            continue;
        for (const int32_t v : mesh->faces[f])
        {
            if (v < 0 || v >= mesh->numv)
            {
                print_warning("%s(): face %d names a vertex outside the mesh\n", caller, f);
                return false;
            }
            used[size_t(v)] = 1;
        }
    }
    return true;
}
} // namespace

int32_t* face_subset_vertices(const tri_mesh* mesh, const int32_t* faces, int32_t count)
{
    lib_array<uint8_t> used;
    if (!flag_used_vertices(mesh, faces, count, used, "face_subset_vertices"))
        return nullptr;
    // Marks are exactly 0 or 1, so this count matches the writes in the loop below.
    const auto n = uint64_t(std::count(used.begin(), used.end(), uint8_t(1)));
    auto list = static_cast<int32_t*>(shvec_new(n, sizeof(int32_t)));
    if (!list)
        return nullptr;
    uint64_t k = 0;
    for (int32_t v = 0; v < mesh->numv; ++v)
        if (used[size_t(v)])
            list[k++] = v;
    return list;
}

int32_t* face_subset_vertex_map(const tri_mesh* mesh, const int32_t* faces, int32_t count)
{
    lib_array<uint8_t> used;
    if (!flag_used_vertices(mesh, faces, count, used, "face_subset_vertex_map") || mesh->numv == 0)
        return nullptr;
    auto map = static_cast<int32_t*>(array4_new(mesh->numv));
    if (!map)
        return nullptr;
    int32_t next = 0;
    // With five vertices and marks on 1, 3 and 4, the map is -1, 0, -1, 1, 2.
    for (int32_t v = 0; v < mesh->numv; ++v)
        map[v] = used[size_t(v)] ? next++ : -1;
    return map;
}
