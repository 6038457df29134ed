// The vertices on a mesh's boundary: what the creased conversion excludes
// when it hands over an open quad mesh with a ring of quads around it.
#pragma once

#include "halvern.h"

#include <algorithm>
#include <vector>

// Ascending; the mesh needs its edge table.
inline std::vector<int32_t> boundary_vertices(const tri_mesh* m)
{
    std::vector<int32_t> out;
    for (int32_t e = 0; e < m->nume; ++e)
        if (m->edge_faces[e][1] < 0)
            out.insert(out.end(), m->edges[e], m->edges[e] + 2);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}
