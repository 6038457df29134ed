// Surface records and the local frames their bodies carry: three axis
// images and an origin, 12 doubles.  A local point p maps to
// origin + p.x axis0 + p.y axis1 + p.z axis2, a local vector by the same sum
// without the origin.  The axes need not be unit or orthogonal.
#pragma once

#include "curves/typed_data.h"
#include "numerics/geom.h"

#include <cstdint>

// The parametric surface codes; the others are implicit or no surface.
enum sfc_type : uint16_t
{
    SFC_TORUS = 9,
    SFC_BSPLINE = 10,
    SFC_EXTRUSION = 17,
    SFC_COEFF_PATCH = 18,
    SFC_RATIONAL_PATCH = 19,
    SFC_HEIGHT_POLY = 20,
    SFC_REVOLUTION = 22,
    SFC_OFFSET = 23,
    SFC_CYL_BLEND = 27,
    SFC_RULED = 28,
    SFC_PATCH_GRID = 29,
    SFC_C2_LOFTED = 30,
    SFC_UBSPLINE = 31,
    SFC_C1_LOFTED = 32,
    SFC_CHUNK = 33,
    SFC_SWEPT = 34,
    SFC_SPHERE = 35,
    SFC_COEFF_PATCH_B = 36,
    SFC_CURVE_STRIP = 37,
    SFC_SMOOTHSTEP_BLEND = 38,
    SFC_IMPLICIT_POLY_PATCH = 39,
};

// A new record for the code, version 5 (6 with implicit set for the codes
// without a parametrisation), its body zero-filled; null when memory runs
// out.  Released with sfcdata_free.
sfcdata* sfcdata_new(uint32_t code);

// The surface code of a reference: the low 16 bits, so that a record whose
// version fills the high half still names its surface.
inline uint32_t surface_code(const typed_data* s)
{
    return s->code_word & 0xffff;
}

// The frame of a surface body, followed through nested offsets; null when
// the code has none or the body is missing.
const double* surface_frame(uint32_t code, const void* body);

point3 frame_point(const double* frame, point3 p);
point3 frame_vector(const double* frame, point3 v);
// Maps n vectors stored as consecutive triples in place; null v is ignored.
void frame_map_vectors(const double* frame, double* v, int n);
// Writes the point p to out, placed by the frame when apply is 1; d1 (two
// vectors) and, with d1, d2 (three) are mapped in place when apply is 1.
void frame_place(const double* frame, int apply, point3 p, double out[3], double* d1, double* d2);
// det(axis0, axis1, axis2): negative for a mirrored frame.
double frame_determinant(const double* frame);
