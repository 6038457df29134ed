// What the OBJ readers share beyond the statement text: polygons
// triangulated in their least-squares plane, and per-face materials found
// again after the face cleanup.
#pragma once
#include "halvern.h"
#include <cstdint>

// A triangle as written, kept to find its material after the face cleanup.
struct written_face
{
    int32_t v[3];
    int32_t material;
};

// Triangles of the polygon whose n corners are the listed points of verts
// (three doubles each), in the polygon's least-squares plane; null (with
// the triangulator's message) for a polygon that cannot be triangulated.
int32_t (*triangulate_polygon(const double* verts, const int32_t* v, int32_t n))[3];

// An shvec with the material of each final face of the mesh, found by its
// corners among the written faces; -1 for none.  Null when memory runs out.
int32_t* materials_of_faces(const tri_mesh* mesh, const written_face* written, int32_t count);
