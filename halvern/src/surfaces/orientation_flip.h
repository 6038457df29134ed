// Turning a surface's normal round without re-fitting it: its record is
// re-parametrised so that u runs the other way or u and v exchange their
// roles, and the (u, v) points and parameter-plane curves that depend on it
// are moved along, so that every space point stays where it was.
#pragma once

#include <cstdint>

struct cedge;

// Flips the record of the code (payload: the code's body) and moves the
// points (an hvec of (u, v), or null) and every segment of the count curves
// (cedge heads whose points are (u, v) of the surface; null or 0: none);
// each curve then carries a copy of the flipped record
// (cedge_replace_shared_sfcdata).  Codes without a rule (all but 17 to 19,
// 28 to 32, 34 and 36) change nothing, points and curves included.  0, or
// -1 when memory runs out or the record cannot be walked (the record,
// points and curves then unchanged, except that a curve segment whose map
// could not be grown keeps its old points).
int sfcdata_flip_orientation(uint32_t code, void* payload, double (*uv)[2], cedge* const* curves, int32_t count);

// Gives the cedge a new holder of the code holding a copy of payload, and
// releases the old holder (record, points, holder).  Nothing happens for a
// cedge with an INTERSECTION segment, with segments on several holders, on
// no holder, on a borrowed holder (whose owner flips it), or whose holder
// already holds payload itself, or when memory runs out.
void cedge_replace_shared_sfcdata(cedge* head, uint32_t code, const void* payload);

// Flips the surface on side s (0 or 1) of an INTERSECTION cedge, with the
// (u, v) pairs of that side at every segment end, and turns the curve round
// so that it runs from its old end to its old start.  Each distinct
// surface is flipped once.  0; -1 with nothing changed when a segment is not
// an INTERSECTION segment with two surfaces and its four (u, v) pairs, or s
// is not 0 or 1; -1 when memory runs out (the cedge then unchanged).
int cedge_reverse_intersection_side(cedge* head, int side);
