// Checks and steps run on a crease sector before and between its
// refinement steps: extraordinary vertices too close together, one
// refinement step with a face map or a face subset, composed face maps and
// the vertices a face list leaves out.
#pragma once

#include "halvern.h"

#include <cstdint>

// 1 when two irregular vertices (interior with quad valence other than 4,
// boundary with quad valence 3 or more) share an edge or lie at opposite
// corners of a quad, or two one-quad corners (boundary vertices with two
// neighbours) share an edge; else 0.  -1 for a bad mesh.  Needs the edge
// table, vert_faces and face_quads.
int32_t quad_mesh_irregular_vertices_adjacent(const tri_mesh* mesh);
// The same for a mesh the caller has made or checked itself (tri_mesh_check
// with CHECK_TRIANGLES | CHECK_VERT_FACES | CHECK_EDGES | CHECK_QUAD_TABLES).
int32_t quad_mesh_irregular_vertices_adjacent_of_checked_mesh(const tri_mesh* mesh);

// One subdivision step: the new faces of the face subset (ascending shvec,
// or null) in *image and the face each new face lies in in *face_map (each
// when asked for); keep non-zero passes every vertex as a corner that stays
// in place; normals as for subdivide_mesh_once.  Null when the step fails
// or memory runs out.
tri_mesh* quad_mesh_refine(tri_mesh* mesh, const int32_t* faces, int32_t** image, int32_t keep, int32_t** face_map,
                           bool normals = true);
// The same for a mesh the caller has made or checked itself, with the
// result's quad adjacency, valences and the word on its tables when asked
// for, as for subdivide_mesh_once_of_checked_mesh.
tri_mesh* quad_mesh_refine_of_checked_mesh(tri_mesh* mesh, const int32_t* faces, int32_t** image, int32_t keep,
                                           int32_t** face_map, bool normals = true,
                                           int32_t (**adjacency)[4] = nullptr, int32_t** valences = nullptr,
                                           bool* tables_built = nullptr);

// One subdivision step with the face map of the new mesh (new face -> face
// it lies in); keep non-zero passes every vertex as a corner that stays in
// place.  Null when the step fails or memory runs out.
tri_mesh* quad_mesh_refine_with_face_map(tri_mesh* mesh, int32_t keep, int32_t** face_map);
// One subdivision step that also lists the new faces of a face subset
// (image, when both are given).
tri_mesh* quad_mesh_refine_with_face_subset(tri_mesh* mesh, const int32_t* faces, int32_t** image,
                                            int32_t keep);

// first[second[i]] for every entry of second (-1 where second is negative
// or names no entry of first); first is consumed, second only read.  Both
// null: null; first null: a copy of second; second null: first.  Null when
// memory runs out (first is then released).
int32_t* face_map_compose(int32_t* first, const int32_t* second);

// The vertices that no listed face (ascending shvec, or null for none)
// uses, ascending, as an shvec; null for a bad mesh or list, or no memory.
int32_t* tri_mesh_vertices_outside_faces(const tri_mesh* mesh, const int32_t* faces);
