// The quad mesh to B-spline conversion on the kinds of meshes the creased
// conversion hands over: closed, or open with a ring of quads whose outer
// vertices are excluded.  Checked against OpenSubdiv's limit surface and
// read back through OCCT.
#include <gtest/gtest.h>

#include "conversion/basis_file.h"
#include "conversion/basis_path.h"
#include "conversion/bigpatch_surfaces.h"
#include "conversion/coefficient_nets.h"
#include "conversion/ex_patches.h"
#include "conversion/grown_grid_walk.h"
#include "conversion/quad_set_grid.h"
#include "conversion/quadmesh_convert.h"
#include "conversion/subdivide_step.h"
#include "mesh/mesh_check.h"
#include "mesh/vertex_lists.h"
#include "numerics/bspline_basis.h"
#include "numerics/bspline_sfc_eval.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "support/boundary_vertices.h"
#include "support/bspline_records.h"
#include "support/counting_allocator.h"
#include "support/osd_limit.h"
#include "support/quad_fixtures.h"
#include "support/star_mesh.h"
#include "surfaces/coeff_patch.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using vec = std::array<double, 3>;

double dist(const vec& a, const vec& b)
{
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

vec cross(const vec& a, const vec& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The angle between two lines.
double line_angle(const vec& a, const vec& b)
{
    const vec c = cross(a, b);
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    return std::atan2(std::hypot(c[0], c[1], c[2]), std::fabs(dot));
}

struct conversion
{
    iges_bspline_sfc** list = nullptr;
    int32_t* values = nullptr;
    conversion() = default;
    conversion(conversion&& o) noexcept
        : list(std::exchange(o.list, nullptr)), values(std::exchange(o.values, nullptr))
    {
    }
    ~conversion()
    {
        for (uint64_t i = 0; i < shvec_size(list); ++i)
            iges_bspline_sfc_free(list[i]);
        shvec_free(list);
        shvec_free(values);
    }
    size_t size() const { return shvec_size(list); }
    const iges_bspline_sfc& operator[](size_t i) const { return *list[i]; }
};

struct quadmesh_basis_setting
{
    quadmesh_basis_setting() { set_kp_bi6_basis_functions_fname(HALVERN_BASIS_FILE); }
    ~quadmesh_basis_setting() { set_kp_bi6_basis_functions_fname(""); }
};

struct owned_ids
{
    int32_t* p = nullptr;
    explicit owned_ids(int32_t* v) : p(v) {}
    ~owned_ids() { shvec_free(p); }
};


// A quad mesh with the tables the conversion expects.
mesh_ptr make_quad_mesh(const std::vector<std::array<double, 3>>& verts,
                        const std::vector<std::array<int32_t, 4>>& quads)
{
    std::vector<std::array<int32_t, 3>> faces;
    for (const auto& q : quads)
    {
        faces.push_back({q[0], q[1], q[2]});
        faces.push_back({q[2], q[3], q[0]});
    }
    mesh_ptr m = make_mesh(verts, faces);
    set_quads(m.get(), quads);
    tri_mesh_sort_faces(m.get(), nullptr);
    tri_mesh_build_edges(m.get(), 1);
    tri_mesh_tri_to_quad(m.get());
    tri_mesh_build_vertex_faces(m.get());
    return m;
}

// A cube of six quads refined (eight vertices of valence 3 stay).
mesh_ptr refined_cube(int levels)
{
    std::vector<std::array<double, 3>> verts;
    for (int k = 0; k < 8; ++k)
        verts.push_back({double(k & 1), double((k >> 1) & 1), double((k >> 2) & 1)});
    mesh_ptr cube = make_quad_mesh(
        verts, {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}});
    for (int level = 0; level < levels; ++level)
    {
        cube.reset(subdivide_mesh_once(cube.get(), nullptr, nullptr, nullptr, nullptr));
        tri_mesh_build_edges(cube.get(), 1);
        tri_mesh_tri_to_quad(cube.get());
        tri_mesh_build_vertex_faces(cube.get());
    }
    return cube;
}

double mesh_size(const tri_mesh* m)
{
    vec lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
    for (int32_t v = 0; v < m->numv; ++v)
        for (int k = 0; k < 3; ++k)
        {
            lo[size_t(k)] = std::min(lo[size_t(k)], m->verts[v][k]);
            hi[size_t(k)] = std::max(hi[size_t(k)], m->verts[v][k]);
        }
    return dist(lo, hi);
}

// One knot span of a record.
struct knot_span
{
    size_t record;
    double s0, s1, t0, t1;
};

std::vector<knot_span> spans_of(const conversion& c)
{
    std::vector<knot_span> out;
    for (size_t r = 0; r < c.size(); ++r)
    {
        const iges_bspline_sfc& s = c[r];
        for (int32_t j = s.M2; j <= s.K2; ++j)
            for (int32_t i = s.M1; i <= s.K1; ++i)
                if (s.S[i + 1] > s.S[i] && s.T[j + 1] > s.T[j])
                    out.push_back({r, s.S[i], s.S[i + 1], s.T[j], s.T[j + 1]});
    }
    return out;
}

constexpr double unit_corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// The span of a quad and the map from the quad's parameters to the span's.
struct quad_surface
{
    int index = -1;
    int sigma[4] = {0, 1, 2, 3};
    double sa = 0, sb = 0, ta = 0, tb = 0, tc = 0, sc = 0; // s = sa + sb a + sc b, t = ta + tb a + tc b

    void set_map(const knot_span& sp)
    {
        const double* c0 = unit_corner[sigma[0]];
        const double* c1 = unit_corner[sigma[1]];
        const double* c3 = unit_corner[sigma[3]];
        const double ds = sp.s1 - sp.s0, dt = sp.t1 - sp.t0;
        sa = sp.s0 + c0[0] * ds;
        sb = (c1[0] - c0[0]) * ds;
        sc = (c3[0] - c0[0]) * ds;
        ta = sp.t0 + c0[1] * dt;
        tb = (c1[1] - c0[1]) * dt;
        tc = (c3[1] - c0[1]) * dt;
    }
    std::pair<double, double> param(double a, double b) const
    {
        return {sa + sb * a + sc * b, ta + tb * a + tc * b};
    }
};

// Everything the acceptance checks find out about one conversion.
struct cover_report
{
    int included = 0, spans = 0, uncovered = 0, twice = 0;
    double bicubic_error = 0, degree6_error = 0, border_angle = 0, occt_error = 0;
    int occt_failures = 0;
};

// The position of a vertex as a corner (u, v) of quad q.
std::pair<double, double> corner_of(const tri_mesh* m, int32_t q, int32_t v)
{
    for (int k = 0; k < 4; ++k)
        if (m->quads[q][k] == v)
            return {unit_corner[k][0], unit_corner[k][1]};
    return {NAN, NAN};
}


// Our record at (u, v) against OCCT's surface: in a periodic direction OCCT
// starts its period where the record's first control point starts acting.
double occt_difference(const iges_bspline_sfc& s, const record_eval& ours, const Geom_BSplineSurface& peer)
{
    double worst = 0;
    const double u0 = s.S[s.M1], u1 = s.S[s.K1 + 1], v0 = s.T[s.M2], v1 = s.T[s.K2 + 1];
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 6; ++j)
        {
            const double u = u0 + (u1 - u0) * i / 6, v = v0 + (v1 - v0) * j / 6;
            const vec p = ours.at(u, v);
            const gp_Pnt q =
                peer.Value(s.PROP4 ? u - s.S[s.M1] + s.S[0] : u, s.PROP5 ? v - s.T[s.M2] + s.T[0] : v);
            worst = std::max(worst, dist(p, {q.X(), q.Y(), q.Z()}));
        }
    return worst;
}

cover_report check_conversion(const tri_mesh* m, const std::vector<int32_t>& excluded, const conversion& c)
{
    cover_report rep;
    const osd_limit limit(m);
    const int32_t nquad = int32_t(hvec_size(m->quads));
    std::vector<int32_t> included;
    for (int32_t q = 0; q < nquad; ++q)
        if (std::none_of(m->quads[q], m->quads[q] + 4,
                         [&](int32_t v) { return std::binary_search(excluded.begin(), excluded.end(), v); }))
            included.push_back(q);
    rep.included = int(included.size());
    std::vector<record_eval*> evals;
    for (size_t r = 0; r < c.size(); ++r)
        evals.push_back(new record_eval(c[r]));
    const std::vector<knot_span> spans = spans_of(c);
    rep.spans = int(spans.size());
    // Span centres to the nearest quad centre.
    std::vector<vec> centre;
    for (int32_t q : included)
        centre.push_back(limit.at(q, 0.5, 0.5));
    std::vector<quad_surface> of_quad{size_t(nquad)};
    std::vector<int> hits(static_cast<size_t>(nquad), 0);
    for (size_t k = 0; k < spans.size(); ++k)
    {
        const knot_span& sp = spans[k];
        const vec p = evals[sp.record]->at((sp.s0 + sp.s1) / 2, (sp.t0 + sp.t1) / 2);
        size_t best = 0;
        for (size_t i = 1; i < centre.size(); ++i)
            if (dist(p, centre[i]) < dist(p, centre[best]))
                best = i;
        const int32_t q = included[best];
        ++hits[size_t(q)];
        of_quad[size_t(q)].index = int(k);
    }
    for (int32_t q : included)
    {
        rep.uncovered += hits[size_t(q)] == 0;
        rep.twice += hits[size_t(q)] > 1;
        quad_surface& qs = of_quad[size_t(q)];
        if (qs.index < 0)
            continue;
        const knot_span& sp = spans[size_t(qs.index)];
        // The orientation of the span on the quad: the one of the eight
        // symmetries of the square whose corners lie nearest.
        double best = INFINITY;
        for (int mirror = 0; mirror < 2; ++mirror)
            for (int t = 0; t < 4; ++t)
            {
                quad_surface trial = qs;
                for (int i = 0; i < 4; ++i)
                    trial.sigma[i] = mirror ? (t - i + 4) % 4 : (t + i) % 4;
                trial.set_map(sp);
                double err = 0;
                for (int i = 0; i < 4; ++i)
                {
                    const auto [s, tt] = trial.param(unit_corner[i][0], unit_corner[i][1]);
                    err +=
                        dist(evals[sp.record]->at(s, tt), limit.at(q, unit_corner[i][0], unit_corner[i][1]));
                }
                if (err < best)
                {
                    best = err;
                    qs = trial;
                }
            }
        double& worst = c[sp.record].M1 == 3 ? rep.bicubic_error : rep.degree6_error;
        for (int i = 0; i <= 4; ++i)
            for (int j = 0; j <= 4; ++j)
            {
                const double a = i / 4.0, b = j / 4.0;
                const auto [s, t] = qs.param(a, b);
                worst = std::max(worst, dist(evals[sp.record]->at(s, t), limit.at(q, a, b)));
            }
    }
    // Normals along the borders of two surfaces.
    for (int32_t e = 0; e < m->nume; ++e)
    {
        const int32_t fa = m->edge_faces[e][0], fb = m->edge_faces[e][1];
        if (fa < 0 || fb < 0)
            continue;
        int32_t qa = -1, qb = -1;
        for (int32_t q : included)
        {
            if (m->quad_tris[q][0] == fa || m->quad_tris[q][1] == fa)
                qa = q;
            if (m->quad_tris[q][0] == fb || m->quad_tris[q][1] == fb)
                qb = q;
        }
        if (qa < 0 || qb < 0 || of_quad[size_t(qa)].index < 0 || of_quad[size_t(qb)].index < 0 ||
            spans[size_t(of_quad[size_t(qa)].index)].record ==
                spans[size_t(of_quad[size_t(qb)].index)].record)
            continue;
        const int32_t x = m->edges[e][0], y = m->edges[e][1];
        for (int k = 0; k <= 8; ++k)
        {
            const double f = k / 8.0;
            vec n[2];
            int side = 0;
            for (int32_t q : {qa, qb})
            {
                const auto cx = corner_of(m, q, x), cy = corner_of(m, q, y);
                const auto [s, t] = of_quad[size_t(q)].param(cx.first + f * (cy.first - cx.first),
                                                             cx.second + f * (cy.second - cx.second));
                evals[spans[size_t(of_quad[size_t(q)].index)].record]->at(s, t, &n[side++]);
            }
            rep.border_angle = std::max(rep.border_angle, line_angle(n[0], n[1]));
        }
    }
    for (size_t r = 0; r < c.size(); ++r)
    {
        try
        {
            const opencascade::handle<Geom_BSplineSurface> peer = occt_surface(c[r]);
            rep.occt_error = std::max(rep.occt_error, occt_difference(c[r], *evals[r], *peer));
            BRepBuilderAPI_MakeFace face(peer, 1e-7);
            rep.occt_failures += !face.IsDone() || !BRepCheck_Analyzer(face.Shape()).IsValid();
        }
        catch (const Standard_Failure&)
        {
            ++rep.occt_failures;
        }
    }
    for (record_eval* e : evals)
        delete e;
    return rep;
}

// The excluded vertices of a case, from its mesh.
using exclusion = std::function<std::vector<int32_t>(const tri_mesh*)>;

struct mesh_case
{
    std::string name;
    std::function<mesh_ptr()> make;
    exclusion excluded;
};

std::vector<int32_t> no_vertices(const tri_mesh*)
{
    return {};
}

// The corners of one quad: the other boundary vertices keep the straight
// boundary's reflected ring.
std::vector<int32_t> one_quad_corners(const tri_mesh* m)
{
    std::vector<int32_t> corners;
    std::vector<int> count(size_t(m->numv), 0);
    for (uint64_t q = 0; q < hvec_size(m->quads); ++q)
        for (int k = 0; k < 4; ++k)
            ++count[size_t(m->quads[q][k])];
    for (int32_t v = 0; v < m->numv; ++v)
        if (count[size_t(v)] == 1)
            corners.push_back(v);
    return corners;
}

std::vector<mesh_case> acceptance_meshes()
{
    std::vector<mesh_case> cases = {
        {"grid 8x8", [] { return std::move(make_quad_fixture(8, 8, 0).mesh); }, boundary_vertices},
        {"grid 10x10, corners", [] { return std::move(make_quad_fixture(10, 10, 0).mesh); },
         one_quad_corners},
        {"ring 8x4 closed in u", [] { return std::move(make_quad_fixture(8, 4, 0, band::cylinder).mesh); },
         boundary_vertices},
        {"cube refined once", [] { return refined_cube(1); }, no_vertices},
        {"cube refined twice", [] { return refined_cube(2); }, no_vertices},
    };
    for (int n : {3, 5, 6, 8, 12})
        cases.push_back({"valence " + std::to_string(n), [n] { return std::move(make_star_mesh(n, 4).mesh); },
                         boundary_vertices});
    // A vertex excluded inside a sector stops the type 1 bigpatch growing
    // there: the quads beyond it go to a type 0 conversion of their own.
    cases.push_back({"valence 5, blocked sector", [] { return std::move(make_star_mesh(5, 9).mesh); },
                     [](const tri_mesh* m)
                     {
                         std::vector<int32_t> v = boundary_vertices(m);
                         v.push_back(make_star_mesh(5, 9).point(0, 5, 5));
                         std::sort(v.begin(), v.end());
                         return v;
                     }});
    return cases;
}
} // namespace

// Every quad off the excluded ring is covered once; bicubic surfaces are
// OpenSubdiv's limit surface; normals agree across surface borders; every
// record reads back in OCCT as the same surface and makes a valid face.
TEST(QuadmeshConvert, LimitSurfaceAndContinuity)
{
    quadmesh_basis_setting basis;
    for (const mesh_case& mc : acceptance_meshes())
        for (int type : {0, 1})
        {
            SCOPED_TRACE(mc.name + ", type " + std::to_string(type));
            mesh_ptr m = mc.make();
            const std::vector<int32_t> excluded = mc.excluded(m.get());
            owned_ids ex(excluded.empty() ? nullptr : face_list(excluded));
            conversion c;
            c.list = convert_quadmesh_to_curved_surface(m.get(), ex.p, nullptr, type, nullptr, 0, 0, 0,
                                                        nullptr, nullptr);
            ASSERT_NE(c.list, nullptr);
            const cover_report rep = check_conversion(m.get(), excluded, c);
            const double size = mesh_size(m.get());
            std::printf(
                "%-22s type %d: %3zu surfaces, %3d quads; bicubic %.2e, degree 6 %.2e (of size %.2f), "
                "border normals %.2e rad, OCCT %.2e\n",
                mc.name.c_str(), type, c.size(), rep.included, rep.bicubic_error, rep.degree6_error, size,
                rep.border_angle, rep.occt_error);
            EXPECT_EQ(rep.uncovered, 0);
            EXPECT_EQ(rep.twice, 0);
            EXPECT_EQ(rep.spans, rep.included);
            EXPECT_LT(rep.bicubic_error, 1e-9 * size);
            EXPECT_LT(rep.border_angle, 1e-6);
            EXPECT_LT(rep.occt_error, 1e-12 * std::max(1.0, size));
            EXPECT_EQ(rep.occt_failures, 0);
        }
}

namespace
{
// One conversion with stderr captured.
struct captured
{
    conversion c;
    std::string err;
};

captured convert_quads(tri_mesh* m, const std::vector<int32_t>& excluded, int type,
                 const int32_t* face_values = nullptr, quad_progress_fn cb = nullptr)
{
    captured out;
    owned_ids ex(excluded.empty() ? nullptr : face_list(excluded));
    testing::internal::CaptureStderr();
    out.c.list = convert_quadmesh_to_curved_surface(m, ex.p, nullptr, type, cb, 0, 1000, 1000, face_values,
                                                    face_values ? &out.c.values : nullptr);
    out.err = testing::internal::GetCapturedStderr();
    return out;
}

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::vector<int32_t> block_corners(const quad_fixture& f)
{
    std::vector<int32_t> v = {f.vertex(0, 0), f.vertex(f.w, 0), f.vertex(f.w, f.h), f.vertex(0, f.h)};
    std::sort(v.begin(), v.end());
    return v;
}
} // namespace

// Record fields: an open 4 x 3 bigpatch, a ring closed in u, reflection at
// a straight boundary, and the refusal of boundary corners of one quad.
TEST(QuadmeshConvert, BicubicRecordFields)
{
    quadmesh_basis_setting basis;
    {
        quad_fixture f = make_quad_fixture(6, 5, 0);
        captured r = convert_quads(f.mesh.get(), boundary_vertices(f.mesh.get()), 0);
        ASSERT_EQ(r.c.size(), 1u);
        const iges_bspline_sfc& s = r.c[0];
        EXPECT_EQ(std::vector<int>({s.K1, s.K2, s.M1, s.M2, s.PROP1, s.PROP2, s.PROP3, s.PROP4, s.PROP5}),
                  std::vector<int>({6, 5, 3, 3, 0, 0, 1, 0, 0}));
        for (int i = 0; i < 11; ++i)
            EXPECT_EQ(s.S[i], i);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(s.T[i], i);
        for (int i = 0; i < 42; ++i)
            EXPECT_EQ(s.ctrl[i][3], 1);
    }
    {
        quad_fixture f = make_quad_fixture(8, 4, 0, band::cylinder);
        captured r = convert_quads(f.mesh.get(), boundary_vertices(f.mesh.get()), 0);
        ASSERT_EQ(r.c.size(), 1u);
        const iges_bspline_sfc& s = r.c[0];
        EXPECT_EQ(s.K1, 10);
        EXPECT_EQ(s.K2, 4);
        EXPECT_EQ(s.PROP1, 1);
        EXPECT_EQ(s.PROP4, 1);
        EXPECT_EQ(s.PROP2, 0);
        for (int j = 0; j <= s.K2; ++j)
            for (int i = 8; i <= 10; ++i)
                for (int k = 0; k < 4; ++k)
                    EXPECT_EQ(s.ctrl[i + 11 * j][k], s.ctrl[i - 8 + 11 * j][k]);
    }
    {
        // Only the corners excluded: bigpatches along the straight
        // boundaries reflect their ring, one unit beyond the flat grid.
        quad_fixture f = make_quad_fixture(10, 10, 0);
        captured r = convert_quads(f.mesh.get(), block_corners(f), 0);
        ASSERT_EQ(r.c.size(), 3u);
        for (size_t k = 0; k < r.c.size(); ++k)
        {
            const iges_bspline_sfc& s = r.c[k];
            int beyond = 0;
            for (int i = 0; i < (s.K1 + 1) * (s.K2 + 1); ++i)
            {
                const double x = s.ctrl[i][0], y = s.ctrl[i][1];
                if (x < 0 || x > 10 || y > 0 || y < -10)
                {
                    ++beyond;
                    EXPECT_TRUE((x >= -1 && x <= 11 && (y == 1 || y == -11)) ||
                                ((x == -1 || x == 11) && y <= 1 && y >= -11))
                        << x << ", " << y;
                }
            }
            EXPECT_GT(beyond, 0);
        }
        EXPECT_FALSE(has(r.err, "without a surface"));
    }
    {
        // A corner in one quad is refused unless excluded, wherever it lies
        // among the excluded vertices: first, last, between them, past
        // repeats and past an index beyond the mesh.
        quad_fixture f = make_quad_fixture(10, 10, 0);
        const std::vector<int32_t> c = block_corners(f);
        const int32_t past = f.mesh->numv;
        const struct
        {
            std::vector<int32_t> excluded;
            bool refused;
        } cases[] = {
            {{}, true},
            {{c[1], c[2], c[3]}, true},
            {{c[0], c[2], c[3]}, true},
            {{c[0], c[1], c[2]}, true},
            {{c[0], c[0], c[1], c[2], past}, true},
            {{c[0], c[0], c[1], c[1] + 1, c[2], c[3], c[3], past}, false},
        };
        for (const auto& k : cases)
        {
            captured r = convert_quads(f.mesh.get(), k.excluded, 0);
            EXPECT_EQ(r.c.list == nullptr, k.refused) << ::testing::PrintToString(k.excluded);
            EXPECT_EQ(has(r.err, "convert_quadmesh_to_bigpatches(): Invalid boundary topology"), k.refused)
                << r.err;
        }
    }
}

// A bigpatch whose sides the cover checked against the adjacency table is
// oriented through that table: its record is the record of the same grid
// oriented by the sides its cells share, bit for bit, for walked grids in
// four numberings and four quarter turns, inside the mesh, along its
// boundary (the ring reflected) and one row or one column thick; at a corner
// both refuse the grid.
TEST(QuadmeshConvert, CheckedGridsGiveTheRecordsOfTheirSharedSides)
{
    using owned_cells = std::unique_ptr<int32_t[], void (*)(void*)>;
    const auto same = [](const iges_bspline_sfc* a, const iges_bspline_sfc* b)
    {
        if (!a || !b)
            return a == b;
        const size_t points = size_t(a->K1 + 1) * size_t(a->K2 + 1);
        return std::memcmp(a, b, 9 * sizeof(int32_t)) == 0 &&
               std::memcmp(a->S, b->S, sizeof(double) * size_t(a->K1 + a->M1 + 2)) == 0 &&
               std::memcmp(a->T, b->T, sizeof(double) * size_t(a->K2 + a->M2 + 2)) == 0 &&
               std::memcmp(a->ctrl, b->ctrl, sizeof(double[4]) * points) == 0;
    };
    // Blocks by their top-left cell's steps right and down from the
    // mesh's top-left cell.
    const struct
    {
        int right, down, rows, cols;
        bool refused;
    } blocks[] = {{3, 3, 3, 4, false}, {2, 4, 1, 5, false}, {4, 1, 5, 1, false},
                  {0, 2, 4, 3, false}, {3, 0, 2, 6, false}, {0, 0, 3, 3, true}};
    for (int r = 0; r < 4; ++r)
    {
        const quad_fixture f = make_quad_fixture(10, 10, r);
        const std::unique_ptr<int32_t[][4], void (*)(void*)> adjacency(quad_adjacency(f.mesh.get()),
                                                                       lib_free);
        ASSERT_TRUE(adjacency);
        for (const auto& k : blocks)
        {
            const lattice_cell origin =
                f.step(f.step(f.corner_cell(false, false), f.right(), k.right), f.down(), k.down);
            std::vector<int32_t> quads = f.grid(origin, k.rows, k.cols);
            std::sort(quads.begin(), quads.end());
            int32_t rows = 0, cols = 0, closure = -1;
            bool failed = true;
            const owned_cells walked(quad_set_grid(f.mesh.get(), adjacency.get(), quads.data(),
                                                   int32_t(quads.size()), &rows, &cols, &closure, &failed),
                                     lib_free);
            ASSERT_TRUE(walked);
            for (int32_t turn = 0; turn < 4; ++turn)
            {
                bigpatch b{nullptr, 0, 0, CLOSURE_OPEN, false};
                b.grid = grid_turned(walked.get(), rows, cols, turn, &b.rows, &b.cols);
                const owned_cells cells(b.grid, lib_free);
                ASSERT_TRUE(b.grid);
                bool invalid_shared = false, invalid_checked = false;
                iges_bspline_sfc* shared = bigpatch_bicubic_record(f.mesh.get(), b, 0, &invalid_shared);
                b.sides_checked = true;
                iges_bspline_sfc* checked =
                    bigpatch_bicubic_record(f.mesh.get(), b, 0, &invalid_checked, adjacency.get());
                EXPECT_EQ(invalid_shared, k.refused);
                EXPECT_EQ(invalid_checked, k.refused);
                EXPECT_TRUE(same(shared, checked))
                    << "numbering " << r << ", " << k.rows << " x " << k.cols << ", turn " << turn;
                iges_bspline_sfc_free(shared);
                iges_bspline_sfc_free(checked);
            }
        }
    }
}

// Type 0 at one vertex of valence 5: its five degree-6 Bezier records come
// first and reproduce the patches made for the vertex.
TEST(QuadmeshConvert, ExtraordinaryBezierRecords)
{
    quadmesh_basis_setting basis;
    star_mesh star = make_star_mesh(5, 4);
    captured r = convert_quads(star.mesh.get(), boundary_vertices(star.mesh.get()), 0);
    ASSERT_GT(r.c.size(), 5u);
    char path[basis_path_size];
    double*** table = read_quad_bi6_extraordinary_patches_basis_funcs(get_kp_bi6_basis_functions_fname(path));
    double*** set = create_ex_patches(star.mesh.get(), 0, nullptr, nullptr, table);
    ASSERT_NE(set, nullptr);
    for (size_t t = 0; t < 5; ++t)
    {
        const iges_bspline_sfc& s = r.c[t];
        EXPECT_EQ(std::vector<int>({s.K1, s.K2, s.M1, s.M2, s.PROP3}), std::vector<int>({6, 6, 6, 6, 1}));
        for (int i = 0; i < 14; ++i)
        {
            EXPECT_EQ(s.S[i], i < 7 ? 0 : 1);
            EXPECT_EQ(s.T[i], i < 7 ? 0 : 1);
        }
        const record_eval e(s);
        for (double u : {0.0, 0.3, 1.0})
            for (double v : {0.0, 0.6, 1.0})
            {
                vec want;
                coeff_patch_eval(want.data(), set[t], nullptr, nullptr, u, v);
                EXPECT_LT(dist(e.at(u, v), want), 1e-12);
            }
    }
    for (size_t t = 5; t < r.c.size(); ++t)
        EXPECT_EQ(r.c[t].M1, 3);
    patch_set_free(set);
    bi6_basis_table_free(table);
}

// Degrees past the records of the extraordinary-vertex patches (here 10
// across, 2 along) give the same surface as the power form.
// The star of ExtraordinaryBezierRecords with its vertices numbered
// backwards: the extraordinary vertex, now the last of 101, gets its five
// patches all the same.
TEST(QuadmeshConvert, ExtraordinaryVertexNumberedLast)
{
    quadmesh_basis_setting basis;
    const auto degree_six = [](const captured& r)
    {
        size_t n = 0;
        for (size_t t = 0; t < r.c.size(); ++t)
            n += r.c[t].M1 == 6;
        return n;
    };
    star_mesh star = make_star_mesh(5, 4);
    const tri_mesh* m = star.mesh.get();
    const int32_t last = m->numv - 1;
    ASSERT_EQ(m->numv, 101);
    std::vector<std::array<double, 3>> verts;
    for (int32_t v = last; v >= 0; --v)
        verts.push_back({m->verts[v][0], m->verts[v][1], m->verts[v][2]});
    std::vector<std::array<int32_t, 4>> quads;
    for (uint64_t q = 0; q < hvec_size(m->quads); ++q)
        quads.push_back(
            {last - m->quads[q][0], last - m->quads[q][1], last - m->quads[q][2], last - m->quads[q][3]});
    mesh_ptr backwards = make_quad_mesh(verts, quads);
    const captured want = convert_quads(star.mesh.get(), boundary_vertices(star.mesh.get()), 0);
    const captured got = convert_quads(backwards.get(), boundary_vertices(backwards.get()), 0);
    EXPECT_EQ(degree_six(want), 5u);
    EXPECT_EQ(degree_six(got), 5u);
    EXPECT_EQ(got.c.size(), want.c.size());
}

TEST(QuadmeshConvert, BezierRecordOfHighDegree)
{
    double** patch = patch_new(10, 2);
    ASSERT_NE(patch, nullptr);
    for (int c = 0; c < 3; ++c)
        for (int a = 0; a < 33; ++a)
            patch[c][a] = std::sin(1.7 * a + c) / (1 + a % 11);
    iges_bspline_sfc* s = bezier_record(patch);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::vector<int>({s->K1, s->K2, s->M1, s->M2, s->PROP3}), std::vector<int>({10, 2, 10, 2, 1}));
    const record_eval e(*s);
    for (double u : {0.0, 0.35, 1.0})
        for (double v : {0.0, 0.8, 1.0})
        {
            vec want;
            coeff_patch_eval(want.data(), patch, nullptr, nullptr, u, v);
            EXPECT_LT(dist(e.at(u, v), want), 1e-12) << u << " " << v;
        }
    iges_bspline_sfc_free(s);
    patch_free(patch);
}

// Quads left without a surface are named: a cube of six quads has an
// extraordinary vertex at every corner, so no quad gets patches and no
// patch is even tried.  Three cubes apart are counted across more than
// one run of eight quads.
TEST(QuadmeshConvert, UncoveredQuadsAreNamed)
{
    quadmesh_basis_setting basis;
    const struct
    {
        int cubes;
        const char* named;
    } cases[] = {
        {1, "6 quads without a surface: 0 1 2 3 4 5\n"},
        {3, "18 quads without a surface: 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\n"},
    };
    for (const auto& c : cases)
    {
        std::vector<std::array<double, 3>> verts;
        std::vector<std::array<int32_t, 4>> quads;
        for (int32_t i = 0; i < c.cubes; ++i)
        {
            for (int k = 0; k < 8; ++k)
                verts.push_back({double(k & 1) + 3 * i, double((k >> 1) & 1), double((k >> 2) & 1)});
            for (std::array<int32_t, 4> q :
                 {std::array<int32_t, 4>{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}})
                quads.push_back({q[0] + 8 * i, q[1] + 8 * i, q[2] + 8 * i, q[3] + 8 * i});
        }
        mesh_ptr cubes = make_quad_mesh(verts, quads);
        captured r = convert_quads(cubes.get(), {}, 0);
        EXPECT_EQ(r.c.list, nullptr) << c.cubes;
        EXPECT_FALSE(has(r.err, "couldn't compute extraordinary patches")) << c.cubes;
        EXPECT_TRUE(has(r.err, c.named)) << r.err;
    }
}

// A quad that names no second triangle, or one of its neighbour's, is
// refused before any record is made, also where the bigpatches share no
// quad and the edge table stands.
TEST(QuadmeshConvert, QuadsMissingOrSharingATriangleAreRefused)
{
    quadmesh_basis_setting basis;
    using edit = void (*)(tri_mesh*, int32_t, int32_t);
    const std::pair<const char*, edit> edits[] = {
        {"a missing triangle", [](tri_mesh* m, int32_t q, int32_t) { m->quad_tris[q][1] = -1; }},
        {"a neighbour's triangle",
         [](tri_mesh* m, int32_t q, int32_t next) { m->quad_tris[q][1] = m->quad_tris[next][0]; }},
    };
    {
        quad_fixture f = make_quad_fixture(6, 5, 0);
        ASSERT_NE(convert_quads(f.mesh.get(), boundary_vertices(f.mesh.get()), 0).c.list, nullptr);
    }
    for (const auto& [what, change] : edits)
    {
        quad_fixture f = make_quad_fixture(6, 5, 0);
        tri_mesh* m = f.mesh.get();
        change(m, f.quad(2, 2), f.quad(3, 2));
        captured got = convert_quads(m, boundary_vertices(m), 0);
        EXPECT_EQ(got.c.list, nullptr) << what;
        EXPECT_TRUE(has(got.err, "error in quad array 2")) << what << ": " << got.err;
    }
}

// A missing basis file or one without the vertex's valence ends the call.
TEST(QuadmeshConvert, BasisFileMissing)
{
    set_kp_bi6_basis_functions_fname("/nonexistent/halvern.dat");
    star_mesh star = make_star_mesh(5, 3);
    captured r = convert_quads(star.mesh.get(), boundary_vertices(star.mesh.get()), 0);
    EXPECT_EQ(r.c.list, nullptr);
    EXPECT_TRUE(has(r.err, "couldn't open file /nonexistent/halvern.dat")) << r.err;
    set_kp_bi6_basis_functions_fname("");
}

// Face values dividing a grid: no surface crosses the divide and each
// carries its side's value; all -1 gives -1 per surface with a message each.
TEST(QuadmeshConvert, FaceValues)
{
    quadmesh_basis_setting basis;
    for (int type : {0, 1})
    {
        quad_fixture f = make_quad_fixture(10, 8, 0);
        tri_mesh* m = f.mesh.get();
        std::vector<int32_t> values(size_t(m->numf));
        for (int32_t t = 0; t < m->numf; ++t)
        {
            const double x =
                (m->verts[m->faces[t][0]][0] + m->verts[m->faces[t][1]][0] + m->verts[m->faces[t][2]][0]) / 3;
            values[size_t(t)] = x < 4 ? 7 : 9;
        }
        captured r = convert_quads(m, boundary_vertices(m), type, values.data());
        ASSERT_NE(r.c.list, nullptr);
        ASSERT_EQ(shvec_size(r.c.values), r.c.size());
        const std::vector<knot_span> spans = spans_of(r.c);
        for (size_t k = 0; k < r.c.size(); ++k)
        {
            const record_eval e(r.c[k]);
            for (const knot_span& sp : spans)
                if (sp.record == k)
                {
                    const double x = e.at((sp.s0 + sp.s1) / 2, (sp.t0 + sp.t1) / 2)[0];
                    EXPECT_EQ(r.c.values[k], x < 4 ? 7 : 9) << "type " << type << ", surface " << k;
                }
        }
        std::fill(values.begin(), values.end(), -1);
        mesh_ptr again = std::move(make_quad_fixture(10, 8, 0).mesh);
        captured none = convert_quads(again.get(), boundary_vertices(again.get()), type, values.data());
        ASSERT_NE(none.c.list, nullptr);
        size_t messages = 0;
        for (size_t at = 0; (at = none.err.find("couldn't find material index", at)) != std::string::npos;
             ++at)
            ++messages;
        EXPECT_EQ(messages, none.c.size());
        for (size_t k = 0; k < none.c.size(); ++k)
            EXPECT_EQ(none.c.values[k], -1);
    }
}

// The conversion keeps a mesh's vertex lists only where each lists exactly
// the live faces at its vertex, ascending.  A list a face short, one a face
// longer, one out of order, one naming a face away from its vertex and one
// naming a face twice are rebuilt: the lists come out as the mesh's own
// and the surfaces as those of the mesh that had them.
TEST(QuadmeshConvert, StaleVertexListsAreRebuilt)
{
    quadmesh_basis_setting basis;
    const auto lists_of = [](const tri_mesh* m)
    {
        std::vector<std::vector<int32_t>> out;
        for (int32_t v = 0; v < m->numv; ++v)
            out.emplace_back(m->vert_faces[v], m->vert_faces[v] + shvec_size(m->vert_faces[v]));
        return out;
    };
    const auto same_records = [](const conversion& a, const conversion& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t k = 0; k < a.size(); ++k)
        {
            const iges_bspline_sfc &x = a[k], &y = b[k];
            const size_t n = 4 * size_t(x.K1 + 1) * size_t(x.K2 + 1);
            if (x.K1 != y.K1 || x.K2 != y.K2 || x.M1 != y.M1 || x.M2 != y.M2 ||
                !std::equal(&x.ctrl[0][0], &x.ctrl[0][0] + n, &y.ctrl[0][0]))
                return false;
        }
        return true;
    };
    quad_fixture fresh = make_quad_fixture(6, 5, 0);
    const std::vector<std::vector<int32_t>> own = lists_of(fresh.mesh.get());
    captured want = convert_quads(fresh.mesh.get(), boundary_vertices(fresh.mesh.get()), 0);
    ASSERT_NE(want.c.list, nullptr);
    ASSERT_EQ(lists_of(fresh.mesh.get()), own);

    using edit = void (*)(tri_mesh*, int32_t);
    const std::pair<const char*, edit> edits[] = {
        {"a face short",
         [](tri_mesh* m, int32_t v)
         {
             const int32_t* l = m->vert_faces[v];
             auto shorter = static_cast<int32_t*>(shvec_new(shvec_size(l) - 1, sizeof(int32_t)));
             std::copy_n(l, shvec_size(l) - 1, shorter);
             vertex_list_set(m->vert_faces, v, shorter);
         }},
        {"a face more",
         [](tri_mesh* m, int32_t v)
         {
             const int32_t* l = m->vert_faces[v];
             const uint64_t n = shvec_size(l);
             auto longer = static_cast<int32_t*>(shvec_new(n + 1, sizeof(int32_t)));
             std::copy_n(l, n, longer);
             longer[n] = l[n - 1];
             vertex_list_set(m->vert_faces, v, longer);
         }},
        {"out of order", [](tri_mesh* m, int32_t v) { std::swap(m->vert_faces[v][0], m->vert_faces[v][1]); }},
        {"a face away from its vertex",
         [](tri_mesh* m, int32_t v)
         {
             int32_t f = 0;
             while (m->faces[f][0] == v || m->faces[f][1] == v || m->faces[f][2] == v)
                 ++f;
             m->vert_faces[v][0] = f;
         }},
        {"a face twice", [](tri_mesh* m, int32_t v) { m->vert_faces[v][1] = m->vert_faces[v][0]; }},
    };
    for (const auto& [what, change] : edits)
    {
        quad_fixture f = make_quad_fixture(6, 5, 0);
        tri_mesh* m = f.mesh.get();
        const int32_t v = f.vertex(3, 2);
        ASSERT_GE(shvec_size(m->vert_faces[v]), 2u);
        change(m, v);
        captured got = convert_quads(m, boundary_vertices(m), 0);
        ASSERT_NE(got.c.list, nullptr) << what;
        EXPECT_EQ(lists_of(m), own) << what;
        EXPECT_TRUE(same_records(got.c, want.c)) << what;
    }
}

// A refinement hands its quad adjacency and valences on: the conversion
// reads them while the quads stand as the refinement left them, and looks
// the sides up and counts the corners itself once it had to rotate or sort
// them.
TEST(QuadmeshConvert, AHandedAdjacencyIsReadWhileTheQuadsStand)
{
    quadmesh_basis_setting basis;
    const auto records_of = [](tri_mesh* m, const int32_t(*adjacency)[4], const int32_t* valences = nullptr)
    {
        conversion c;
        c.list = convert_quadmesh_of_checked_mesh(m, nullptr, nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr,
                                                  adjacency, valences);
        std::vector<double> out;
        for (size_t k = 0; k < c.size(); ++k)
        {
            const iges_bspline_sfc& s = c[k];
            out.insert(out.end(), {double(s.K1), double(s.K2), double(s.M1), double(s.M2)});
            out.insert(out.end(), &s.ctrl[0][0], &s.ctrl[0][0] + 4 * size_t(s.K1 + 1) * size_t(s.K2 + 1));
        }
        return out;
    };
    const auto refined = [](int32_t(**adjacency)[4], int32_t** valences = nullptr)
    {
        mesh_ptr cube = refined_cube(1);
        return mesh_ptr(subdivide_mesh_once_of_checked_mesh(cube.get(), nullptr, nullptr, nullptr, nullptr, false,
                                                            adjacency, valences));
    };
    int32_t(*handed)[4] = nullptr;
    int32_t* valences = nullptr;
    mesh_ptr plain = refined(nullptr), with = refined(&handed, &valences);
    ASSERT_TRUE(plain && with && handed && valences);
    const std::vector<double> want = records_of(plain.get(), nullptr);
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(records_of(with.get(), handed, valences), want);

    // Valences of 1 everywhere, which no conversion passes: read with the
    // adjacency while the quads stand, never without it or once a quad
    // was rotated back.
    std::vector<int32_t> ones(size_t(with->numv), 1);
    mesh_ptr without = refined(nullptr), turned = refined(nullptr);
    EXPECT_TRUE(records_of(with.get(), handed, ones.data()).empty());
    EXPECT_EQ(records_of(without.get(), nullptr, ones.data()), want);
    std::rotate(turned->quads[5], turned->quads[5] + 1, turned->quads[5] + 4);
    EXPECT_EQ(records_of(turned.get(), handed, ones.data()), want);

    // A table that names no neighbour: read while the quads stand, so the
    // records change; ignored once a quad had to be rotated back.
    const auto nquad = size_t(hvec_size(with->quads));
    std::vector<std::array<int32_t, 4>> none(nquad, {-1, -1, -1, -1});
    mesh_ptr standing = refined(nullptr), rotated = refined(nullptr);
    EXPECT_NE(records_of(standing.get(), reinterpret_cast<const int32_t(*)[4]>(none.data())), want);
    std::rotate(rotated->quads[5], rotated->quads[5] + 1, rotated->quads[5] + 4);
    EXPECT_EQ(records_of(rotated.get(), reinterpret_cast<const int32_t(*)[4]>(none.data())), want);
    lib_free(handed);
    lib_free(valences);
}

namespace
{
int progress_calls = 0, cancel_at = 0;
int32_t count_and_cancel(int32_t, int32_t)
{
    return ++progress_calls == cancel_at ? 1 : 0;
}
} // namespace

// A cancel at every call of the callback in turn, and an allocation failure
// at every allocation in turn: null, nothing leaked, the mesh still sound.
TEST(QuadmeshConvert, CancelAndAllocationFailures)
{
    quadmesh_basis_setting basis;
    // Type 0: three bigpatches and a merge; type 1: a star with a sector
    // blocked by an excluded vertex, so a left-over part is converted too.
    const auto make = [](int type)
    { return type == 0 ? std::move(make_quad_fixture(6, 6, 0).mesh) : std::move(make_star_mesh(3, 6).mesh); };
    for (int type : {0, 1})
    {
        mesh_ptr probe = make(type);
        std::vector<int32_t> ex;
        if (type == 0)
            ex = block_corners(make_quad_fixture(6, 6, 0));
        else
        {
            ex = boundary_vertices(probe.get());
            ex.push_back(make_star_mesh(3, 6).point(0, 4, 4));
            std::sort(ex.begin(), ex.end());
        }
        progress_calls = 0;
        cancel_at = -1;
        const captured whole = convert_quads(probe.get(), ex, type, nullptr, count_and_cancel);
        ASSERT_NE(whole.c.list, nullptr);
        if (type == 1)
            EXPECT_TRUE(std::any_of(whole.c.list, whole.c.list + whole.c.size(),
                                    [](const iges_bspline_sfc* s) { return s->M1 == 3; }))
                << "the left-over part makes bicubic surfaces";
        const int calls = progress_calls;
        ASSERT_GT(calls, 0);
        for (cancel_at = 1; cancel_at <= calls; ++cancel_at)
        {
            CountingAllocator counting;
            const int live = CountingAllocator::counts().live;
            {
                mesh_ptr m = make(type);
                progress_calls = 0;
                EXPECT_EQ(convert_quads(m.get(), ex, type, nullptr, count_and_cancel).c.list, nullptr) << cancel_at;
                EXPECT_TRUE(
                    tri_mesh_check(m.get(), CHECK_TRIANGLES | CHECK_QUAD_TABLES | CHECK_EDGES, "test"));
            }
            EXPECT_EQ(CountingAllocator::counts().live, live);
        }
        for (int n = 0;; ++n)
        {
            CountingAllocator counting;
            const int live = CountingAllocator::counts().live;
            bool made = false;
            {
                mesh_ptr m = make(type);
                counting.fail_after(n);
                captured r = convert_quads(m.get(), ex, type);
                counting.fail_after(-1);
                made = r.c.list != nullptr;
                EXPECT_TRUE(
                    tri_mesh_check(m.get(), CHECK_TRIANGLES | CHECK_QUAD_TABLES | CHECK_EDGES, "test"))
                    << "type " << type << " n " << n;
                if (made)
                {
                    EXPECT_EQ(r.c.size(), shvec_size(convert_quads(make(type).get(), ex, type).c.list)) << n;
                }
            }
            EXPECT_EQ(CountingAllocator::counts().live, live) << n;
            if (made)
                break;
        }
    }
}

// The coefficient-patch form: one power-form patch per quad of each bicubic
// surface and per extraordinary patch, the same surface as the records.
TEST(QuadmeshConvert, CoefficientPatchForm)
{
    quadmesh_basis_setting basis;
    star_mesh a = make_star_mesh(5, 4), b = make_star_mesh(5, 4);
    const std::vector<int32_t> excluded = boundary_vertices(a.mesh.get());
    owned_ids ex(face_list(excluded));
    conversion records;
    records.list = convert_quadmesh_to_curved_surface(a.mesh.get(), ex.p, nullptr, 0, nullptr, 0, 0, 0,
                                                      nullptr, nullptr);
    double*** patches = convert_quadmesh_to_coefficient_patches(b.mesh.get(), ex.p, nullptr, nullptr, 0, 0, 0,
                                                                nullptr, nullptr);
    ASSERT_NE(patches, nullptr);
    const std::vector<knot_span> spans = spans_of(records);
    ASSERT_EQ(hvec_size(patches), spans.size());
    size_t k = 0;
    for (const knot_span& sp : spans)
    {
        const record_eval e(records[sp.record]);
        ASSERT_EQ(hvec_size(patches[k]), 3u);
        for (double u : {0.0, 0.4, 1.0})
            for (double v : {0.0, 0.7, 1.0})
            {
                vec p;
                coeff_patch_eval(p.data(), patches[k], nullptr, nullptr, u, v);
                EXPECT_LT(dist(p, e.at(sp.s0 + u * (sp.s1 - sp.s0), sp.t0 + v * (sp.t1 - sp.t0))),
                          1e-12 * mesh_size(a.mesh.get()))
                    << k;
            }
        ++k;
    }
    for (uint64_t i = 0; i < hvec_size(patches); ++i)
        patch_free(patches[i]);
    hvec_free(patches);
}
