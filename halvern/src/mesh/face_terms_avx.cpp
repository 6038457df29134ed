// The normals' face terms four faces at a time.  This file alone is built
// for processors with AVX (see halvern/CMakeLists.txt); its code runs only
// where the processor has said it has AVX.
#include "mesh/face_terms.h"

#if defined(__AVX__)
#include <immintrin.h>

namespace
{
struct avx_lanes
{
    using v = __m256d;
    static constexpr int n = 4;
    static v set(const double* x) { return _mm256_loadu_pd(x); }
    static v set1(double x) { return _mm256_set1_pd(x); }
    static v add(v a, v b) { return _mm256_add_pd(a, b); }
    static v sub(v a, v b) { return _mm256_sub_pd(a, b); }
    static v mul(v a, v b) { return _mm256_mul_pd(a, b); }
    static v div(v a, v b) { return _mm256_div_pd(a, b); }
    static v sqrt(v a) { return _mm256_sqrt_pd(a); }
    static v min(v a, v b) { return _mm256_min_pd(a, b); }
    static v max(v a, v b) { return _mm256_max_pd(a, b); }
    // The predicates of the two-lane compares, which are ordered.
    static v cmpgt(v a, v b) { return _mm256_cmp_pd(a, b, _CMP_GT_OS); }
    static v cmplt(v a, v b) { return _mm256_cmp_pd(a, b, _CMP_LT_OS); }
    static v cmpge(v a, v b) { return _mm256_cmp_pd(a, b, _CMP_GE_OS); }
    static v cmpeq(v a, v b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
    static v bit_and(v a, v b) { return _mm256_and_pd(a, b); }
    static v bit_or(v a, v b) { return _mm256_or_pd(a, b); }
    static v bit_andnot(v a, v b) { return _mm256_andnot_pd(a, b); }
    static v bit_xor(v a, v b) { return _mm256_xor_pd(a, b); }
    static int mask(v a) { return _mm256_movemask_pd(a); }
    static double lane(v a, int i)
    {
        alignas(32) double x[n];
        _mm256_store_pd(x, a);
        return x[i];
    }
};
} // namespace

extern const bool face_terms_of_four_built = true;

bool face_terms_of_four(const tri_mesh* mesh, const int32_t* faces, face_terms* out)
{
    return face_terms_of_lanes<avx_lanes>(mesh, faces, out);
}
#else
extern const bool face_terms_of_four_built = false;

bool face_terms_of_four(const tri_mesh*, const int32_t*, face_terms*)
{
    return false;
}
#endif
