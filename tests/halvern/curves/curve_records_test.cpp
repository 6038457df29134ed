// Curved-edge records and typed surface data: copies, sharing, freeing and
// equality; point coincidence; tree copies.
#include "curves/bbox_tree_copy.h"
#include "curves/cedge.h"
#include "curves/cedge_equal.h"
#include "curves/coincide.h"
#include "support/counting_allocator.h"
#include "runtime/hvec.h"
#include "curves/iges_bspline_curve.h"
#include "numerics/poly3d.h"
#include "curves/typed_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// A cedge of n segments of one type, each with a plain data array.
cedge* make_cedge(int32_t n, uint8_t type, int32_t data_count)
{
    auto c = static_cast<cedge*>(lib_calloc(size_t(n), sizeof(cedge)));
    for (int32_t i = 0; i < n; ++i)
    {
        c[i].type = type;
        c[i].idx = i;
        c[i].last = n - 1;
        c[i].p0[0] = i;
        c[i].p1[0] = i + 1;
        if (data_count > 0)
        {
            auto d = static_cast<double*>(lib_malloc(size_t(data_count) * sizeof(double)));
            for (int32_t k = 0; k < data_count; ++k)
                d[k] = 0.25 * k + i;
            c[i].data = d;
        }
    }
    return c;
}

sfcdata* plane_surface(double offset)
{
    sfcdata* s = typed_data_new(2);
    auto p = static_cast<double*>(s->payload);
    p[0] = 0;
    p[1] = 0;
    p[2] = 1;
    p[3] = offset;
    return s;
}

TEST(PointsCoincide, Table)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct row
    {
        double a[3], b[3];
        int expected;
    };
    const row rows[] = {
        {{0, 0, 0}, {1e-14, 0, 0}, 1},        {{0, 0, 0}, {2e-13, 0, 0}, 0},
        {{1e6, 0, 0}, {1e6 + 5e-8, 0, 0}, 1}, {{1e6, 0, 0}, {1e6 + 2e-7, 0, 0}, 0},
        {{inf, 0, 0}, {inf, 0, 0}, 0},        {{nan, 0, 0}, {nan, 0, 0}, 0},
    };
    for (const row& r : rows)
        EXPECT_EQ(points_coincide(r.a[0], r.a[1], r.a[2], r.b[0], r.b[1], r.b[2]), r.expected) << r.b[0];
}

TEST(CurvedEdge, CopyEqualsAndFreesEverything)
{
    CountingAllocator counting;
    {
        cedge* c = make_cedge(3, SEG_CONIC, 12);
        c[1].xform = static_cast<double*>(lib_calloc(12, sizeof(double)));
        c[1].xform[0] = 1;
        sfcdata* shared = plane_surface(2);
        c[0].sfcdata = c[2].sfcdata = shared; // X, null, X: one record
        EXPECT_EQ(cedge_has_distinct_sfcdata(c), 0);
        cedge* copy = cedge_copy(c);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(cedge_equal(c, copy), 1);
        EXPECT_NE(copy[0].sfcdata, shared);
        EXPECT_EQ(copy[0].sfcdata, copy[2].sfcdata);
        EXPECT_EQ(copy[1].sfcdata, nullptr);
        EXPECT_NE(copy[1].xform, c[1].xform);

        static_cast<double*>(copy[2].data)[11] += 1e-12;
        EXPECT_EQ(cedge_equal(c, copy), 0);
        // A planar CONIC compares only its six coefficients.
        for (int i = 0; i < 3; ++i)
            c[i].planar = copy[i].planar = 1;
        EXPECT_EQ(cedge_equal(c, copy), 1);
        EXPECT_EQ(cedge_free(copy), 0);
        EXPECT_EQ(cedge_free(c), 0);
    }
    EXPECT_EQ(CountingAllocator::counts().live, 0);
}

TEST(CurvedEdge, LinWithAndWithoutDataAreUnequal)
{
    cedge* a = make_cedge(1, SEG_LIN, 0);
    cedge* b = make_cedge(1, SEG_LIN, 0);
    EXPECT_EQ(cedge_equal(a, b), 1);
    b->data = lib_calloc(1, sizeof(double));
    EXPECT_EQ(cedge_equal(a, b), 0);
    a->data = lib_calloc(1, sizeof(double));
    static_cast<double*>(a->data)[0] = 5;
    EXPECT_EQ(cedge_equal(a, b), 1); // LIN data is never compared
    cedge_free(a);
    cedge_free(b);
    EXPECT_EQ(cedge_equal(nullptr, nullptr), 1);
}

TEST(CurvedEdge, OwnDataReplacesBorrowedSurface)
{
    sfcdata* borrowed = plane_surface(3);
    cedge* c = make_cedge(2, SEG_LIN, 0);
    c[0].sfcdata = c[1].sfcdata = borrowed;
    c[0].sfcdata_shared = c[1].sfcdata_shared = 1;
    cedge* copy = cedge_copy(c);
    EXPECT_EQ(copy[0].sfcdata, borrowed); // a copy keeps borrowing
    ASSERT_EQ(cedge_own_data(c), 0);
    EXPECT_NE(c[0].sfcdata, borrowed);
    EXPECT_EQ(c[0].sfcdata, c[1].sfcdata);
    EXPECT_EQ(c[1].sfcdata_shared, 0);
    cedge_free(c);
    cedge_free(copy);
    sfcdata_free(borrowed);
}

TEST(CurvedEdge, NonHeadIsReportedAndKept)
{
    cedge* c = make_cedge(4, SEG_LIN, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(cedge_free(&c[3]), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "cedge_free(): not the head of a spline, idx=3\n");
    EXPECT_EQ(cedge_free(c), 0);
}

TEST(CurvedEdge, BsplineRecordIsSharedByEverySegment)
{
    CountingAllocator counting;
    {
        cedge* c = make_cedge(3, SEG_BSPLINE, 0);
        auto data = static_cast<cedge_bspline_data*>(lib_calloc(1, sizeof(cedge_bspline_data)));
        auto curve = static_cast<iges_bspline_curve*>(lib_calloc(1, sizeof(iges_bspline_curve)));
        curve->K = 3;
        curve->M = 2;
        curve->knots = static_cast<double*>(lib_calloc(7, sizeof(double)));
        curve->ctrl = static_cast<double(*)[4]>(lib_calloc(4, sizeof(double[4])));
        data->curve = curve;
        data->span_table = reinterpret_cast<double**>(alloc_2d(12, 3, sizeof(double)));
        for (int i = 0; i < 3; ++i)
        {
            c[i].data = data;
            c[i].n = 4;
        }
        cedge* copy = cedge_copy(c);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy[0].data, data);
        EXPECT_EQ(copy[1].data, copy[0].data);
        EXPECT_EQ(copy[2].data, copy[0].data);
        EXPECT_EQ(cedge_equal(c, copy), 1);
        static_cast<cedge_bspline_data*>(copy->data)->curve->ctrl[2][1] = 1;
        EXPECT_EQ(cedge_equal(c, copy), 0);
        cedge_free(copy);
        cedge_free(c);
    }
    EXPECT_EQ(CountingAllocator::counts().live, 0);
}

TEST(CurvedEdge, FailedCopyReleasesWhatItBuilt)
{
    cedge* c = make_cedge(3, SEG_POLY, 6);
    c[0].n = c[1].n = c[2].n = 3;
    c[2].pre_xform = static_cast<double*>(lib_calloc(12, sizeof(double)));
    c[0].sfcdata = c[1].sfcdata = c[2].sfcdata = plane_surface(1);
    int failures = 0;
    {
        CountingAllocator counting;
        for (int budget = 0; budget < 12; ++budget)
        {
            counting.fail_after(budget);
            cedge* copy = cedge_copy(c);
            counting.fail_after(-1);
            failures += copy == nullptr;
            // A copy that succeeds keeps its maps.
            EXPECT_TRUE(!copy || copy[2].pre_xform);
            cedge_free(copy);
            EXPECT_EQ(CountingAllocator::counts().live, 0) << budget;
        }
    }
    EXPECT_GT(failures, 0);
    cedge_free(c);
}

TEST(CurvedEdge, ToParamSpaceMovesPreXformAndDropsSurface)
{
    cedge* c = make_cedge(1, SEG_LIN, 0);
    cedge_to_param_space(c); // comp 0: nothing changes
    EXPECT_EQ(c->planar, 0);
    c->comp = 1;
    c->p0[2] = 4;
    c->sfcdata = plane_surface(0);
    c->pre_xform = static_cast<double*>(lib_calloc(12, sizeof(double)));
    double* pre = c->pre_xform;
    c->arclen = 3;
    cedge_to_param_space(c);
    EXPECT_EQ(c->sfcdata, nullptr);
    EXPECT_EQ(c->xform, pre);
    EXPECT_EQ(c->pre_xform, nullptr);
    EXPECT_EQ(c->planar, 1);
    EXPECT_EQ(c->comp, 0);
    EXPECT_EQ(c->p0[2], 0);
    EXPECT_EQ(c->arclen, 0);
    cedge_free(c);
}

TEST(CurvedEdge, EdgeNetworkFreesEveryOwnedField)
{
    CountingAllocator counting;
    auto net = static_cast<edge_network*>(lib_calloc(1, sizeof(edge_network)));
    net->count = 2;
    net->cedges = static_cast<cedge**>(lib_calloc(2, sizeof(cedge*)));
    net->cedges[0] = make_cedge(2, SEG_LIN, 0);
    net->name = static_cast<char*>(lib_calloc(8, 1));
    net->points = static_cast<double(*)[3]>(lib_calloc(3, 24));
    auto points = static_cast<double(*)[3]>(lib_calloc(20, sizeof(double[3])));
    for (int i = 0; i < 20; ++i)
        points[i][0] = i;
    net->tree = bbox_tree_create(points, 20);
    edge_network_free(net);
    EXPECT_EQ(CountingAllocator::counts().live, 0);
}

TEST(TypedData, NewSetsDefaultsByCode)
{
    sfcdata* a = typed_data_new(32);
    EXPECT_EQ(a->chunk_mode, 1);
    EXPECT_NE(a->payload, nullptr);
    sfcdata* b = typed_data_new(5);
    EXPECT_EQ(b->implicit, 1);
    EXPECT_EQ(b->version, 6);
    sfcdata* c = typed_data_new(17 | (5u << 16));
    EXPECT_EQ(c->version, 5);
    EXPECT_EQ(c->implicit, 0);
    EXPECT_EQ(c->nsub[2], 1);
    for (sfcdata* s : {a, b, c})
        sfcdata_free(s);
}

TEST(TypedData, EqualityRules)
{
    sfcdata* plane = plane_surface(1);
    sfcdata* near_plane = plane_surface(1 + 1e-15);
    EXPECT_EQ(typed_data_equal(reinterpret_cast<typed_data*>(plane), reinterpret_cast<typed_data*>(plane)),
              1);
    EXPECT_EQ(
        typed_data_equal(reinterpret_cast<typed_data*>(plane), reinterpret_cast<typed_data*>(near_plane)), 1);

    sfcdata* grid = typed_data_new(9);
    sfcdata* near_grid = typed_data_new(9);
    static_cast<double*>(near_grid->payload)[0] = 1e-15;
    EXPECT_EQ(typed_data_equal(reinterpret_cast<typed_data*>(grid), reinterpret_cast<typed_data*>(near_grid)),
              0);

    for (uint32_t code : {10u, 27u, 33u})
    {
        sfcdata* s = typed_data_new(code);
        EXPECT_EQ(typed_data_equal(reinterpret_cast<typed_data*>(s), reinterpret_cast<typed_data*>(s)), 0)
            << code;
        sfcdata_free(s);
    }
    double frame[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(xform_equal(nullptr, nullptr), 1);
    EXPECT_EQ(xform_equal(frame, nullptr), 0);
    EXPECT_EQ(xform_equal(frame, frame), 1);
    for (sfcdata* s : {plane, near_plane, grid, near_grid})
        sfcdata_free(s);
}

TEST(TypedData, CopiesOwnedPartsAndReleasesSharedEntriesOnce)
{
    CountingAllocator counting;
    {
        // Code 17: a cedge at 0 and a frame at 16.
        sfcdata* strip = typed_data_new(17);
        auto payload = static_cast<char*>(strip->payload);
        cedge* curve = make_cedge(2, SEG_SELLIPS, 3);
        std::memcpy(payload, &curve, sizeof curve);
        sfcdata* copy = sfcdata_copy(strip);
        ASSERT_NE(copy, nullptr);
        cedge* copied;
        std::memcpy(&copied, copy->payload, sizeof copied);
        EXPECT_NE(copied, curve);
        EXPECT_EQ(typed_data_equal(reinterpret_cast<typed_data*>(strip), reinterpret_cast<typed_data*>(copy)),
                  1);
        sfcdata_free(copy);
        sfcdata_free(strip);

        // Code 25: one element named twice is released once.
        sfcdata* patches = typed_data_new(25);
        auto entries = static_cast<void**>(hvec_new(3, sizeof(void*)));
        auto inner = static_cast<void**>(hvec_new(1, sizeof(void*)));
        inner[0] = hvec_new(4, sizeof(double));
        entries[0] = entries[2] = inner;
        entries[1] = nullptr;
        patches->payload = entries;
        sfcdata* patches_copy = sfcdata_copy(patches);
        ASSERT_NE(patches_copy, nullptr);
        sfcdata_free(patches_copy);
        sfcdata_free(patches);
    }
    EXPECT_EQ(CountingAllocator::counts().live, 0);
}

TEST(TypedData, PolynomialPayloads)
{
    CountingAllocator counting;
    {
        // Code 21: the payload is the polynomial itself.
        double*** poly = poly3d_new(2);
        poly[0][0][0] = 3;
        void* copy = nullptr;
        ASSERT_EQ(typed_data_copy(21, &copy, poly), 0);
        ASSERT_NE(copy, poly);
        EXPECT_EQ(static_cast<double***>(copy)[0][0][0], 3);
        typed_data_free(21, copy);
        typed_data_free(21, poly);

        // Code 29: equal when the polynomials agree exactly.
        sfcdata* a = typed_data_new(29);
        double*** pa = poly3d_new(1);
        pa[0][0][1] = 0.5;
        std::memcpy(static_cast<char*>(a->payload) + 128, &pa, sizeof pa);
        sfcdata* b = sfcdata_copy(a);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(typed_data_equal(reinterpret_cast<typed_data*>(a), reinterpret_cast<typed_data*>(b)), 1);
        double*** pb;
        std::memcpy(&pb, static_cast<char*>(b->payload) + 128, sizeof pb);
        pb[0][0][1] += 1e-15;
        EXPECT_EQ(typed_data_equal(reinterpret_cast<typed_data*>(a), reinterpret_cast<typed_data*>(b)), 0);
        sfcdata_free(a);
        sfcdata_free(b);
    }
    EXPECT_EQ(CountingAllocator::counts().live, 0);
}

TEST(TypedData, BsplineSurfaceCopy)
{
    auto s = static_cast<iges_bspline_sfc*>(lib_calloc(1, sizeof(iges_bspline_sfc)));
    s->K1 = s->K2 = 1;
    s->M1 = s->M2 = 1;
    s->S = static_cast<double*>(lib_calloc(4, sizeof(double)));
    s->T = static_cast<double*>(lib_calloc(4, sizeof(double)));
    s->ctrl = static_cast<double(*)[4]>(lib_calloc(4, sizeof(double[4])));
    s->ctrl[3][2] = 7;
    iges_bspline_sfc* copy = iges_bspline_sfc_copy(s);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->ctrl, s->ctrl);
    EXPECT_EQ(copy->ctrl[3][2], 7);
    EXPECT_EQ(iges_bspline_sfc_copy(nullptr), nullptr);
    iges_bspline_sfc_free(copy);
    iges_bspline_sfc_free(s);
}

TEST(TreeCopy, CopiesNodesAndPoints)
{
    auto points = static_cast<double(*)[3]>(lib_malloc(50 * sizeof(double[3])));
    for (int i = 0; i < 50; ++i)
    {
        points[i][0] = std::sin(i);
        points[i][1] = std::cos(3 * i);
        points[i][2] = i * 0.1;
    }
    bbox_tree* tree = bbox_tree_create(points, 50);
    bbox_tree* copy = bbox_tree_copy(tree);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->data->points, tree->data->points);
    int32_t* a = bbox_tree_k_nearest(3, tree, 0.2, 0.3, 2.0);
    int32_t* b = bbox_tree_k_nearest(3, copy, 0.2, 0.3, 2.0);
    EXPECT_EQ(std::vector<int32_t>(a, a + 3), std::vector<int32_t>(b, b + 3));
    shvec_free(a);
    shvec_free(b);
    bbox_tree_destroy(copy);
    bbox_tree_destroy(tree);
    EXPECT_EQ(bbox_tree_copy(nullptr), nullptr);
}
} // namespace
