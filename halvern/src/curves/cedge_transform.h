// Moving, turning, scaling and mirroring curved edges in place by a
// 12-value affine map (axis images, then origin).  A curve that lies on a
// surface is moved by moving its surface.
#pragma once

struct cedge;

// Applies m to the cedge; null m or head: nothing.  0, or -1 when memory
// runs out (segments already treated keep their new maps).
int cedge_transform(cedge* head, const double m[12]);
// The same with the nine linear values and no translation.
int cedge_transform_linear(cedge* head, const double l[9]);
int cedge_translate(cedge* head, double tx, double ty, double tz);

// Composes m into the pre-map of segment i, for a segment on a surface
// (comp set) only; a LIN segment without a pre-map has its ends and
// tangents moved instead.  0, or -1 when memory runs out.
int cedge_seg_compose_pre_xform(cedge* head, int i, const double m[12]);
// Moves the points of segment i as they are stored, before any surface:
// for a segment on a surface its (u, v) (through the pre-map), otherwise its
// final points (through the map); a LIN segment without such a map has its
// ends and tangents moved.  Surface records stay as they are.  0, or -1
// when memory runs out (the segment then unchanged).
int cedge_translate_points(cedge* head, int i, const double m[12]);
// Bakes the segment's map into its own data for LIN, BIQUAD, PPOLY, RAT and
// BSPLINE segments and releases it; other types keep their map.
void cedge_seg_apply_xform(cedge* seg);
