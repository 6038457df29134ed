/*
 * Improves a triangle mesh in place through rounds of edge flips, small-angle collapses and
 * optional vertex merges. The mesh is checked and its vertex-to-face lists are present before the
 * first round, and each pass then works on the faces the one before it left. Flipping has two
 * stages: candidate edges are gathered from a temporary edge list, then judged again one by one as
 * the mesh changes under them. The counts the passes return steer the loop, which ends on a quiet
 * round, a repeated one or the sixth. Face flags tell whether a live face remains after a pass
 * that made changes.
 */
#include "mesh/mesh_clean.h"

#include "mesh/edge_collapse.h"
#include "mesh/face_surface.h"
#include "mesh/mesh_check.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "mesh/triangle_geometry.h"
#include "mesh/wire_mesh.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double large_angle = 2.0943951023931957; // 2 pi / 3
constexpr double open_fold = 2.3561944901923453;   // 3 pi / 4
constexpr double sharp_fold = 0.7853981633974485;  // pi / 4

int32_t third_vertex(const int32_t* face, int32_t v, int32_t w)
{
    for (int k = 0; k < 3; ++k)
        if (face[k] != v && face[k] != w)
            return face[k];
    // Reached when every corner is v or w, as for face (4, 7, 4) with v = 4 and w = 7.
    return -1;
}

// The angle at a between the directions to p and q; NaN when either is
// shorter than 1e-13.
double angle_at(const double* a, const double* p, const double* q)
{
    const double u[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
    const double v[3] = {q[0] - a[0], q[1] - a[1], q[2] - a[2]};
    const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    const double lv = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Written as negated >= so that a NaN length is caught here too.
    if (!(lu >= 1e-13) || !(lv >= 1e-13))
        return std::numeric_limits<double>::quiet_NaN();
    // Rounding can push the quotient just past 1 in size, where acos would give NaN.
    return std::acos(std::clamp((u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (lu * lv), -1.0, 1.0));
}

// The edge's two faces and their third vertices, when it has two faces on
// one surface.
bool edge_wings(const tri_mesh* mesh, int32_t e0, int32_t e1, int32_t* a, int32_t* c)
{
    int32_t faces[2];
    vertex_edge_faces(mesh, e0, e1, faces);
    if (faces[1] < 0)
        return false;
    // An edge between two surfaces has to stay, since a flip would put a face across both.
    if (has_face_surfaces(mesh) && face_surface(mesh, faces[0]) != face_surface(mesh, faces[1]))
        return false;
    *a = third_vertex(mesh->faces[faces[0]], e0, e1);
    *c = third_vertex(mesh->faces[faces[1]], e0, e1);
    return *a >= 0 && *c >= 0;
}

int32_t live_faces(const tri_mesh* mesh)
{
    int32_t n = 0;
    for (int32_t f = 0; f < mesh->numf; ++f)
        n += mesh->face_flags[f] == FACE_LIVE;
    return n;
}

// Flips edges that sit opposite an angle above 120 degrees when the flip
// improves the smallest angle, and unfolds sharp folds.  The number of flips,
// or -1 when memory runs out.
int32_t flip_pass(tri_mesh* mesh, double flip_angle)
{
    if (tri_mesh_do_edges_fast(mesh) != 0)
        return -1;
    tri_mesh_free_edge_hash(mesh);
    lib_array<uint64_t> candidates;
    bool ok = true;
    for (int32_t e = 0; ok && e < mesh->nume; ++e)
    {
        const int32_t e0 = mesh->edges[e][0], e1 = mesh->edges[e][1];
        int32_t a, c;
        if (!edge_wings(mesh, e0, e1, &a, &c))
            continue;
        const auto v = mesh->verts;
        // A NaN angle compares false, so a wing too close to an end of the edge does not make a
        // candidate.
        if (angle_at(v[a], v[e0], v[e1]) > large_angle || angle_at(v[c], v[e0], v[e1]) > large_angle)
            ok = candidates.push_back(vertex_pair(e0, e1));
    }
    // The flips below make this list stale; candidates hold vertex pairs, not edge indices, and so
    // outlive it.
    lib_free(mesh->edges);
    mesh->edges = nullptr;
    mesh->nume = 0;
    if (!ok)
        return -1;
    int32_t flips = 0;
    for (const uint64_t pair : candidates)
    {
        const int32_t e0 = pair_low(pair), e1 = pair_high(pair);
        int32_t a, c;
        // An earlier flip may have removed this edge or given it other wings, so both are read
        // afresh.
        if (!edge_wings(mesh, e0, e1, &a, &c))
            continue;
        int32_t* ring = vertex_one_ring(mesh->faces, mesh->vert_faces[a], a);
        if (!ring)
            return -1;
        // The search needs the ring in ascending order. If a and c are already neighbours, the
        // flip would add a second edge between them.
        const bool joined = std::binary_search(ring, ring + shvec_size(ring), c);
        shvec_free(ring);
        if (joined)
            continue;
        const auto v = mesh->verts;
        const double min_old =
            std::fmin(triangle_min_angle(v[e0], v[e1], v[a]), triangle_min_angle(v[e0], v[e1], v[c]));
        const double min_new =
            std::fmin(triangle_min_angle(v[a], v[c], v[e0]), triangle_min_angle(v[a], v[c], v[e1]));
        const double dih_old = edge_dihedral_angle(v[e0], v[e1], v[a], v[c]);
        const double dih_new = edge_dihedral_angle(v[a], v[c], v[e0], v[e1]);
        // The flip comes last in the condition, so it runs only once the angle tests pass. With
        // flip_angle 0.4, angles going from 0.1 to 0.3 qualify if the dihedral angle also grows or
        // exceeds open_fold.
        if (flip_angle > min_old && min_new > min_old && (dih_new > dih_old || dih_new > open_fold) &&
            tri_mesh_flip_edge(mesh, pair) != no_edge)
            ++flips;
        // A sharp fold is unfolded when the new faces are not too thin; an
        // edge flipped above no longer exists and stays as it is.
        if (dih_old < sharp_fold && min_new > flip_angle / 2 && tri_mesh_flip_edge(mesh, pair) != no_edge)
            ++flips;
    }
    return flips;
}

bool all_faces_removed(const tri_mesh* mesh)
{
    if (live_faces(mesh) != 0)
        return false;
    print_warning("advanced_clean(): all faces were removed\n");
    return true;
}
} // namespace

int32_t advanced_clean(tri_mesh* mesh, int32_t allow_boundary, int32_t length_mode, int32_t verbose,
                       double small_threshold, double flip_angle, double overlap)
{
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_FINITE, "advanced_clean"))
        return -1;
    if (tri_mesh_is_wire(mesh))
        return 0;
    // flip_pass indexes vert_faces directly, so the table must exist before the first round.
    if (!mesh->vert_faces && tri_mesh_build_vertex_faces(mesh) != 0)
        return -1;
    int32_t last_large = 0, last_small = 0;
    for (int32_t r = 0; r < 6; ++r)
    {
        const int32_t large = flip_pass(mesh, flip_angle);
        if (large < 0)
            return -1;
        if (verbose)
            print_info("cntlarge=%d\n", large);
        if (large >= 1 && all_faces_removed(mesh))
            return -1;

        const int32_t small1 = eliminate_small_angles(mesh, allow_boundary, length_mode, small_threshold);
        if (verbose)
            print_info("cntsmall1=%d\n", small1);
        if (small1 >= 1)
        {
            if (all_faces_removed(mesh))
                return -1;
            // A second run picks up small angles that the first run's collapses created; its count
            // plays no part in the stopping tests.
            const int32_t small2 = eliminate_small_angles(mesh, allow_boundary, length_mode, small_threshold);
            if (verbose)
                print_info("cntsmall2=%d\n", small2);
            if (small2 >= 1 && all_faces_removed(mesh))
                return -1;
        }

        int32_t removed = 0;
        if (overlap > 0)
        {
            removed = remove_overlapping_vertices(mesh, allow_boundary, verbose);
            if (removed < 0 || all_faces_removed(mesh))
                return -1;
            if (verbose)
                print_info("overlaps: num_removed=%d\n", removed);
        }

        // Returns the rounds completed before this one, so a mesh that needs nothing gives 0.
        if (small1 == 0 && large == 0 && removed == 0)
            return r;
        // Equal counts in two rounds suggest the passes are undoing each other: 4 flips and 2
        // collapses twice running stop the loop. The r > 0 test keeps the initial zeros from
        // matching a first round that only merged vertices.
        if (r > 0 && large == last_large && small1 == last_small)
            return r;
        last_large = large;
        last_small = small1;
        if (verbose)
            print_info("numits=%d\n", r + 1);
    }
    return 6;
}
