#pragma once

// Raw B-spline surface records laid out in one block of caller memory, for
// code that fills many small surfaces without allocating (the tessellator's
// patches). The kernel keeps counts as last indices: a surface with n control
// points in u has lastU = n − 1.
//
// Layout: the header, then the lastKnotU + 1 knots in u, the lastKnotV + 1
// knots in v and the (lastU + 1)·(lastV + 1) homogeneous control points
// (w·x, w·y, w·z, w), u running fastest; all doubles.

#include <cstddef>

struct NLibSurface;

struct IwGwSurfaceHeader
{
    long lastU = 0, lastV = 0;
    long degreeU = 0, degreeV = 0;
    long lastKnotU = 0, lastKnotV = 0;
};

// The byte size of a record of these last indices; 0 when one is negative.
std::size_t my_compute_nurb_surface_size(long lastU, long lastV, long lastKnotU, long lastKnotV);
// Lays a record out in `block` (at least the size above): the header set, knots
// and points zero, weights 1.
void my_init_nurb_surface_memory(void* block, long lastU, long lastV, long degreeU, long degreeV,
                                 long lastKnotU, long lastKnotV);

double* GwSurfaceKnotsU(IwGwSurfaceHeader* record);
double* GwSurfaceKnotsV(IwGwSurfaceHeader* record);
double* GwSurfacePoints(IwGwSurfaceHeader* record);

// The record as a fitting-library surface (rational when a weight is not 1).
void GwSurfaceToNLib(const IwGwSurfaceHeader& record, NLibSurface& surface);
