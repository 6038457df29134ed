// One Catmull-Clark step with sharp and semi-sharp creases: quads, n-gons
// and plain triangles of a triangle mesh become an all-quad mesh.
#pragma once

#include "halvern.h"

#include <cstdint>

// The new mesh of one subdivision step, or null (empty mesh, a vertex with
// more than two boundary or creased edges, a face list that holds only part
// of a quad or n-gon, a failing rebuild, no memory).  The input needs its
// edge table and vertex-face lists; it is changed only by pruning stale
// neighbour lists and by building its face-to-quad table when missing.
//
// Vertices of the result: the old ones (new positions), then the face
// points of the quads, of the n-gons and of the plain triangles (ascending),
// then one edge point per edge of the input's edge table.
//
// faces / out_faces: a counted list of input triangles (every triangle of
// each quad and n-gon it touches) and, when both are given, the new counted
// list of the result triangles that come from them.  corners: ascending
// counted list of boundary vertices with two neighbours that stay in place.
// face_map: when given, the counted list of the input triangle each result
// triangle comes from (the first triangle of its quad or n-gon).  Without
// normals the result's normals are left 0: a step inside a longer chain
// whose later steps make their own saves computing them.
tri_mesh* subdivide_mesh_once(tri_mesh* mesh, const int32_t* faces, int32_t** out_faces, const int32_t* corners,
                              int32_t** face_map, bool normals = true);
// The same for a mesh the caller has made or checked itself (tri_mesh_check
// with CHECK_TRIANGLES | CHECK_QUAD_TABLES | CHECK_VERT_FACES | CHECK_EDGES)
// and kept sound since: the walk over the whole mesh is left out.  Without
// normals the result's normals are left unwritten, not 0: for a step in a
// chain whose later steps write every normal they read before reading it.
// adjacency: when given, the result's quad_adjacency table (lib_free), which
// the step writes from its sub-quads, side-exact (see quad_adjacency); null
// where it cannot vouch for the structure (a face naming a corner twice, an
// edge on more than two faces, a vertex past the neighbour limit) or on
// failure.  valences: when given along with adjacency, the result's
// quad_valences (lib_free), handed out with the adjacency, else null.
// *tables_built (optional) is set when the step wrote the result's
// tables from its sub-quads, under the adjacency's guarantee: then faces
// and quads are in canonical order, no two faces alike, no side on a
// quad's diagonal, and every table exactly what the sort and the pruned
// builds would leave.
tri_mesh* subdivide_mesh_once_of_checked_mesh(tri_mesh* mesh, const int32_t* faces, int32_t** out_faces,
                                              const int32_t* corners, int32_t** face_map, bool normals = true,
                                              int32_t (**adjacency)[4] = nullptr, int32_t** valences = nullptr,
                                              bool* tables_built = nullptr);

// The sharpness that the creases around end v of the creased edge (a, b)
// contribute to the halves of that edge: the average of the other finite
// creases at v; next to a boundary with no such crease, the edge's own
// sharpness; -infinity when v has neither (the half at v then goes).
double crease_sharpness_at_vertex(const tri_mesh* mesh, int32_t a, int32_t b, int32_t v);
