// The side-exact property of a quad adjacency table, checked by brute force
// over every pair of quads: for small meshes only.
#pragma once

#include "halvern.h"
#include "runtime/hvec.h"

#include <cstdint>

// Whether, for every two different quads q and r, entry s of q's row is r
// exactly where side s of q is also a side of r, and no row names its quad.
inline bool side_exact_by_search(const tri_mesh* mesh, const int32_t (*table)[4])
{
    const auto nquad = int32_t(hvec_size(mesh->quads));
    const auto has_side = [&](int32_t r, int32_t a, int32_t b)
    {
        const int32_t* c = mesh->quads[r];
        for (int k = 0; k < 4; ++k)
            if ((c[k] == a && c[(k + 1) % 4] == b) || (c[k] == b && c[(k + 1) % 4] == a))
                return true;
        return false;
    };
    for (int32_t q = 0; q < nquad; ++q)
        for (int s = 0; s < 4; ++s)
        {
            if (table[q][s] == q)
                return false;
            const int32_t a = mesh->quads[q][s], b = mesh->quads[q][(s + 1) % 4];
            for (int32_t r = 0; r < nquad; ++r)
                if (r != q && (table[q][s] == r) != has_side(r, a, b))
                    return false;
        }
    return true;
}
