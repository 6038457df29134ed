// Turning a curved edge round in place.
#pragma once

struct cedge;

// Afterwards the same points are traversed from the old end to the old
// start; the head stays at its address and every segment stays valid.
// FUNCTION segments keep their callbacks' data as it is, except plane
// curves on surfaces, whose runs are given a new frame and parameters on
// [0, 1].  0; -1 when memory runs out, with the cedge unchanged.
int cedge_reverse(cedge* head);
