// Surface domains, the sample search structure and point inversion: the
// domain table, level sizing, the pole repair, thread safety of the lazy
// levels, and inversions against OCCT's projection on the same surfaces.
#include "support/inversion_surfaces.h"
#include "surfaces/point_inversion.h"
#include "surfaces/surface_domain.h"
#include "surfaces/surface_point.h"
#include "surfaces/surface_project.h"

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>

using namespace surface_fixtures;

namespace
{
constexpr double pi = std::numbers::pi;
const double inf = std::numeric_limits<double>::infinity();

double distance_at(const typed_data* s, point2 uv, const double p[3])
{
    return point3_distance(sfcdata_point(s, nullptr, nullptr, uv.x, uv.y), {p[0], p[1], p[2]});
}

// x = a u, y = b v, z = 0 over the unit square (a code without a domain).
sfcdata* flat_patch(double a, double b)
{
    return coeff_patch({bipoly_of(1, 1, {a, 0, 0, 0}), bipoly_of(1, 1, {0, 0, 0, b}), bipoly_of(1, 1, {0, 0, 0, 0})});
}
} // namespace

TEST(SurfaceDomain, ByCode)
{
    double d[4];
    sfcdata* sph = sphere(1);
    EXPECT_EQ(sfcdata_domain(sph->code, sph->payload, d), 0);
    EXPECT_EQ(d[0], 0);
    EXPECT_DOUBLE_EQ(d[1], 2 * pi);
    EXPECT_DOUBLE_EQ(d[2], -pi / 2);
    EXPECT_DOUBLE_EQ(d[3], pi / 2);

    sfcdata* off = offset_of(ubspline(2, 7, 6, true, false), 0.1);
    EXPECT_EQ(sfcdata_domain(off->code, off->payload, d), 0);
    EXPECT_EQ(d[0], 0); // periodic u starts at 0
    EXPECT_EQ(d[1], 7);
    EXPECT_EQ(d[2], 3); // open v starts at k + 1
    EXPECT_EQ(d[3], 6);

    sfcdata* flat = flat_patch(1, 1);
    d[0] = d[1] = d[2] = d[3] = 7;
    EXPECT_EQ(sfcdata_domain(flat->code, flat->payload, d), 1);
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(d[1], 1);
    EXPECT_EQ(d[2], 0);
    EXPECT_EQ(d[3], 1);

    using namespace curve_surface_fixtures;
    const double c[3][4] = {{0, 0, 1, 0}, {0, 0, 0, 1}, {0, 0, 0, 0}};
    sfcdata* by_param = ruled(cubic(c, 2, 5), cubic(c), 1);
    EXPECT_EQ(sfcdata_domain(by_param->code, by_param->payload, d), 0);
    EXPECT_EQ(d[0], 2);
    EXPECT_EQ(d[1], 5);
    sfcdata* empty_range = ruled(cubic(c), cubic(c), 1); // t_start == t_end: [0, 1]
    sfcdata_domain(empty_range->code, empty_range->payload, d);
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(d[1], 1);
    for (sfcdata* s : {sph, off, flat, by_param, empty_range})
        sfcdata_free(s);
}

TEST(MeshSearch, LevelZeroFollowsTheExtentsWithinTheCap)
{
    struct
    {
        double a, b;
        int32_t hint, nu, nv;
    } table[] = {
        {2, 1, 0, 28, 14},  // 20 sqrt 2 and 20 / sqrt 2
        {16, 1, 10, 25, 4}, // 40 capped at 25, 2.5 raised to 4
        {1, 1, 1, 2, 2},    // a hint of 1 still gives a grid with a spacing
    };
    for (const auto& c : table)
    {
        sfcdata* s = flat_patch(c.a, c.b);
        mesh_search* ms = mesh_search_new(3, ref(s), c.hint);
        ASSERT_NE(ms, nullptr);
        EXPECT_EQ(ms->dims[0][0], c.nu) << c.a << " " << c.hint;
        EXPECT_EQ(ms->dims[0][1], c.nv) << c.a << " " << c.hint;
        EXPECT_NEAR(ms->len_u, c.a, 1e-12);
        EXPECT_EQ(ms->points[1], nullptr);
        const double p[3] = {0.37 * c.a, 0.61 * c.b, 0};
        const point2 uv = sfcdata_invert_point(ref(s), ms, 0.01, 1e-9, p[0], p[1], p[2]);
        EXPECT_NEAR(uv.x, 0.37, 1e-12);
        EXPECT_NEAR(uv.y, 0.61, 1e-12);
        mesh_search* copy = mesh_search_copy(ms);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->dims[0][0], c.nu);
        EXPECT_NE(copy->trees[0], ms->trees[0]);
        EXPECT_EQ(std::memcmp(copy->points[0], ms->points[0], sizeof(double) * 3 * c.nu * c.nv), 0);
        mesh_search_free(copy);
        mesh_search_free(ms);
        sfcdata_free(s);
    }
    EXPECT_EQ(mesh_search_new(0, nullptr, 0), nullptr);
}

TEST(MeshSearch, FarPointBuildsEveryLevelAndFails)
{
    sfcdata* s = sphere(1);
    mesh_search* ms = mesh_search_new(3, ref(s), 0);
    const point2 uv = sfcdata_invert_point(ref(s), ms, 0.01, 1e-6, 50, 20, 3);
    EXPECT_EQ(uv.x, inf);
    EXPECT_EQ(uv.y, inf);
    for (int l = 0; l < 3; ++l)
        ASSERT_NE(ms->points[l], nullptr) << l;
    EXPECT_EQ(ms->dims[2][0], 4 * ms->dims[0][0]);
    mesh_search_free(ms);
    sfcdata_free(s);
}

TEST(SurfaceProject, PolesSeamsAndTheWindow)
{
    sfcdata* s = sphere(2);
    double d[4];
    sfcdata_domain(s->code, s->payload, d);
    const double corners[4][2] = {{d[0], d[2]}, {d[1], d[2]}, {d[1], d[3]}, {d[0], d[3]}};
    int edges[4];
    ASSERT_EQ(sfc_degenerate_edges(ref(s), corners, edges), 2);
    EXPECT_EQ(edges[0], 0);
    EXPECT_EQ(edges[1], 2);
    EXPECT_EQ(sfcdata_is_closed(s->code, s->payload, 0), 1);
    EXPECT_EQ(sfcdata_is_closed(s->code, s->payload, 1), 0);

    // Just past the seam: u comes back into the domain by one period.
    const point3 p = sfcdata_point(ref(s), nullptr, nullptr, -0.01, 0.3);
    point2 uv = sfcdata_project_point(ref(s), p.x, p.y, p.z, -0.05, 0.3, d);
    EXPECT_NEAR(uv.x, 2 * pi - 0.01, 1e-10);
    // Towards the pole from the far side Newton runs past the collapsed edge
    // (v below -pi/2): the edge's midpoint is returned.
    const point3 q = sfcdata_point(ref(s), nullptr, nullptr, 1 + pi, -pi / 2 + 1e-4);
    uv = sfcdata_project_point(ref(s), q.x, q.y, q.z, 1.0, -1.5, d);
    EXPECT_NEAR(uv.x, pi, 1e-12);
    EXPECT_NEAR(uv.y, -pi / 2, 1e-12);

    // A window switched off returns the converged pair wherever it lies.
    sfcdata* flat = flat_patch(1, 1);
    const double off[4] = {0, 0, 0, 1}, unit[4] = {0, 1, 0, 1};
    uv = sfcdata_project_point(ref(flat), 3, 0.5, 0, 0.5, 0.5, off);
    EXPECT_NEAR(uv.x, 3, 1e-12);
    // An open direction accepts 5e-10 past its end and rejects 2e-9.
    uv = sfcdata_project_point(ref(flat), 1 + 5e-10, 0.5, 0, 0.5, 0.5, unit);
    EXPECT_NEAR(uv.x, 1 + 5e-10, 1e-15);
    uv = sfcdata_project_point(ref(flat), 1 + 2e-9, 0.5, 0, 0.5, 0.5, unit);
    EXPECT_EQ(uv.x, inf);
    sfcdata_free(flat);
    sfcdata_free(s);
}

TEST(PointInversion, AgreesWithOcctOnAndOffTheSurfaces)
{
    for (const auto& c : inversion_surfaces::cases())
    {
        double d[4];
        sfcdata_domain(c.ours->code_word, c.ours->payload, d);
        mesh_search* ms = mesh_search_new(4, c.ours, 0);
        ASSERT_NE(ms, nullptr) << c.name;
        constexpr int n = 6;
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j)
                for (double lift : {0.0, 0.05, -0.04})
                {
                    // Off the surface only inside: beyond an open edge the
                    // foot point leaves the domain.
                    if (lift != 0 && (i == 0 || j == 0 || i == n || j == n))
                        continue;
                    // Ends included: seams, poles and the edges of open surfaces.
                    const double u = d[0] + (d[1] - d[0]) * i / n, v = d[2] + (d[3] - d[2]) * j / n;
                    double d1[6];
                    const point3 s = sfcdata_point(c.ours, d1, nullptr, u, v);
                    point3 nrm = point3_normalize(point3_cross({d1[0], d1[1], d1[2]}, {d1[3], d1[4], d1[5]}));
                    if (!std::isfinite(nrm.x) || point3_norm(nrm) == 0)
                        nrm = {0, 0, 1};
                    const double p[3] = {s.x + lift * nrm.x, s.y + lift * nrm.y, s.z + lift * nrm.z};
                    const point2 uv = sfcdata_invert_point(c.ours, ms, 0.01, lift == 0 ? 1e-9 : 0.5, p[0], p[1], p[2]);
                    ASSERT_TRUE(std::isfinite(uv.x)) << c.name << " (" << u << ", " << v << ") lift " << lift;
                    GeomAPI_ProjectPointOnSurf proj(gp_Pnt(p[0], p[1], p[2]), c.theirs);
                    ASSERT_GT(proj.NbPoints(), 0) << c.name;
                    EXPECT_LE(distance_at(c.ours, uv, p), proj.LowerDistance() + 1e-9 * c.size)
                        << c.name << " (" << u << ", " << v << ") lift " << lift;
                }
        mesh_search_free(ms);
    }
}

TEST(PointInversion, ConcurrentInversionsShareTheLazyLevels)
{
    inversion_surfaces::bspline_record b;
    mesh_search* ms = mesh_search_new(4, &b.ref, 4);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int k = 0; k < 40; ++k)
                {
                    const double u = std::fmod(0.013 * (37 * k + 11 * t), 1.0), v = std::fmod(0.029 * (k + 3 * t), 1.0);
                    const point3 s = sfcdata_point(&b.ref, nullptr, nullptr, u, v);
                    // A point off the surface beyond the tolerance walks every level.
                    const double tol = k % 4 == 0 ? 1e-9 : 1e-3;
                    const point2 uv = sfcdata_invert_point(&b.ref, ms, 0.01, tol, s.x, s.y, s.z + (k % 4 == 0 ? 0.5 : 0));
                    if (k % 4 != 0 && !std::isfinite(uv.x))
                        ++failures;
                }
            });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
    for (int l = 0; l < 4; ++l)
        EXPECT_NE(ms->points[l], nullptr);
    mesh_search_free(ms);
}
