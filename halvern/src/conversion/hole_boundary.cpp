#include "conversion/hole_boundary.h"

#include "mesh/mesh_edges.h"
#include "numerics/vec3.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// The edge of side (a, b), as tri_mesh_find_edge finds it: a walk asks
// this of every neighbour of every loop vertex, so it is read off the row
// of a face at a that has both ends, searched for only where none does.
int32_t side_edge(const tri_mesh* mesh, int32_t a, int32_t b)
{
    if (mesh->vert_faces && mesh->face_edges && uint64_t(a) < shvec_size(mesh->vert_faces))
    {
        const int32_t* faces = mesh->vert_faces[a];
        for (uint64_t i = 0, n = shvec_size(faces); i < n; ++i)
        {
            const int32_t f = faces[i];
            if (uint32_t(f) >= uint32_t(mesh->numf))
                continue;
            const int32_t* c = mesh->faces[f];
            if (c[0] == b || c[1] == b || c[2] == b)
                return tri_mesh_find_side_edge(mesh, f, a, b);
        }
    }
    return tri_mesh_find_edge(mesh, a, b);
}

// The triangle on boundary edge (a, b), its edge in *edge, or -1 when the
// edge is not a boundary edge of the mesh.
int32_t boundary_face(const tri_mesh* mesh, int32_t a, int32_t b, int32_t* edge)
{
    const int32_t e = *edge = side_edge(mesh, a, b);
    if (e < 0 || e >= mesh->nume || mesh->edge_faces[e][1] >= 0)
        return -1;
    const int32_t f = mesh->edge_faces[e][0];
    return f >= 0 && f < mesh->numf ? f : -1;
}

bool runs(const int32_t* f, int32_t a, int32_t b)
{
    for (int k = 0; k < 3; ++k)
        if (f[k] == a && f[(k + 1) % 3] == b)
            return true;
    return false;
}

// The corner of triangle f that is neither a nor b, or -1.
int32_t third_corner(const int32_t* f, int32_t a, int32_t b)
{
    for (int k = 0; k < 3; ++k)
        if (f[k] != a && f[k] != b)
            return f[k];
    return -1;
}

// The angle across the hole at cur from the edge to prev (on triangle F)
// to the edge to w (on triangle T); negative when it has none.
double hole_angle(const tri_mesh* mesh, int32_t prev, int32_t cur, int32_t w, int32_t F, int32_t T)
{
    const vec3 c = vec3_of(mesh->verts[cur]);
    const vec3 u = vec3_of(mesh->verts[prev]) - c, v = vec3_of(mesh->verts[w]) - c;
    const double lu = norm(u), lv = norm(v);
    if (lu < 1e-13 || lv < 1e-13)
        return -1;
    const double theta = std::acos(std::clamp(dot(u, v) / (lu * lv), -1.0, 1.0));
    const vec3 n = unit(cross(u, v));
    const int32_t s = third_corner(mesh->faces[F], prev, cur), t = third_corner(mesh->faces[T], cur, w);
    if (s < 0 || s >= mesh->numv || t < 0 || t >= mesh->numv)
        return -1;
    // Projecting S and T into the plane through cur with normal n leaves
    // these products unchanged, since u x n and v x n lie in that plane.
    const bool s_inside = dot(vec3_of(mesh->verts[s]) - c, cross(u, n)) < 0;
    const bool t_inside = dot(vec3_of(mesh->verts[t]) - c, cross(v, n)) > 0;
    return s_inside && t_inside ? 2 * std::numbers::pi - theta : theta;
}

int32_t* to_shvec(const lib_array<int32_t>& loop)
{
    auto out = static_cast<int32_t*>(shvec_new(loop.size(), sizeof(int32_t)));
    if (out)
        std::copy(loop.begin(), loop.end(), out);
    return out;
}
} // namespace

int32_t* tri_mesh_hole_vertex_bdry(const tri_mesh* mesh, int32_t e, lib_array<int32_t>* edges)
{
    if (!mesh || e < 0 || e >= mesh->nume || !mesh->edges || !mesh->edge_faces || !mesh->vert_verts ||
        !mesh->faces || !mesh->verts)
        return nullptr;
    const int32_t a = mesh->edges[e][0], b = mesh->edges[e][1];
    const int32_t f = mesh->edge_faces[e][0];
    if (mesh->edge_faces[e][1] >= 0 || f < 0 || f >= mesh->numf || a < 0 || a >= mesh->numv || b < 0 ||
        b >= mesh->numv)
        return nullptr;
    lib_array<int32_t> loop, loop_edges;
    if (!loop.reserve(size_t(mesh->numv)) || (edges && !loop_edges.reserve(size_t(mesh->numv))))
        return nullptr;
    // The first step runs against the winding of the starting triangle.
    loop.push_back(runs(mesh->faces[f], a, b) ? b : a);
    loop.push_back(runs(mesh->faces[f], a, b) ? a : b);
    // The triangle on the edge into cur: at each step after the first, the
    // one found on the edge the step before chose.
    int32_t first_edge = -1;
    const int32_t first = boundary_face(mesh, loop[0], loop[1], &first_edge);
    if (edges)
        loop_edges.push_back(first_edge); // within the reserved room
    int32_t F = first;
    for (;;)
    {
        const int32_t prev = loop[loop.size() - 2], cur = loop.back();
        if (F < 0)
            return nullptr;
        const int32_t* nbrs = mesh->vert_verts[cur];
        int32_t best = -1, best_face = -1, best_edge = -1;
        double best_angle = 0;
        for (uint64_t i = 0; i < shvec_size(nbrs); ++i)
        {
            const int32_t w = nbrs[i];
            if (w == prev || w < 0 || w >= mesh->numv)
                continue;
            int32_t edge = -1;
            const int32_t T = boundary_face(mesh, cur, w, &edge);
            if (T < 0)
                continue;
            if (w == loop[0])
            {
                if (edges)
                    loop_edges.push_back(edge);
                if (loop.size() > 2 && first >= 0 && !runs(mesh->faces[first], loop[0], loop[1]))
                {
                    std::reverse(loop.begin(), loop.end());
                    // Edge i joins loop vertices i and i + 1: reversed
                    // with the loop, all but the closing one.
                    std::reverse(loop_edges.begin(), loop_edges.end() - (edges ? 1 : 0));
                }
                int32_t* out = to_shvec(loop);
                if (out && edges)
                    *edges = std::move(loop_edges);
                return out;
            }
            const double angle = hole_angle(mesh, prev, cur, w, F, T);
            if (angle >= 0 && (best < 0 || angle < best_angle))
            {
                best = w;
                best_face = T;
                best_edge = edge;
                best_angle = angle;
            }
        }
        if (best < 0)
            return nullptr;
        if (loop.size() >= size_t(mesh->numv))
        {
            print_warning("tri_mesh_hole_vertex_bdry(): couldn't find hole boundary, face idx is %d\n", f);
            return nullptr;
        }
        loop.push_back(best);
        if (edges)
            loop_edges.push_back(best_edge); // within the reserved room
        F = best_face;
    }
}
