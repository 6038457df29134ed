// A path for a general lofted surface made from its two strips: a circular
// arc about the line where the plane at the strips' start (through their
// start chord and a strip normal) meets the plane at their end.
#pragma once

struct cedge;

// A new cedge (the caller's) of one circular arc that starts at the start
// of ss0, keeps its distance from that axis, turns the way ss0 starts and
// ends in the end plane on the side of the strips' end chord.  Null for a
// closed ss0 (no message), for an end whose strip normals do not leave the
// chord line ("can't compute plane at start of surface strips"), for end
// planes that do not meet ("can't compute z axis of spine coord system"),
// for a start of ss0 on the axis, and when memory runs out.
cedge* circular_arc_spine_for_lofted_surface(cedge* ss0, cedge* ss1);
