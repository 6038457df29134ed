#include "conversion/crease_cut.h"
#include "conversion/face_regions.h"
#include "conversion/hole_cover.h"
#include "mesh/face_order.h"
#include "mesh/tri_mesh.h"
#include "mesh/vertex_lists.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "support/creased_shapes.h"
#include "support/mesh_fingerprint.h"
#include "support/rebuilt_tables.h"
#include "support/same_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr float hard = std::numeric_limits<float>::infinity();

// The box with a semi-sharp loop round its sides at z = 1, which crosses
// the four upright hard edges.
shape looped_box(int n)
{
    shape s = box_shape(n, hard);
    for (size_t i = 0; i < s.verts.size(); ++i)
        for (size_t j = i + 1; j < s.verts.size(); ++j)
        {
            const auto& p = s.verts[i];
            const auto& q = s.verts[j];
            const bool side = (p[0] == 0 || p[0] == n || p[1] == 0 || p[1] == n) &&
                              (q[0] == 0 || q[0] == n || q[1] == 0 || q[1] == n);
            if (p[2] == 1 && q[2] == 1 && side && std::fabs(p[0] - q[0]) + std::fabs(p[1] - q[1]) == 1 &&
                (p[0] == q[0] ? p[0] == 0 || p[0] == n : p[1] == 0 || p[1] == n))
                s.creases.push_back({int32_t(i), int32_t(j), 1.0f});
        }
    return s;
}

// An open tube of quads slit from rim to rim by a hard crease, with a
// semi-sharp ring through the slit: the slit's vertices get two copies at
// one position within the one sector.
shape slit_tube()
{
    const int around = 8, rows = 4;
    shape s;
    for (int r = 0; r <= rows; ++r)
        for (int k = 0; k < around; ++k)
        {
            const double a = 2 * M_PI * k / around;
            s.verts.push_back({std::cos(a), std::sin(a), double(r)});
        }
    const auto at = [&](int r, int k) { return int32_t(r * around + (k % around)); };
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < around; ++k)
            s.polys.push_back({at(r, k), at(r, k + 1), at(r + 1, k + 1), at(r + 1, k)});
    for (int r = 0; r < rows; ++r)
        s.creases.push_back({at(r, 0), at(r + 1, 0), hard});
    for (int k = 0; k < around; ++k)
        s.creases.push_back({at(2, k), at(2, k + 1), 1.0f});
    return s;
}

// The shape with its first two quads that share a side and touch no
// crease joined into one hexagon: a mesh with an n-gon, which the cut's
// merged face order leaves to the full sort.
shape with_hexagon(shape s)
{
    std::vector<bool> creased(s.verts.size(), false);
    for (const crease_input& c : s.creases)
        creased[size_t(c.a)] = creased[size_t(c.b)] = true;
    const auto free_quad = [&](const std::vector<int32_t>& p)
    { return p.size() == 4 && std::none_of(p.begin(), p.end(), [&](int32_t v) { return creased[size_t(v)]; }); };
    for (size_t i = 0; i < s.polys.size(); ++i)
        for (size_t j = i + 1; free_quad(s.polys[i]) && j < s.polys.size(); ++j)
            for (int k = 0; free_quad(s.polys[j]) && k < 4; ++k)
            {
                // Side (a, b) of quad i, run the other way by quad j.
                const auto& p = s.polys[i];
                const auto& q = s.polys[j];
                const int32_t a = p[size_t(k)], b = p[size_t((k + 1) % 4)];
                const auto at = std::find(q.begin(), q.end(), b);
                if (at == q.end() || q[size_t((at - q.begin() + 1) % 4)] != a)
                    continue;
                std::vector<int32_t> hexagon;
                for (int t = 1; t <= 4; ++t)
                    hexagon.push_back(p[size_t((k + t) % 4)]);
                for (int t = 2; t <= 3; ++t)
                    hexagon.push_back(q[size_t((at - q.begin() + t) % 4)]);
                s.polys[i] = hexagon;
                s.polys.erase(s.polys.begin() + std::ptrdiff_t(j));
                return s;
            }
    return s;
}

struct meshes_deleter
{
    void operator()(tri_mesh** m) const { tri_meshv_free(m); }
};
using meshes_ptr = std::unique_ptr<tri_mesh*, meshes_deleter>;
} // namespace

// The sector split reads no vertex list of the cut, so a cut leaves them
// out and the split finds the parts through shared corners, each part
// building its own lists: the sectors must be those of the cut with its
// lists, split over them.  The cut itself, taking the caller's face lists
// at the crease vertices only, must be the cut of the mesh whose lists it
// builds in full.  Where the cut says it checked the tables it carried,
// the split takes them unchecked and must still give those sectors; a
// stale row of the input's table sends the cut to the full build, which
// it must not take for checked tables.
TEST(CreaseCut, SectorsOfTheCutWithoutItsListsAreTheSectorsWithThem)
{
    struct row
    {
        const char* name;
        shape s;
        bool cut, stale_row, read;
    };
    const row rows[] = {{"box with a semi-sharp loop", looped_box(3), true, false, true},
                        {"the box with a stale row", looped_box(3), true, true, false},
                        {"tube slit along its length", slit_tube(), true, false, true},
                        {"plate without a hard crease", plate_shape(3, [](int, int) { return false; }), false,
                         false, false}};
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.name);
        mesh_ptr m = make_shape(r.s);
        ASSERT_TRUE(m);
        // Far from every crease, the last face's row turned.
        if (r.stale_row)
        {
            int32_t* row = m->face_edges[m->numf - 1];
            std::rotate(row, row + 1, row + 3);
        }
        // The same mesh without face lists: the cut builds them all.
        mesh_ptr bare(tri_mesh_clone(m.get()));
        ASSERT_TRUE(bare);
        vertex_lists_free(bare->vert_faces);
        bare->vert_faces = nullptr;
        bare->flags &= ~uint32_t(TM_VERT_FACES);

        mesh_ptr with(cut_along_hard_creases(m.get()));
        mesh_ptr built(cut_along_hard_creases(bare.get()));
        bool read = !r.read;
        mesh_ptr without(cut_along_hard_creases(m.get(), false, &read));
        ASSERT_TRUE(with && built && without);
        EXPECT_EQ(read, r.read);
        EXPECT_EQ(with->numv > m->numv, r.cut);
        expect_same_mesh(with.get(), built.get());
        // A mesh that was cut comes without face lists, one that was not
        // with its own.
        EXPECT_EQ(without->vert_faces == nullptr, r.cut);

        const uint32_t pruned = SPLIT_PRUNED_NEIGHBOURS | SPLIT_MESH_CHECKED;
        meshes_ptr want(tri_mesh_split_components(with.get(), SPLIT_FACE_LISTS_CURRENT | pruned));
        meshes_ptr got(tri_mesh_split_components(without.get(), SPLIT_WITHOUT_FACE_LISTS | SPLIT_FACE_LISTS_CURRENT |
                                                                     pruned | (read ? SPLIT_TABLES_READ : 0u)));
        ASSERT_TRUE(want && got);
        ASSERT_EQ(hvec_size(got.get()), hvec_size(want.get()));
        for (uint64_t k = 0; k < hvec_size(want.get()); ++k)
        {
            SCOPED_TRACE(k);
            expect_same_mesh(got.get()[k], want.get()[k]);
            EXPECT_EQ(got.get()[k]->flags, want.get()[k]->flags);
        }
    }
}
// The split vouches for the sectors it read off the cut's checked tables
// with faces strictly canonical: each must be its own sort and rebuild,
// and so must the ring taken on that word.  A single part (the tube) or a
// mesh the cut left as it was (the plate) gets no word.
TEST(CreaseCut, SectorsTheSplitVouchesForAreTheirOwnRebuild)
{
    struct row
    {
        const char* name;
        shape s;
        bool vouched;
    };
    const row rows[] = {{"box with a semi-sharp loop", looped_box(3), true},
                        {"tube slit along its length", slit_tube(), false},
                        {"plate without a hard crease", plate_shape(3, [](int, int) { return false; }), false}};
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.name);
        mesh_ptr m = make_shape(r.s);
        ASSERT_TRUE(m);
        bool read = false;
        mesh_ptr cut(cut_along_hard_creases(m.get(), false, &read));
        ASSERT_TRUE(cut);
        uint8_t* known = nullptr;
        meshes_ptr sectors(tri_mesh_split_components(
            cut.get(), SPLIT_WITHOUT_FACE_LISTS | SPLIT_FACE_LISTS_CURRENT | SPLIT_PRUNED_NEIGHBOURS |
                           SPLIT_MESH_CHECKED | (read ? SPLIT_TABLES_READ : 0u),
            &known));
        const std::unique_ptr<uint8_t, void (*)(uint8_t*)> owner(known, [](uint8_t* p) { shvec_free(p); });
        ASSERT_TRUE(sectors && known);
        ASSERT_EQ(shvec_size(known), hvec_size(sectors.get()));
        for (uint64_t k = 0; k < hvec_size(sectors.get()); ++k)
        {
            SCOPED_TRACE(k);
            EXPECT_EQ(known[k] != 0, r.vouched);
            tri_mesh* sector = sectors.get()[k];
            if (!known[k])
                continue;
            ASSERT_EQ(tri_mesh_tri_to_quad_sound(sector), 0);
            EXPECT_EQ(tables_unlike_rebuild(sector), "");
            int32_t* map = nullptr;
            EXPECT_GT(tri_mesh_hole_boundaries_of_checked_mesh(sector, &map, true), 0);
            shvec_free(map);
            EXPECT_EQ(tables_unlike_rebuild(sector), "");
        }
    }
}

// The slit's vertices lie twice at one position within the tube's one
// sector, each copy on one side of the slit: every edge of the semi-sharp
// ring keeps its record, the two at the slit on the copies they end at.
TEST(CreaseCut, ACreaseAtAVertexCutInTwoWithinASectorKeepsItsEdge)
{
    mesh_ptr m = make_shape(slit_tube());
    ASSERT_TRUE(m);
    mesh_ptr cut(cut_along_hard_creases(m.get()));
    ASSERT_TRUE(cut);
    ASSERT_EQ(shvec_size(cut->creases), 8u);
    meshes_ptr sectors(tri_mesh_split_components(cut.get(), SPLIT_FACE_LISTS_CURRENT | SPLIT_PRUNED_NEIGHBOURS |
                                                                 SPLIT_MESH_CHECKED));
    ASSERT_TRUE(sectors);
    ASSERT_EQ(hvec_size(sectors.get()), 1u);
    const tri_mesh* sector = sectors.get()[0];
    ASSERT_EQ(shvec_size(sector->creases), 8u);
    // The records name eight distinct edges of the ring, at z = 2.
    for (uint64_t i = 0; i < 8; ++i)
    {
        const tri_mesh_crease& c = sector->creases[i];
        EXPECT_EQ(c.sharpness, 1.0f);
        EXPECT_TRUE(i == 0 || c.edge > sector->creases[i - 1].edge);
        for (const int32_t v : sector->edges[c.edge])
            EXPECT_EQ(sector->verts[v][2], 2.0);
    }
}

// The cut reads the caller's face lists only at the vertices on hard
// creases, and checks those before it walks a fan: a list there naming a
// face outside the mesh refuses the mesh, one elsewhere is never read and
// the cut is the one the sound lists give.
TEST(CreaseCut, TheCallersFaceListsAreCheckedWhereTheCutReadsThem)
{
    const shape s = box_shape(3, hard);
    const auto vertex_at = [&](std::array<double, 3> p)
    { return int32_t(std::find(s.verts.begin(), s.verts.end(), p) - s.verts.begin()); };
    struct row
    {
        const char* name;
        std::array<double, 3> at;
        bool refused;
    };
    const row rows[] = {{"a box corner", {0, 0, 0}, true},
                        {"a vertex on a hard edge", {1, 0, 0}, true},
                        {"a vertex inside a side", {1, 1, 0}, false}};
    mesh_ptr sound = make_shape(s);
    ASSERT_TRUE(sound);
    mesh_ptr want(cut_along_hard_creases(sound.get()));
    ASSERT_TRUE(want);
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.name);
        mesh_ptr m = make_shape(s);
        ASSERT_TRUE(m && m->vert_faces);
        const int32_t v = vertex_at(r.at);
        ASSERT_LT(v, m->numv);
        ASSERT_GT(shvec_size(m->vert_faces[v]), 0u);
        m->vert_faces[v][0] = m->numf;
        mesh_ptr got(cut_along_hard_creases(m.get()));
        EXPECT_EQ(got == nullptr, r.refused);
        if (got)
            expect_same_mesh(got.get(), want.get());
    }
}

// The cut reads the caller's edge keys, edge_faces, face_edges, face_quads
// and quad_tris where they lie instead of copying them: they must come back
// as they were, and the cut must hold tables of its own, also where it made
// the face-to-quad table the caller lacked, where a stale row at a crease
// vertex turns the carry of the keys down (the full build making them) and
// where an n-gon leaves the face order to the full sort, which finds the
// quads' triangles afresh.
TEST(CreaseCut, TheCallersTablesAreReadNotTaken)
{
    struct row
    {
        const char* name;
        shape s;
        bool face_quads, stale_row_at_crease;
    };
    const row rows[] = {{"box with a semi-sharp loop", looped_box(3), true, false},
                        {"tube slit along its length", slit_tube(), true, false},
                        {"box without a face-to-quad table", looped_box(2), false, false},
                        {"box with a stale row at a crease", looped_box(3), true, true},
                        {"box with a hexagon", with_hexagon(box_shape(4, hard)), true, false}};
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.name);
        mesh_ptr m = make_shape(r.s);
        ASSERT_TRUE(m && m->edge_faces && m->face_edges && m->quad_tris);
        if (!r.face_quads)
        {
            lib_free(m->face_quads);
            m->face_quads = nullptr;
        }
        ASSERT_EQ(m->face_quads != nullptr, r.face_quads);
        if (r.stale_row_at_crease)
        {
            // Face 0's first side starts at a box corner, cut in three: its
            // row names an edge far from every crease instead.
            std::vector<bool> creased(size_t(m->numv), false);
            for (uint64_t i = 0; i < shvec_size(m->creases); ++i)
                for (const int32_t v : m->edges[m->creases[i].edge])
                    creased[size_t(v)] = true;
            int32_t far = 0;
            while (far < m->nume && (creased[size_t(m->edges[far][0])] || creased[size_t(m->edges[far][1])]))
                ++far;
            ASSERT_TRUE(far < m->nume && creased[size_t(m->faces[0][0])]);
            m->face_edges[0][0] = far;
        }
        const auto bytes = [](const void* p, size_t n)
        {
            const auto* b = static_cast<const unsigned char*>(p);
            return std::vector<unsigned char>(b, b + (p ? n : 0));
        };
        const size_t nq = hvec_size(m->quads);
        const auto edge_faces = bytes(m->edge_faces, size_t(m->nume) * sizeof(int32_t[2]));
        const auto face_edges = bytes(m->face_edges, size_t(m->numf) * sizeof(int32_t[3]));
        const auto face_quads = bytes(m->face_quads, 2 * nq * sizeof(int32_t[2]));
        const auto keys = bytes(m->edges, size_t(m->nume) * sizeof(int32_t[2]));
        const auto quad_tris = bytes(m->quad_tris, nq * sizeof(int32_t[2]));
        for (const bool lists : {true, false})
        {
            SCOPED_TRACE(lists);
            mesh_ptr cut(cut_along_hard_creases(m.get(), lists));
            ASSERT_TRUE(cut);
            ASSERT_GT(cut->numv, m->numv);
            // Without lists a cut mesh has no edge_faces at all.
            EXPECT_TRUE((cut->edge_faces || !lists) && cut->edge_faces != m->edge_faces);
            EXPECT_TRUE(cut->face_edges && cut->face_edges != m->face_edges);
            EXPECT_TRUE(!cut->face_quads || cut->face_quads != m->face_quads);
            EXPECT_TRUE(cut->edges && cut->edges != m->edges);
            EXPECT_TRUE(cut->quad_tris && cut->quad_tris != m->quad_tris);
            if (!lists)
                continue;
            // The cut leaves its face-to-quad table to the sectors.
            mesh_ptr own(tri_mesh_clone(cut.get()));
            ASSERT_TRUE(own && tri_mesh_tri_to_quad(own.get()) == 0);
            EXPECT_EQ(tables_unlike_rebuild(own.get()), "");
        }
        EXPECT_EQ(bytes(m->edge_faces, size_t(m->nume) * sizeof(int32_t[2])), edge_faces);
        EXPECT_EQ(bytes(m->face_edges, size_t(m->numf) * sizeof(int32_t[3])), face_edges);
        EXPECT_EQ(bytes(m->face_quads, 2 * nq * sizeof(int32_t[2])), face_quads);
        EXPECT_EQ(bytes(m->edges, size_t(m->nume) * sizeof(int32_t[2])), keys);
        EXPECT_EQ(bytes(m->quad_tris, nq * sizeof(int32_t[2])), quad_tris);
    }
}

// The split joins a vouched mesh's corners through its edge table, whose
// edges join the corners its faces join; a table nobody vouches for is not
// read: one cut down to its first edge must not break the sectors apart.
TEST(CreaseCut, TheSplitJoinsCornersThroughTheTableOnlyWhereItIsVouchedFor)
{
    mesh_ptr m = make_shape(looped_box(3));
    ASSERT_TRUE(m);
    bool read = false;
    mesh_ptr cut(cut_along_hard_creases(m.get(), false, &read));
    ASSERT_TRUE(cut && read);
    const uint32_t options =
        SPLIT_WITHOUT_FACE_LISTS | SPLIT_FACE_LISTS_CURRENT | SPLIT_PRUNED_NEIGHBOURS | SPLIT_MESH_CHECKED;
    meshes_ptr vouched(tri_mesh_split_components(cut.get(), options | SPLIT_TABLES_READ));
    ASSERT_TRUE(vouched);
    ASSERT_EQ(hvec_size(vouched.get()), 6u);
    cut->nume = 1;
    meshes_ptr by_faces(tri_mesh_split_components(cut.get(), options));
    ASSERT_TRUE(by_faces);
    ASSERT_EQ(hvec_size(by_faces.get()), 6u);
    // The same faces in each sector (the creases' edges are gone with the
    // table).
    for (uint64_t k = 0; k < 6; ++k)
    {
        const tri_mesh* got = by_faces.get()[k];
        const tri_mesh* want = vouched.get()[k];
        ASSERT_EQ(got->numv, want->numv);
        ASSERT_EQ(got->numf, want->numf);
        EXPECT_EQ(std::memcmp(got->verts, want->verts, sizeof(double[3]) * size_t(want->numv)), 0);
        EXPECT_EQ(std::memcmp(got->faces, want->faces, sizeof(int32_t[3]) * size_t(want->numf)), 0);
    }
}
