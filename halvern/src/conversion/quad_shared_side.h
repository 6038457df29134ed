// The side two quads share, inline: the growth, the grid walks and the
// bicubic records ask it of every cell of every grid.
#pragma once

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Bit i of mask r set where a[i] == b[i + r mod 4], for r = 0 .. 3.
inline void rotated_matches(const int32_t a[4], const int32_t b[4], unsigned mask[4])
{
#if defined(__SSE2__)
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const auto matches = [&](__m128i rotated)
    { return unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(va, rotated)))); };
    mask[0] = matches(vb);
    mask[1] = matches(_mm_shuffle_epi32(vb, _MM_SHUFFLE(0, 3, 2, 1)));
    mask[2] = matches(_mm_shuffle_epi32(vb, _MM_SHUFFLE(1, 0, 3, 2)));
    mask[3] = matches(_mm_shuffle_epi32(vb, _MM_SHUFFLE(2, 1, 0, 3)));
#else
    for (int r = 0; r < 4; ++r)
    {
        mask[r] = 0;
        for (int i = 0; i < 4; ++i)
            mask[r] |= unsigned(a[i] == b[(i + r) & 3]) << i;
    }
#endif
}

// Position k of the side (c[k], c[k + 1 mod 4]) of the quad with corners c
// whose ends are lo and hi, either way round (the first such k met from
// corner 0); -1 when the quad has none.
inline int32_t quad_side_with_ends(const int32_t c[4], int32_t lo, int32_t hi)
{
    for (int k = 0; k < 4; ++k)
        if (c[k] == lo)
        {
            if (c[(k + 1) & 3] == hi)
                return k;
            if (c[(k + 3) & 3] == hi)
                return (k + 3) & 3;
        }
    return -1;
}

// The quad that a side-exact adjacency table (quads' rows; may be null)
// names across the side of quad q whose ends are a and b, either way round,
// when that quad is another and has the side too; -1 where the table does
// not tell, and the caller finds the quad through the edge instead.
inline int32_t quad_across_in_table(const int32_t (*quads)[4], const int32_t (*exact)[4], int32_t q, int32_t a,
                                    int32_t b)
{
    const int32_t k = exact && q >= 0 ? quad_side_with_ends(quads[q], a, b) : -1;
    const int32_t r = k >= 0 ? exact[q][k] : -1;
    return r >= 0 && r != q && quad_side_with_ends(quads[r], a, b) >= 0 ? r : -1;
}

// Position k of the first side (a[k], a[k + 1 mod 4]) of quad a that is also
// a side of quad b in either direction; -1 when none.
inline int32_t quad_shared_side(const int32_t a[4], const int32_t b[4])
{
    // Side k of a is a side of b when a[k] is some b[k + r] and a[k + 1] is
    // b[k + r + 1] or b[k + r - 1]: bits k and k + 1 of one union p of the
    // masks r and r + 2.  Sixteen comparisons at once, the first such k
    // taken.
    unsigned mask[4];
    rotated_matches(a, b, mask);
    const auto both = [](unsigned p) { return p & ((p >> 1) | (p << 3)) & 15u; };
    const unsigned hit = both(mask[0] | mask[2]) | both(mask[1] | mask[3]);
    return hit ? int32_t(__builtin_ctz(hit)) : -1;
}

// The first side of a quad whose quad_adjacency row is a that leads to quad
// other, -1 when none does: one comparison of the whole row.
inline int32_t first_side_leading_to(const int32_t a[4], int32_t other)
{
#if defined(__SSE2__)
    const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const unsigned hit =
        unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(row, _mm_set1_epi32(other)))));
#else
    unsigned hit = 0;
    for (int s = 0; s < 4; ++s)
        hit |= unsigned(a[s] == other) << s;
#endif
    return hit ? int32_t(__builtin_ctz(hit)) : -1;
}
