// The ring sums four coefficients at a time.  This file alone is built for
// processors with AVX (see halvern/CMakeLists.txt); its code runs only where
// the processor has said it has AVX.
#include "conversion/ring_sums.h"

#if defined(__AVX__)
using four_lanes = double __attribute__((vector_size(32)));

extern const bool ring_sums_of_four_built = true;

void patch_ring_sums_of_four(const tri_mesh* mesh, const int32_t* ring, const double* const* weights,
                             int32_t nring, double* const* patch)
{
    patch_ring_sums<four_lanes>(mesh, ring, weights, nring, patch);
}
#else
extern const bool ring_sums_of_four_built = false;

void patch_ring_sums_of_four(const tri_mesh*, const int32_t*, const double* const*, int32_t, double* const*)
{
}
#endif
