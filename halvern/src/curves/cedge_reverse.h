// Turning a curved edge round in place.
#pragma once

struct cedge;

// Afterwards the same points are traversed from the old end to the old
// start; the head stays at its address and every segment stays valid.
// FUNCTION segments keep their callbacks' data as it is.
void cedge_reverse(cedge* head);
