// Conversion of one all-quad mesh into B-spline surfaces: bigpatches of
// regular quads become uniform bicubic surfaces; the quads around
// extraordinary vertices get degree-6 patches, as Bezier records
// (bigpatch type 0) or joined into their bigpatches' surfaces (type 1).
#pragma once

#include "halvern.h"

#include <cstdint>

// Progress callback: (done, total); a non-zero answer cancels.
using quad_progress_fn = int32_t (*)(int32_t done, int32_t total);

// Converts the mesh (its triangles paired into quads) with bigpatch type 0
// or 1.  excluded_vertices
// seed no bigpatch and get no patch; excluded_faces are kept out of the
// neighbourhoods of extraordinary vertices (both ascending shvecs, or
// null).  Progress runs from progress_base to progress_base +
// progress_range, reported with progress_total.  With face_values (one per
// triangle; negative: none), *surface_values receives one value per
// surface.  The mesh keeps its quads in canonical order, its edge table and
// face_quads; its surface data, colours, values and vectors are released.
//
// Result: an shvec of records, owned by the caller; null on failure, when
// no surface could be made, or on a cancel (everything built is released).
// Quads that get no surface are named in a warning.
iges_bspline_sfc** convert_quadmesh_to_curved_surface(tri_mesh* mesh, const int32_t* excluded_vertices,
                                                      const int32_t* excluded_faces, int32_t bigpatch_type,
                                                      quad_progress_fn progress_cb, int32_t progress_base,
                                                      int32_t progress_range, int32_t progress_total,
                                                      const int32_t* face_values, int32_t** surface_values);
// The same for a mesh the caller has made or checked itself (tri_mesh_check
// with CHECK_TRIANGLES | CHECK_QUAD_TABLES) and kept sound since: the walk
// over the whole mesh is left out.  adjacency: the quad_adjacency table of
// the mesh's quads as they stand, side-exact, when the caller has it (a
// refinement writes it from its sub-quads); read only while the quads need
// neither rotating nor sorting and the edge table is current, else made
// afresh.
// With it the caller vouches for the tables it made along with it (the
// face-to-quad table, the vertex-face lists, an edge table without quad
// diagonals): they are kept without being checked or rebuilt.  valences:
// the quad_valences of the mesh, read along with the adjacency and only
// then (null: counted afresh).  tables_built: the caller vouches that the
// quads stand in canonical order (each from its smallest corner, ascending)
// and the tables above are exactly what the sort and the builds leave, as a
// refinement that wrote them from its sub-quads or a hole ring leaves them;
// none of them is then walked to see it.
iges_bspline_sfc** convert_quadmesh_of_checked_mesh(tri_mesh* mesh, const int32_t* excluded_vertices,
                                                    const int32_t* excluded_faces, int32_t bigpatch_type,
                                                    quad_progress_fn progress_cb, int32_t progress_base,
                                                    int32_t progress_range, int32_t progress_total,
                                                    const int32_t* face_values, int32_t** surface_values,
                                                    const int32_t (*adjacency)[4] = nullptr,
                                                    const int32_t* valences = nullptr, bool tables_built = false);

// The same conversion with bigpatch type 0, handed out as polynomial patches:
// an hvec of patch records (three coefficient nets x, y, z over [0, 1]^2,
// conversion/coefficient_nets.h), one per quad of each bicubic surface (its
// knot span) and one per extraordinary patch, in the records' order;
// *surface_values (with face_values) one value per patch.  Null as above.
double*** convert_quadmesh_to_coefficient_patches(tri_mesh* mesh, const int32_t* excluded_vertices,
                                                  const int32_t* excluded_faces, quad_progress_fn progress_cb,
                                                  int32_t progress_base, int32_t progress_range,
                                                  int32_t progress_total, const int32_t* face_values,
                                                  int32_t** surface_values);
