// The per-face terms of the angle-weighted vertex normals, computed for
// several faces at once, one face per lane of a vector of doubles.
//
// Every lane does the operations of the one-face computation in the same
// order, so each width gives the same bits.  The algorithm is written once
// over a lane type L (see the two instances: two lanes in mesh_edges.cpp,
// four in face_terms_avx.cpp) providing
//   v, n                      the vector type and its lane count;
//   set(x)                    a vector of the n doubles x[0..n-1];
//   set1, add, sub, mul, div, sqrt, min, max;
//   cmpgt, cmplt, cmpge, cmpeq (all-ones lanes where true),
//   bit_and, bit_or, bit_andnot (~a & b), bit_xor;
//   mask(v)                   the sign bits of the lanes, lane i as bit i;
//   lane(v, i)                the double in lane i.
// The template has internal linkage, so each translation unit, whatever
// its instruction set, keeps its own copy.
#pragma once

#include "halvern.h"

#include <cstdint>

// A face's unit normal and its corners' cosines, 2 where a corner has a
// vanishing side and so no angle.
struct face_terms
{
    double n[3];
    double cosine[3];
};

// A side shorter than this gives its corners no angle.
constexpr double shortest_side = 1e-13;

// The terms of four faces at once, for processors with four-lane doubles
// (AVX) only, and only where face_terms_of_four_built; false, writing
// nothing, when a side needs the scaled path.
bool face_terms_of_four(const tri_mesh* mesh, const int32_t* faces, face_terms* out);
extern const bool face_terms_of_four_built;

namespace
{
template <class L> inline bool face_terms_of_lanes(const tri_mesh* mesh, const int32_t* faces, face_terms* out)
{
    using v = typename L::v;
    constexpr int n = L::n;
    const int32_t* t[n];
    for (int f = 0; f < n; ++f)
        t[f] = mesh->faces[faces[f]];
    v dir[3][3], length[3];
    for (int k = 0; k < 3; ++k)
    {
        for (int i = 0; i < 3; ++i)
        {
            double p[n], q[n];
            for (int f = 0; f < n; ++f)
            {
                p[f] = mesh->verts[t[f][k]][i];
                q[f] = mesh->verts[t[f][(k + 1) % 3]][i];
            }
            dir[k][i] = L::sub(L::set(q), L::set(p));
        }
        const v square = L::add(L::add(L::mul(dir[k][0], dir[k][0]), L::mul(dir[k][1], dir[k][1])),
                                L::mul(dir[k][2], dir[k][2]));
        // Within these bounds the square has neither overflowed nor underflowed.
        const v inside = L::bit_and(L::cmpgt(square, L::set1(1e-280)), L::cmplt(square, L::set1(1e280)));
        if (L::mask(inside) != (1 << n) - 1) [[unlikely]]
            return false;
        length[k] = L::sqrt(square);
        const v inverse = L::div(L::set1(1.0), length[k]);
        for (int i = 0; i < 3; ++i)
            dir[k][i] = L::mul(dir[k][i], inverse);
    }
    const v* u = dir[0];
    const v* w = dir[2]; // from corner 0 to corner 2, negated
    v normal[3] = {L::sub(L::mul(w[1], u[2]), L::mul(w[2], u[1])), L::sub(L::mul(w[2], u[0]), L::mul(w[0], u[2])),
                   L::sub(L::mul(w[0], u[1]), L::mul(w[1], u[0]))};
    const v len = L::sqrt(L::add(L::add(L::mul(normal[0], normal[0]), L::mul(normal[1], normal[1])),
                                 L::mul(normal[2], normal[2])));
    // Where the length is zero the components stay as they are.
    const v zero = L::cmpeq(len, L::set1(0.0));
    const v divisor = L::bit_or(L::bit_and(zero, L::set1(1.0)), L::bit_andnot(zero, len));
    for (int i = 0; i < 3; ++i)
    {
        const v divided = L::div(normal[i], divisor);
        normal[i] = L::bit_or(L::bit_and(zero, normal[i]), L::bit_andnot(zero, divided));
        for (int f = 0; f < n; ++f)
            out[f].n[i] = L::lane(normal[i], f);
    }
    const v shortest = L::set1(shortest_side);
    for (int c = 0; c < 3; ++c)
    {
        const v* next = dir[c];               // to corner c + 1
        const v* previous = dir[(c + 2) % 3]; // from corner c - 1, negated
        const v dot = L::add(L::add(L::mul(next[0], previous[0]), L::mul(next[1], previous[1])),
                             L::mul(next[2], previous[2]));
        // The clamp of a number that is never NaN: below -1 gives -1, above 1 gives 1.
        const v cosine = L::max(L::min(L::bit_xor(dot, L::set1(-0.0)), L::set1(1.0)), L::set1(-1.0));
        const v has_angle = L::bit_and(L::cmpge(length[c], shortest), L::cmpge(length[(c + 2) % 3], shortest));
        const v result = L::bit_or(L::bit_and(has_angle, cosine), L::bit_andnot(has_angle, L::set1(2.0)));
        for (int f = 0; f < n; ++f)
            out[f].cosine[c] = L::lane(result, f);
    }
    return true;
}
} // namespace
