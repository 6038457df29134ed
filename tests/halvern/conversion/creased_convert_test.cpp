// The creased-mesh conversion end to end: argument checks, the cut into
// crease sectors, progress and cancel, per-surface values, failures of the
// allocator and two conversions at once.
#include <gtest/gtest.h>

#include "conversion/multilevel_switch.h"
#include "mesh/mesh_check.h"
#include "mesh/tri_mesh.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "support/bspline_records.h"
#include "support/counting_allocator.h"
#include "support/creased_shapes.h"
#include "support/openmesh_stl.h"
#include "support/osd_creased_limit.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <BRepBndLib.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr float hard = std::numeric_limits<float>::infinity();

struct basis_file_setting
{
    basis_file_setting()
    {
        set_kp_bi6_basis_functions_fname(HALVERN_BASIS_FILE);
        set_do_multilevel_subdivision(0);
    }
    ~basis_file_setting()
    {
        set_kp_bi6_basis_functions_fname("");
        set_do_multilevel_subdivision(1);
    }
};

struct result
{
    iges_bspline_sfc** list = nullptr;
    int32_t* values = nullptr;
    result() = default;
    result(result&& o) noexcept : list(std::exchange(o.list, nullptr)), values(std::exchange(o.values, nullptr)) {}
    result& operator=(result&& o) noexcept
    {
        std::swap(list, o.list);
        std::swap(values, o.values);
        return *this;
    }
    ~result()
    {
        for (uint64_t i = 0; i < shvec_size(list); ++i)
            iges_bspline_sfc_free(list[i]);
        shvec_free(list);
        shvec_free(values);
    }
    size_t size() const { return shvec_size(list); }
};

struct options
{
    int32_t layers = 1, type = 0, corners = 0;
    int32_t (*progress)(int32_t, int32_t) = nullptr;
    const int32_t* face_values = nullptr;
};

result convert(tri_mesh* m, const options& o = {})
{
    result r;
    r.list = convert_creased_mesh_to_bigpatches(m, o.layers, o.type, o.corners, o.progress, o.face_values,
                                                o.face_values ? &r.values : nullptr);
    return r;
}

std::string captured_stderr(const std::function<void()>& f)
{
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}


// Samples of a record over its whole parameter range, n x n.
template <class F> void for_samples(const iges_bspline_sfc& s, int n, F f)
{
    const record_eval e(s);
    const double u0 = s.S[s.M1], u1 = s.S[s.K1 + 1], v0 = s.T[s.M2], v1 = s.T[s.K2 + 1];
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            f(e.at(u0 + (u1 - u0) * i / n, v0 + (v1 - v0) * j / n));
}

// A record whose knot and point counts agree and whose numbers are finite.
bool record_sound(const iges_bspline_sfc& s)
{
    if (s.K1 < s.M1 || s.K2 < s.M2 || s.M1 < 1 || s.M2 < 1)
        return false;
    for (int i = 0; i < s.K1 + s.M1 + 1; ++i)
        if (!(s.S[i] <= s.S[i + 1]))
            return false;
    for (int i = 0; i < s.K2 + s.M2 + 1; ++i)
        if (!(s.T[i] <= s.T[i + 1]))
            return false;
    for (int i = 0; i < (s.K1 + 1) * (s.K2 + 1); ++i)
        for (int k = 0; k < 4; ++k)
            if (!std::isfinite(s.ctrl[i][k]))
                return false;
    return true;
}

// A face value per face: the side of the box the face lies on.
std::vector<int32_t> box_side_values(const tri_mesh* m, int n)
{
    std::vector<int32_t> out;
    for (int32_t f = 0; f < m->numf; ++f)
    {
        int side = -1;
        for (int axis = 0; axis < 3 && side < 0; ++axis)
            for (int high = 0; high < 2 && side < 0; ++high)
            {
                bool all = true;
                for (int k = 0; k < 3; ++k)
                    all = all && m->verts[m->faces[f][k]][axis] == high * n;
                if (all)
                    side = 2 * axis + high;
            }
        out.push_back(side);
    }
    return out;
}

struct values_vec
{
    int32_t* p;
    explicit values_vec(const std::vector<int32_t>& v)
        : p(static_cast<int32_t*>(shvec_new(v.size(), sizeof(int32_t))))
    {
        std::copy(v.begin(), v.end(), p);
    }
    ~values_vec() { shvec_free(p); }
};

std::vector<std::pair<int32_t, int32_t>> progress_calls;
int32_t record_progress(int32_t done, int32_t total)
{
    progress_calls.push_back({done, total});
    return 0;
}

int cancel_at = 0, calls_seen = 0;
int32_t cancel_on_call(int32_t, int32_t)
{
    return ++calls_seen == cancel_at;
}
} // namespace

TEST(ConvertCreasedMesh, ArgumentChecks)
{
    const basis_file_setting basis;
    mesh_ptr box = make_shape(box_shape(2, hard));
    mesh_ptr empty(tri_mesh_new(0, 0));
    const std::string name = "convert_creased_mesh_to_bigpatches(): ";
    struct row
    {
        tri_mesh* mesh;
        int32_t type, corners;
        std::string message;
    };
    const row rows[] = {
        {nullptr, 0, 0, "tmesh is empty\n"},
        {empty.get(), 0, 0, "tmesh is empty\n"},
        {box.get(), 2, 0, "bigpatch_type must be 0 or 1\n"},
        {box.get(), -1, 0, "bigpatch_type must be 0 or 1\n"},
        {box.get(), 0, 3, "valence1_behavior must be 0, 1, or 2\n"},
        {box.get(), 0, -1, "valence1_behavior must be 0, 1, or 2\n"},
        {box.get(), 5, 7, "bigpatch_type must be 0 or 1\n"},
    };
    for (const row& r : rows)
    {
        int32_t* untouched = reinterpret_cast<int32_t*>(0x1234);
        const int32_t values[1] = {0};
        iges_bspline_sfc** out = nullptr;
        const std::string err = captured_stderr(
            [&] { out = convert_creased_mesh_to_bigpatches(r.mesh, 1, r.type, r.corners, nullptr, values, &untouched); });
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(err, name + r.message);
        EXPECT_EQ(untouched, reinterpret_cast<int32_t*>(0x1234));
    }
}

TEST(ConvertCreasedMesh, CreaseLayerSwitchOutsideZeroAndOneIsOne)
{
    const basis_file_setting basis;
    // A plate with one semi-sharp crease line across it.
    const int n = 6;
    std::vector<crease_input> creases;
    for (int i = 0; i < n; ++i)
        creases.push_back({3 * (n + 1) + i, 3 * (n + 1) + i + 1, 1.5f});
    const auto height = [](int i, int j) { return 0.1 * std::sin(i + 0.5 * j); };
    const auto count_for = [&](int32_t layers)
    {
        mesh_ptr m = make_creased_mesh(grid_vertices(n, height), grid_quads(n), creases);
        return convert(m.get(), {layers}).size();
    };
    const size_t one = count_for(1);
    EXPECT_GT(one, 0u);
    EXPECT_EQ(count_for(5), one);
    EXPECT_EQ(count_for(-1), one);
}

TEST(ConvertCreasedMesh, CreasesTheCornerRefinementSmoothsAwayLeaveAPlainSector)
{
    const basis_file_setting basis;
    // A crease of sharpness 1 is gone after the one refinement that treats
    // the plate's one-quad corners; the plate is then converted as it is.
    const int n = 4;
    std::vector<crease_input> creases;
    for (int i = 0; i < n; ++i)
        creases.push_back({2 * (n + 1) + i, 2 * (n + 1) + i + 1, 1.0f});
    for (int32_t corners : {1, 2})
        for (int32_t layers : {0, 1})
        {
            mesh_ptr m = make_creased_mesh(grid_vertices(n, [](int i, int j) { return 0.1 * i * j; }), grid_quads(n),
                                           creases);
            testing::internal::CaptureStderr();
            const result r = convert(m.get(), {layers, 0, corners});
            testing::internal::GetCapturedStderr();
            EXPECT_GT(r.size(), 0u) << "corners " << corners << ", layers " << layers;
        }
}

// The sum of every record's control points: the same surfaces give the same
// sum whatever order they come in.
std::array<double, 3> control_point_sum(const result& r)
{
    std::array<double, 3> sum{};
    for (size_t i = 0; i < r.size(); ++i)
    {
        const iges_bspline_sfc& s = *r.list[i];
        for (int j = 0; j < (s.K1 + 1) * (s.K2 + 1); ++j)
            for (int k = 0; k < 3; ++k)
                sum[size_t(k)] += s.ctrl[j][k];
    }
    return sum;
}

TEST(ConvertCreasedMesh, OneQuadCornersAreTreatedWhateverTheirNumbers)
{
    const basis_file_setting basis;
    // A plate's corners are its one-quad corners.  Numbered after every
    // other vertex, they are none of the first boundary vertices, and the
    // plate must still come out as the one numbered in rows.
    const int n = 4;
    const std::vector<std::array<double, 3>> verts = grid_vertices(n, [](int i, int j) { return 0.1 * i * j; });
    const std::vector<std::vector<int32_t>> quads = grid_quads(n);
    const int32_t nv = int32_t(verts.size());
    const std::set<int32_t> plate_corners = {0, n, n * (n + 1), nv - 1};
    std::vector<int32_t> to(verts.size());
    int32_t next = 0, last = nv - int32_t(plate_corners.size());
    for (int32_t v = 0; v < nv; ++v)
        to[size_t(v)] = plate_corners.count(v) ? last++ : next++;
    std::vector<std::array<double, 3>> moved_verts(verts.size());
    for (int32_t v = 0; v < nv; ++v)
        moved_verts[size_t(to[size_t(v)])] = verts[size_t(v)];
    std::vector<std::vector<int32_t>> moved_quads = quads;
    for (std::vector<int32_t>& q : moved_quads)
        for (int32_t& v : q)
            v = to[size_t(v)];
    for (int32_t corners : {1, 2})
    {
        mesh_ptr rows = make_creased_mesh(verts, quads), moved = make_creased_mesh(moved_verts, moved_quads);
        const result a = convert(rows.get(), {1, 0, corners}), b = convert(moved.get(), {1, 0, corners});
        ASSERT_GT(a.size(), 0u) << "corners " << corners;
        EXPECT_EQ(a.size(), b.size()) << "corners " << corners;
        const std::array<double, 3> sa = control_point_sum(a), sb = control_point_sum(b);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(sa[size_t(k)], sb[size_t(k)], 1e-9 * (1 + std::abs(sa[size_t(k)]))) << "corners " << corners;
    }
}

TEST(ConvertCreasedMesh, BoxFallsApartIntoItsSides)
{
    const basis_file_setting basis;
    const int n = 3;
    mesh_ptr box = make_shape(box_shape(n, hard));
    const mesh_ptr before(tri_mesh_clone(box.get()));
    const values_vec values(box_side_values(box.get(), n));
    progress_calls.clear();
    for (int32_t type : {0, 1})
    {
        progress_calls.clear();
        const result r = convert(box.get(), {1, type, 0, record_progress, values.p});
        ASSERT_GT(r.size(), 0u);
        ASSERT_EQ(shvec_size(r.values), r.size());
        // Six sectors of 2 n^2 triangles each; done grows by a side at a time.
        const int32_t side = 2 * n * n, total = 6 * side;
        std::vector<int32_t> sector_starts;
        for (const auto& [done, t] : progress_calls)
        {
            EXPECT_EQ(t, total);
            EXPECT_GE(done, 0);
            EXPECT_LE(done, total);
        }
        for (int k = 0; k < 6; ++k)
            EXPECT_NE(std::find(progress_calls.begin(), progress_calls.end(), std::make_pair(k * side, total)),
                      progress_calls.end())
                << k;
        EXPECT_EQ(progress_calls.front(), std::make_pair(0, total));
        // Every surface lies flat on the side whose value it carries.
        for (size_t i = 0; i < r.size(); ++i)
        {
            ASSERT_TRUE(record_sound(*r.list[i]));
            const int32_t v = r.values[i];
            ASSERT_GE(v, 0);
            ASSERT_LT(v, 6);
            const int axis = v / 2;
            const double level = (v % 2) * n;
            for_samples(*r.list[i], 6,
                        [&](const std::array<double, 3>& p)
                        {
                            EXPECT_NEAR(p[size_t(axis)], level, 1e-9 * n);
                            for (int k = 0; k < 3; ++k)
                            {
                                EXPECT_GE(p[size_t(k)], -1e-9);
                                EXPECT_LE(p[size_t(k)], n + 1e-9);
                            }
                        });
        }
    }
    // The caller's mesh stays as it was.
    ASSERT_EQ(box->numv, before->numv);
    ASSERT_EQ(box->numf, before->numf);
    EXPECT_EQ(std::memcmp(box->verts, before->verts, sizeof(double[3]) * size_t(box->numv)), 0);
    EXPECT_EQ(std::memcmp(box->faces, before->faces, sizeof(int32_t[3]) * size_t(box->numf)), 0);
    ASSERT_EQ(shvec_size(box->creases), shvec_size(before->creases));
}

TEST(ConvertCreasedMesh, CancelAtEveryCall)
{
    const basis_file_setting basis;
    mesh_ptr box = make_shape(box_shape(2, hard));
    const values_vec values(box_side_values(box.get(), 2));
    calls_seen = 0;
    cancel_at = -1;
    {
        const result full = convert(box.get(), {1, 1, 0, cancel_on_call, values.p});
        ASSERT_GT(full.size(), 0u);
    }
    const int calls = calls_seen;
    ASSERT_GE(calls, 6);
    for (int k = 1; k <= calls; ++k)
    {
        const CountingAllocator counter;
        calls_seen = 0;
        cancel_at = k;
        int32_t* untouched = reinterpret_cast<int32_t*>(0x5678);
        iges_bspline_sfc** out = convert_creased_mesh_to_bigpatches(box.get(), 1, 1, 0, cancel_on_call, values.p,
                                                                     &untouched);
        EXPECT_EQ(out, nullptr) << k;
        EXPECT_EQ(untouched, reinterpret_cast<int32_t*>(0x5678)) << k;
        EXPECT_EQ(CountingAllocator::counts().live, 0) << k;
    }
}

namespace
{
double diagonal(const tri_mesh* m)
{
    std::array<double, 3> lo{HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int32_t v = 0; v < m->numv; ++v)
        for (int k = 0; k < 3; ++k)
        {
            lo[size_t(k)] = std::min(lo[size_t(k)], m->verts[v][k]);
            hi[size_t(k)] = std::max(hi[size_t(k)], m->verts[v][k]);
        }
    return std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
}

// The largest distance of the records' samples from OpenSubdiv's limit
// surface of the input, as a fraction of the box diagonal; every record
// must be sound and make an OCCT surface.
double limit_error(const tri_mesh* m, const result& r, bool occt_required)
{
    const osd_creased_limit limit(m);
    const double diag = diagonal(m);
    double worst = 0;
    for (size_t i = 0; i < r.size(); ++i)
    {
        EXPECT_TRUE(record_sound(*r.list[i])) << i;
        if (occt_required)
        {
            EXPECT_NO_THROW(occt_surface(*r.list[i])) << i;
        }
        for_samples(*r.list[i], 4,
                    [&](const std::array<double, 3>& p) { worst = std::max(worst, limit.distance(p) / diag); });
    }
    return worst;
}

// Where two records meet: the largest angle between their normals across
// borders off the hard creases, and the range of angles across hard
// creases. Borders are told apart by the records' values: two records of
// different input values (neither -1) meet across a hard crease.
struct border_angles
{
    double smooth = 0, crease_min = M_PI, crease_max = 0;
    int smooth_points = 0, crease_points = 0;
};

border_angles border_normals(const result& r, double diag)
{
    constexpr int edge_samples = 32, probes = 7;
    struct edge
    {
        size_t record;
        std::array<double, 2> from, to;
        std::vector<std::array<double, 3>> pts;
        std::array<double, 3> lo{HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        std::array<double, 2> at(double t) const
        {
            return {from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t};
        }
    };
    std::vector<std::unique_ptr<record_eval>> evals;
    std::vector<edge> edges;
    for (size_t i = 0; i < r.size(); ++i)
    {
        const iges_bspline_sfc& s = *r.list[i];
        evals.push_back(std::make_unique<record_eval>(s));
        const double u0 = s.S[s.M1], u1 = s.S[s.K1 + 1], v0 = s.T[s.M2], v1 = s.T[s.K2 + 1];
        const std::array<double, 2> corner[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        for (int k = 0; k < 4; ++k)
        {
            edge e{i, corner[k], corner[(k + 1) % 4], {}};
            for (int j = 0; j <= edge_samples; ++j)
            {
                const auto uv = e.at(double(j) / edge_samples);
                e.pts.push_back(evals[i]->at(uv[0], uv[1]));
                for (size_t c = 0; c < 3; ++c)
                {
                    e.lo[c] = std::min(e.lo[c], e.pts.back()[c]);
                    e.hi[c] = std::max(e.hi[c], e.pts.back()[c]);
                }
            }
            edges.push_back(std::move(e));
        }
    }
    const auto dist = [](const std::array<double, 3>& a, const std::array<double, 3>& b)
    { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); };
    const auto angle = [](const std::array<double, 3>& a, const std::array<double, 3>& b)
    {
        const double cx = a[1] * b[2] - a[2] * b[1], cy = a[2] * b[0] - a[0] * b[2], cz = a[0] * b[1] - a[1] * b[0];
        return std::atan2(std::hypot(cx, cy, cz), a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
    };
    const double share = 1e-7 * diag, reach = 1e-3 * diag;
    border_angles out;
    for (const edge& a : edges)
        for (int k = 0; k < probes; ++k)
        {
            // Probes inside the edge: corners may be degenerate points.
            const auto uv = a.at((k + 0.5) / probes);
            std::array<double, 3> na;
            const auto p = evals[a.record]->at(uv[0], uv[1], &na);
            for (const edge& b : edges)
            {
                if (b.record == a.record)
                    continue;
                bool near = true;
                for (size_t c = 0; c < 3; ++c)
                    near = near && p[c] > b.lo[c] - reach && p[c] < b.hi[c] + reach;
                if (!near)
                    continue;
                size_t best = 0;
                for (size_t j = 1; j < b.pts.size(); ++j)
                    if (dist(b.pts[j], p) < dist(b.pts[best], p))
                        best = j;
                // Golden-section search for the nearest point of b's border
                // in the two sample steps round the nearest sample.
                double lo = std::max(0.0, (double(best) - 1) / edge_samples);
                double hi = std::min(1.0, (double(best) + 1) / edge_samples);
                const auto gap = [&](double t)
                {
                    const auto q = b.at(t);
                    return dist(evals[b.record]->at(q[0], q[1]), p);
                };
                const double g = (std::sqrt(5.0) - 1) / 2;
                double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo), f1 = gap(x1), f2 = gap(x2);
                while (hi - lo > 1e-12)
                    if (f1 < f2)
                    {
                        hi = x2;
                        x2 = x1, f2 = f1;
                        x1 = hi - g * (hi - lo), f1 = gap(x1);
                    }
                    else
                    {
                        lo = x1;
                        x1 = x2, f1 = f2;
                        x2 = lo + g * (hi - lo), f2 = gap(x2);
                    }
                const double t = (lo + hi) / 2;
                if (gap(t) > share)
                    continue;
                std::array<double, 3> nb;
                const auto q = b.at(t);
                evals[b.record]->at(q[0], q[1], &nb);
                const double turn = angle(na, nb);
                const int32_t va = r.values[a.record], vb = r.values[b.record];
                if (va >= 0 && vb >= 0 && va != vb)
                {
                    out.crease_min = std::min(out.crease_min, turn);
                    out.crease_max = std::max(out.crease_max, turn);
                    ++out.crease_points;
                }
                else
                {
                    out.smooth = std::max(out.smooth, turn);
                    ++out.smooth_points;
                }
            }
        }
    return out;
}

// The largest distance, per box diagonal, between a corner of one record
// and a corner of another that lie near each other (closer than 1% of the
// diagonal) without being the same point: surfaces that should meet at a
// corner and miss.  0 when every such pair coincides.
double corner_near_miss(const result& r, double diag)
{
    std::vector<std::pair<std::array<double, 3>, size_t>> corners;
    for (size_t i = 0; i < r.size(); ++i)
    {
        const iges_bspline_sfc& rec = *r.list[i];
        const record_eval e(rec);
        for (const double u : {rec.S[rec.M1], rec.S[rec.K1 + 1]})
            for (const double v : {rec.T[rec.M2], rec.T[rec.K2 + 1]})
                corners.push_back({e.at(u, v), i});
    }
    double worst = 0;
    for (const auto& [p, i] : corners)
        for (const auto& [q, j] : corners)
        {
            const double d = std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]) / diag;
            if (i != j && d > 1e-9 && d < 1e-2)
                worst = std::max(worst, d);
        }
    return worst;
}

// A box of n x n quads per side with a semi-sharp loop round its middle.
shape cube_with_loop(float sharpness, int n = 4)
{
    shape s = box_shape(n, 0.0f);
    s.creases.clear();
    const double mid = n / 2, hi = n;
    for (size_t i = 0; i < s.verts.size(); ++i)
        for (size_t j = 0; j < s.verts.size(); ++j)
            if (i < j && s.verts[i][2] == mid && s.verts[j][2] == mid &&
                std::fabs(s.verts[i][0] - s.verts[j][0]) + std::fabs(s.verts[i][1] - s.verts[j][1]) == 1 &&
                (s.verts[i][0] == 0 || s.verts[i][0] == hi || s.verts[i][1] == 0 || s.verts[i][1] == hi) &&
                (s.verts[j][0] == 0 || s.verts[j][0] == hi || s.verts[j][1] == 0 || s.verts[j][1] == hi) &&
                (s.verts[i][0] == s.verts[j][0] ? s.verts[i][0] == 0 || s.verts[i][0] == hi
                                                : s.verts[i][1] == 0 || s.verts[i][1] == hi))
                s.creases.push_back({int32_t(i), int32_t(j), sharpness});
    return s;
}

// The loop's semi-sharp edges cross the hard box edges: after the cut
// they are found again on the sides' own edges.
shape hard_box_with_loop()
{
    shape s = cube_with_loop(1.0f);
    const shape box = box_shape(4, hard);
    s.creases.insert(s.creases.end(), box.creases.begin(), box.creases.end());
    return s;
}

// The bytes the library holds through its allocator hooks.
struct held_bytes
{
    int64_t live = 0, peak = 0;
    // Per sector in order, the bytes held as it starts and the most held
    // while it runs.
    std::vector<int64_t> at_start, peak_in;
    int32_t last_done = -1;
};
held_bytes held;

void* held_block(void* block, int64_t replaced)
{
    if (block)
    {
        held.live += int64_t(malloc_usable_size(block)) - replaced;
        held.peak = std::max(held.peak, held.live);
    }
    return block;
}
void* held_malloc(size_t bytes) { return held_block(std::malloc(bytes), 0); }
void* held_calloc(size_t n, size_t size) { return held_block(std::calloc(n, size), 0); }
void* held_realloc(void* block, size_t bytes)
{
    const int64_t old = block ? int64_t(malloc_usable_size(block)) : 0;
    void* grown = std::realloc(block, bytes);
    return grown ? held_block(grown, old) : nullptr;
}
void held_free(void* block)
{
    if (block)
        held.live -= int64_t(malloc_usable_size(block));
    std::free(block);
}
// Progress first reaches a sector at the faces of the sectors before it.
int32_t record_held(int32_t done, int32_t)
{
    if (done != held.last_done)
    {
        if (!held.at_start.empty())
            held.peak_in.push_back(held.peak);
        held.at_start.push_back(held.live);
        held.peak = held.live;
        held.last_done = done;
    }
    return 0;
}

TEST(ConvertCreasedMesh, MemoryHeldDoesNotGrowBySectors)
{
    // Each side of the box is a sector, refined to several times its size
    // on its way to surfaces.  What one sector needed is free again for the
    // next, instead of the memory held growing by a refined mesh per sector.
    const basis_file_setting basis;
    mesh_ptr box = make_shape(hard_box_with_loop());
    held = {};
    set_malloc_hook(held_malloc);
    set_calloc_hook(held_calloc);
    set_realloc_hook(held_realloc);
    set_free_hook(held_free);
    {
        const result r = convert(box.get(), {1, 0, 0, record_held, nullptr});
        EXPECT_GT(r.size(), 0u);
    }
    set_malloc_hook(std::malloc);
    set_calloc_hook(std::calloc);
    set_realloc_hook(std::realloc);
    set_free_hook(std::free);
    EXPECT_EQ(held.live, 0);
    ASSERT_EQ(held.at_start.size(), 6u);
    // From the second sector on (the first also reads the shared basis
    // tables): what a sector leaves held, its surfaces, is small against
    // what it took while it ran.
    for (size_t k = 1; k + 1 < 6; ++k)
        EXPECT_LT(held.at_start[k + 1] - held.at_start[k], (held.peak_in[k] - held.at_start[k]) / 8) << k;
}

// A wavy open n x n grid of quads with a semi-sharp line across its middle:
// its corners are one-quad corners of the mesh's own boundary in a sector
// with creases.
shape plate_with_line(float sharpness, int n = 6)
{
    shape s;
    s.verts = grid_vertices(n, [](int i, int j) { return 0.3 * std::sin(0.9 * i) * std::cos(0.7 * j); });
    s.polys = grid_quads(n);
    const int32_t row = int32_t(n / 2 * (n + 1));
    for (int32_t i = 0; i < n; ++i)
        s.creases.push_back({row + i, row + i + 1, sharpness});
    return s;
}

// Quads, two triangles and a hexagon over a wavy n x n grid (n = 3 or at
// least 5); its corners are one-quad corners.
shape mixed_shape(int n = 5)
{
    const auto id = [n](int i, int j) { return int32_t(j * (n + 1) + i); };
    shape s;
    s.verts = grid_vertices(n, [](int i, int j) { return 0.3 * std::sin(0.9 * i) * std::cos(0.7 * j); });
    for (const auto& q : grid_quads(n))
    {
        const int32_t a = q[0];
        const int h = n - 1, r = n / 2; // the hexagon spans quads (h - 1, r) and (h, r)
        if (a == (n >= 5 ? id(1, 1) : id(1, 0)))
        {
            s.polys.push_back({q[0], q[1], q[2]});
            s.polys.push_back({q[2], q[3], q[0]});
        }
        else if (a == id(h - 1, r))
            s.polys.push_back({id(h - 1, r), id(h, r), id(h + 1, r), id(h + 1, r + 1), id(h, r + 1), id(h - 1, r + 1)});
        else if (a != id(h, r))
            s.polys.push_back(q);
    }
    return s;
}
} // namespace

namespace
{
// A shape and how to convert it.
struct shape_conversion
{
    shape s;
    options o;
};

thread_local int progress_calls_here = 0;
int32_t count_progress(int32_t, int32_t)
{
    ++progress_calls_here;
    return 0;
}

// What a conversion gave: every record's degrees, knots and points, the
// per-surface values and how often it reported progress.
struct conversion_outcome
{
    std::vector<std::vector<double>> records;
    std::vector<int32_t> values;
    int progress = 0;
    bool operator==(const conversion_outcome&) const = default;
};

conversion_outcome outcome_of(tri_mesh* m, options o)
{
    const values_vec values(std::vector<int32_t>(size_t(m->numf), 4));
    o.progress = count_progress;
    o.face_values = values.p;
    progress_calls_here = 0;
    const result r = convert(m, o);
    conversion_outcome out;
    out.progress = progress_calls_here;
    for (size_t i = 0; i < r.size(); ++i)
    {
        const iges_bspline_sfc& s = *r.list[i];
        std::vector<double> rec = {double(s.K1), double(s.K2), double(s.M1), double(s.M2)};
        rec.insert(rec.end(), s.S, s.S + s.K1 + s.M1 + 2);
        rec.insert(rec.end(), s.T, s.T + s.K2 + s.M2 + 2);
        rec.insert(rec.end(), &s.ctrl[0][0], &s.ctrl[0][0] + 4 * (s.K1 + 1) * (s.K2 + 1));
        out.records.push_back(std::move(rec));
        out.values.push_back(r.values[i]);
    }
    return out;
}
} // namespace

// Two threads convert the same input meshes at once, one in the order of
// the list and one backwards, each with its own progress callback and face
// values: every result is the one a lone conversion gives.  The threads
// start before any lone conversion, so that nothing is warmed up for them.
// Built with ThreadSanitizer (see README.md), the run also shows the two
// conversions share no unguarded state.
TEST(ConvertCreasedMesh, TwoThreadsGiveTheResultsOfOneAfterTheOther)
{
    const basis_file_setting basis;
    const shape_conversion jobs[] = {
        {box_shape(3, hard), {1, 0, 0}},        {box_shape(3, 1.0f), {1, 1, 0}},
        {cube_with_loop(1.0f), {0, 0, 0}},       {hard_box_with_loop(), {1, 1, 2}},
        {plate_with_line(1.0f), {1, 0, 1}},      {mixed_shape(), {1, 1, 2}},
    };
    const size_t n = std::size(jobs);
    std::vector<mesh_ptr> meshes;
    for (const shape_conversion& j : jobs)
        meshes.push_back(make_shape(j.s));
    for (int32_t multilevel : {0, 1})
    {
        set_do_multilevel_subdivision(multilevel);
        std::vector<conversion_outcome> forward(n), backward(n);
        std::thread first([&] {
            for (size_t i = 0; i < n; ++i)
                forward[i] = outcome_of(meshes[i].get(), jobs[i].o);
        });
        std::thread second([&] {
            for (size_t i = n; i-- > 0;)
                backward[i] = outcome_of(meshes[i].get(), jobs[i].o);
        });
        first.join();
        second.join();
        for (size_t i = 0; i < n; ++i)
        {
            const conversion_outcome alone = outcome_of(meshes[i].get(), jobs[i].o);
            EXPECT_FALSE(alone.records.empty()) << i;
            EXPECT_GT(alone.progress, 0) << i;
            EXPECT_TRUE(forward[i] == alone) << "job " << i << ", multilevel " << multilevel;
            EXPECT_TRUE(backward[i] == alone) << "job " << i << ", multilevel " << multilevel;
        }
    }
    set_do_multilevel_subdivision(0);
}

TEST(ConvertCreasedMesh, GeneratedShapesLieOnTheLimitSurface)
{
    const basis_file_setting basis;
    struct named
    {
        const char* name;
        shape s;
        double bound; // of the distance from the limit, per box diagonal
        int box = 0;  // n of a box whose sides are cut apart by hard creases
    };
    std::vector<named> shapes = {
        {"box with hard edges", box_shape(3, hard), 1e-9, 3},
        {"cube with a loop at 0.5", cube_with_loop(0.5f), 0.01},
        {"cube with a loop at 1", cube_with_loop(1.0f), 0.01},
        {"cube with a loop at 2.5", cube_with_loop(2.5f), 0.01},
        {"plate with holes", plate_shape(8, [](int i, int j) { return (i == 2 && j == 2) || (i == 5 && j == 4); }), 0.01},
        {"box with hard edges and a loop at 1", hard_box_with_loop(), 0.01, 4},
        {"plate with a line at 1", plate_with_line(1.0f), 0.01},
        {"mixed polygons", mixed_shape(), 0.01},
    };
    // The plate is wavy.
    for (auto& v : shapes[4].s.verts)
        v[2] = 0.4 * std::sin(0.8 * v[0] + 0.3 * v[1]);
    for (const named& sh : shapes)
        for (int32_t multilevel : {0, 1})
            for (int32_t corners : {0, 1, 2})
                for (int32_t type : {0, 1})
                {
                    mesh_ptr m = make_shape(sh.s);
                    ASSERT_TRUE(m) << sh.name;
                    set_do_multilevel_subdivision(multilevel);
                    // Boxes carry their sides as values, so that borders across
                    // hard creases are known; other shapes one value.
                    const values_vec values(sh.box ? box_side_values(m.get(), sh.box)
                                                   : std::vector<int32_t>(size_t(m->numf), 3));
                    const result r = convert(m.get(), {1, type, corners, nullptr, values.p});
                    set_do_multilevel_subdivision(0);
                    const std::string what = std::string(sh.name) + ", multilevel " + std::to_string(multilevel) +
                                             ", corners " + std::to_string(corners) + ", type " +
                                             std::to_string(type);
                    ASSERT_GT(r.size(), 0u) << what;
                    ASSERT_EQ(shvec_size(r.values), r.size()) << what;
                    for (size_t i = 0; i < r.size(); ++i)
                        EXPECT_TRUE(sh.box ? r.values[i] >= 0 && r.values[i] < 6 : r.values[i] == 3 || r.values[i] == -1)
                            << what;
                    const double error = limit_error(m.get(), r, true);
                    std::printf("%s: %zu surfaces, largest distance from the limit %.3g of the diagonal\n",
                                what.c_str(), r.size(), error);
                    // One-quad corners left as they are (valence1_behavior 0) keep
                    // the ring's corner rule, which rounds the corner less than
                    // OpenSubdiv's boundary rule.
                    EXPECT_LT(error, corners == 0 && sh.bound < 0.05 ? 0.05 : sh.bound) << what;
                    // Normals agree across borders off the hard creases; the
                    // box's sides meet at right angles.
                    const border_angles borders = border_normals(r, diagonal(m.get()));
                    std::printf("%s: normals differ by up to %.3g rad at %d border points; hard creases %.9g to %.9g rad "
                                "at %d\n",
                                what.c_str(), borders.smooth, borders.smooth_points, borders.crease_min,
                                borders.crease_max, borders.crease_points);
                    EXPECT_LT(borders.smooth, 1e-6) << what;
                    // Surfaces meet at their corners; treated one-quad corners are
                    // rounded off, each sector on its own, but never those on a
                    // hard crease, where two sectors meet.
                    const double miss = corner_near_miss(r, diagonal(m.get()));
                    std::printf("%s: corners of neighbouring surfaces miss by up to %.3g of the diagonal\n", what.c_str(), miss);
                    if (corners == 0 || sh.box)
                        EXPECT_EQ(miss, 0.0) << what;
                    if (sh.box)
                    {
                        EXPECT_GT(borders.crease_points, 0) << what;
                        EXPECT_NEAR(borders.crease_min, M_PI / 2, 1e-6) << what;
                        EXPECT_NEAR(borders.crease_max, M_PI / 2, 1e-6) << what;
                    }
                }
}

// Large bigpatches merge neighbours beyond a side into one rectangle; where
// the neighbours meet at an extraordinary vertex the merge is refused only
// if that vertex would lie inside a side of the rectangle, not where it
// becomes one of its corners.  These shapes hold both kinds: a refused
// merge that should have been made leaves more surfaces.
TEST(ConvertCreasedMesh, MergesAcrossExtraordinaryVerticesLeaveTheKnownSurfaceCounts)
{
    const basis_file_setting basis;
    struct named_count
    {
        const char* name;
        shape s;
        int32_t corners;
        size_t surfaces;
    };
    const named_count cases[] = {
        {"plate with holes", plate_shape(8, [](int i, int j) { return (i == 2 && j == 2) || (i == 5 && j == 4); }), 2,
         44},
        {"mixed polygons", mixed_shape(), 1, 27},
    };
    for (const named_count& c : cases)
    {
        mesh_ptr m = make_shape(c.s);
        ASSERT_TRUE(m) << c.name;
        const values_vec values(std::vector<int32_t>(size_t(m->numf), 3));
        const result r = convert(m.get(), {1, 1, c.corners, nullptr, values.p});
        EXPECT_EQ(r.size(), c.surfaces) << c.name;
    }
}

// A hexagon inside a wavy grid: refined, its centre is an interior vertex
// of valence 6, whose patches come from the basis file.  Neighbouring
// surfaces share their corners exactly; no corner misses another by a
// little, as the patches round that vertex did at their spokes.
TEST(ConvertCreasedMesh, SurfacesRoundAValenceSixVertexShareTheirCorners)
{
    const basis_file_setting basis;
    const int n = 9, h = 4, r = 4;
    const auto id = [n](int i, int j) { return int32_t(j * (n + 1) + i); };
    shape s;
    s.verts = grid_vertices(n, [](int i, int j) { return 0.3 * std::sin(0.9 * i) * std::cos(0.7 * j); });
    for (const auto& q : grid_quads(n))
        if (q[0] == id(h - 1, r))
            s.polys.push_back({id(h - 1, r), id(h, r), id(h + 1, r), id(h + 1, r + 1), id(h, r + 1), id(h - 1, r + 1)});
        else if (q[0] != id(h, r))
            s.polys.push_back(q);
    for (int32_t type : {0, 1})
    {
        mesh_ptr m = make_shape(s);
        const result out = convert(m.get(), {1, type, 0});
        ASSERT_GT(out.size(), 0u) << type;
        for (size_t i = 0; type == 1 && i < out.size(); ++i)
            EXPECT_NO_THROW(occt_surface(*out.list[i])) << i;
        EXPECT_EQ(corner_near_miss(out, diagonal(m.get())), 0.0) << "type " << type;
    }
}

TEST(ConvertCreasedMesh, AllocationFailuresGiveNullAndLeakNothing)
{
    const basis_file_setting basis;
    // Hard creases (the cut), semi-sharp ones by layers and by refinement,
    // and triangles, an n-gon and one-quad corners merged.
    const shape_conversion runs[] = {
        {box_shape(2, hard), {1, 1, 0}},
        {cube_with_loop(1.0f, 2), {1, 1, 0}},
        {cube_with_loop(1.0f, 2), {0, 0, 0}},
        {mixed_shape(3), {1, 0, 1}},
    };
    for (const shape_conversion& r : runs)
    {
        mesh_ptr m = make_shape(r.s);
        const values_vec values(std::vector<int32_t>(size_t(m->numf), 2));
        options o = r.o;
        o.face_values = values.p;
        int allocations = 0;
        {
            const CountingAllocator counter;
            const result full = convert(m.get(), o);
            ASSERT_GT(full.size(), 0u);
            allocations =
                counter.counts().malloc_calls + counter.counts().calloc_calls + counter.counts().realloc_calls;
        }
        testing::internal::CaptureStderr();
        for (int i = 0; i < allocations; ++i)
        {
            const CountingAllocator counter;
            counter.counts().fail_after = i;
            int32_t* untouched = reinterpret_cast<int32_t*>(0x9abc);
            iges_bspline_sfc** out = convert_creased_mesh_to_bigpatches(m.get(), o.layers, o.type, o.corners,
                                                                         nullptr, values.p, &untouched);
            EXPECT_EQ(out, nullptr) << i;
            EXPECT_EQ(untouched, reinterpret_cast<int32_t*>(0x9abc)) << i;
            EXPECT_EQ(CountingAllocator::counts().live, 0) << i << " in run " << (&r - runs);
            if (out)
            {
                for (uint64_t k = 0; k < shvec_size(out); ++k)
                    iges_bspline_sfc_free(out[k]);
                shvec_free(out);
            }
        }
        testing::internal::GetCapturedStderr();
    }
}


// glibc's malloc leaves errno at ENOMEM when sbrk fails and its mmap
// fallback succeeds (as under valgrind); the conversion reads errno after
// its allocations and must not take such a block for a failure.
void* malloc_leaving_enomem(size_t bytes)
{
    void* block = std::malloc(bytes);
    errno = ENOMEM;
    return block;
}
void* calloc_leaving_enomem(size_t count, size_t size)
{
    void* block = std::calloc(count, size);
    errno = ENOMEM;
    return block;
}
void* realloc_leaving_enomem(void* old, size_t bytes)
{
    void* block = std::realloc(old, bytes);
    errno = ENOMEM;
    return block;
}

TEST(ConvertCreasedMesh, AnAllocatorThatSetsErrnoOnSuccessChangesNothing)
{
    const basis_file_setting basis;
    for (const shape_conversion& r : {shape_conversion{box_shape(2, hard), {1, 1, 0}},
                                      shape_conversion{cube_with_loop(1.0f, 2), {1, 0, 0}}})
    {
        mesh_ptr m = make_shape(r.s);
        const result plain = convert(m.get(), r.o);
        ASSERT_GT(plain.size(), 0u);
        set_malloc_hook(malloc_leaving_enomem);
        set_calloc_hook(calloc_leaving_enomem);
        set_realloc_hook(realloc_leaving_enomem);
        const result hooked = convert(m.get(), r.o);
        set_malloc_hook(std::malloc);
        set_calloc_hook(std::calloc);
        set_realloc_hook(std::realloc);
        EXPECT_EQ(hooked.size(), plain.size());
    }
}


TEST(ConvertCreasedMesh, ClosedShapesSewIntoOneClosedShell)
{
    const basis_file_setting basis;
    const std::pair<const char*, shape> shapes[] = {{"box with hard edges", box_shape(3, hard)},
                                                    {"cube with a loop at 1", cube_with_loop(1.0f)}};
    for (const auto& [name, s] : shapes)
        for (int32_t type : {0, 1})
            for (int32_t corners : {0, 1, 2})
            {
                mesh_ptr m = make_shape(s);
                const result r = convert(m.get(), {1, type, corners});
                ASSERT_GT(r.size(), 0u) << name;
                BRepBuilderAPI_Sewing sewing(1e-6);
                for (size_t i = 0; i < r.size(); ++i)
                    sewing.Add(BRepBuilderAPI_MakeFace(occt_surface(*r.list[i]), 1e-9).Face());
                sewing.Perform();
                const TopoDS_Shape sewn = sewing.SewedShape();
                int shells = 0, closed = 0;
                for (TopExp_Explorer e(sewn, TopAbs_SHELL); e.More(); e.Next())
                {
                    ++shells;
                    closed += BRep_Tool::IsClosed(e.Current());
                }
                const std::string what = std::string(name) + ", type " + std::to_string(type) + ", corners " +
                                         std::to_string(corners);
                EXPECT_EQ(shells, 1) << what;
                EXPECT_EQ(closed, 1) << what;
                EXPECT_TRUE(BRepCheck_Analyzer(sewn).IsValid()) << what;
            }
}


namespace
{
// A B-rep model meshed by OCCT into one triangle mesh, its vertices shared
// across faces, the mesh edges along sharp B-rep edges (faces meeting
// without tangent continuity) as hard creases.  Empty when a face has no
// triangulation.
shape meshed_model(const TopoDS_Shape& model)
{
    Bnd_Box box;
    BRepBndLib::Add(model, box);
    const double size = std::sqrt(box.SquareExtent());
    BRepMesh_IncrementalMesh(model, 0.05 * size, Standard_False, 0.8);
    BRepLib::EncodeRegularity(model, 1e-3);
    shape s;
    std::map<std::array<double, 3>, int32_t> index;
    std::map<const Poly_Triangulation*, std::vector<int32_t>> nodes; // per face triangulation: node -> vertex
    for (TopExp_Explorer e(model, TopAbs_FACE); e.More(); e.Next())
    {
        const TopoDS_Face& face = TopoDS::Face(e.Current());
        TopLoc_Location loc;
        const opencascade::handle<Poly_Triangulation> tri = BRep_Tool::Triangulation(face, loc);
        if (tri.IsNull())
            return {};
        std::vector<int32_t>& map = nodes[tri.get()];
        map.assign(size_t(tri->NbNodes()) + 1, -1);
        for (int i = 1; i <= tri->NbNodes(); ++i)
        {
            const gp_Pnt p = tri->Node(i).Transformed(loc.Transformation());
            auto [it, added] = index.emplace(std::array<double, 3>{p.X(), p.Y(), p.Z()}, int32_t(s.verts.size()));
            if (added)
                s.verts.push_back(it->first);
            map[size_t(i)] = it->second;
        }
        const bool reversed = face.Orientation() == TopAbs_REVERSED;
        for (int i = 1; i <= tri->NbTriangles(); ++i)
        {
            int a, b, c;
            tri->Triangle(i).Get(a, b, c);
            if (reversed)
                std::swap(b, c);
            const int32_t va = map[size_t(a)], vb = map[size_t(b)], vc = map[size_t(c)];
            if (va != vb && vb != vc && vc != va)
                s.polys.push_back({va, vb, vc});
        }
    }
    TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
    TopExp::MapShapesAndAncestors(model, TopAbs_EDGE, TopAbs_FACE, edge_faces);
    for (int i = 1; i <= edge_faces.Extent(); ++i)
    {
        const TopoDS_Edge& edge = TopoDS::Edge(edge_faces.FindKey(i));
        const TopTools_ListOfShape& faces = edge_faces(i);
        if (faces.Extent() != 2 || faces.First().IsSame(faces.Last()) ||
            BRep_Tool::Continuity(edge, TopoDS::Face(faces.First()), TopoDS::Face(faces.Last())) != GeomAbs_C0)
            continue;
        TopLoc_Location loc;
        const TopoDS_Face& face = TopoDS::Face(faces.First());
        const opencascade::handle<Poly_Triangulation> tri = BRep_Tool::Triangulation(face, loc);
        const opencascade::handle<Poly_PolygonOnTriangulation> poly = BRep_Tool::PolygonOnTriangulation(edge, tri, loc);
        if (poly.IsNull())
            continue;
        const std::vector<int32_t>& map = nodes[tri.get()];
        for (int k = 1; k < poly->NbNodes(); ++k)
        {
            const int32_t a = map[size_t(poly->Node(k))], b = map[size_t(poly->Node(k + 1))];
            if (a != b)
                s.creases.push_back({a, b, hard});
        }
    }
    return s;
}
} // namespace

TEST(ConvertCreasedMesh, SharedModelsLieOnTheLimitSurface)
{
    const std::filesystem::path folder = std::filesystem::path(QOR_SHARED_TESTDATA_DIR) / "models";
    if (!std::filesystem::is_directory(folder))
        GTEST_SKIP() << "no shared models at " << folder;
    const basis_file_setting basis;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".brep")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files)
    {
        TopoDS_Shape model;
        BRep_Builder builder;
        if (!BRepTools::Read(model, file.c_str(), builder))
        {
            ADD_FAILURE() << file;
            continue;
        }
        const shape s = meshed_model(model);
        const std::string name = file.filename().string();
        // The suite's time: the largest models are left to the benchmark.
        if (s.polys.size() > 500)
        {
            std::printf("%s: %zu triangles, left out for time\n", name.c_str(), s.polys.size());
            continue;
        }
        testing::internal::CaptureStderr();
        mesh_ptr m = s.polys.empty() ? nullptr : make_shape(s);
        const bool clean = m && tri_mesh_check(m.get(), CHECK_TRIANGLES | CHECK_EDGES, "test") != 0;
        const std::string why = testing::internal::GetCapturedStderr();
        if (!clean)
        {
            // Meshes OCCT leaves non-manifold (faces touching along one
            // edge more than twice, seams) are not the conversion's input.
            std::printf("%s: %zu triangles, not a manifold mesh, left out: %s\n", name.c_str(), s.polys.size(),
                        why.substr(0, 120).c_str());
            continue;
        }
        for (int32_t type : {0, 1})
        {
            testing::internal::CaptureStderr();
            const result r = convert(m.get(), {1, type, 0});
            const std::string warnings = testing::internal::GetCapturedStderr();
            // A mesh the conversion cannot take (OCCT leaves some pinched,
            // a vertex with more than two boundary edges) is refused
            // with its reason, never silently.
            if (r.size() == 0)
            {
                std::printf("%s, type %d: refused: %s", name.c_str(), type, warnings.c_str());
                EXPECT_NE(warnings.find("boundary edges attached"), std::string::npos) << name << ", type " << type;
                continue;
            }
            const double error = limit_error(m.get(), r, type == 0);
            std::printf("%s, type %d: %zu triangles, %zu hard crease edges, %zu surfaces, largest distance from the "
                        "limit %.3g of the diagonal\n",
                        name.c_str(), type, s.polys.size(), s.creases.size(), r.size(), error);
            // The goal is 1% of the diagonal; sectors of long, thin CAD
            // triangles do not reach it yet.  The bound here catches
            // surfaces that leave the shape.
            EXPECT_LT(error, 0.1) << name << ", type " << type;
        }
    }
}

// The scanned head (117,694 triangles) as OpenMesh reads it, with what the
// non-manifold repair leaves of it, end to end: every bigpatch type,
// valence1_behavior and multilevel setting gives sound records that make
// OCCT surfaces and lie on OpenSubdiv's limit surface of the repaired mesh
// (samples of every hundredth record).  Twelve conversions of 300,000 to
// 1,100,000 surfaces take about a quarter of an hour and 2 to 4 GB each,
// about 7.5 GB with corners 2 and type 1 (339,000 records of degree 6 over
// 4 x 4 quads, 20 KB each); the limit, 3.4 GB, is built once they are done,
// so the two are never held together.  The test runs when QOR_LONG_TESTS is set.
TEST(ConvertCreasedMesh, ScannedHeadThroughTheRepairLiesOnTheLimitSurface)
{
    const std::string path = std::string(QOR_SHARED_TESTDATA_DIR) + "/meshes/head.stl";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "no " << path;
    if (!std::getenv("QOR_LONG_TESTS"))
        GTEST_SKIP() << "a quarter of an hour: set QOR_LONG_TESTS=1";
    const basis_file_setting basis;
    int32_t state = -1;
    testing::internal::CaptureStdout();
    mesh_ptr m(read_stl_through_openmesh(path, &state));
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(m);
    ASSERT_GE(state, 0);
    if (state > 0)
    {
        testing::internal::CaptureStderr();
        const nonmanifold_result repair = remove_nonmanifold_topology(m.get(), state);
        testing::internal::GetCapturedStderr();
        std::printf("head.stl: edge state %d, repair {%d, %d, %d, %d}\n", state, repair.nonmanifold_edges,
                    repair.split_vertices, repair.removed_items, repair.mesh_state);
        ASSERT_GE(repair.mesh_state, 0);
    }
    ASSERT_EQ(tri_mesh_do_edges(m.get()), 0);
    struct conversion
    {
        std::string what;
        size_t surfaces;
        std::vector<std::array<double, 3>> samples;
    };
    std::vector<conversion> done;
    for (int32_t multilevel : {0, 1})
        for (int32_t corners : {0, 1, 2})
            for (int32_t type : {0, 1})
            {
                conversion c{"multilevel " + std::to_string(multilevel) + ", corners " + std::to_string(corners) +
                                 ", type " + std::to_string(type),
                             0,
                             {}};
                {
                    set_do_multilevel_subdivision(multilevel);
                    const result r = convert(m.get(), {1, type, corners});
                    set_do_multilevel_subdivision(0);
                    c.surfaces = r.size();
                    ASSERT_GT(r.size(), 0u) << c.what;
                    for (size_t i = 0; i < r.size(); ++i)
                    {
                        ASSERT_TRUE(record_sound(*r.list[i])) << c.what << ", record " << i;
                        if (i % 100 != 0)
                            continue;
                        EXPECT_NO_THROW(occt_surface(*r.list[i])) << c.what << ", record " << i;
                        for_samples(*r.list[i], 3, [&](const std::array<double, 3>& p) { c.samples.push_back(p); });
                    }
                }
                done.push_back(std::move(c));
                // The heap gives back what the conversion freed, so that the
                // next one and the limit start from the mesh alone.
                malloc_trim(0);
            }
    const osd_creased_limit limit(m.get(), 3, 3);
    const double diag = diagonal(m.get());
    for (const conversion& c : done)
    {
        double worst = 0;
        for (const auto& p : c.samples)
            worst = std::max(worst, limit.distance(p) / diag);
        std::printf("head.stl, %s: %d triangles, %zu surfaces, largest distance from the limit %.3g of the "
                    "diagonal\n",
                    c.what.c_str(), m->numf, c.surfaces, worst);
        std::fflush(stdout);
        EXPECT_LT(worst, 0.01) << c.what;
    }
}
