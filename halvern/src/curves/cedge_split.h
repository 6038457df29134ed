// Splitting a curved edge at a point on it.
#pragma once

struct cedge;
struct cedge_point_rec;

// Cuts the cedge (its head) at the point (seg, t and point of the record)
// into the curve before it and the curve after it, written to the places
// that are given (a null place: that part is not kept).  At a joint between
// two segments (the final points agreeing within tol per coordinate, or
// exactly for tol 0; the ends of the curve are not joints) whole segments
// are copied; otherwise the segment holding the point becomes two.  The
// input is unchanged; when memory runs out every given place is null.
void cedge_split(const cedge* head, const cedge_point_rec& pt, cedge** before, cedge** after, double tol);
void cedge_split_default_tol(const cedge* head, const cedge_point_rec& pt, cedge** before, cedge** after);
