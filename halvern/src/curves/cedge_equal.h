// Deep equality of two curved edges.
#pragma once

struct cedge;

// 1 when both are null or every segment agrees in its ends and tangents,
// kind, maps, data and surface within 1e-13; else 0.  Non-finite numbers
// compare unequal.
int cedge_equal(const cedge* a, const cedge* b);
