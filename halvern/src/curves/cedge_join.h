// Joining two curved edges end to end.
#pragma once

struct cedge;

// A new cedge of the segments of c1, then those of c2, either reversed so
// that the two nearest ends meet (ties keep the earlier of: end-start,
// end-end, start-start, start-end).  A gap between them stays.  The inputs
// are unchanged; null when memory runs out or an input is null.
cedge* cedge_join(const cedge* c1, const cedge* c2);
