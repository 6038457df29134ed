// A new mesh from a chosen subset of another mesh's faces.
#pragma once

#include "halvern.h"

#include <cstdint>

// The listed faces (an shvec of ascending face indices; null or empty gives
// an empty mesh) as a mesh of their own, with compact vertex numbering and
// every optional block that can be restricted to them.  vertex_map, when
// given, receives the source index of each new vertex.  The source gains its
// face_quads table when it has quads without one.  Null when memory runs out.
tri_mesh* tri_mesh_extract_faces(tri_mesh* source, const int32_t* faces, int32_t* vertex_map);

// The same for a source whose caller has checked it (tri_mesh_check with
// CHECK_TRIANGLES | CHECK_QUAD_TABLES) and kept it sound since: the walk
// over the whole source is left out, so that cutting many small parts out
// of one large mesh costs what the parts cost.  The face list is still checked.
// With pruned_neighbours a part that gets an edge table gets it as
// tri_mesh_build_edges_pruned builds it, for a caller that prunes anyway.
tri_mesh* tri_mesh_extract_faces_of_checked_mesh(tri_mesh* source, const int32_t* faces, int32_t* vertex_map,
                                                 bool pruned_neighbours = false);
// tri_mesh_extract_faces_of_checked_mesh(source, parts[i], nullptr,
// pruned_neighbours) into out[i] for each of the n face lists.  Lists that
// share no face and no vertex (the connected parts of a mesh) are numbered
// in one pass over the source, so that the parts cost what they hold;
// others are cut out one by one.  Parts numbered in one pass read each
// face's quad off the source's quad_tris, so that the source gains a
// face_quads table only where it has neither.  With face_lists_current
// the source's vert_faces are current (as tri_mesh_build_vertex_faces
// leaves them) and the parts' are read off them.
// With source_tables_read the source's edge tables are ones
// tri_mesh_build_carried_edges_pruned read off (its *carried), unchanged
// since: parts numbered in one pass take them without checking them again
// (see part_edge_slots); tables_known (n entries, optional) then receives
// per part tri_mesh_build_part_edges_pruned's *tables_known (0 elsewhere).
// labels (optional) is for parts known to be the connected parts through
// shared corners of a mesh whose faces are all live: their numbering is
// then read off it instead of a walk over the lists.
struct part_labels
{
    const int32_t* part_of_face; // per face its part
    const int32_t* slot_of_face; // per face its place in its part's list
    const int32_t* part_of_vertex; // per vertex its part, -1 where no face uses it
};
void tri_mesh_extract_parts_of_checked_mesh(tri_mesh* source, int32_t* const* parts, uint64_t n, tri_mesh** out,
                                            bool pruned_neighbours = false, bool face_lists_current = false,
                                            bool source_tables_read = false, uint8_t* tables_known = nullptr,
                                            const part_labels* labels = nullptr);
