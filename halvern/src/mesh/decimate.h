// Quadric-error decimation: repeated edge collapses, cheapest first, until
// a mesh has a target number of faces.
#pragma once

#include "halvern.h"

#include <cstdint>

// What collapsing one edge would give.
struct edge_collapse_eval
{
    double cost;        // error / (shape x normal), lower is better
    double shape;       // P: worst shape of the moved faces, capped
    double normal;      // Q: (1 + worst cosine between old and new face normals) / 2
    double error;       // O: quadric error at the new position, floored
    double position[3]; // where the kept vertex goes
    int32_t keep;       // the vertex that stays
    int32_t remove;     // the vertex that goes
    int32_t color;      // the kept vertex's new packed colour
};

// Evaluates collapsing the pair (kept vertex low, removed vertex high) with
// per-vertex quadrics (16 doubles each, row by row).  shape_cap bounds the
// shape factor (sin(2x) / 2 for the angle x of a right triangle); error_floor
// bounds the error from below.
void edge_collapse_cost(edge_collapse_eval* out, const double* quadrics, uint64_t pair, const tri_mesh* mesh,
                        int32_t check_normals, int32_t check_link, double shape_cap, double error_floor);
// out[i] = sum over j of M[4 j + i] w[j].
void mat4_mul_vec4(double out[4], const double m[16], const double w[4]);

// Collapses edges of the triangle mesh until at most target faces remain,
// the cheapest collapse costs 1e100 or more, or no candidate is left, then
// rebuilds the derived data.  interior_only never moves a boundary vertex;
// check_normals penalises collapses that turn faces; check_link refuses
// collapses that would pinch the surface; angle is the smallest angle (in
// radians) below which a right triangle counts as badly shaped.  The mesh,
// or null for an invalid mesh or when memory runs out (the mesh is then as
// it was, or rebuilt after the collapses already made).
tri_mesh* tri_mesh_decimate(tri_mesh* mesh, int32_t target, int32_t interior_only, int32_t check_normals,
                            int32_t check_link, double angle);
