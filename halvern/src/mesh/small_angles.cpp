// The small-angle pass of the cleaning and the cost of moving a vertex.
#include "mesh/edge_collapse.h"
#include "mesh/face_surface.h"
#include "mesh/mesh_clean.h"
#include "mesh/tri_mesh.h"
#include "mesh/triangle_geometry.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
void unit_normal(double n[3], const double* a, const double* b, const double* c)
{
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    n[0] = u[1] * v[2] - u[2] * v[1];
    n[1] = u[2] * v[0] - u[0] * v[2];
    n[2] = u[0] * v[1] - u[1] * v[0];
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len > 0)
        for (int k = 0; k < 3; ++k)
            n[k] /= len;
}

double side_length(const tri_mesh* mesh, int32_t v, int32_t w)
{
    const double* p = mesh->verts[v];
    const double* q = mesh->verts[w];
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                     (p[2] - q[2]) * (p[2] - q[2]));
}

struct vertex_pair_rec
{
    int32_t lo, hi;
};

// The edges the pass looks at; false when the length mode finds more short
// edges than faces or memory runs out.
bool collect_edges(const tri_mesh* mesh, int32_t length_mode, double threshold,
                   lib_array<vertex_pair_rec>& out)
{
    if (!out.reserve(size_t(mesh->numf)))
        return false;
    const double cos_threshold = std::cos(threshold);
    for (int32_t f = 0; f < mesh->numf; ++f)
    {
        if (mesh->face_flags[f] != FACE_LIVE)
            continue;
        const int32_t* t = mesh->faces[f];
        if (length_mode)
        {
            for (int k = 0; k < 3; ++k)
            {
                const int32_t v = t[k], w = t[(k + 1) % 3];
                if (!(side_length(mesh, v, w) < threshold))
                    continue;
                int32_t on_edge[2];
                vertex_edge_faces(mesh, std::min(v, w), std::max(v, w), on_edge);
                const bool open = on_edge[1] < 0 || mesh->face_flags[on_edge[0]] == FACE_DELETED ||
                                  mesh->face_flags[on_edge[1]] == FACE_DELETED;
                if (!open)
                    continue;
                if (out.size() == size_t(mesh->numf))
                {
                    print_warning(
                        "eliminate_small_angles(): number of edges below threshold length is greater "
                        "than number of triangles\n");
                    return false;
                }
                out.push_back({std::min(v, w), std::max(v, w)}); // within the reserved room
            }
            continue;
        }
        double c[3];
        triangle_angle_cosines(c, mesh->verts[t[0]], mesh->verts[t[1]], mesh->verts[t[2]], nullptr);
        int best = -1;
        for (int k = 0; k < 3; ++k)
            if (std::isfinite(c[k]) && (best < 0 || c[k] > c[best]))
                best = k;
        if (best >= 0 && c[best] > cos_threshold)
        {
            const int32_t v = t[(best + 1) % 3], w = t[(best + 2) % 3];
            out.push_back({std::min(v, w), std::max(v, w)}); // one per face: within the room
        }
    }
    return true;
}
} // namespace

double vertex_move_quality(const tri_mesh* mesh, int32_t v, double x, double y, double z)
{
    const int32_t* list = mesh->vert_faces ? mesh->vert_faces[v] : nullptr;
    const double moved[3] = {x, y, z};
    double worst = 0;
    for (uint64_t i = 0; i < shvec_size(list); ++i)
    {
        const int32_t* t = mesh->faces[list[i]];
        const double* before[3] = {mesh->verts[t[0]], mesh->verts[t[1]], mesh->verts[t[2]]};
        const double* after[3];
        for (int k = 0; k < 3; ++k)
            after[k] = t[k] == v ? moved : before[k];
        double n_before[3], n_after[3], c[3], sides[3];
        unit_normal(n_before, before[0], before[1], before[2]);
        triangle_angle_cosines(c, after[0], after[1], after[2], sides);
        double shortest = INFINITY;
        for (const double s : sides)
            if (std::isfinite(s))
                shortest = std::min(shortest, s);
        if (shortest == 0)
            continue; // the face collapses
        double largest = 0;
        for (const double ck : c)
            if (std::isfinite(ck))
                largest = std::max(largest, std::fabs(ck));
        unit_normal(n_after, after[0], after[1], after[2]);
        const double turn = n_before[0] * n_after[0] + n_before[1] * n_after[1] + n_before[2] * n_after[2];
        if (std::acos(std::clamp(turn, -1.0, 1.0)) > 1.5707963267948966)
            return 1;
        worst = std::max(worst, largest);
    }
    if (has_face_surfaces(mesh) && shvec_size(list) > 0)
    {
        const void* first = face_surface(mesh, list[0]);
        for (uint64_t i = 1; i < shvec_size(list); ++i)
            if (face_surface(mesh, list[i]) != first)
                return 1;
    }
    return worst;
}

int32_t eliminate_small_angles(tri_mesh* mesh, int32_t allow_boundary, int32_t length_mode, double threshold)
{
    lib_array<vertex_pair_rec> edges;
    if (!collect_edges(mesh, length_mode, threshold, edges))
        return -1;
    if (length_mode && log_level != 0)
        print_info("number of edges below threshold length = %d\n", int(edges.size()));
    int32_t collapses = 0;
    for (const vertex_pair_rec& e : edges)
    {
        const int32_t g = e.lo, h = e.hi;
        if (mesh->vert_flags[g] == VERT_UNUSED || mesh->vert_flags[h] == VERT_UNUSED)
            continue;
        // An earlier collapse may have taken the edge away.
        int32_t on_edge[2];
        vertex_edge_faces(mesh, g, h, on_edge);
        if (on_edge[0] < 0)
            continue;
        const vertex_bdry_edges G = tri_mesh_vertex_bdry_edges(g, mesh->vert_faces[g], mesh->faces);
        const vertex_bdry_edges H = tri_mesh_vertex_bdry_edges(h, mesh->vert_faces[h], mesh->faces);
        const bool boundary_edge =
            G.neighbour[0] == h || G.neighbour[1] == h || H.neighbour[0] == g || H.neighbour[1] == g;
        if (boundary_edge && !allow_boundary)
            continue;
        const double q_hg =
            vertex_move_quality(mesh, h, mesh->verts[g][0], mesh->verts[g][1], mesh->verts[g][2]);
        const double q_gh =
            vertex_move_quality(mesh, g, mesh->verts[h][0], mesh->verts[h][1], mesh->verts[h][2]);
        if (!edge_collapse_allowed(mesh, vertex_pair(g, h)))
            continue;
        const bool g_bdry = is_boundary_vertex(G), h_bdry = is_boundary_vertex(H);
        // A boundary vertex never moves onto an interior one.
        const double move_h = h_bdry && !g_bdry ? 1.0 : q_hg;
        const double move_g = g_bdry && !h_bdry ? 1.0 : q_gh;
        uint64_t pair = 0;
        if (move_g > move_h)
            pair = vertex_pair(g, h);
        else if (move_g < 1)
            pair = vertex_pair(h, g);
        else
            continue;
        if (vertex_list_update(mesh, pair) != 0)
            return -1;
        ++collapses;
    }
    return collapses;
}
