// Semi-sharp creases turned into geometry: thin layers of quads beside
// every creased edge, closer to the crease the sharper it is.
#pragma once

#include "halvern.h"

#include <cstdint>

// Inserts the layers into an all-quad mesh (edge table, vertex lists and
// quad tables built) and forgets its crease records.  *face_map (optional)
// receives an shvec with, per face of the result, the face it lies in
// before the call.  0 (also for a mesh without creases), or -1 for a crease
// configuration the layers cannot follow (with a message) or when memory
// runs out.  On success the mesh is all quads (kind 2, format 1), without
// colours or creases, with its tables rebuilt; where the mesh has normals,
// the crease vertices and their neighbours have fresh ones, a layer vertex
// the normal of its crease vertex, every other vertex the normal it had (a
// mesh without normals is left without).
int32_t insert_layers_around_semisharp_creases(tri_mesh* mesh, int32_t** face_map);
// The same for a mesh the caller has made or checked itself (tri_mesh_check
// with CHECK_TRIANGLES | CHECK_QUAD_TABLES | CHECK_VERT_FACES | CHECK_EDGES)
// and kept sound since: the walk over the whole mesh is left out.
// *tables_carried (optional) is set when the result's order and tables were
// read off its quads as written: then no two of its faces are alike, no
// side lies on a quad's diagonal, and faces, quads and tables are exactly
// what the sort and the builds would leave.  With tables_built the caller
// vouches that the mesh's faces, quads and tables are such a result too:
// its tables are then patched round the replaced quads instead of made
// again.
int32_t insert_layers_around_semisharp_creases_of_checked_mesh(tri_mesh* mesh, int32_t** face_map,
                                                               bool* tables_carried = nullptr,
                                                               bool tables_built = false);

// The weight of the layer vertex on an edge, by the sharpness of its crease:
// 1 / (s + 1)^1.5.
double crease_layer_weight(double sharpness);

// End directions d[0..5] (unit, pointing along p1 - p0) of the curve that
// guides a crease end's layer vertices from p0 to p1, and its plane (unit
// normal, offset): the plane through the chord and the normals' mean.
void conic_end_directions(double plane[4], const double ends[6], const double normals[6], double directions[6]);

// The point at parameter w of that guide: a cubic Hermite curve in the
// guide's own frame from p0 to p1 along the end directions.  False (point
// unset) when the frame cannot be made.
bool crease_guide_point(double out[3], const double ends[6], const double normals[6], double w);
