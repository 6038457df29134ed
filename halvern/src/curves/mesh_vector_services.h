// Services beside the curved-edge code: one bounding box for all meshes of
// a mesh vector, one placement applied to all of them, the straight edge curve along a boundary of a mesh's
// lofted surface, and the release of an IGES entity list.
#pragma once

#include "halvern.h"

#include <cstdint>

struct cedge;
struct sfcdata;

// Refreshes every mesh's box (vertices, instances and edge curves), takes
// their union, raises each axis shorter than 0.001 of the longest finite
// one by half of it, and writes the result into every mesh and to out (x
// min, x max, y min, y max, z min, z max).  A null or empty vector leaves
// the empty box (+inf minimums, -inf maximums) and touches no mesh.
void tmeshv_common_bbox(double out[6], tri_mesh* const* meshes);

// Applies the placement m (12 values, as tri_mesh_transform takes them) to
// every mesh of the vector in order, with what each carries; a null vector
// or entry is passed over.  0, or -1 when a mesh could not be moved (the
// meshes after it are still moved).
int32_t tmeshv_apply_instances(tri_mesh* const* meshes, const double m[12]);

// For a mesh whose surface is a lofted one (codes 30 and 32): the first
// edge curve whose head is straight and whose ends both lie on the boundary
// v = b of the parameter plane, b = 0 when sfc equals the surface of the
// loft's first curve, 1 when it equals that of the second.  Null otherwise.
cedge* tri_mesh_find_lofted_boundary_edge(const tri_mesh* mesh, const sfcdata* sfc);

// An entity of an IGES file as the reader lists it; the type tells the
// layout of its record.
struct iges_entity_header
{
    int32_t type; // IGES entity type number
};

struct iges_entity_list
{
    int32_t count;
    iges_entity_header* headers; // count headers
    void** records;              // count records by type; null allowed (type 127: a cedge)
};

// Releases every record with what it owns by its type, then the two arrays
// (not the list record itself, which the reader may hold by value).
void iges_entity_list_free(iges_entity_list* list);
