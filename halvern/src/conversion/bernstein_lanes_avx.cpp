// Power form to Bernstein form four lanes at a time.  This file alone is
// built for processors with AVX (see halvern/CMakeLists.txt); its code runs
// only where the processor has said it has AVX.
#include "conversion/bernstein_lanes.h"

#if defined(__AVX__)
using four_lanes = double __attribute__((vector_size(32)));

extern const bool bernstein_of_four_built = true;

void bernstein_of_four(const bernstein_lane_args& a)
{
    bernstein_lanes<four_lanes>(a);
}
#else
extern const bool bernstein_of_four_built = false;

void bernstein_of_four(const bernstein_lane_args&) {}
#endif
