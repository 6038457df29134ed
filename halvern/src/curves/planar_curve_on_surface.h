// The plane curve on a surface: a FUNCTION segment that follows the cut of
// a plane through a surface.  Its evaluation callbacks belong to the
// trimming code, which installs the point callback here so that the curve
// code can recognise such segments; until then none is recognised.
#pragma once

#include <cstdint>

class byte_sink;
class byte_source;
struct cedge;
struct tri_mesh;

// The callbacks' data record (152 bytes, also its file image).
struct planar_curve_on_surface_data
{
    tri_mesh* mesh;       // its sfcdata is the surface
    double start_uv[2];   // (u, v) of the segment's start
    double origin[3];     // frame origin on the surface
    double axis1[3];      // first axis
    double axis2[3];      // second axis, along which the parameter runs
    double run_length;    // the parameter is the distance along axis2 over this length
    double start_offset;  // the segment's start parameter
    double plane[4];      // a x + b y + c z + d = 0
    double reserved;
};
static_assert(sizeof(planar_curve_on_surface_data) == 152);

using cedge_point_fn = void (*)(double* out, double t, void* data);

void set_planar_curve_on_surface_fn(cedge_point_fn f);
// The data record when seg is a FUNCTION segment whose point callback is the
// installed one, else null.
planar_curve_on_surface_data* planar_curve_on_surface_of(const cedge* seg);

// The (u, v) on the carrying surface of the plane curve at its parameter t:
// installed by the trimming code with the callbacks.  false when none is
// installed or the callback's iteration fails.
using planar_curve_uv_fn = bool (*)(double uv[2], double t, const planar_curve_on_surface_data* data);
void set_planar_curve_on_surface_uv_fn(planar_curve_uv_fn f);
bool planar_curve_on_surface_uv(double uv[2], double t, const planar_curve_on_surface_data* data);

// The record's data callbacks: the record and its mesh, released or copied
// whole (a mesh that cannot be copied leaves the copy without one; null for
// null or no memory).
void planar_curve_on_surface_data_free(void* data);
void* planar_curve_on_surface_data_copy(const void* data);
// Write: the int32 152, the record (its first word 1 when a mesh follows,
// 0 when there is none, never the address), then the mesh in the binary
// mesh form.  Read: the same into a 152-byte buffer, the mesh at nesting
// depth + 1 with its edge table built.  0, or -1 (nothing written for a
// mesh the binary form cannot hold; a buffer of another size, a damaged
// stream or no memory: the buffer then owns no mesh).
int32_t planar_curve_on_surface_data_write(byte_sink& out, const void* data);
int32_t planar_curve_on_surface_data_read(byte_source& in, void* buffer, int32_t size, int32_t depth);
// Whether the record's mesh can be written, so that a cedge holding it is
// refused before anything is written.
bool planar_curve_on_surface_data_storable(const void* data);
