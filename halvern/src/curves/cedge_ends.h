// Final points of segments and curved edges, and the records naming the ends
// of a curve.  A segment's evaluators give a local point; the chain
// pre_xform -> surface -> implicit scale -> xform -> fixed z turns it into the
// point the rest of the library sees.
#pragma once

#include "curves/cedge_point_rec.h"
#include "numerics/geom.h"

struct cedge;
struct typed_data;

// The surface in whose (u, v) plane a segment with comp set lies: its
// sfcdata, or for an INTERSECTION segment surface comp of two, the third of
// three; null without surface data or for a list of another length.
const typed_data* cedge_seg_carrier(const cedge* seg);

// The final point of a local point (x, y, z) of the segment.  A segment on a
// surface (comp set) without surface data gives (+inf, +inf, +inf).
point3 cedge_transform_point(const cedge* seg, double x, double y, double z);
// The local point at the segment parameter t through the whole chain.
point3 cedge_seg_point_final(const cedge* seg, double t);
// The local point at t with only the pre_xform applied.
point3 cedge_seg_point_pre_xform(const cedge* seg, double t);

// Final start and end points of the cedge any segment of which is given, and
// of one segment itself.  Null gives (0, 0, 0).
point3 cedge_start_point(const cedge* c);
point3 cedge_end_point(const cedge* c);
point3 cedge_seg_start_point(const cedge* seg);
point3 cedge_seg_end_point(const cedge* seg);

// The stored end point of a segment as its local point: for an INTERSECTION
// segment given in a parameter plane (planar or comp 1 or 2), the (u, v, 0)
// of that surface at the end.
point3 cedge_seg_local_end(const cedge* seg, int end);

// The record of the start with the final point (t the head's t_start, 0 for
// an empty range), and with the stored local point.  Null: a record whose
// first coordinate is +inf.
cedge_point_rec cedge_start_pt(const cedge* c);
cedge_point_rec cedge_start5(const cedge* c);
// The record of the end with the final point: spare 1, t the last
// segment's t_end (1 for an empty range), seg its index.  Null: a record
// whose first coordinate is +inf.
cedge_point_rec cedge_end_pt(const cedge* c);
// The record of the end with the stored local point of the last segment:
// spare 1, t its t_end (1 for an empty range), seg its index.  Null: a
// record whose first coordinate is +inf, with a warning.
cedge_point_rec cedge_end5(const cedge* c);
