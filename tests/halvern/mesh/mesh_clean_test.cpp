// Mesh cleaning: edge flips, small-angle collapses, overlap removal and the
// geometric helpers they use.
#include "mesh/mesh_clean.h"
#include "mesh/mesh_edges.h"
#include "mesh/triangle_geometry.h"
#include "runtime/alloc.h"
#include "runtime/bbox_tree_radius.h"
#include "runtime/hvec.h"
#include "support/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>

namespace
{
// Counts by flag, because a collapse marks its vertex VERT_UNUSED and the other vertices keep
// their indices. The tests below rely on this when they look up a vertex by its old number.
int32_t removed_vertices(const tri_mesh* m)
{
    int32_t n = 0;
    for (int32_t v = 0; v < m->numv; ++v)
        n += m->vert_flags[v] == VERT_UNUSED;
    return n;
}

// Searches the corners of the live faces, so it needs no edge table and the answer is current
// right after a flip. Deleted faces are skipped because they would still report edges that are
// gone.
bool has_edge(const tri_mesh* m, int32_t v, int32_t w)
{
    for (int32_t f = 0; f < m->numf; ++f)
        if (m->face_flags[f] == FACE_LIVE && std::count(m->faces[f], m->faces[f] + 3, v) &&
            std::count(m->faces[f], m->faces[f] + 3, w))
            return true;
    return false;
}

TEST(TriangleGeometry, AnglesAndDihedrals)
{
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
    double cosines[3], sides[3];
    // The right angle at a has cosine 0 and the two 45 degree angles have cosine sqrt(0.5). Side 1
    // is the hypotenuse from b to c.
    triangle_angle_cosines(cosines, a, b, c, sides);
    EXPECT_NEAR(cosines[0], 0, 1e-15);
    EXPECT_NEAR(cosines[1], std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(cosines[2], std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(sides[1], std::sqrt(2.0), 1e-15);
    // With a given twice, one side has length zero and the cosine at that corner is not finite.
    // The sides argument may be null.
    triangle_angle_cosines(cosines, a, a, c, nullptr);
    EXPECT_FALSE(std::isfinite(cosines[0]));
    EXPECT_NEAR(triangle_min_angle(a, b, c), M_PI / 4, 1e-15);

    const double below[3] = {0, -1, 0}, up[3] = {0, 0, 1};
    // The angle is measured between the two faces around edge a-b: pi when they lie flat on
    // opposite sides of it, falling towards 0 as they fold together.
    EXPECT_NEAR(edge_dihedral_angle(a, b, c, below), M_PI, 1e-15) << "unfolded";
    EXPECT_NEAR(edge_dihedral_angle(a, b, c, up), M_PI / 2, 1e-15);
    // The fourth point is an end of the edge itself, so the second face has no area and no plane
    // to measure against.
    EXPECT_TRUE(std::isnan(edge_dihedral_angle(a, b, c, b)));
}

TEST(PointTree, RadiusQueryNearestFirst)
{
    auto pts = static_cast<double(*)[3]>(lib_malloc(200 * sizeof(double[3])));
    for (int i = 0; i < 200; ++i)
        pts[i][0] = i, pts[i][1] = 0, pts[i][2] = 0;
    bbox_tree* tree = bbox_tree_create(pts, 200);
    // The last argument is the squared radius. From 10.2 the distances to 10, 11, 9 and 12 are
    // 0.2, 0.8, 1.2 and 1.8; point 8, at 2.2, falls outside the radius of 2.
    int32_t* few = bbox_tree_query_radius(tree, 10.2, 0, 0, 2.0 * 2.0);
    EXPECT_EQ(std::vector<int32_t>(few, few + shvec_size(few)), (std::vector<int32_t>{10, 11, 9, 12}));
    // More hits than a first small buffer holds are all found.
    int32_t* many = bbox_tree_query_radius(tree, 100, 0, 0, 80.5 * 80.5);
    // A radius of 80.5 around 100 takes in points 20 to 180, which is 161 hits.
    EXPECT_EQ(shvec_size(many), 161u);
    EXPECT_EQ(many[0], 100);
    shvec_free(few);
    shvec_free(many);
    bbox_tree_destroy(tree);
}

TEST(MeshClean, MeshWithoutFacesIsLeftAlone)
{
    mesh_ptr m = make_topology(0, {});
    EXPECT_EQ(advanced_clean(m.get(), 0, 0, 0, 0.1, 0.5, 1), 0);
    // The vertex-face table is still absent, so the call returned before building anything.
    EXPECT_EQ(m->vert_faces, nullptr);
}

TEST(MeshClean, LargeAngleOfACoplanarQuadIsFlipped)
{
    // Edge 0-1 sits opposite an angle of about 157 degrees at vertex 2.
    mesh_ptr m = make_mesh({{-1, 0, 0}, {1, 0, 0}, {0, 0.2, 0}, {0, -1, 0}}, {{0, 1, 2}, {1, 0, 3}});
    testing::internal::CaptureStdout();
    // The first pass flips one edge and the second finds nothing to do, so the stop is at
    // iteration 1. The new faces have a smallest angle of 45 degrees, well above the flip angle of
    // 0.5.
    EXPECT_EQ(advanced_clean(m.get(), 0, 0, 1, 0.05, 0.5, 0), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    // This is a prefix test: anything printed after the second pass's counts is accepted.
    EXPECT_EQ(out.rfind("cntlarge=1\ncntsmall1=0\nnumits=1\ncntlarge=0\ncntsmall1=0\n", 0), 0u) << out;
    EXPECT_TRUE(has_edge(m.get(), 2, 3));
    EXPECT_FALSE(has_edge(m.get(), 0, 1));
    EXPECT_EQ(tri_mesh_do_edges(m.get()), 0);
    // Without a flip angle above the smallest angle nothing changes.
    mesh_ptr kept = make_mesh({{-1, 0, 0}, {1, 0, 0}, {0, 0.2, 0}, {0, -1, 0}}, {{0, 1, 2}, {1, 0, 3}});
    // The smallest angle here is atan(0.2), about 0.197. That is below the 0.5 used above but not
    // below 0.1, so the same edge now stays.
    EXPECT_EQ(advanced_clean(kept.get(), 0, 0, 0, 0.05, 0.1, 0), 0);
    EXPECT_TRUE(has_edge(kept.get(), 0, 1));
}

TEST(MeshClean, SharpFoldIsUnfolded)
{
    // Edge 0-1 sits opposite a large angle at vertex 2, and its two faces
    // fold back onto each other (about 15 degrees apart).
    const auto fold = [] {
        return make_mesh({{-1, 0, 0}, {1, 0, 0}, {0, 0.2, 0}, {0, 0.18, 0.05}}, {{0, 1, 2}, {1, 0, 3}});
    };
    // The new faces' smallest angle (about 0.053) exceeds half the flip angle.
    mesh_ptr m = fold();
    EXPECT_EQ(advanced_clean(m.get(), 0, 0, 0, 0.01, 0.08, 0), 1);
    EXPECT_TRUE(has_edge(m.get(), 2, 3));
    mesh_ptr kept = fold();
    // Half of 0.12 is 0.06, more than the 0.053 the new faces would have, so the fold stays.
    // Above, half of 0.08 is 0.04 and the flip goes ahead.
    EXPECT_EQ(advanced_clean(kept.get(), 0, 0, 0, 0.01, 0.12, 0), 0);
    EXPECT_TRUE(has_edge(kept.get(), 0, 1));
}

TEST(MeshClean, SliverCollapsesItsShortSideTowardsTheBetterEnd)
{
    mesh_ptr m = make_grid(4); // vertex (i, j) is 5 j + i
    m->verts[13][0] = 2.05;    // edge 12-13 becomes short: slivers on it
    m->verts[13][1] = 2.0;
    m->verts[12][1] = 2.0;
    // The table is built here because the two helpers below are called directly, without
    // advanced_clean.
    ASSERT_EQ(tri_mesh_build_vertex_faces(m.get()), 0);
    const double q12 = vertex_move_quality(m.get(), 12, m->verts[13][0], m->verts[13][1], m->verts[13][2]);
    const double q13 = vertex_move_quality(m.get(), 13, m->verts[12][0], m->verts[12][1], m->verts[12][2]);
    // Equal costs would leave it open which end goes, and the last check could not predict it.
    ASSERT_NE(q12, q13);
    EXPECT_EQ(eliminate_small_angles(m.get(), 0, 0, 0.1), 1);
    EXPECT_EQ(removed_vertices(m.get()), 1);
    EXPECT_EQ(m->vert_flags[q12 > q13 ? 13 : 12], VERT_UNUSED) << "the end whose move costs less goes";
}

TEST(MeshClean, BoundaryEdgesAndVertices)
{
    // A short boundary edge 0-1 opposite a small angle at vertex 6.
    const auto boundary_sliver = []
    {
        mesh_ptr m = make_grid(4);
        m->verts[1][0] = 0.05;
        EXPECT_EQ(tri_mesh_build_vertex_faces(m.get()), 0);
        return m;
    };
    mesh_ptr kept = boundary_sliver();
    // The second argument permits collapsing boundary edges. With 0 the sliver is kept although
    // its angle at vertex 6, about 0.026, is far below 0.1.
    EXPECT_EQ(eliminate_small_angles(kept.get(), 0, 0, 0.1), 0);
    EXPECT_EQ(removed_vertices(kept.get()), 0);
    mesh_ptr allowed = boundary_sliver();
    EXPECT_EQ(eliminate_small_angles(allowed.get(), 1, 0, 0.1), 1);

    // A short edge from boundary vertex 1 to interior vertex 6 keeps vertex 1.
    mesh_ptr inner = make_grid(4);
    inner->verts[6][1] = 0.05;
    ASSERT_EQ(tri_mesh_build_vertex_faces(inner.get()), 0);
    EXPECT_EQ(eliminate_small_angles(inner.get(), 0, 0, 0.1), 1);
    // The interior end moves onto the boundary end, so the outline of the mesh keeps its shape.
    EXPECT_EQ(inner->vert_flags[6], VERT_UNUSED);
    EXPECT_EQ(inner->vert_flags[1], 0);
}

TEST(MeshClean, LengthModeRefusesMoreShortEdgesThanFaces)
{
    mesh_ptr m = make_topology(3, {{0, 1, 2}});
    ASSERT_EQ(tri_mesh_build_vertex_faces(m.get()), 0);
    testing::internal::CaptureStderr();
    // The third argument makes the threshold a length. All three edges are shorter than 100 and
    // there is one face, so the call reports failure with -1.
    EXPECT_EQ(eliminate_small_angles(m.get(), 1, 1, 100.0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "eliminate_small_angles(): number of edges below threshold length is greater than number of "
              "triangles\n");
}

TEST(MeshClean, MoveThatTurnsAFaceOverCostsOne)
{
    mesh_ptr m = make_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    ASSERT_EQ(tri_mesh_build_vertex_faces(m.get()), 0);
    // The cost is the largest cosine among the corners, so 1 is the worst value. This triangle's
    // shape alone would give 0.6, but its normal has reversed.
    EXPECT_EQ(vertex_move_quality(m.get(), 2, 0.5, -1, 0), 1.0);
    // The stretched triangle is narrowest at the moved vertex, where the cosine is 4 / (2
    // sqrt(5)), about 0.894.
    EXPECT_NEAR(vertex_move_quality(m.get(), 2, 0, 2, 0), 2 / std::sqrt(5.0), 1e-12);
}

// The iteration at which the cleaning stops, from the counts it printed:
// the first with nothing done, or the second of two with equal counts; 6
// after six iterations.  which tells the rule that stopped it.
int32_t expected_stop(const std::string& trail, int* which)
{
    std::istringstream in(trail);
    std::string line;
    std::vector<std::pair<int, int>> counts; // (cntlarge, cntsmall1) per iteration
    int large = 0;
    while (std::getline(in, line))
    {
        // An iteration prints cntlarge before cntsmall1, so the first value is held until the
        // second completes the pair. Other lines, such as numits, are ignored.
        if (line.rfind("cntlarge=", 0) == 0)
            large = std::stoi(line.substr(9));
        else if (line.rfind("cntsmall1=", 0) == 0)
            counts.emplace_back(large, std::stoi(line.substr(10)));
    }
    for (size_t r = 0; r < counts.size(); ++r)
    {
        // Tested before the repeat rule, so an idle pass counts as rule 1. The counts (1, 0), (0,
        // 0) give iteration 1.
        if (counts[r].first == 0 && counts[r].second == 0)
            return *which = 1, int32_t(r);
        if (r > 0 && counts[r] == counts[r - 1])
            return *which = 2, int32_t(r);
    }
    *which = 3;
    return 6;
}

TEST(MeshClean, StopsWhenNothingChangesOrTheCountsRepeat)
{
    int seen[4] = {};
    // Seed 713 ends on repeated counts.
    std::vector<int> seeds{713};
    for (int seed = 0; seed < 40; ++seed)
        seeds.push_back(seed);
    for (const int seed : seeds)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> noise(-0.45, 0.45);
        mesh_ptr m = make_grid(6);
        for (int32_t v = 0; v < m->numv; ++v)
        {
            const int32_t i = v % 7, j = v / 7;
            // Only interior vertices move in the plane, which keeps the outline square. Shifts
            // below half the unit spacing keep neighbours in order along each axis, while the
            // heights of all vertices vary.
            if (i > 0 && j > 0 && i < 6 && j < 6)
            {
                m->verts[v][0] += noise(rng);
                m->verts[v][1] += noise(rng);
            }
            m->verts[v][2] = 0.3 * noise(rng);
        }
        testing::internal::CaptureStdout();
        // Printing must be on, since the expected result is worked out from the printed counts.
        const int32_t r = advanced_clean(m.get(), 1, 0, 1, 0.25, 0.6, 0);
        const std::string trail = testing::internal::GetCapturedStdout();
        int which = 0;
        EXPECT_EQ(r, expected_stop(trail, &which)) << "seed " << seed << "\n" << trail;
        EXPECT_LE(r, 6);
        ++seen[which];
    }
    // Both early stops must occur among the seeds, or their rules would go unchecked. Reaching the
    // limit of six is allowed but not required.
    EXPECT_GT(seen[1], 0) << "some cleanings end with nothing left to do";
    EXPECT_GT(seen[2], 0) << "some end on repeated counts";
}

// A large triangle at z = 0 and, 0.05 above it, a small fan of four faces
// around vertex 3.
mesh_ptr triangle_under_a_fan()
{
    // Vertices 4 to 7 close a ring around vertex 3, making it the one interior vertex. The fan
    // shares no vertex with the large triangle.
    return make_mesh({{0, 0, 0},
                      {10, 0, 0},
                      {0, 10, 0},
                      {3, 3, 0.05},
                      {3.5, 3, 0.05},
                      {3, 3.5, 0.05},
                      {2.5, 3, 0.05},
                      {3, 2.5, 0.05}},
                     {{0, 1, 2}, {3, 4, 5}, {3, 5, 6}, {3, 6, 7}, {3, 7, 4}});
}

TEST(MeshClean, VertexOverAFaceIsMergedOnlyWhenOverlapIsAsked)
{
    mesh_ptr m = triangle_under_a_fan();
    // Every face's smallest angle is about 45 degrees, above both angle limits, so the single
    // working pass comes from the overlap step that the last argument turns on.
    EXPECT_EQ(advanced_clean(m.get(), 0, 0, 0, 0.05, 0.3, 1.0), 1);
    EXPECT_EQ(m->vert_flags[3], VERT_UNUSED) << "the fan's centre lies over the large triangle";
    EXPECT_EQ(removed_vertices(m.get()), 1) << "boundary vertices stay";
    EXPECT_EQ(m->verts[4][2], 0.05);

    mesh_ptr kept = triangle_under_a_fan();
    EXPECT_EQ(advanced_clean(kept.get(), 0, 0, 0, 0.05, 0.3, 0.0), 0);
    EXPECT_EQ(removed_vertices(kept.get()), 0);
}
} // namespace
