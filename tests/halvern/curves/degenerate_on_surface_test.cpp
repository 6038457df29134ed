// Dropping collapsed segments and putting planar curves onto surfaces.
#include "curves/cedge.h"
#include "curves/cedge_degenerate.h"
#include "curves/cedge_put_on_surface.h"
#include "curves/cedge_ends.h"
#include "curves/iges_bspline_curve.h"
#include "curves/typed_data.h"
#include "numerics/bspline_basis.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "support/counting_allocator.h"
#include "support/surface_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A polyline of straight segments through the points, in one allocation.
cedge* polyline(const std::vector<point3>& pts)
{
    const int32_t n = int32_t(pts.size()) - 1;
    auto c = static_cast<cedge*>(lib_calloc(size_t(n), sizeof(cedge)));
    for (int32_t i = 0; i < n; ++i)
    {
        const point3 a = pts[size_t(i)], b = pts[size_t(i) + 1];
        c[i] = cedge{};
        c[i].p0[0] = a.x, c[i].p0[1] = a.y, c[i].p0[2] = a.z;
        c[i].p1[0] = b.x, c[i].p1[1] = b.y, c[i].p1[2] = b.z;
        c[i].idx = i;
        c[i].last = n - 1;
        c[i].arclen = 1;
        c[i].param_len = 1;
        c[i].arclen_panels = 3;
    }
    return c;
}

double* map_block(std::vector<double> v)
{
    auto m = static_cast<double*>(lib_malloc(12 * sizeof(double)));
    std::copy(v.begin(), v.end(), m);
    return m;
}

TEST(DegenerateSegments, DroppedAndRenumbered)
{
    struct row
    {
        const char* name;
        std::vector<point3> pts;
        int32_t kept;
    };
    const std::vector<row> rows = {
        {"middle", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1e-14}, {2, 0, 0}}, 2},
        {"first and last", {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {1, 1, 0}}, 1},
        {"scaled by 1e6", {{1e6, 0, 0}, {1e6 + 1, 0, 0}, {1e6 + 1, 1e-8, 0}, {1e6 + 2, 0, 0}}, 2},
        {"kept at 1e6", {{1e6, 0, 0}, {1e6 + 1, 0, 0}, {1e6 + 1, 1e-6, 0}}, 2},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.name);
        CountingAllocator counting;
        cedge* c = polyline(r.pts);
        // Each segment owns a record of its own, so the dropped ones must go.
        for (int32_t i = 0; i <= c->last; ++i)
            c[i].sfcdata = surface_fixtures::bilinear_patch();
        const point3 end = cedge_end_point(c);
        ASSERT_EQ(cedge_remove_degenerate_segments(c), r.kept);
        for (int32_t i = 0; i < r.kept; ++i)
        {
            EXPECT_EQ(c[i].idx, i);
            EXPECT_EQ(c[i].last, r.kept - 1);
        }
        EXPECT_EQ(cedge_end_point(c).x, end.x);
        cedge_free(c);
        EXPECT_EQ(CountingAllocator::counts().live, 0);
    }
}

TEST(DegenerateSegments, AllDegenerateFreesTheCedge)
{
    CountingAllocator counting;
    cedge* c = polyline({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}});
    c[0].sfcdata = c[1].sfcdata = surface_fixtures::bilinear_patch();
    c[1].xform = map_block({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    EXPECT_EQ(cedge_remove_degenerate_segments(c), 0);
    EXPECT_EQ(CountingAllocator::counts().live, 0);
}

TEST(DegenerateSegments, SharedRecordOnlyOnADroppedSegmentIsReleasedOnce)
{
    CountingAllocator counting;
    cedge* c = polyline({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}});
    sfcdata* s = surface_fixtures::bilinear_patch();
    c[0].sfcdata = c[2].sfcdata = s; // one record, both segments dropped
    ASSERT_EQ(cedge_remove_degenerate_segments(c), 1);
    EXPECT_EQ(c->sfcdata, nullptr);
    cedge_free(c);
    EXPECT_EQ(CountingAllocator::counts().live, 0);

    // Kept by the surviving segment.
    cedge* d = polyline({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}});
    d[0].sfcdata = d[1].sfcdata = surface_fixtures::bilinear_patch();
    ASSERT_EQ(cedge_remove_degenerate_segments(d), 1);
    EXPECT_NE(d->sfcdata, nullptr);
    cedge_free(d);
    EXPECT_EQ(CountingAllocator::counts().live, 0);
}

TEST(DegenerateSegments, SharedBsplineRecordSurvivesOrGoesOnce)
{
    double knots[6] = {0, 0, 0, 1, 1, 1};
    double ctrl[3][4] = {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, 0, 0, 1}};
    iges_bspline_curve curve{2, 2, 0, 0, 1, 0, knots, ctrl, {}};
    cedge_bspline_data record{&curve, nubs_basis_all(2, knots, 6, nubs_basis_shifted)};
    // Spans of the one B-spline record (the curve's points at their ends);
    // a span of no length collapses.
    const double spans[3][2] = {{0, 1e-16}, {0, 0.5}, {0.5, 1}};
    const double ends[3][2][3] = {{{0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {1, 1, 0}}, {{1, 1, 0}, {2, 0, 0}}};
    // The run's first dropped, its middle, or the whole run.
    for (int dropped : {0, 1, 2})
    {
        CountingAllocator counting;
        cedge segs[4]{};
        for (int i = 0; i < 3; ++i)
        {
            segs[i].type = SEG_BSPLINE;
            segs[i].data = &record;
            segs[i].knot_span = 1;
            const int s = dropped == 0 ? i : dropped == 2 ? 0 : (i == 1 ? 0 : i == 0 ? 1 : 2);
            segs[i].t_start = spans[s][0];
            segs[i].t_end = spans[s][1];
            std::copy(ends[s][0], ends[s][0] + 3, segs[i].p0);
            std::copy(ends[s][1], ends[s][1] + 3, segs[i].p1);
        }
        // A straight piece after the run.
        segs[3].p0[0] = 2;
        segs[3].p1[0] = 5;
        for (int i = 0; i < 4; ++i)
            segs[i].idx = i, segs[i].last = 3;
        cedge* c = cedge_copy(segs);
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(cedge_remove_degenerate_segments(c), dropped == 2 ? 1 : 3) << dropped;
        if (dropped < 2)
        {
            EXPECT_EQ(c->type, SEG_BSPLINE);
            EXPECT_NE(c->data, nullptr);
            EXPECT_EQ(c[1].data, c->data);
        }
        cedge_free(c);
        EXPECT_EQ(CountingAllocator::counts().live, 0);
    }
    free_2d(reinterpret_cast<void**>(record.span_table));
}

TEST(DegenerateSegments, NoMemoryLeavesTheCedge)
{
    cedge* c = polyline({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}});
    {
        CountingAllocator counting;
        counting.fail_after(0);
        EXPECT_EQ(cedge_remove_degenerate_segments(c), -1);
    }
    EXPECT_EQ(c->last, 1);
    EXPECT_EQ(c[1].idx, 1);
    cedge_free(c);
    EXPECT_EQ(cedge_remove_degenerate_segments(nullptr), -1);
}

// Two planar segments with an xform, each owning a surface of its own.
cedge* planar_pair()
{
    cedge* c = polyline({{0, 0, 0}, {0.5, 0, 0}, {0.5, 0.5, 0}});
    c[0].xform = map_block({2, 0, 0, 0, 2, 0, 0, 0, 1, 0.1, 0, 0});
    c[1].xform = map_block({2, 0, 0, 0, 2, 0, 0, 0, 1, 0.1, 0, 0});
    c[1].pre_xform = map_block({0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0.2, 0});
    c[0].planar = c[1].planar = 1;
    c[0].sfcdata = surface_fixtures::bilinear_patch();
    c[1].sfcdata = surface_fixtures::bilinear_patch();
    return c;
}

TEST(PutOnSurface, OneSharedCopyAndTheMapBeforeTheSurface)
{
    CountingAllocator counting;
    sfcdata* surface = surface_fixtures::bilinear_patch();
    cedge* c = planar_pair();
    // The plane point of segment 1's end, through both of its maps.
    const point3 before = cedge_seg_end_point(&c[1]);
    ASSERT_EQ(cedge_put_on_surface(c, surface), 0);
    EXPECT_NE(c[0].sfcdata, surface);
    EXPECT_EQ(c[0].sfcdata, c[1].sfcdata);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(c[i].xform, nullptr);
        ASSERT_NE(c[i].pre_xform, nullptr);
        EXPECT_EQ(c[i].comp, 1);
        EXPECT_EQ(c[i].planar, 0);
        EXPECT_EQ(c[i].arclen, 0);
        EXPECT_EQ(c[i].param_len, 0);
        EXPECT_EQ(c[i].arclen_panels, 0);
        EXPECT_EQ(c[i].sfcdata_shared, 0);
    }
    EXPECT_EQ(c[0].pre_xform[0], 2);
    EXPECT_EQ(c[0].pre_xform[9], 0.1);
    // On x = u, y = v, z = u v the point is the plane point lifted.
    const point3 after = cedge_seg_end_point(&c[1]);
    EXPECT_NEAR(after.x, before.x, 1e-15);
    EXPECT_NEAR(after.y, before.y, 1e-15);
    EXPECT_NEAR(after.z, before.x * before.y, 1e-15);
    cedge_free(c);
    sfcdata_free(surface);
    EXPECT_EQ(CountingAllocator::counts().live, 0);
}

TEST(PutOnSurface, IntersectionSegmentsTakeTheirPlane)
{
    CountingAllocator counting;
    sfcdata* surface = surface_fixtures::bilinear_patch();
    cedge* c = polyline({{0, 0, 0}, {0.5, 0, 0}, {0.5, 0.5, 0}});
    c[1].type = SEG_INTERSECTION;
    c[1].planar = 2;
    c[1].data = array8_calloc(8);
    auto list = static_cast<typed_data**>(shvec_new(2, sizeof(typed_data*)));
    sfcdata* a = surface_fixtures::bilinear_patch();
    sfcdata* b = surface_fixtures::bilinear_patch();
    list[0] = typed_data_clone(reinterpret_cast<typed_data*>(a));
    list[1] = typed_data_clone(reinterpret_cast<typed_data*>(b));
    sfcdata_free(a);
    sfcdata_free(b);
    c[1].sfcdata = list;
    c[0].sfcdata = surface_fixtures::bilinear_patch();
    ASSERT_EQ(cedge_put_on_surface(c, surface), 0);
    EXPECT_EQ(c[1].comp, 2);
    EXPECT_EQ(c[1].planar, 0);
    EXPECT_EQ(c[1].sfcdata, list);
    EXPECT_EQ(c[0].comp, 1);
    EXPECT_NE(c[0].sfcdata, nullptr);
    EXPECT_NE(c[0].sfcdata, surface);
    cedge_free(c);
    sfcdata_free(surface);
    EXPECT_EQ(CountingAllocator::counts().live, 0);
}

TEST(PutOnSurface, NoMemoryAtEveryAllocationLeavesTheCedge)
{
    sfcdata* surface = surface_fixtures::bilinear_patch();
    for (int fail = 0;; ++fail)
    {
        cedge* c = planar_pair();
        void* s0 = c[0].sfcdata;
        double* x1 = c[1].xform;
        int32_t result;
        {
            CountingAllocator counting;
            counting.fail_after(fail);
            result = cedge_put_on_surface(c, surface);
            if (result != 0)
            {
                EXPECT_EQ(CountingAllocator::counts().live, 0);
            }
        }
        if (result == 0)
        {
            cedge_free(c);
            break;
        }
        EXPECT_EQ(result, -1);
        EXPECT_EQ(c[0].sfcdata, s0);
        EXPECT_EQ(c[1].xform, x1);
        EXPECT_EQ(c[0].comp, 0);
        EXPECT_EQ(c[0].arclen, 1);
        cedge_free(c);
    }
    sfcdata_free(surface);
}
} // namespace
