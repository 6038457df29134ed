// A patch grid's patches four lanes at a time.  This file alone is built
// for processors with AVX (see halvern/CMakeLists.txt); its code runs only
// where the processor has said it has AVX.
#include "conversion/patch_grid_lanes.h"

#if defined(__AVX__)
using four_lanes = double __attribute__((vector_size(32)));

extern const bool grid_patch_of_four_built = true;

void grid_patch_of_four(const grid_patch_args& g)
{
    grid_patch_lanes<four_lanes>(g);
}
#else
extern const bool grid_patch_of_four_built = false;

void grid_patch_of_four(const grid_patch_args&) {}
#endif
