// The (u, v) of a curve's ends kept in the surface record it lies on.
#pragma once

struct cedge;

// For a segment with comp set and surface data of its own: its record's
// vertex_uv becomes the segment's two end points (x, y), each through its
// pre_xform, and the record's version 5.  Nothing for a null segment, one
// without surface data, with comp 0 or of type
// INTERSECTION (whose surface data is a list of surfaces).  0, or -1 when memory runs out (the
// record is then unchanged).
int seg_sfcdata_set_end_uv(cedge* seg);
