// Affine maps applied to curved edges and to the surfaces they lie on.
#include "curves/affine_map.h"
#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_transform.h"
#include "curves/typed_data.h"
#include "curves/typed_data_transform.h"
#include "runtime/alloc.h"
#include "support/segment_fixtures.h"
#include "support/surface_fixtures.h"
#include "surfaces/surface_point.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace segment_fixtures;

namespace
{
// A turn about z, a stretch along x and a shift: no rigid motion.
const double stretch[12] = {0, 2, 0, -1, 0, 0, 0, 0, 1, 1, 2, 3};
// The same with y mirrored.
const double mirror[12] = {0, 2, 0, 1, 0, 0, 0, 0, 1, 1, 2, 3};

void expect_point(point3 got, point3 want, const std::string& what)
{
    const double tol = 1e-9 * std::max({1.0, std::fabs(want.x), std::fabs(want.y), std::fabs(want.z)});
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

void release_maps(cedge* c)
{
    for (int i = 0; i <= c->last; ++i)
    {
        lib_free(c[i].xform);
        lib_free(c[i].pre_xform);
        c[i].xform = c[i].pre_xform = nullptr;
    }
}

const double ts[3] = {0.1, 0.45, 0.7};
} // namespace

TEST(CedgeTransform, FinalPointsOfEveryTypeFollowTheMap)
{
    for (const double* m : {stretch, mirror})
    {
        fixtures f;
        for (auto& item : f.items)
        {
            cedge& s = item.seg;
            point3 before[3];
            for (int k = 0; k < 3; ++k)
                before[k] = final_at(s, ts[k]);
            ASSERT_EQ(cedge_transform(&s, m), 0);
            for (int k = 0; k < 3; ++k)
                expect_point(final_at(s, ts[k]), affine_point(m, before[k]), item.name);
            // LIN, PPOLY, RAT and BSPLINE carry the map in their data;
            // a curve on a surface moves its surface instead.
            const bool baked = s.type == SEG_LIN || s.type == SEG_PPOLY || s.type == SEG_RAT ||
                               s.type == SEG_BSPLINE;
            EXPECT_EQ(s.xform == nullptr, baked) << item.name;
            release_maps(&s);
        }
    }
}

TEST(CedgeTransform, ForcedZOfALineIsBakedIntoItsEnds)
{
    cedge s = segment(SEG_LIN, {0, 0, 5}, {1, 1, 5});
    double tilt[12] = {1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    s.xform = static_cast<double*>(lib_malloc(sizeof tilt));
    std::copy(tilt, tilt + 12, s.xform);
    s.fixed_z = 1;
    s.z_value = 3; // shows (t, t, 3)
    ASSERT_EQ(cedge_transform(&s, stretch), 0);
    EXPECT_EQ(s.fixed_z, 0);
    EXPECT_EQ(s.xform, nullptr);
    expect_point(final_at(s, 0.5), affine_point(stretch, {0.5, 0.5, 3}), "line");
    expect_point({s.t0[0], s.t0[1], s.t0[2]}, point3_normalize({-1, 2, 0}), "unit tangent");

    // Other types keep the flag; the forced z moves with the shift.
    fixtures f;
    cedge p = f.items[7].seg; // PPOLY
    p.fixed_z = 1;
    p.z_value = 4;
    const double shift[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 2, 3};
    ASSERT_EQ(cedge_transform(&p, shift), 0);
    EXPECT_EQ(p.z_value, 7);
    release_maps(&p);
}

// A degree (1, 2) B-spline surface of code 10 over a 2 x 3 net.
sfcdata* bspline_surface()
{
    sfcdata* s = sfcdata_new(SFC_BSPLINE);
    auto sfc = static_cast<iges_bspline_sfc*>(lib_calloc(1, sizeof(iges_bspline_sfc)));
    sfc->K1 = 1, sfc->M1 = 1, sfc->K2 = 2, sfc->M2 = 2, sfc->PROP3 = 1;
    sfc->S = static_cast<double*>(lib_malloc(4 * sizeof(double)));
    sfc->T = static_cast<double*>(lib_malloc(6 * sizeof(double)));
    const double S[4] = {0, 0, 1, 1}, T[6] = {0, 0, 0, 1, 1, 1};
    std::copy(S, S + 4, sfc->S);
    std::copy(T, T + 6, sfc->T);
    sfc->ctrl = static_cast<double(*)[4]>(lib_malloc(6 * 4 * sizeof(double)));
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 2; ++i)
        {
            double* p = sfc->ctrl[i + 2 * j];
            p[0] = i + 0.2 * j;
            p[1] = j;
            p[2] = 0.5 * i * j - 0.3 * j * j;
            p[3] = 1;
        }
    auto payload = static_cast<void**>(s->payload);
    payload[0] = sfc;
    payload[1] = nubs_basis_all(1, sfc->S, 4, nubs_basis_shifted);
    payload[2] = nubs_basis_all(2, sfc->T, 6, nubs_basis_shifted);
    return s;
}

// Three segments in the parameter plane of one surface record.
struct curve_on_surface
{
    cedge c[3]{};
    double line[6] = {0.5, 0.1, 0.4, 0.2};
    sfcdata* surface;

    explicit curve_on_surface(sfcdata* s) : surface(s)
    {
        c[0] = segment(SEG_LIN, {0.1, 0.2, 0}, {0.3, 0.5, 0});
        c[1] = segment(SEG_PPOLY, {0.3, 0.5, 0}, {0.7, 0.6, 0}, line, 2); // (0.5t + 0.1, 0.4t + 0.2)
        c[1].p0[0] = 0.1, c[1].p0[1] = 0.2, c[1].p1[0] = 0.6, c[1].p1[1] = 0.6;
        c[2] = segment(SEG_LIN, {0.6, 0.6, 0}, {0.9, 0.8, 0});
        for (int i = 0; i < 3; ++i)
        {
            c[i].comp = 1;
            c[i].sfcdata = s;
            c[i].idx = i;
            c[i].last = 2;
        }
    }
    ~curve_on_surface()
    {
        release_maps(c);
        sfcdata_free(surface);
    }
};

TEST(CedgeTransform, MirrorTransposesTheNetOfTheSurfaceItLiesOn)
{
    for (sfcdata* s : {bspline_surface(), surface_fixtures::ubspline(2, 6, 5, true, true)})
    {
        curve_on_surface cs(s);
        point3 before[3][3];
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
                before[i][k] = final_at(cs.c[i], ts[k]);
        ASSERT_EQ(cedge_transform(cs.c, mirror), 0);
        for (int i = 0; i < 3; ++i)
        {
            for (int k = 0; k < 3; ++k)
                expect_point(final_at(cs.c[i], ts[k]), affine_point(mirror, before[i][k]),
                             "code " + std::to_string(s->code));
            EXPECT_EQ(cs.c[i].xform, nullptr); // the segments stay, the surface moved
        }
        // The lines swap their ends' (u, v); the polynomial segment gets the swap as pre-map.
        EXPECT_EQ(cs.c[0].p0[0], 0.2);
        ASSERT_NE(cs.c[1].pre_xform, nullptr);
        EXPECT_EQ(cs.c[1].pre_xform[1], 1);
    }
}

TEST(CedgeTransform, BorrowedSurfaceIsLeftToItsOwner)
{
    curve_on_surface cs(surface_fixtures::bilinear_patch());
    cs.c[0].sfcdata_shared = 1;
    const point3 before = cedge_end_point(cs.c);
    ASSERT_EQ(cedge_transform(cs.c, stretch), 0);
    expect_point(cedge_end_point(cs.c), before, "borrowed");
    for (const cedge& s : cs.c)
        EXPECT_EQ(s.xform, nullptr);
}

TEST(CedgeTransform, TranslateAndLinearWrappers)
{
    cedge s = segment(SEG_CONIC, {1, 0, 0}, {0, 1, 0});
    ASSERT_EQ(cedge_translate(&s, 1, 2, 3), 0);
    ASSERT_NE(s.xform, nullptr);
    EXPECT_EQ(s.xform[9], 1);
    EXPECT_EQ(s.xform[11], 3);
    const double half[9] = {0.5, 0, 0, 0, 0.5, 0, 0, 0, 0.5};
    ASSERT_EQ(cedge_transform_linear(&s, half), 0);
    EXPECT_EQ(s.xform[0], 0.5);
    EXPECT_EQ(s.xform[10], 1);
    EXPECT_EQ(cedge_transform(&s, nullptr), 0);
    EXPECT_EQ(s.xform[0], 0.5);
    release_maps(&s);
}

TEST(TypedDataTransform, PlanesQuadricsAndFrames)
{
    // The plane x + y + z = 1 and the unit sphere carry their points along.
    double plane[4] = {1, 1, 1, -1};
    ASSERT_EQ(typed_data_transform(2, plane, stretch), 0);
    double sphere[10] = {1, 0, 0, 1, 0, 1, 0, 0, 0, -1};
    ASSERT_EQ(typed_data_transform(6, sphere, stretch), 0);
    for (point3 p : {point3{1, 0, 0}, point3{0, 1, 0}, point3{0, 0, 1}})
    {
        const point3 q = affine_point(stretch, p);
        EXPECT_NEAR(plane[0] * q.x + plane[1] * q.y + plane[2] * q.z + plane[3], 0, 1e-12);
        const double* a = sphere;
        EXPECT_NEAR(a[0] * q.x * q.x + a[1] * q.x * q.y + a[2] * q.x * q.z + a[3] * q.y * q.y + a[4] * q.y * q.z +
                        a[5] * q.z * q.z + a[6] * q.x + a[7] * q.y + a[8] * q.z + a[9],
                    0, 1e-12);
    }
    // A framed payload composes the map after its frame, also when nested (code 23).
    sfcdata* patch = surface_fixtures::bilinear_patch();
    const point3 before = sfcdata_point(surface_fixtures::ref(patch), nullptr, nullptr, 0.3, 0.7);
    sfcdata* nest = sfcdata_new(SFC_OFFSET);
    struct nested
    {
        int32_t code;
        void* payload;
    };
    auto n = static_cast<nested*>(nest->payload);
    n->code = patch->code;
    n->payload = patch->payload;
    ASSERT_EQ(typed_data_transform(SFC_OFFSET, nest->payload, stretch), 0);
    expect_point(sfcdata_point(surface_fixtures::ref(patch), nullptr, nullptr, 0.3, 0.7),
                 affine_point(stretch, before), "nested frame");
    n->payload = nullptr;
    sfcdata_free(nest);
    sfcdata_free(patch);
    EXPECT_EQ(typed_data_transform(2, nullptr, stretch), 0);
}
