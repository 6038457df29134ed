// Re-reading a curve drawn in a plane as a curve in the parameter plane of a
// surface: each segment's local x and y become (u, v), and its points are
// the surface's points there.
#pragma once

#include <cstdint>

struct cedge;
struct sfcdata;

// Moves the segment's xform in front of the surface: the pre_xform becomes
// the xform after the old pre_xform, and the xform goes.  Allocates nothing.
void cedge_seg_xform_to_pre(cedge* seg);

// Puts the cedge onto a copy of surface (null: onto no surface).  Every
// segment's caches are cleared and its xform acts on (u, v) from then on.
// Without INTERSECTION segments every segment gets comp 1, planar 0 and one
// shared copy of the surface; with some, those segments take comp from their
// planar and keep their surface lists, and every other segment gets a copy
// of its own.  Surface records the cedge owned before are released.
// 0, or -1 for a null or non-head cedge or when memory runs out (the cedge
// then unchanged).
int32_t cedge_put_on_surface(cedge* head, const sfcdata* surface);
// The same onto a surface the cedge borrows (sfcdata_shared 1), as curves on
// the edges of a mesh borrow the mesh's surface.  Allocates nothing.
void cedge_borrow_surface(cedge* head, sfcdata* surface);
