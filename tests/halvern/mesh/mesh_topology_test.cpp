// Edge table, topology classification, canonical face order and quads.
#include "conversion/face_regions.h"
#include "conversion/neighbour_prune.h"
#include "conversion/vertex_split.h"
#include "mesh/edge_hash.h"
#include "mesh/face_order.h"
#include "mesh/face_subset.h"
#include "mesh/carried_quad_tables.h"
#include "mesh/mesh_edges.h"
#include "mesh/mesh_rebuild.h"
#include "mesh/quad_face_order.h"
#include "mesh/renamed_corners.h"
#include "mesh/renamed_order.h"
#include "mesh/vertex_lists.h"
#include "runtime/alloc.h"
#include "runtime/compare.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "support/counting_allocator.h"
#include "support/mesh_fingerprint.h"
#include "support/mesh_fixtures.h"
#include "support/same_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <set>
#include <algorithm>
#include <limits>
#include <numeric>

namespace
{
using faces_t = std::vector<std::array<int32_t, 3>>;

// Sorts a mesh's faces and builds its pruned edges, vertex-face lists and face-to-quad table, as a
// conversion's stage finds them.
bool sort_and_build_quad_tables(tri_mesh* m)
{
    return tri_mesh_sort_faces(m, nullptr) == 0 && tri_mesh_build_edges_pruned(m) != TOPO_FAILED &&
           tri_mesh_build_vertex_faces(m) == 0 && tri_mesh_tri_to_quad(m) == 0;
}

TEST(MeshTopology, DoEdgesClassifiesMeshes)
{
    struct row
    {
        const char* what;
        int32_t nv;
        faces_t faces;
        int32_t expected;
    };
    const row rows[] = {
        {"one triangle", 3, {{0, 1, 2}}, TOPO_CLEAN},
        {"two consistent triangles", 4, {{0, 1, 2}, {0, 2, 3}}, TOPO_CLEAN},
        {"second triangle flipped", 4, {{0, 1, 2}, {0, 3, 2}}, TOPO_MISORIENTED},
        {"three triangles on one edge", 5, {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}, TOPO_NONMANIFOLD},
        {"glued pair", 3, {{0, 1, 2}, {1, 0, 2}}, TOPO_INNER_VALENCE2},
        {"glued pair, same first side start", 3, {{0, 1, 2}, {0, 2, 1}}, TOPO_MISORIENTED},
        {"vertex outside the mesh", 3, {{0, 1, 7}}, TOPO_FAILED},
        {"negative vertex", 3, {{0, -1, 2}}, TOPO_FAILED},
    };
    for (const row& r : rows)
    {
        mesh_ptr m = make_topology(r.nv, r.faces);
        EXPECT_EQ(tri_mesh_do_edges(m.get()), r.expected) << r.what;
    }
}

TEST(MeshTopology, SingleTriangleTables)
{
    mesh_ptr m = make_topology(3, {{0, 1, 2}});
    ASSERT_EQ(tri_mesh_do_edges(m.get()), 0);
    EXPECT_EQ(m->nume, 3);
    for (int32_t e = 0; e < 3; ++e)
        EXPECT_EQ(m->edge_faces[e][1], -1);
    for (int32_t v = 0; v < 3; ++v)
        EXPECT_EQ(shvec_size(m->vert_verts[v]), 2u);
    EXPECT_EQ(m->flags & (TM_EDGES | TM_STALE_NBRS), uint32_t(TM_EDGES | TM_STALE_NBRS));
    EXPECT_EQ(tri_mesh_find_edge(m.get(), 2, 0), tri_mesh_find_edge(m.get(), 0, 2));
    EXPECT_EQ(tri_mesh_find_edge(m.get(), 0, 5), -1);
}

// A side's edge read off its face's rows, or walked to (either way) from
// a row's edge in the same run of keys, is the search's: for every corner
// of every face paired with every other vertex (its sides, the quads'
// pruned diagonals and pairs no edge joins), on the pruned table, the full
// one and one whose rows were turned.
TEST(MeshTopology, SideEdgesAreTheSearchsForEveryCornerPair)
{
    constexpr int32_t n = 4;
    for (const int option : {0, 1, 2})
    {
        SCOPED_TRACE(option);
        mesh_ptr m = make_grid(n);
        ASSERT_TRUE(m);
        set_grid_quads(m.get(), n);
        ASSERT_EQ(tri_mesh_sort_faces(m.get(), nullptr), 0);
        ASSERT_NE(option == 0 ? tri_mesh_build_edges(m.get(), 0) : tri_mesh_build_edges_pruned(m.get()), TOPO_FAILED);
        if (option == 2)
            for (int32_t f = 0; f < m->numf; ++f)
                std::rotate(m->face_edges[f], m->face_edges[f] + 1, m->face_edges[f] + 3);
        for (int32_t f = 0; f < m->numf; ++f)
            for (const int32_t a : m->faces[f])
                for (int32_t b = 0; b < m->numv; ++b)
                    if (a != b)
                        EXPECT_EQ(tri_mesh_find_side_edge(m.get(), f, a, b), tri_mesh_find_edge(m.get(), a, b))
                            << "face " << f << ", " << a << " to " << b;
    }
}

// The pruned build gives the tables of the plain one, and the neighbour
// lists a prune of the plain one's lists leaves, without the stale flag; a
// table with an edge from a vertex to itself keeps the full lists.
TEST(MeshTopology, PrunedBuildListsOnlyKeptEdges)
{
    const auto quad_grid = []
    {
        mesh_ptr m = make_grid(3);
        set_grid_quads(m.get(), 3);
        tri_mesh_sort_faces(m.get(), nullptr);
        return m;
    };
    mesh_ptr plain = quad_grid(), pruned = quad_grid();
    ASSERT_EQ(tri_mesh_build_edges(plain.get(), 1), TOPO_CLEAN);
    const auto full = per_vertex_lists(plain->vert_verts, plain->numv);
    tri_mesh_prune_neighbours(plain.get());
    ASSERT_EQ(tri_mesh_build_edges_pruned(pruned.get()), TOPO_CLEAN);
    EXPECT_NE(per_vertex_lists(plain->vert_verts, plain->numv), full); // the diagonals were listed
    EXPECT_EQ(per_vertex_lists(pruned->vert_verts, pruned->numv), per_vertex_lists(plain->vert_verts, plain->numv));
    EXPECT_FALSE(pruned->flags & TM_STALE_NBRS);
    ASSERT_EQ(pruned->nume, plain->nume);
    EXPECT_EQ(std::memcmp(pruned->edges, plain->edges, sizeof(int32_t[2]) * size_t(plain->nume)), 0);
    EXPECT_EQ(std::memcmp(pruned->edge_faces, plain->edge_faces, sizeof(int32_t[2]) * size_t(plain->nume)), 0);
    EXPECT_EQ(std::memcmp(pruned->face_edges, plain->face_edges, sizeof(int32_t[3]) * size_t(plain->numf)), 0);

    mesh_ptr loop = make_topology(4, {{0, 1, 2}, {2, 2, 3}}), loop_plain = make_topology(4, {{0, 1, 2}, {2, 2, 3}});
    EXPECT_EQ(tri_mesh_build_edges_pruned(loop.get()), tri_mesh_build_edges(loop_plain.get(), 1));
    EXPECT_TRUE(loop->flags & TM_STALE_NBRS);
    EXPECT_EQ(per_vertex_lists(loop->vert_verts, loop->numv), per_vertex_lists(loop_plain->vert_verts, loop_plain->numv));
}

// The tables-only build leaves every table and flag of the pruned build,
// whatever that build's verdict, and fails exactly where it fails.
TEST(MeshTopology, TablesOnlyBuildIsThePrunedBuildsTables)
{
    struct row
    {
        const char* what;
        std::function<mesh_ptr()> make;
    };
    const row rows[] = {
        {"quad grid",
         []
         {
             mesh_ptr m = make_grid(3);
             set_grid_quads(m.get(), 3);
             tri_mesh_sort_faces(m.get(), nullptr);
             return m;
         }},
        {"second triangle flipped", [] { return make_topology(4, {{0, 1, 2}, {0, 3, 2}}); }},
        {"three triangles on one edge", [] { return make_topology(5, {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}); }},
        {"glued pair", [] { return make_topology(3, {{0, 1, 2}, {1, 0, 2}}); }},
        {"edge from a vertex to itself", [] { return make_topology(4, {{0, 1, 2}, {2, 2, 3}}); }},
        {"vertex outside the mesh", [] { return make_topology(3, {{0, 1, 7}}); }},
    };
    for (const row& r : rows)
    {
        SCOPED_TRACE(r.what);
        mesh_ptr full = r.make(), tables = r.make();
        const int32_t verdict = tri_mesh_build_edges_pruned(full.get());
        EXPECT_EQ(tri_mesh_build_edge_tables_pruned(tables.get()), verdict != TOPO_FAILED);
        if (verdict == TOPO_FAILED)
            continue;
        EXPECT_EQ(edge_tables_of(tables.get(), 0), edge_tables_of(full.get(), 0));
    }
}

// A part cut out of a mesh gets its tables read off the source's table
// where that serves, by the full build elsewhere: either way they are the
// bits the part's own pruned build gives.  The cases: whole quads and plain
// triangles (the source's table serves), a quad cut in half, and a source
// whose table kept its diagonals (the full build runs).
TEST(MeshTopology, PartTablesAreThePartsOwnBuild)
{
    constexpr int32_t n = 6;
    const auto source = [](bool pruned)
    {
        mesh_ptr m = make_grid(n);
        set_grid_quads(m.get(), n);
        // Square 7 stays two plain triangles, its diagonal an edge.
        int32_t(*quads)[4] = m->quads;
        std::memmove(quads[7], quads[8], sizeof(int32_t[4]) * size_t(n * n - 8));
        hvec_set_size(m->quads, uint64_t(n * n - 1));
        tri_mesh_sort_faces(m.get(), nullptr);
        EXPECT_GE(pruned ? tri_mesh_build_edges_pruned(m.get()) : tri_mesh_build_edges(m.get(), 0), 0);
        tri_mesh_build_vertex_faces(m.get());
        return m;
    };
    const auto same_bits = [](const void* a, const void* b, size_t bytes)
    { return bytes == 0 || (a && b && std::memcmp(a, b, bytes) == 0); };
    struct row
    {
        const char* name;
        bool pruned_source;
        int32_t first, count; // the part's faces, a run of the sorted faces
    };
    for (const row& r : {row{"lower half", true, 0, n * n}, row{"whole mesh", true, 0, 2 * n * n},
                         row{"a quad cut in half", true, 3, n * n}, row{"diagonals kept", false, 0, n * n}})
    {
        SCOPED_TRACE(r.name);
        mesh_ptr src = source(r.pruned_source);
        std::vector<int32_t> faces(size_t(r.count));
        std::iota(faces.begin(), faces.end(), r.first);
        int32_t* list = face_list(faces.data(), faces.size());
        mesh_ptr part(tri_mesh_extract_faces_of_checked_mesh(src.get(), list, nullptr, true));
        shvec_free(list);
        ASSERT_TRUE(part);
        mesh_ptr own(tri_mesh_clone(part.get()));
        ASSERT_TRUE(own);
        tri_mesh_build_edges_pruned(own.get());
        ASSERT_EQ(part->nume, own->nume);
        EXPECT_TRUE(same_bits(part->edges, own->edges, sizeof(int32_t[2]) * size_t(own->nume)));
        EXPECT_TRUE(same_bits(part->edge_faces, own->edge_faces, sizeof(int32_t[2]) * size_t(own->nume)));
        EXPECT_TRUE(same_bits(part->face_edges, own->face_edges, sizeof(int32_t[3]) * size_t(own->numf)));
        EXPECT_TRUE(same_bits(part->quad_tris, own->quad_tris, sizeof(int32_t[2]) * hvec_size(own->quads)));
        EXPECT_TRUE(same_bits(part->face_flags, own->face_flags, size_t(own->numf)));
        EXPECT_EQ(per_vertex_lists(part->vert_verts, part->numv), per_vertex_lists(own->vert_verts, own->numv));
        EXPECT_EQ(part->flags & (TM_EDGES | TM_STALE_NBRS), own->flags & (TM_EDGES | TM_STALE_NBRS));
    }
}

// A part whose split vouches for the source's table reads its quads'
// diagonals off the source rows: where its quad table names a triangle of
// no quad (square 7 stays two plain triangles) in place of a quad's, the
// rows and the quads disagree, and the part still gets its own build's
// tables, from whichever build serves it.
TEST(MeshTopology, VouchedPartWithAStaleQuadTableGetsItsOwnTables)
{
    constexpr int32_t n = 4;
    mesh_ptr src = make_grid(n);
    set_grid_quads(src.get(), n);
    std::memmove(src->quads[7], src->quads[8], sizeof(int32_t[4]) * size_t(n * n - 8));
    hvec_set_size(src->quads, uint64_t(n * n - 1));
    ASSERT_TRUE(sort_and_build_quad_tables(src.get()));
    // The two faces no quad names.
    std::vector<bool> in_quad(size_t(src->numf), false);
    for (uint64_t q = 0; q < hvec_size(src->quads); ++q)
        in_quad[size_t(src->quad_tris[q][0])] = in_quad[size_t(src->quad_tris[q][1])] = true;
    const int32_t plain = int32_t(std::find(in_quad.begin(), in_quad.end(), false) - in_quad.begin());
    ASSERT_LT(plain, src->numf);

    std::vector<int32_t> faces(size_t(src->numf));
    std::iota(faces.begin(), faces.end(), 0);
    int32_t* list = face_list(faces.data(), faces.size());
    mesh_ptr part(tri_mesh_extract_faces_of_checked_mesh(src.get(), list, nullptr, true));
    shvec_free(list);
    ASSERT_TRUE(part && part->quad_tris);
    mesh_ptr own(tri_mesh_clone(part.get()));
    ASSERT_TRUE(own);
    ASSERT_NE(tri_mesh_build_edges_pruned(own.get()), TOPO_FAILED);

    // One part holding every source edge, numbered as the source's.
    std::vector<int32_t> part_of(size_t(src->nume), 0), slot(size_t(src->nume));
    std::iota(slot.begin(), slot.end(), 0);
    const part_edge_slots slots{part_of.data(), slot.data(), 0, src->nume, true, true};
    for (const bool stale : {false, true})
    {
        SCOPED_TRACE(stale ? "stale quad table" : "current quad table");
        mesh_ptr got(tri_mesh_clone(part.get()));
        ASSERT_TRUE(got && got->quad_tris);
        // Quad 0's second triangle swapped for a plain one, the pair kept ascending.
        if (stale)
            got->quad_tris[0][1] = plain, std::sort(got->quad_tris[0], got->quad_tris[0] + 2);
        bool known = false;
        ASSERT_TRUE(tri_mesh_build_part_edges_pruned(got.get(), src.get(), faces.data(), &slots, &known));
        if (!stale)
            EXPECT_TRUE(known);
        EXPECT_EQ(edge_tables_of(got.get(), 0), edge_tables_of(own.get(), 0));
        ASSERT_EQ(hvec_size(got->quads), hvec_size(own->quads));
        EXPECT_EQ(std::memcmp(got->quad_tris, own->quad_tris, sizeof(int32_t[2]) * hvec_size(own->quads)), 0);
    }
}

// The parts a split numbers all in one pass are, bit for bit, the parts
// cut out one by one: three quad grids whose vertices and faces interleave,
// with semi-sharp creases, one grid's quads on their other diagonal and one
// quad's triangles named wrong by the source.  The one pass must decline where two lists share
// a vertex, and leave the vertex faces to the part's own build where faces
// at a part's vertex are in no list.  A last vertex no face uses belongs to
// no part.
TEST(MeshTopology, PartsNumberedInOnePassAreThePartsCutOutOneByOne)
{
    constexpr int32_t n = 3, grids = 3, per_grid = (n + 1) * (n + 1);
    std::vector<std::array<double, 3>> verts(size_t(grids * per_grid + 1));
    faces_t faces;
    std::vector<std::array<int32_t, 4>> quads;
    // Vertex k of grid g is grids * k + g.
    for (int32_t g = 0; g < grids; ++g)
    {
        mesh_ptr grid = make_grid(n, 10.0 * g);
        set_grid_quads(grid.get(), n);
        const auto at = [&](int32_t k) { return grids * k + g; };
        for (int32_t k = 0; k < per_grid; ++k)
            std::memcpy(verts[size_t(at(k))].data(), grid->verts[k], sizeof(double[3]));
        for (int32_t f = 0; f < grid->numf; ++f)
            faces.push_back({at(grid->faces[f][0]), at(grid->faces[f][1]), at(grid->faces[f][2])});
        // Grid 2's quads start one corner on: their triangles lie on the
        // (q1, q3) diagonal.
        const int r = g == 2 ? 1 : 0;
        for (uint64_t q = 0; q < hvec_size(grid->quads); ++q)
            quads.push_back({at(grid->quads[q][r]), at(grid->quads[q][(r + 1) % 4]),
                             at(grid->quads[q][(r + 2) % 4]), at(grid->quads[q][(r + 3) % 4])});
    }
    mesh_ptr m = make_mesh(verts, faces);
    set_quads(m.get(), quads);
    ASSERT_TRUE(sort_and_build_quad_tables(m.get()));
    // One quad's table entry names another quad's triangles: a stale hint.
    std::copy_n(m->quad_tris[1], 2, m->quad_tris[0]);
    // A crease along the lowest grid line of each grid.
    std::vector<tri_mesh_crease> creases;
    for (int32_t g = 0; g < grids; ++g)
        for (int32_t i = 0; i < n; ++i)
            creases.push_back({tri_mesh_find_edge(m.get(), grids * i + g, grids * (i + 1) + g), 1.5f});
    m->creases = static_cast<tri_mesh_crease*>(shvec_new(creases.size(), sizeof(tri_mesh_crease)));
    std::copy(creases.begin(), creases.end(), m->creases);

    const auto expect_same = [&](const tri_mesh* got, const tri_mesh* want)
    {
        expect_same_mesh(got, want);
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_EQ(got->flags, want->flags);
        // Both are the part's own pruned build.
        mesh_ptr own(tri_mesh_clone(got));
        ASSERT_TRUE(own);
        ASSERT_NE(tri_mesh_build_edges_pruned(own.get()), TOPO_FAILED);
        EXPECT_EQ(edge_tables_of(got, 0), edge_tables_of(own.get(), 0));
    };
    int32_t** components = tri_mesh_face_components(m.get(), m->numf - 1);
    ASSERT_EQ(shvec_size(components), uint64_t(grids));
    std::vector<std::vector<int32_t>> whole;
    for (int32_t g = 0; g < grids; ++g)
        whole.emplace_back(components[g], components[g] + shvec_size(components[g]));
    shvecv_free(components);
    // Grid 0 in two halves that share the middle grid line.
    std::vector<int32_t> lower, upper;
    for (const int32_t f : whole[0])
        (std::max({m->faces[f][0], m->faces[f][1], m->faces[f][2]}) < grids * (n + 1) * 2 ? lower : upper)
            .push_back(f);

    struct row
    {
        const char* name;
        std::vector<std::vector<int32_t>> parts;
    };
    // Grid 1 without one of its quads.
    std::vector<int32_t> holed = whole[1];
    for (uint64_t q = 0; q < hvec_size(m->quads); ++q)
        if (std::count(holed.begin(), holed.end(), m->quad_tris[q][0]) > 0)
        {
            for (const int32_t t : m->quad_tris[q])
                holed.erase(std::find(holed.begin(), holed.end(), t));
            break;
        }
    for (const row& r : {row{"connected parts", whole}, row{"a quad in no list", {whole[0], holed, {}}},
                         row{"two lists share a vertex", {lower, upper, whole[2]}}, row{"one part", {whole[1]}},
                         row{"one part less a quad", {holed}}})
    {
        // Parts numbered in one pass read each face's quad off the
        // face-to-quad table where the source has one, and off the quads'
        // triangles where it has none (the stale hint then mended: without
        // the table it would mislead both ways alike).  They take their
        // quads in the source's order where that is the canonical one: not
        // where the source's quads run backwards, nor where a quad's
        // triangles lie in two parts (its table entry naming a face of
        // grid 0 and one of grid 1).  A live face's corners are all its
        // part's; a deleted one may name another part's.
        struct variant
        {
            const char* name;
            bool records, backwards, two_parts, foreign_deleted;
        };
        for (const variant v : {variant{"with face_quads", true, false, false, false},
                                variant{"without face_quads", false, false, false, false},
                                variant{"quads backwards", false, true, false, false},
                                variant{"a quad of two parts", false, false, true, false},
                                variant{"a deleted face naming grid 0", false, false, false, true}})
        {
            SCOPED_TRACE(r.name);
            SCOPED_TRACE(v.name);
            mesh_ptr bare(tri_mesh_clone(m.get()));
            ASSERT_TRUE(bare);
            lib_free(bare->face_quads);
            bare->face_quads = nullptr;
            tri_mesh_build_quad_tris(bare.get());
            ASSERT_TRUE(bare->quad_tris);
            const uint64_t nq = hvec_size(bare->quads);
            if (v.backwards)
                for (uint64_t q = 0; q < nq / 2; ++q)
                {
                    std::swap_ranges(bare->quads[q], bare->quads[q] + 4, bare->quads[nq - 1 - q]);
                    std::swap_ranges(bare->quad_tris[q], bare->quad_tris[q] + 2, bare->quad_tris[nq - 1 - q]);
                }
            if (v.two_parts)
                bare->quad_tris[0][1] = whole[1][0];
            if (v.foreign_deleted)
            {
                bare->face_flags[whole[2][0]] = FACE_DELETED;
                std::copy_n(bare->faces[whole[0][0]], 3, bare->faces[whole[2][0]]);
            }
            tri_mesh* source = v.records ? m.get() : bare.get();
            std::vector<int32_t*> parts;
            for (const auto& p : r.parts)
                parts.push_back(face_list(p));
            std::vector<tri_mesh*> got(parts.size(), nullptr);
            tri_mesh_extract_parts_of_checked_mesh(source, parts.data(), parts.size(), got.data(), true, true);
            for (size_t i = 0; i < parts.size(); ++i)
            {
                mesh_ptr own(tri_mesh_extract_faces_of_checked_mesh(source, parts[i], nullptr, true));
                mesh_ptr one(got[i]);
                // A quad reaching into another part, or a deleted face,
                // has corners the part lacks, which its own build refuses:
                // the two cuts agree (with the deleted face, on the faces
                // and quads: neither part gets edge tables).
                if (v.foreign_deleted)
                {
                    ASSERT_TRUE(one && own);
                    ASSERT_EQ(one->numv, own->numv);
                    ASSERT_EQ(one->numf, own->numf);
                    EXPECT_EQ(std::memcmp(one->faces, own->faces, sizeof(int32_t[3]) * size_t(own->numf)), 0);
                    EXPECT_EQ(std::memcmp(one->face_flags, own->face_flags, size_t(own->numf)), 0);
                    ASSERT_EQ(hvec_size(one->quads), hvec_size(own->quads));
                    if (hvec_size(own->quads) > 0)
                        EXPECT_EQ(std::memcmp(one->quads, own->quads, sizeof(int32_t[4]) * hvec_size(own->quads)), 0);
                }
                else if (v.two_parts)
                    expect_same_mesh(one.get(), own.get());
                else
                    expect_same(one.get(), own.get());
                shvec_free(parts[i]);
            }
        }
    }
    // The split itself gives the connected parts so, over current lists and
    // joining faces by their corners on a copy without lists.
    mesh_ptr bare(tri_mesh_clone(m.get()));
    ASSERT_TRUE(bare);
    vertex_lists_free(bare->vert_faces);
    bare->vert_faces = nullptr;
    bare->flags &= ~uint32_t(TM_VERT_FACES);
    const uint32_t checked = SPLIT_FACE_LISTS_CURRENT | SPLIT_PRUNED_NEIGHBOURS | SPLIT_MESH_CHECKED;
    for (const auto& [source, options] : {std::pair{m.get(), checked},
                                          std::pair{bare.get(), checked | SPLIT_WITHOUT_FACE_LISTS}})
    {
        SCOPED_TRACE(options);
        tri_mesh** split = tri_mesh_split_components(source, options);
        ASSERT_EQ(hvec_size(split), uint64_t(grids));
        for (int32_t g = 0; g < grids; ++g)
        {
            int32_t* list = face_list(whole[size_t(g)]);
            mesh_ptr own(tri_mesh_extract_faces_of_checked_mesh(m.get(), list, nullptr, true));
            shvec_free(list);
            expect_same(split[g], own.get());
            EXPECT_EQ(shvec_size(split[g]->creases), uint64_t(n));
        }
        tri_meshv_free(split);
    }
}

// The split's union of corners joins every corner of a face, even where
// the face's first corner is still alone while its other two already hang
// under two different smaller roots: face (3, 4, 8) meets 4 under root 1
// and 8 under root 2, and hanging 3 first under 1, then under 2 would
// lose the join of 1's part.  Through current lists and by corners alike
// the three faces are one part, as the growth over the lists finds them.
TEST(MeshTopology, SplitJoinsEveryCornerOfAFace)
{
    mesh_ptr m = make_topology(9, {{1, 4, 6}, {2, 7, 8}, {3, 4, 8}});
    ASSERT_EQ(tri_mesh_build_vertex_faces(m.get()), 0);
    int32_t** grown = tri_mesh_face_components(m.get(), m->numf - 1);
    ASSERT_EQ(shvec_size(grown), 1u);
    shvecv_free(grown);
    mesh_ptr bare(tri_mesh_clone(m.get()));
    ASSERT_TRUE(bare);
    vertex_lists_free(bare->vert_faces);
    bare->vert_faces = nullptr;
    bare->flags &= ~uint32_t(TM_VERT_FACES);
    const uint32_t checked = SPLIT_FACE_LISTS_CURRENT | SPLIT_MESH_CHECKED;
    for (const auto& [source, options] :
         {std::pair{m.get(), checked}, std::pair{bare.get(), checked | SPLIT_WITHOUT_FACE_LISTS}})
    {
        SCOPED_TRACE(options);
        tri_mesh** split = tri_mesh_split_components(source, options);
        ASSERT_EQ(hvec_size(split), 1u);
        EXPECT_EQ(split[0]->numf, 3);
        EXPECT_EQ(split[0]->numv, 7);
        tri_meshv_free(split);
    }
}

// A part holds the creases of another whose ends it has twins of (its own
// vertices at the ends' exact positions, here two grids meeting along a
// seam of doubled vertices), as when the parts are cut out one by one:
// where both ends have twins in it (the seam edge of either grid, whose
// ends also lie at one position) and not where an end without a twin lies
// outside it (a crease leaving the seam, one away from it).
TEST(MeshTopology, PartsHoldTheCreasesOfOthersAtTwinsOfTheirEnds)
{
    constexpr int32_t n = 2, per_grid = (n + 1) * (n + 1);
    std::vector<std::array<double, 3>> verts;
    faces_t faces;
    std::vector<std::array<int32_t, 4>> quads;
    // Grid 1 starts where grid 0 ends: its column i = 0 doubles grid 0's i = n.
    for (int32_t g = 0; g < 2; ++g)
    {
        mesh_ptr grid = make_grid(n, double(n * g));
        set_grid_quads(grid.get(), n);
        const int32_t base = g * per_grid;
        for (int32_t k = 0; k < per_grid; ++k)
            verts.push_back({grid->verts[k][0], grid->verts[k][1], grid->verts[k][2]});
        for (int32_t f = 0; f < grid->numf; ++f)
            faces.push_back({base + grid->faces[f][0], base + grid->faces[f][1], base + grid->faces[f][2]});
        for (uint64_t q = 0; q < hvec_size(grid->quads); ++q)
            quads.push_back({base + grid->quads[q][0], base + grid->quads[q][1], base + grid->quads[q][2],
                             base + grid->quads[q][3]});
    }
    mesh_ptr m = make_mesh(verts, faces);
    set_quads(m.get(), quads);
    ASSERT_TRUE(sort_and_build_quad_tables(m.get()));
    // Vertex (i, j) of grid g is g * per_grid + j * (n + 1) + i.
    const auto at = [&](int32_t g, int32_t i, int32_t j) { return g * per_grid + j * (n + 1) + i; };
    const int32_t ends[][2] = {{at(0, n, 0), at(0, n, 1)},     {at(1, 0, 1), at(1, 0, 2)},
                               {at(0, n, 1), at(0, n - 1, 1)}, {at(0, 0, 0), at(0, 1, 0)},
                               {at(1, n, 0), at(1, n, 1)}};
    std::vector<tri_mesh_crease> creases;
    for (const auto& e : ends)
    {
        creases.push_back({tri_mesh_find_edge(m.get(), e[0], e[1]), 0.5f});
        ASSERT_GE(creases.back().edge, 0);
    }
    m->creases = static_cast<tri_mesh_crease*>(shvec_new(creases.size(), sizeof(tri_mesh_crease)));
    std::copy(creases.begin(), creases.end(), m->creases);

    int32_t** components = tri_mesh_face_components(m.get(), m->numf - 1);
    ASSERT_EQ(shvec_size(components), 2u);
    tri_mesh* got[2] = {nullptr, nullptr};
    tri_mesh_extract_parts_of_checked_mesh(m.get(), components, 2, got, true, true);
    // Per grid: its own three or two creases and the other's seam edge.
    const uint64_t held[2] = {4, 3};
    for (int32_t g = 0; g < 2; ++g)
    {
        SCOPED_TRACE(g);
        mesh_ptr one(got[g]);
        mesh_ptr own(tri_mesh_extract_faces_of_checked_mesh(m.get(), components[g], nullptr, true));
        ASSERT_TRUE(one && own);
        EXPECT_EQ(shvec_size(own->creases), held[g]);
        ASSERT_EQ(shvec_size(one->creases), shvec_size(own->creases));
        EXPECT_EQ(std::memcmp(one->creases, own->creases, sizeof(tri_mesh_crease) * shvec_size(own->creases)), 0);
    }
    shvecv_free(components);
}

// A mesh whose table went through a renaming of some corners (a slit cut
// along a grid line, its upper side given new vertices) ends with the bits
// the sort, the face lists and the pruned build give it afresh: by the
// carried table for a slit through quads or through one triangle of a quad
// alone, by the full build where the table kept its diagonals or the faces
// of a renamed vertex are missing from the list.  The order is merged
// where the faces kept their order (stale quad hints looked up again), and
// left to the sort where two faces away from the slit were out of order.
// Where the table is carried, its rows renumbered as the faces move (or
// before the full sort moves them) pass every check of the carried build.
TEST(MeshTopology, RenamedCornersTablesAreTheirOwnBuild)
{
    constexpr int32_t n = 6;
    struct row
    {
        const char* name;
        bool pruned_source, list_every_face, half_quad, stale_hints, out_of_order;
        bool carried; // the tables read off the carried ones
    };
    for (const row& r : {row{"a slit through quads", true, true, false, false, false, true},
                         row{"diagonals kept", false, true, false, false, false, false},
                         row{"a vertex's faces not listed", true, false, false, false, false, false},
                         row{"one triangle of a quad", true, true, true, false, false, true},
                         row{"stale quad hints", true, true, false, true, false, true},
                         row{"faces out of order", true, true, false, false, true, true}})
    {
        SCOPED_TRACE(r.name);
        mesh_ptr m = make_grid(n);
        set_grid_quads(m.get(), n);
        // Square 7 stays two plain triangles, its diagonal an edge.
        std::memmove(m->quads[7], m->quads[8], sizeof(int32_t[4]) * size_t(n * n - 8));
        hvec_set_size(m->quads, uint64_t(n * n - 1));
        ASSERT_EQ(tri_mesh_sort_faces(m.get(), nullptr), 0);
        ASSERT_GE(r.pruned_source ? tri_mesh_build_edges_pruned(m.get()) : tri_mesh_build_edges(m.get(), 0), 0);
        ASSERT_EQ(tri_mesh_build_vertex_faces(m.get()), 0);
        ASSERT_EQ(tri_mesh_tri_to_quad(m.get()), 0);
        // Line j = 3 from i = 1 to 4: the faces above it go to new vertices.
        const int32_t old_numv = m->numv;
        std::vector<int32_t> fan_faces, vertices;
        ASSERT_TRUE(grow_vertex_arrays(m.get(), old_numv + 4));
        for (int32_t i = 1; i <= 4; ++i)
        {
            const int32_t v = 3 * (n + 1) + i, w = old_numv + i - 1;
            std::vector<int32_t> fan;
            for (uint64_t k = 0; k < shvec_size(m->vert_faces[v]); ++k)
            {
                const int32_t* f = m->faces[m->vert_faces[v][k]];
                if (std::max({f[0], f[1], f[2]}) > 3 * (n + 1) + n)
                    fan.push_back(m->vert_faces[v][k]);
            }
            // Only one triangle of a square at (1, 3).
            if (r.half_quad && i == 1)
                fan.resize(1);
            copy_vertex(m.get(), v, w);
            move_fan(m.get(), fan.data(), fan.size(), v, w);
            if (r.list_every_face || i < 4)
                fan_faces.insert(fan_faces.end(), m->vert_faces[v], m->vert_faces[v] + shvec_size(m->vert_faces[v]));
            vertices.push_back(v);
        }
        m->numv = old_numv + 4;
        lib_free(m->face_quads);
        m->face_quads = nullptr;
        if (r.stale_hints)
        {
            std::swap(m->quad_tris[0], m->quad_tris[1]);
            m->quad_tris[2][0] = m->quad_tris[2][1] = -1;
            m->quad_tris[3][1] = m->numf;
        }
        if (r.out_of_order)
        {
            // Faces 0 and 1 lie below the slit: their tables go with them.
            std::swap(m->faces[0], m->faces[1]);
            std::swap(m->face_edges[0], m->face_edges[1]);
            std::swap(m->face_flags[0], m->face_flags[1]);
            for (uint64_t q = 0; q < hvec_size(m->quads); ++q)
                for (int32_t& t : m->quad_tris[q])
                    t = t == 0 ? 1 : t == 1 ? 0 : t;
        }
        mesh_ptr own(tri_mesh_clone(m.get()));
        ASSERT_TRUE(own);
        const bool built = tri_mesh_sort_faces(own.get(), nullptr) == 0 &&
                           tri_mesh_build_vertex_faces(own.get()) == 0 &&
                           tri_mesh_build_edges_pruned(own.get()) != TOPO_FAILED;
        bool carried = false;
        ASSERT_EQ(tri_mesh_sort_renamed(m.get(), fan_faces.data(), fan_faces.size(), vertices.data(),
                                        vertices.size(), old_numv, true, &carried),
                  built);
        if (!built)
            continue;
        EXPECT_EQ(carried, r.carried);
        ASSERT_EQ(m->numf, own->numf);
        EXPECT_EQ(std::memcmp(m->faces, own->faces, sizeof(int32_t[3]) * size_t(own->numf)), 0);
        EXPECT_EQ(std::memcmp(m->quads, own->quads, sizeof(int32_t[4]) * hvec_size(own->quads)), 0);
        EXPECT_EQ(edge_tables_of(m.get(), 0), edge_tables_of(own.get(), 0));
        EXPECT_EQ(per_vertex_lists(m->vert_faces, m->numv), per_vertex_lists(own->vert_faces, own->numv));
    }
}

// The merge of renamed faces into the kept ones gives the sort's order and
// map: renamed faces landing before the first kept face, after the last,
// several inside one run of kept faces and none at all; every face and
// every quad renamed.  The rows move and turn with their faces, and the
// quad tables name each quad's own triangles.
TEST(MeshTopology, RenamedFacesMergeAsTheSort)
{
    constexpr int32_t n = 10;
    struct row
    {
        const char* name;
        std::function<bool(int32_t)> renamed; // by the vertex to rename
    };
    const int32_t top = (n + 1) * (n + 1) - 1;
    for (const row& r : {row{"a line of vertices", [](int32_t v) { return v >= 45 && v <= 50; }},
                         row{"the first and last vertex", [&](int32_t v) { return v == 0 || v == top; }},
                         row{"scattered vertices", [](int32_t v) { return v % 7 == 3; }},
                         row{"every vertex", [](int32_t) { return true; }},
                         row{"no vertex", [](int32_t) { return false; }}})
    {
        SCOPED_TRACE(r.name);
        mesh_ptr m = make_grid(n);
        set_grid_quads(m.get(), n);
        ASSERT_EQ(tri_mesh_sort_faces(m.get(), nullptr), 0);
        ASSERT_EQ(tri_mesh_build_edges_pruned(m.get()), TOPO_CLEAN);
        const int32_t old_numv = m->numv;
        ASSERT_TRUE(grow_vertex_arrays(m.get(), 2 * old_numv));
        m->numv = 2 * old_numv;
        // A renamed vertex goes to its copy in the faces above its row
        // (their largest corner above it) and in their quads.
        const auto renamed = [&](const int32_t* c, int k, int corners)
        {
            const int32_t top_corner = *std::max_element(c, c + corners);
            return r.renamed(c[k]) && top_corner > c[k] + 1 ? c[k] + old_numv : c[k];
        };
        for (int32_t f = 0; f < m->numf; ++f)
        {
            int32_t c[3];
            for (int k = 0; k < 3; ++k)
                c[k] = renamed(m->faces[f], k, 3);
            std::copy(c, c + 3, m->faces[f]);
            for (int k = 0; k < 3; ++k)
                m->face_edges[f][k] = c[k] * 1000 + c[(k + 1) % 3];
        }
        for (uint64_t q = 0; q < hvec_size(m->quads); ++q)
        {
            int32_t c[4];
            for (int k = 0; k < 4; ++k)
                c[k] = renamed(m->quads[q], k, 4);
            std::copy(c, c + 4, m->quads[q]);
        }
        mesh_ptr own(tri_mesh_clone(m.get()));
        ASSERT_TRUE(own);
        std::vector<int32_t> map(size_t(m->numf), -2), own_map(size_t(m->numf), -2);
        ASSERT_EQ(tri_mesh_sort_faces(own.get(), own_map.data()), 0);
        bool merged = false;
        ASSERT_EQ(tri_mesh_sort_renamed_faces(m.get(), old_numv, map.data(), &merged), 0);
        EXPECT_TRUE(merged);
        EXPECT_EQ(map, own_map);
        ASSERT_EQ(m->numf, own->numf);
        EXPECT_EQ(std::memcmp(m->faces, own->faces, sizeof(int32_t[3]) * size_t(own->numf)), 0);
        EXPECT_EQ(std::memcmp(m->face_flags, own->face_flags, size_t(own->numf)), 0);
        ASSERT_EQ(hvec_size(m->quads), hvec_size(own->quads));
        EXPECT_EQ(std::memcmp(m->quads, own->quads, sizeof(int32_t[4]) * hvec_size(own->quads)), 0);
        for (int32_t f = 0; f < m->numf; ++f)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(m->face_edges[f][k], m->faces[f][k] * 1000 + m->faces[f][(k + 1) % 3]) << f;
        for (uint64_t q = 0; q < hvec_size(m->quads); ++q)
        {
            const int32_t* c = m->quads[q];
            const int32_t* t = m->quad_tris[q];
            ASSERT_LT(t[0], t[1]) << q;
            for (const int32_t f : {t[0], t[1]})
                for (const int32_t v : m->faces[f])
                    ASSERT_NE(std::find(c, c + 4, v), c + 4) << q;
        }
    }
    // A deleted face without corners is sorted in full, and not reported
    // merged: the carried build then checks its corners itself.
    mesh_ptr m = make_grid(n);
    ASSERT_EQ(tri_mesh_sort_faces(m.get(), nullptr), 0);
    m->face_flags[3] = FACE_DELETED;
    std::fill(m->faces[3], m->faces[3] + 3, -1);
    std::vector<int32_t> map(size_t(m->numf), -2);
    bool merged = true;
    ASSERT_EQ(tri_mesh_sort_renamed_faces(m.get(), m->numv, map.data(), &merged), 0);
    EXPECT_FALSE(merged);
}

// A carried table's quad hints are taken only where the lookup would find
// the same faces.  Quad (0, 1, 2, 3) is cut on its diagonal (1, 3), its
// hint names those triangles and the carried table leaves that diagonal
// out.  Alone, the hint serves and the tables are the own build's; a third
// face (0, 1, 2) makes the lookup take the other diagonal, find no second
// triangle and fail the build, as the mesh's own build does.  Where the
// quad and its triangles come twice, each hint naming one copy of each,
// no hinted face is the only one of its corners: the lookups answer, and
// the mesh's own build decides (the neighbours of a hinted face may go
// unchecked only where no two neighbouring faces are alike).
TEST(MeshTopology, CarriedQuadHintsAnswerAsTheLookup)
{
    using key_t = std::array<int32_t, 2>;
    struct row
    {
        const char* name;
        faces_t faces;
        std::vector<key_t> hints; // per copy of the quad, its triangles as its table names them
        std::vector<key_t> edges;
        bool read; // the tables read off the carried ones (*carried)
    };
    // A loose face repeated leaves the quad's hint good and every side
    // named, but the faces are not strictly canonical, which a carried
    // table vouches for: the tables are the own build's, not called read.
    for (const row& r :
         {row{"the quad alone", {{0, 1, 3}, {1, 2, 3}}, {{0, 1}}, {{0, 1}, {0, 3}, {1, 2}, {2, 3}}, true},
          row{"a face on the other diagonal",
              {{0, 1, 2}, {0, 1, 3}, {1, 2, 3}},
              {{1, 2}},
              {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {2, 3}},
              false},
          row{"the quad twice",
              {{0, 1, 3}, {0, 1, 3}, {1, 2, 3}, {1, 2, 3}},
              {{0, 2}, {1, 3}},
              {{0, 1}, {0, 3}, {1, 2}, {2, 3}},
              false},
          row{"a loose face twice",
              {{0, 1, 3}, {0, 3, 4}, {0, 3, 4}, {1, 2, 3}},
              {{0, 3}},
              {{0, 1}, {0, 3}, {0, 4}, {1, 2}, {2, 3}, {3, 4}},
              false},
          // The quad's hint is exact, but a loose face has a corner twice
          // and the table keys its side from the corner to itself.
          row{"a loose face with a corner repeated",
              {{0, 1, 2}, {0, 2, 3}, {3, 4, 4}},
              {{0, 1}},
              {{0, 1}, {0, 3}, {1, 2}, {2, 3}, {3, 4}, {4, 4}},
              false}})
    {
        SCOPED_TRACE(r.name);
        const auto make = [&]
        {
            int32_t numv = 0;
            for (const auto& f : r.faces)
                numv = std::max(numv, *std::max_element(f.begin(), f.end()) + 1);
            mesh_ptr m = make_topology(numv, r.faces);
            set_quads(m.get(), std::vector<std::array<int32_t, 4>>(r.hints.size(), {0, 1, 2, 3}));
            return m;
        };
        mesh_ptr own = make(), carried = make();
        const int32_t verdict = tri_mesh_build_edges_pruned(own.get());
        // The sides less the diagonal (1, 3), which the rows name as nume.
        const int32_t nume = int32_t(r.edges.size());
        const auto edge = [&](int32_t a, int32_t b)
        {
            const key_t key{std::min(a, b), std::max(a, b)};
            const auto it = std::find(r.edges.begin(), r.edges.end(), key);
            return it == r.edges.end() ? nume : int32_t(it - r.edges.begin());
        };
        tri_mesh* m = carried.get();
        m->edges = static_cast<int32_t(*)[2]>(lib_malloc(sizeof(int32_t[2]) * r.edges.size()));
        m->face_edges = static_cast<int32_t(*)[3]>(lib_malloc(sizeof(int32_t[3]) * size_t(m->numf)));
        m->quad_tris = static_cast<int32_t(*)[2]>(lib_malloc(sizeof(int32_t[2]) * r.hints.size()));
        ASSERT_TRUE(m->edges && m->face_edges && m->quad_tris);
        std::memcpy(m->edges, r.edges.data(), sizeof(int32_t[2]) * r.edges.size());
        m->nume = nume;
        m->flags |= TM_EDGES;
        for (int32_t f = 0; f < m->numf; ++f)
            for (int k = 0; k < 3; ++k)
                m->face_edges[f][k] = edge(m->faces[f][k], m->faces[f][(k + 1) % 3]);
        std::memcpy(m->quad_tris, r.hints.data(), sizeof(int32_t[2]) * r.hints.size());
        bool read = false;
        const bool built = tri_mesh_build_carried_edges_pruned(m, true, &read);
        EXPECT_EQ(built, verdict != TOPO_FAILED);
        EXPECT_EQ(read, r.read);
        if (built)
        {
            EXPECT_EQ(edge_tables_of(m, 0), edge_tables_of(own.get(), 0));
        }
    }
}

// A carried table read off for a caller that reads no adjacency has the
// pruned build's keys, rows, flags and quad tables, and neither edge_faces
// nor vert_verts; a table holding a key no side names (in a full word of
// the edge marks, or in the last, partial one) or two keys out of order,
// the rows naming each other's, is not read but rebuilt, with or without
// adjacency.
TEST(MeshTopology, CarriedTablesWithoutAdjacencyRefuseAKeyNoSideNames)
{
    constexpr int32_t n = 8; // 144 pruned edges: two full words of marks and 16 bits
    mesh_ptr own = make_grid(n);
    ASSERT_TRUE(own);
    set_grid_quads(own.get(), n);
    ASSERT_EQ(tri_mesh_sort_faces(own.get(), nullptr), 0);
    ASSERT_NE(tri_mesh_build_edges_pruned(own.get()), TOPO_FAILED);
    ASSERT_EQ(own->nume, 144);
    const int32_t top = (n + 1) * (n + 1) - 1;
    struct row
    {
        const char* name;
        std::array<int32_t, 2> extra; // a key no face joins, or {-1, -1}
        bool swapped = false;         // keys 10 and 11 trade places
    };
    for (const row& r : {row{"every key a side's", {-1, -1}}, row{"a key in a full word", {0, top}},
                         row{"a key in the last word", {top - 2, top}}, row{"two keys swapped", {-1, -1}, true}})
        for (const bool adjacency : {true, false})
        {
            SCOPED_TRACE(std::string(r.name) + (adjacency ? ", with adjacency" : ", without"));
            mesh_ptr m(tri_mesh_clone(own.get()));
            ASSERT_TRUE(m);
            if (r.extra[0] >= 0)
            {
                // The key goes in its place; the rows after it, the
                // diagonals' nume among them, move up one.
                const int32_t nume = m->nume;
                std::vector<std::array<int32_t, 2>> keys(size_t(nume) + 1);
                std::memcpy(keys.data(), m->edges, sizeof(int32_t[2]) * size_t(nume));
                keys[size_t(nume)] = r.extra;
                std::sort(keys.begin(), keys.end());
                const int32_t at = int32_t(std::find(keys.begin(), keys.end(), r.extra) - keys.begin());
                lib_free(m->edges);
                m->edges = static_cast<int32_t(*)[2]>(lib_malloc(sizeof(int32_t[2]) * keys.size()));
                ASSERT_TRUE(m->edges);
                std::memcpy(m->edges, keys.data(), sizeof(int32_t[2]) * keys.size());
                m->nume = nume + 1;
                for (int32_t f = 0; f < m->numf; ++f)
                    for (int32_t& e : m->face_edges[f])
                        e += e >= at;
            }
            if (r.swapped)
            {
                std::swap(m->edges[10], m->edges[11]);
                for (int32_t f = 0; f < m->numf; ++f)
                    for (int32_t& e : m->face_edges[f])
                        e = e == 10 ? 11 : e == 11 ? 10 : e;
            }
            bool read = false;
            ASSERT_TRUE(tri_mesh_build_carried_edges_pruned(m.get(), adjacency, &read));
            EXPECT_EQ(read, r.extra[0] < 0 && !r.swapped);
            if (adjacency || !read)
            {
                EXPECT_EQ(edge_tables_of(m.get(), 0), edge_tables_of(own.get(), 0));
                continue;
            }
            EXPECT_EQ(m->edge_faces, nullptr);
            EXPECT_EQ(m->vert_verts, nullptr);
            ASSERT_EQ(m->nume, own->nume);
            EXPECT_EQ(std::memcmp(m->edges, own->edges, sizeof(int32_t[2]) * size_t(own->nume)), 0);
            EXPECT_EQ(std::memcmp(m->face_edges, own->face_edges, sizeof(int32_t[3]) * size_t(own->numf)), 0);
            EXPECT_EQ(std::memcmp(m->face_flags, own->face_flags, size_t(own->numf)), 0);
            EXPECT_EQ(std::memcmp(m->quad_tris, own->quad_tris, sizeof(int32_t[2]) * hvec_size(own->quads)), 0);
            EXPECT_EQ(m->flags, own->flags);
        }
}

// A mesh written from its quads (triangles 2q and 2q + 1, then loose
// triangles) gets the face order, face map, quad tables, vertex faces and
// pruned tables its own sort and builds give it, where the construction serves and where
// it must leave them to the sort or the builds: the grid's earlier table
// gives the hints (one quad's stale), two squares become loose triangles,
// one of them round a new vertex.
TEST(MeshTopology, QuadWrittenTablesAreTheirOwnBuild)
{
    constexpr int32_t n = 4;
    using quad_t = std::array<int32_t, 4>;
    mesh_ptr grid = make_grid(n);
    set_grid_quads(grid.get(), n);
    ASSERT_EQ(tri_mesh_sort_faces(grid.get(), nullptr), 0);
    ASSERT_NE(tri_mesh_build_edges_pruned(grid.get()), TOPO_FAILED);
    const int32_t old_nume = grid->nume;
    const int32_t square5[4] = {6, 7, 12, 11}, square10[4] = {12, 13, 18, 17};
    const int32_t centre = (n + 1) * (n + 1);
    enum change
    {
        none,
        twice,         // a loose triangle repeats a quad's: the sort's own order
        unused,        // a vertex no face names: dropped by the full path
        on_diagonal,   // a loose triangle's side is square 0's diagonal
        crowded,       // a fan of 501 faces round one vertex
        late_quad,     // a quad out of the ascending order
        source_out_of_order, // two keys of the earlier table swapped
    };
    struct row
    {
        const char* name;
        change what;
        int32_t ordered, carried;
    };
    for (const row& r : {row{"kept, split and new", none, 1, 1}, row{"a face twice", twice, 0, 0},
                         row{"a vertex unused", unused, 1, 0}, row{"a side on a diagonal", on_diagonal, 1, 0},
                         row{"a crowded vertex", crowded, 1, 0}, row{"a quad out of order", late_quad, 0, 0},
                         row{"a source out of order", source_out_of_order, 1, 0}})
    {
        SCOPED_TRACE(r.name);
        std::vector<quad_t> quads;
        for (uint64_t q = 0; q < hvec_size(grid->quads); ++q)
            if (q != 5 && q != 10)
                quads.push_back({grid->quads[q][0], grid->quads[q][1], grid->quads[q][2], grid->quads[q][3]});
        // Square 5 as two triangles turned off their smallest corner,
        // square 10 as a fan round a new vertex.
        faces_t loose = {{square5[1], square5[2], square5[0]}, {square5[3], square5[0], square5[2]}};
        for (int k = 0; k < 4; ++k)
            loose.push_back({square10[k], square10[(k + 1) % 4], centre});
        int32_t numv = centre + 1;
        if (r.what == twice)
            loose.push_back({quads[3][0], quads[3][1], quads[3][2]});
        if (r.what == unused)
            ++numv;
        if (r.what == on_diagonal)
            loose.push_back({quads[0][2], quads[0][0], numv++});
        if (r.what == crowded)
        {
            const int32_t hub = numv;
            numv += 503;
            for (int32_t i = 0; i < 501; ++i)
                loose.push_back({hub, hub + 1 + i, hub + 2 + i});
        }
        if (r.what == late_quad)
            std::swap(quads[7], quads[8]);
        faces_t faces;
        for (const quad_t& c : quads)
        {
            faces.push_back({c[0], c[1], c[2]});
            faces.push_back({c[0], c[2], c[3]});
        }
        faces.insert(faces.end(), loose.begin(), loose.end());
        mesh_ptr m = make_topology(numv, faces);
        set_quads(m.get(), quads);
        for (size_t q = 0; q < quads.size(); ++q)
            std::fill_n(m->face_flags + 2 * q, 2, uint8_t(FACE_IN_POLYGON));
        const int32_t nf = m->numf;
        // Hints as the kept quads' triangles had them; quad 0's all stale.
        std::vector<int32_t> hints(6 * quads.size(), -1);
        for (size_t q = 0; q < quads.size(); ++q)
            for (int t = 0; t < 2; ++t)
            {
                const int32_t f = tri_mesh_find_face(grid.get(), faces[2 * q + t][0], faces[2 * q + t][1],
                                                     faces[2 * q + t][2]);
                ASSERT_GE(f, 0);
                for (int k = 0; k < 3; ++k)
                {
                    const int32_t e = grid->face_edges[f][k];
                    hints[6 * q + 3 * t + k] = q == 0 ? (e + 1) % old_nume : e;
                }
            }

        mesh_ptr own(tri_mesh_clone(m.get()));
        ASSERT_TRUE(own);
        std::vector<int32_t> own_map(size_t(nf), -1), map(size_t(nf), -1);
        ASSERT_EQ(tri_mesh_sort_faces(own.get(), own_map.data()), 0);
        ASSERT_GE(tri_mesh_remove_unused_vertices(own.get()), 0);
        ASSERT_EQ(tri_mesh_build_vertex_faces(own.get()), 0);
        ASSERT_TRUE(tri_mesh_build_edge_tables_pruned(own.get()));
        ASSERT_EQ(tri_mesh_tri_to_quad(own.get()), 0);

        mesh_ptr written(tri_mesh_clone(m.get()));
        ASSERT_TRUE(written);
        const int32_t ordered = tri_mesh_order_quad_faces(m.get(), map.data());
        ASSERT_EQ(ordered, r.ordered);
        if (ordered == 0)
        {
            // Unchanged, for the sort.
            EXPECT_EQ(std::memcmp(m->faces, written->faces, sizeof(int32_t[3]) * size_t(nf)), 0);
            EXPECT_EQ(std::memcmp(m->face_flags, written->face_flags, size_t(nf)), 0);
            continue;
        }
        EXPECT_EQ(map, own_map);
        ASSERT_TRUE(m->face_quads);
        EXPECT_EQ(std::memcmp(m->face_quads, own->face_quads, sizeof(int32_t[4]) * quads.size()), 0);
        // Keys 3 and 20 swapped, their hints following them: each is found
        // where it stands, and only the table's order shows the fault.
        std::vector<std::array<int32_t, 2>> source_edges(static_cast<size_t>(old_nume));
        std::memcpy(source_edges.data(), grid->edges, sizeof(int32_t[2]) * size_t(old_nume));
        if (r.what == source_out_of_order)
        {
            std::swap(source_edges[3], source_edges[20]);
            for (int32_t& h : hints)
                h = h == 3 ? 20 : h == 20 ? 3 : h;
        }
        const carried_quad_source source{reinterpret_cast<const int32_t(*)[2]>(source_edges.data()), old_nume,
                                         reinterpret_cast<const int32_t(*)[3]>(hints.data())};
        const int32_t carried = tri_mesh_carry_quad_tables(m.get(), source, map.data());
        ASSERT_EQ(carried, r.carried);
        if (carried == 0)
        {
            EXPECT_EQ(m->vert_faces, nullptr);
            ASSERT_GE(tri_mesh_remove_unused_vertices(m.get()), 0);
            ASSERT_EQ(tri_mesh_build_vertex_faces(m.get()), 0);
            ASSERT_TRUE(tri_mesh_build_edge_tables_pruned(m.get()));
        }
        ASSERT_EQ(m->numv, own->numv);
        EXPECT_EQ(std::memcmp(m->faces, own->faces, sizeof(int32_t[3]) * size_t(nf)), 0);
        EXPECT_EQ(edge_tables_of(m.get(), 0), edge_tables_of(own.get(), 0));
        EXPECT_EQ(per_vertex_lists(m->vert_faces, m->numv), per_vertex_lists(own->vert_faces, own->numv));
        EXPECT_EQ(m->flags, own->flags);
    }
}

TEST(MeshTopology, EmptyMeshBuildsNothing)
{
    mesh_ptr m = make_topology(0, {});
    EXPECT_EQ(tri_mesh_do_edges(m.get()), 0);
    EXPECT_EQ(m->edges, nullptr);
}

TEST(MeshTopology, NeighbourLimitIsAThousand)
{
    for (int32_t fan : {999, 1000})
    {
        // A fan around vertex 0 with `fan` triangles has fan + 1 rim vertices.
        faces_t faces;
        for (int32_t i = 1; i <= fan; ++i)
            faces.push_back({0, i, i + 1});
        mesh_ptr m = make_topology(fan + 2, faces);
        EXPECT_EQ(tri_mesh_do_edges(m.get()), fan + 1 <= max_vertex_neighbours ? 0 : -1) << fan;
    }
}

TEST(MeshTopology, QuadDiagonalsLeaveTheEdgeTable)
{
    // One quad split along (q1, q3) and one along (q0, q2).
    mesh_ptr m = make_topology(6, {{0, 1, 3}, {1, 2, 3}, {2, 4, 5}, {2, 5, 3}});
    set_quads(m.get(), {{0, 1, 2, 3}, {2, 4, 5, 3}});
    ASSERT_EQ(tri_mesh_sort_faces(m.get(), nullptr), 0);
    ASSERT_EQ(tri_mesh_do_edges(m.get()), 0);
    EXPECT_EQ(tri_mesh_find_edge(m.get(), 1, 3), -1);
    EXPECT_EQ(tri_mesh_find_edge(m.get(), 2, 5), -1);
    EXPECT_EQ(m->nume, 7);
    for (int32_t f = 0; f < m->numf; ++f)
    {
        EXPECT_EQ(m->face_flags[f], FACE_IN_POLYGON);
        EXPECT_EQ(std::count(m->face_edges[f], m->face_edges[f] + 3, m->nume), 1);
    }
    for (uint64_t q = 0; q < 2; ++q)
        EXPECT_GE(m->quad_tris[q][0], 0);

    // The face-to-quad table is built once.
    ASSERT_EQ(tri_mesh_tri_to_quad(m.get()), 0);
    auto table = m->face_quads;
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(table[i][0], i);
    EXPECT_EQ(tri_mesh_tri_to_quad(m.get()), 0);
    EXPECT_EQ(m->face_quads, table);
}

// Where each face lies in one quad the table is written at once; a face in
// two quads or a quad without a triangle gives the counting pass's table:
// per face its quads in quad order, missing triangles last.
TEST(MeshTopology, FaceToQuadTableWithAndWithoutOneQuadPerFace)
{
    const struct
    {
        const char* what;
        std::vector<std::array<int32_t, 2>> quad_tris;
    } rows[] = {
        {"each face in one quad", {{0, 3}, {1, 2}}},
        {"a face in two quads", {{0, 1}, {1, 2}}},
        {"a quad without its second triangle", {{0, 1}, {3, -1}}},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.what);
        mesh_ptr m = make_topology(6, {{0, 1, 2}, {0, 2, 3}, {2, 4, 5}, {2, 5, 3}});
        ASSERT_TRUE(m);
        set_quads(m.get(), {{0, 1, 2, 3}, {2, 4, 5, 3}});
        m->quad_tris = static_cast<int32_t(*)[2]>(lib_malloc(sizeof(int32_t[2]) * r.quad_tris.size()));
        std::memcpy(m->quad_tris, r.quad_tris.data(), sizeof(int32_t[2]) * r.quad_tris.size());
        ASSERT_EQ(tri_mesh_tri_to_quad(m.get()), 0);
        std::vector<std::array<int32_t, 2>> expected;
        for (const int32_t f : {0, 1, 2, 3, -1})
            for (size_t q = 0; q < r.quad_tris.size(); ++q)
                for (const int32_t t : r.quad_tris[q])
                    if (t == f)
                        expected.push_back({f, int32_t(q)});
        std::vector<std::array<int32_t, 2>> table;
        for (size_t i = 0; i < expected.size(); ++i)
            table.push_back({m->face_quads[i][0], m->face_quads[i][1]});
        EXPECT_EQ(table, expected);
    }
}

TEST(MeshTopology, BadPolygonsFailTheBuild)
{
    mesh_ptr missing = make_topology(5, {{0, 1, 2}});
    set_quads(missing.get(), {{0, 1, 2, 4}});
    EXPECT_EQ(tri_mesh_do_edges(missing.get()), -1);

    mesh_ptr small = make_topology(4, {{0, 1, 2}, {0, 2, 3}});
    small->ngons = static_cast<int32_t**>(shvec_new(1, sizeof(int32_t*)));
    small->ngons[0] = static_cast<int32_t*>(shvec_new(4, sizeof(int32_t)));
    for (int i = 0; i < 4; ++i)
        small->ngons[0][i] = i;
    small->ngon_tris = static_cast<int32_t**>(lib_calloc(1, sizeof(int32_t*)));
    EXPECT_EQ(tri_mesh_do_edges(small.get()), -1);
}

TEST(MeshTopology, DeletedFlagIsClearedByTheBuild)
{
    mesh_ptr m = make_topology(4, {{0, 1, 2}, {0, 2, 3}});
    m->face_flags[1] = FACE_DELETED;
    ASSERT_EQ(tri_mesh_do_edges(m.get()), 0);
    EXPECT_EQ(m->face_flags[1], FACE_LIVE);
}

TEST(MeshTopology, EdgeCurvesOffTheEdgesAreDropped)
{
    mesh_ptr m = make_topology(4, {{0, 1, 2}});
    m->edge_curves = static_cast<tri_mesh_edge_curve*>(hvec_new(2, sizeof(tri_mesh_edge_curve)));
    m->edge_curves[0] = {0, 1, nullptr};
    m->edge_curves[1] = {0, 3, nullptr};
    ASSERT_EQ(tri_mesh_do_edges(m.get()), 0);
    ASSERT_EQ(hvec_size(m->edge_curves), 1u);
    EXPECT_EQ(tri_mesh_find_edge_curve(m.get(), 1, 0), 0);
    EXPECT_EQ(tri_mesh_find_edge_curve(m.get(), 3, 0), -1);
}

TEST(MeshTopology, CanonicalRotation)
{
    struct row
    {
        std::vector<int32_t> in, out;
    };
    const row rows[] = {
        {{5, 2, 9}, {2, 9, 5}}, {{4, 1, 1}, {1, 1, 4}}, {{7, 3, 8, 3}, {3, 8, 3, 7}}, {{0, 1, 2}, {0, 1, 2}}};
    for (row r : rows)
    {
        rotate_canonical(r.in.data(), int(r.in.size()));
        EXPECT_EQ(r.in, r.out);
    }
}

TEST(MeshTopology, SortFacesRotatesSortsAndMaps)
{
    mesh_ptr m = make_topology(6, {{5, 2, 4}, {3, 1, 0}, {2, 4, 1}});
    m->face_flags[0] = 7;
    int32_t map[3];
    ASSERT_EQ(tri_mesh_sort_faces(m.get(), map), 0);
    EXPECT_EQ(std::vector<int32_t>(&m->faces[0][0], &m->faces[0][0] + 9),
              (std::vector<int32_t>{0, 3, 1, 1, 2, 4, 2, 4, 5}));
    EXPECT_EQ(map[0], 2);
    EXPECT_EQ(map[1], 0);
    EXPECT_EQ(map[2], 1);
    EXPECT_EQ(m->face_flags[2], 7);
    EXPECT_TRUE(tri_mesh_faces_canonical(m.get()));
    EXPECT_EQ(tri_mesh_find_face(m.get(), 4, 5, 2), 2);
    EXPECT_EQ(tri_mesh_find_face(m.get(), 2, 5, 4), -1);
}

// n records of N values: the first within `span` of a negative start,
// the others small, so that runs of equal leading values and whole
// repeated records occur.
template <size_t N> std::vector<std::array<int32_t, N>> sort_input(int n, int32_t span)
{
    std::vector<std::array<int32_t, N>> records(static_cast<size_t>(n));
    uint32_t seed = 104;
    for (auto& r : records)
        for (size_t k = 0; k < N; ++k)
        {
            seed = seed * 1664525u + 1013904223u;
            r[k] = k == 0 ? int32_t((seed >> 8) % uint32_t(span)) - span / 3 : int32_t((seed >> 8) % 7) - 3;
        }
    return records;
}

template <size_t N> void expect_standard_order(int n, int32_t span, void (*sort)(void*, uint32_t))
{
    auto records = sort_input<N>(n, span);
    auto expected = records;
    std::sort(expected.begin(), expected.end());
    sort(records.data(), uint32_t(records.size()));
    EXPECT_EQ(records, expected) << N << " values, " << n << " records, span " << span;
}

TEST(MeshTopology, RecordSortsMatchTheStandardSort)
{
    // Short arrays, long arrays whose first values are dense (sorted by
    // them first) and long arrays whose first values are spread out.
    for (const auto& [n, span] : {std::pair{2000, 13}, {20000, 13}, {20000, 30000}, {20000, 2000000000}})
    {
        expect_standard_order<2>(n, span, sort_int_pairs);
        expect_standard_order<3>(n, span, sort_int_triples);
        expect_standard_order<4>(n, span, sort_int_quads);
    }
}

TEST(MeshTopology, UniqueParallelArraysKeepTheFirstOfEachRun)
{
    int32_t a[6] = {1, 1, 2, 3, 3, 3};
    double b[6] = {10, 11, 20, 30, 31, 32};
    EXPECT_EQ(unique_parallel_arrays_cb(a, b, 6, sizeof(int32_t), sizeof(double), int_compare), 3);
    EXPECT_EQ(a[2], 3);
    EXPECT_EQ(b[1], 20);
    EXPECT_EQ(b[2], 30);
    EXPECT_EQ(unique_parallel_arrays_cb(a, b, 0, 4, 8, nullptr), 0);
}

TEST(MeshTopology, EdgeLookupThroughTheHashTable)
{
    // A table of size 7 holding the edge (2, 5) with value 4.
    mesh_ptr m = make_topology(6, {{0, 1, 2}});
    auto table = static_cast<tri_mesh_edge_hash_entry*>(lib_calloc(8, sizeof(tri_mesh_edge_hash_entry)));
    const uint32_t h = edge_hash_of(2, 5);
    const uint32_t slot = h % 7 + 1;
    table[slot] = {uint64_t(2) | (uint64_t(5) << 32), 4, h};
    m->edge_hash = table;
    m->edge_hash_size = 7;
    EXPECT_EQ(tri_mesh_find_edge(m.get(), 5, 2), 4);
    EXPECT_EQ(tri_mesh_find_edge(m.get(), 1, 2), -1);
}

TEST(MeshTopology, DegenerateFacesAreRemoved)
{
    // Face 1 has two corners at one position, face 2 repeats an index,
    // face 3 is deleted.
    mesh_ptr m = make_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}},
                           {{0, 1, 2}, {1, 3, 4}, {2, 2, 4}, {1, 4, 2}});
    m->face_flags[3] = FACE_DELETED;
    EXPECT_EQ(tri_mesh_remove_degenerate_faces(m.get()), 3);
    EXPECT_EQ(m->numf, 1);
    EXPECT_EQ(tri_mesh_remove_degenerate_faces(m.get()), 0);
}

TEST(MeshTopology, PentagonWithRepeatedVertexBecomesAQuad)
{
    // Pentagon (0, 1, 2, 3, 1): its triangle (3, 1, 1) is degenerate.
    mesh_ptr m = make_topology(4, {{0, 1, 2}, {0, 2, 3}, {1, 1, 3}});
    m->ngons = static_cast<int32_t**>(shvec_new(1, sizeof(int32_t*)));
    m->ngons[0] = static_cast<int32_t*>(shvec_new(5, sizeof(int32_t)));
    const int32_t corners[5] = {0, 1, 2, 3, 1};
    std::memcpy(m->ngons[0], corners, sizeof corners);
    m->ngon_tris = static_cast<int32_t**>(lib_malloc(sizeof(int32_t*)));
    m->ngon_tris[0] = static_cast<int32_t*>(lib_malloc(3 * sizeof(int32_t)));
    const int32_t tris[3] = {0, 1, 2};
    std::memcpy(m->ngon_tris[0], tris, sizeof tris);
    ASSERT_EQ(tri_mesh_remove_degenerate_faces(m.get()), 1);
    EXPECT_EQ(shvec_size(m->ngons), 0u);
    ASSERT_EQ(hvec_size(m->quads), 1u);
    EXPECT_EQ(std::vector<int32_t>(m->quads[0], m->quads[0] + 4), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(m->quad_tris[0][0], 0);
    EXPECT_EQ(m->quad_tris[0][1], 1);
}

// An n-gon dropped (its triangles deleted), one kept and moved down a slot, and a larger one whose
// working space must grow: whichever allocation fails, the mesh left behind holds each list once and
// no freed one, so destroying it frees each exactly once (the sanitizers and the C library's checks
// catch a second free).
TEST(MeshTopology, AFailedNgonCleanUpLeavesEachListHeldOnce)
{
    const std::vector<std::vector<int32_t>> corners = {{0, 1, 2, 3}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 5}};
    const std::vector<std::vector<int32_t>> tris = {{0, 1}, {2, 3, 4}, {5, 6, 7, 8}};
    bool succeeded = false;
    for (int n = 0; n < 64 && !succeeded; ++n)
    {
        mesh_ptr m = make_topology(6, {{0, 1, 2}, {0, 2, 3}, {0, 1, 2}, {0, 2, 3}, {0, 3, 4},
                                       {0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}});
        m->face_flags[0] = m->face_flags[1] = FACE_DELETED;
        m->ngons = static_cast<int32_t**>(shvec_new(3, sizeof(int32_t*)));
        m->ngon_tris = static_cast<int32_t**>(lib_malloc(3 * sizeof(int32_t*)));
        for (size_t g = 0; g < 3; ++g)
        {
            m->ngons[g] = static_cast<int32_t*>(shvec_new(corners[g].size(), sizeof(int32_t)));
            std::memcpy(m->ngons[g], corners[g].data(), corners[g].size() * sizeof(int32_t));
            m->ngon_tris[g] = static_cast<int32_t*>(lib_malloc(tris[g].size() * sizeof(int32_t)));
            std::memcpy(m->ngon_tris[g], tris[g].data(), tris[g].size() * sizeof(int32_t));
        }
        int result = 0;
        {
            CountingAllocator allocator;
            allocator.fail_after(n);
            result = tri_mesh_remove_degenerate_faces(m.get());
        }
        succeeded = result >= 0;
        if (succeeded)
        {
            EXPECT_EQ(shvec_size(m->ngons), 2u) << n;
        }
        else
        {
            std::set<int32_t*> held;
            for (uint64_t g = 0; g < shvec_size(m->ngons); ++g)
                if (m->ngons[g])
                {
                    EXPECT_TRUE(held.insert(m->ngons[g]).second) << "a list held twice after failure " << n;
                }
        }
    }
    EXPECT_TRUE(succeeded);
}

TEST(MeshTopology, RepeatedNgonsKeepOnlyTheFirst)
{
    mesh_ptr m = make_topology(5, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {1, 2, 3}, {1, 3, 4}, {1, 4, 0}});
    const int32_t lists[2][5] = {{2, 3, 4, 0, 1}, {0, 1, 2, 3, 4}};
    const int32_t tris[2][3] = {{3, 4, 5}, {0, 1, 2}};
    m->ngons = static_cast<int32_t**>(shvec_new(2, sizeof(int32_t*)));
    m->ngon_tris = static_cast<int32_t**>(lib_malloc(2 * sizeof(int32_t*)));
    for (int g = 0; g < 2; ++g)
    {
        m->ngons[g] = static_cast<int32_t*>(shvec_new(5, sizeof(int32_t)));
        std::memcpy(m->ngons[g], lists[g], sizeof lists[g]);
        m->ngon_tris[g] = static_cast<int32_t*>(lib_malloc(sizeof tris[g]));
        std::memcpy(m->ngon_tris[g], tris[g], sizeof tris[g]);
    }
    tri_mesh_build_ngon_faces(m.get());
    ASSERT_EQ(shvec_size(m->ngon_faces), 6u);
    tri_mesh_sort_ngons(m.get());
    ASSERT_EQ(shvec_size(m->ngons), 1u);
    EXPECT_EQ(m->ngons[0][0], 0);
    EXPECT_EQ(m->ngon_tris[0][0], 3); // the first listed n-gon stays
    EXPECT_EQ(shvec_size(m->ngon_faces), 3u);
}

TEST(MeshTopology, NormalsAreAngleWeightedAndSkipVanishingSides)
{
    // Faces 0 and 1 in z = 0; face 2 has two corners at one point.
    mesh_ptr m =
        make_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}, {3, 4, 2}});
    ASSERT_EQ(tri_mesh_build_vertex_faces(m.get()), 0);
    ASSERT_EQ(tri_mesh_compute_normals(m.get(), 0), 0);
    for (int32_t v = 0; v < 4; ++v)
    {
        EXPECT_FALSE(std::isnan(m->normals[v][0])) << v;
        EXPECT_NEAR(m->normals[v][2], 1.0, 1e-12) << v;
    }
}

TEST(MeshTopology, NormalsAreNeverNaN)
{
    // A position at infinity or NaN is refused; huge finite positions, whose
    // sides and cross products overflow, still give unit normals.
    const double inf = std::numeric_limits<double>::infinity();
    for (const double bad : {inf, -inf, std::nan("")})
    {
        mesh_ptr m = make_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}});
        m->verts[3][1] = bad;
        ASSERT_EQ(tri_mesh_build_vertex_faces(m.get()), 0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(tri_mesh_compute_normals(m.get(), 0), -1) << bad;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("tri_mesh_compute_normals(): invalid mesh"),
                  std::string::npos);
    }
    const double big = std::numeric_limits<double>::max() / 2;
    mesh_ptr m =
        make_mesh({{-big, -big, 0}, {big, -big, 0}, {-big, big, 0}, {big, big, 0}}, {{0, 1, 2}, {1, 3, 2}});
    ASSERT_EQ(tri_mesh_build_vertex_faces(m.get()), 0);
    ASSERT_EQ(tri_mesh_compute_normals(m.get(), 0), 0);
    for (int32_t v = 0; v < 4; ++v)
    {
        EXPECT_EQ(m->normals[v][0], 0) << v;
        EXPECT_NEAR(m->normals[v][2], 1.0, 1e-15) << v;
    }
}

// Meshes whose normals take every path of the build: the scaled sides,
// vanishing sides, deleted faces, blocks of faces and wide angles.
struct normal_fixture
{
    const char* name;
    std::function<mesh_ptr()> make;
};

std::vector<normal_fixture> normal_fixtures()
{
    const auto wavy = []
    {
        mesh_ptr m = make_grid(12);
        for (int32_t v = 0; v < m->numv; ++v)
        {
            m->verts[v][0] += 0.3 * std::sin(1.7 * v);
            m->verts[v][1] += 0.2 * std::cos(2.3 * v);
            m->verts[v][2] = 0.5 * std::sin(0.9 * v) * std::cos(0.4 * v);
        }
        std::swap(m->faces[7][1], m->faces[7][2]); // one face turned
        return m;
    };
    const auto degenerate = []
    {
        // A face naming a vertex twice, a zero-area face on a line, sides
        // shorter than the cut-off, a deleted face naming no vertex, an
        // unused vertex and a sliver with an angle near 180 degrees.
        mesh_ptr m = make_mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {1, 1, 1e-14}, {1e-14, 0, 0}, {5, 5, 5},
                                {0.5, 1e-9, 0}, {1, 0, 1e-300}},
                               {{0, 1, 2}, {1, 1, 4}, {0, 1, 3}, {0, 5, 2}, {1, 4, 2}, {-1, -1, -1}, {0, 7, 1},
                                {1, 8, 4}});
        m->face_flags[5] = FACE_DELETED;
        return m;
    };
    const auto extreme = []
    {
        // Sides whose squares overflow or underflow take the scaled path.
        const double big = std::numeric_limits<double>::max() / 3, tiny = 1e-160;
        return make_mesh({{-big, -big, 0}, {big, -big, big}, {-big, big, 0}, {0, 0, 0}, {tiny, 0, 0},
                          {0, tiny, tiny}, {3 * tiny, 2 * tiny, 0}},
                         {{0, 1, 2}, {3, 4, 5}, {4, 6, 5}, {0, 3, 2}});
    };
    const auto fan = []
    {
        // A polygon of 40 sides cut into a fan, most of its angles wide.
        std::vector<std::array<double, 3>> verts;
        std::vector<std::array<int32_t, 3>> faces;
        for (int i = 0; i < 40; ++i)
            verts.push_back({std::cos(0.157 * i), std::sin(0.157 * i), 0.01 * (i % 3)});
        for (int32_t i = 1; i + 1 < 40; ++i)
            faces.push_back({0, i, i + 1});
        return make_mesh(verts, faces);
    };
    return {{"wavy grid", wavy}, {"degenerate faces", degenerate}, {"huge and tiny sides", extreme},
            {"fan of a polygon", fan}};
}

TEST(MeshTopology, NormalsMatchTheirFingerprints)
{
    // The normals' bits on meshes that take every path: a faster build must
    // give the same bytes.
    const uint64_t expected[] = {0x6ddadb8962d22e74ull, 0x2afbb47322cc0a32ull, 0xcb860a59dcc16d95ull,
                                 0x8092c8cbc16e2ec7ull};
    const std::vector<normal_fixture> fixtures = normal_fixtures();
    ASSERT_EQ(fixtures.size(), std::size(expected));
    for (size_t i = 0; i < fixtures.size(); ++i)
    {
        const normal_fixture& c = fixtures[i];
        mesh_ptr m = c.make();
        ASSERT_EQ(tri_mesh_build_vertex_faces(m.get()), 0) << c.name;
        fingerprint f;
        f.add(tri_mesh_compute_normals(m.get(), 0));
        f.add(m->normals, size_t(m->numv) * sizeof(double[3]));
        for (int32_t v = 0; v < m->numv; ++v)
            EXPECT_TRUE(std::isfinite(m->normals[v][0] + m->normals[v][1] + m->normals[v][2])) << c.name << " " << v;
        EXPECT_EQ(f.h, expected[i]) << c.name;
    }
}

TEST(MeshTopology, NormalsAtListedVerticesAreTheWholeBuildsBits)
{
    // Every other vertex, and every vertex: the listed ones get the bits of
    // the whole build (their faces summed in the same order), the others
    // keep what they held; on a mesh without normals they get zero ones.
    struct variant
    {
        int32_t step;
        bool had_normals;
    };
    for (const normal_fixture& c : normal_fixtures())
        for (const variant x : {variant{2, true}, variant{1, true}, variant{2, false}})
        {
            mesh_ptr whole = c.make(), part = c.make();
            ASSERT_EQ(tri_mesh_build_vertex_faces(whole.get()), 0) << c.name;
            ASSERT_EQ(tri_mesh_build_vertex_faces(part.get()), 0) << c.name;
            ASSERT_EQ(tri_mesh_compute_normals(whole.get(), 0), 0) << c.name;
            std::vector<int32_t> listed;
            for (int32_t v = 0; v < part->numv; ++v)
            {
                part->normals[v][0] = part->normals[v][1] = part->normals[v][2] = 7.0;
                if (v % x.step == 0)
                    listed.push_back(v);
            }
            if (!x.had_normals)
            {
                lib_free(part->normals);
                part->normals = nullptr;
            }
            ASSERT_EQ(tri_mesh_compute_normals_at(part.get(), listed.data(), int32_t(listed.size())), 0) << c.name;
            ASSERT_NE(part->normals, nullptr) << c.name;
            const double others = x.had_normals ? 21.0 : 0.0;
            for (int32_t v = 0; v < part->numv; ++v)
            {
                if (v % x.step == 0)
                    EXPECT_EQ(std::memcmp(part->normals[v], whole->normals[v], sizeof(double[3])), 0)
                        << c.name << " " << v;
                else
                    EXPECT_EQ(part->normals[v][0] + part->normals[v][1] + part->normals[v][2], others)
                        << c.name << " " << v;
            }
        }
}

TEST(MeshTopology, OrientationWalkMakesFacesConsistent)
{
    mesh_ptr m = make_grid(3);
    std::swap(m->faces[4][1], m->faces[4][2]);
    std::swap(m->faces[9][1], m->faces[9][2]);
    ASSERT_EQ(tri_mesh_build_vertex_faces(m.get()), 0);
    ASSERT_EQ(tri_mesh_compute_normals(m.get(), 1), 0);
    ASSERT_EQ(tri_mesh_build_vertex_faces(m.get()), 0);
    ASSERT_EQ(tri_mesh_do_edges(m.get()), 0);
}

TEST(MeshTopology, VertexFacesListLiveFacesAscending)
{
    // A grid with two faces deleted and a vertex no face names: every
    // vertex lists exactly its live faces, ascending, against a direct walk.
    mesh_ptr m = make_grid(4);
    ASSERT_TRUE(grow_vertex_arrays(m.get(), m->numv + 1));
    m->verts[m->numv][0] = m->verts[m->numv][1] = m->verts[m->numv][2] = 9;
    ++m->numv;
    m->face_flags[3] = m->face_flags[m->numf - 1] = FACE_DELETED;
    ASSERT_EQ(tri_mesh_build_vertex_faces(m.get()), 0);
    ASSERT_NE(m->vert_faces, nullptr);
    for (int32_t v = 0; v < m->numv; ++v)
    {
        std::vector<int32_t> expected;
        for (int32_t f = 0; f < m->numf; ++f)
            if (m->face_flags[f] != FACE_DELETED && std::count(m->faces[f], m->faces[f] + 3, v) > 0)
                expected.push_back(f);
        const std::vector<int32_t> listed(m->vert_faces[v], m->vert_faces[v] + shvec_size(m->vert_faces[v]));
        EXPECT_EQ(listed, expected) << "vertex " << v;
    }
}
} // namespace
