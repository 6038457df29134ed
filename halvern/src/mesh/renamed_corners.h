// The tables of a mesh after the corners of a few faces were renamed (a cut
// giving vertices new copies), carried over instead of rebuilt: on a large
// mesh only the sides at the renamed vertices change, while a rebuild sorts
// every side again.
#pragma once

#include "halvern.h"

#include <cstddef>
#include <cstdint>

// For a mesh passing tri_mesh_check with CHECK_TRIANGLES.
// The mesh's edges, nume and face_edges are a table of its faces before
// some corners at the listed vertices were renamed to new vertices (from
// old_numv on); faces lists every face at a listed vertex before the
// renaming, renamed or not (repeats allowed).
// Leaves the mesh as tri_mesh_sort_faces (no face map),
// tri_mesh_build_vertex_faces and tri_mesh_build_edges_pruned would: the
// edges no renamed vertex ends are kept, the sides at renamed vertices
// keyed again and merged in, and the result is checked side by side, the
// full build taken wherever a check fails.  Without vertex_lists, for a
// caller that reads none, vert_faces are left out (released, the flag
// cleared) and so are the carried tables' vert_verts and edge_faces (see
// tri_mesh_build_carried_edges_pruned).  False when memory runs out or a
// build fails.
// *carried (optional) is set where the tables were carried and passed
// every check (tri_mesh_build_carried_edges_pruned's *carried).
// before (optional): tables of the mesh before the renaming that it has
// no block of its own for, read where they lie (the caller need not copy
// them); what the carry and the sort make of them goes to blocks of the
// mesh's own, and the full builds make their own where the carry is
// declined.
struct tables_before_renaming
{
    const int32_t (*rows)[3] = nullptr;      // face_edges
    const int32_t (*edges)[2] = nullptr;     // the keys, nume still their count
    const int32_t (*quad_tris)[2] = nullptr; // the quads' triangles
};
bool tri_mesh_sort_renamed(tri_mesh* mesh, const int32_t* faces, size_t nfaces, const int32_t* vertices,
                           size_t nvertices, int32_t old_numv, bool vertex_lists = true, bool* carried = nullptr,
                           const tables_before_renaming& before = {});
