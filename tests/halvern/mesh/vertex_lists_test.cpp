// The per-vertex list sets of the mesh record: built, copied and released
// as one block whatever the vertex count; lists that grow or are replaced
// leave the block and are still released with the set.
#include "mesh/edge_collapse.h"
#include "mesh/mesh_edges.h"
#include "mesh/mesh_merge.h"
#include "mesh/tri_mesh.h"
#include "mesh/vertex_lists.h"
#include "runtime/hvec.h"
#include "support/counting_allocator.h"
#include "support/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
std::vector<int32_t> entries(const int32_t* list)
{
    return list ? std::vector<int32_t>(list, list + shvec_size(list)) : std::vector<int32_t>{};
}

// A set with a null list, empty lists (one of them last, ending at the
// block's end) and filled ones.
int32_t** sample_set()
{
    const int32_t counts[] = {2, -1, 0, 3, 0};
    int32_t** lists = vertex_lists_new(5, counts);
    if (lists)
    {
        lists[0][0] = 4, lists[0][1] = 7;
        lists[3][0] = 1, lists[3][1] = 2, lists[3][2] = 3;
    }
    return lists;
}

TEST(VertexLists, SetsReadAsListsAndCopiesKeepThem)
{
    int32_t** lists = sample_set();
    ASSERT_NE(lists, nullptr);
    EXPECT_EQ(shvec_size(lists), 5u);
    EXPECT_EQ(lists[1], nullptr);
    EXPECT_EQ(shvec_size(lists[2]), 0u);
    EXPECT_EQ(entries(lists[3]), (std::vector<int32_t>{1, 2, 3}));

    int32_t** copy = vertex_lists_copy(lists);
    const int32_t source[] = {3, 1, 0};
    int32_t** gathered = vertex_lists_gather(lists, source, 3);
    int32_t** joined = vertex_lists_join(lists, gathered, 10);
    ASSERT_TRUE(copy && gathered && joined);
    for (int v = 0; v < 5; ++v)
        EXPECT_EQ(entries(copy[v]), entries(lists[v])) << v;
    EXPECT_EQ(copy[1], nullptr);
    EXPECT_EQ(entries(gathered[0]), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(gathered[1], nullptr);
    EXPECT_EQ(shvec_size(joined), 8u);
    EXPECT_EQ(entries(joined[0]), (std::vector<int32_t>{4, 7}));
    EXPECT_EQ(entries(joined[5]), (std::vector<int32_t>{11, 12, 13}));
    EXPECT_EQ(joined[6], nullptr);
    EXPECT_EQ(entries(joined[7]), (std::vector<int32_t>{14, 17}));
    for (int32_t** set : {lists, copy, gathered, joined})
        vertex_lists_free(set);
}

// Lists filled as they are laid out: every list is handed over once, in
// order, in runs, already of its size; a run shorter than the others ends
// the set.
TEST(VertexLists, ListsFilledAsLaidOutAreHandedOverOnceInOrder)
{
    for (const int32_t n : {0, 1, 255, 256, 257, 700})
    {
        std::vector<int32_t> sizes(static_cast<size_t>(n));
        for (int32_t v = 0; v < n; ++v)
            sizes[size_t(v)] = v % 7 == 3 ? -1 : v % 5;
        int32_t next = 0;
        bool sized = true;
        const auto fill = [&](int32_t** lists, int32_t first, int32_t end)
        {
            EXPECT_EQ(first, next);
            EXPECT_LT(first, end);
            for (int32_t v = first; v < end; ++v)
            {
                sized &= sizes[size_t(v)] < 0 ? lists[v] == nullptr
                                                : shvec_size(lists[v]) == uint64_t(sizes[size_t(v)]);
                for (int32_t i = 0; i < sizes[size_t(v)]; ++i)
                    lists[v][i] = 10 * v + i;
            }
            next = end;
        };
        int32_t** lists = vertex_lists_new_filled(n, sizes.data(), fill);
        ASSERT_NE(lists, nullptr) << n;
        EXPECT_EQ(next, n);
        EXPECT_TRUE(sized) << n;
        for (int32_t v = 0; v < n; ++v)
            for (int32_t i = 0; i < sizes[size_t(v)]; ++i)
                ASSERT_EQ(lists[v][i], 10 * v + i) << n << " " << v;
        vertex_lists_free(lists);
    }
}

// An extended set keeps the old set's lists where it is told to, in the
// old block or in blocks of their own, and releases every other old list;
// extending it again copies what it keeps.  A refused extension (no
// memory, a kept list past the old range) leaves the old set as it was.
TEST(VertexLists, ExtendedSetsKeepTheOldListsAskedForAndReleaseTheRest)
{
    CountingAllocator counting;
    int32_t** old = sample_set(); // {4, 7}, null, {}, {1, 2, 3}, {}
    ASSERT_NE(old, nullptr);
    ASSERT_NE(vertex_list_reserve(old, 3, 8), nullptr); // list 3 in a block of its own
    ASSERT_NE(vertex_list_reserve(old, 2, 8), nullptr); // list 2 too, not kept below
    int32_t* const in_block = old[0];
    int32_t* const own = old[3];
    const int32_t kept_past_range[] = {vertex_list_kept, 1, 0, 0, 0, vertex_list_kept};
    const auto nothing = [](int32_t**, int32_t, int32_t) {};
    EXPECT_EQ(vertex_lists_extend_filled(old, 6, kept_past_range, nothing), nullptr);
    const int32_t counts[] = {vertex_list_kept, 2, 1, vertex_list_kept, vertex_list_kept, -1, 3};
    counting.fail_after(0);
    EXPECT_EQ(vertex_lists_extend_filled(old, 7, counts, nothing), nullptr);
    counting.fail_after(-1);
    EXPECT_EQ(entries(old[3]), (std::vector<int32_t>{1, 2, 3}));
    bool old_readable = false;
    const auto fill = [&](int32_t** lists, int32_t first, int32_t end)
    {
        EXPECT_EQ(first, 0);
        EXPECT_EQ(end, 7);
        old_readable = shvec_size(old[2]) == 0;
        lists[1][0] = 5, lists[1][1] = 6;
        lists[2][0] = 8;
        lists[6][0] = 1, lists[6][1] = 2, lists[6][2] = 3;
    };
    int32_t** lists = vertex_lists_extend_filled(old, 7, counts, fill);
    ASSERT_NE(lists, nullptr);
    EXPECT_TRUE(old_readable);
    EXPECT_EQ(shvec_size(lists), 7u);
    EXPECT_EQ(lists[0], in_block);
    EXPECT_EQ(lists[3], own);
    EXPECT_EQ(entries(lists[0]), (std::vector<int32_t>{4, 7}));
    EXPECT_EQ(entries(lists[1]), (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(entries(lists[2]), (std::vector<int32_t>{8}));
    EXPECT_EQ(entries(lists[3]), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(shvec_size(lists[4]), 0u);
    EXPECT_EQ(lists[5], nullptr);
    // A kept list of the old block is the set's own: replacing it frees
    // nothing, growing it moves it out.
    ASSERT_NE(vertex_list_reserve(lists, 0, 16), nullptr);
    vertex_list_set(lists, 4, nullptr);
    // Extended again, the kept lists stay where they are, in either older
    // block or their own; a third time, with two older blocks kept, they
    // are copied into the new block.
    int32_t* const grown = lists[0];
    int32_t* const older = lists[1];
    const int32_t again[] = {vertex_list_kept, vertex_list_kept, -1, vertex_list_kept, 0, 0, vertex_list_kept};
    int32_t** chained = vertex_lists_extend_filled(lists, 7, again, nothing);
    ASSERT_NE(chained, nullptr);
    EXPECT_EQ(chained[0], grown);
    EXPECT_EQ(chained[1], older);
    EXPECT_EQ(chained[3], own);
    int32_t** flat = vertex_lists_extend_filled(chained, 7, again, nothing);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(entries(flat[0]), (std::vector<int32_t>{4, 7}));
    EXPECT_EQ(entries(flat[1]), (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(entries(flat[3]), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_NE(flat[1], older);
    EXPECT_NE(flat[3], own);
    EXPECT_EQ(entries(flat[6]), (std::vector<int32_t>{1, 2, 3}));
    vertex_lists_free(flat);
    EXPECT_EQ(CountingAllocator::counts().live, 0);
}

// An extension laid out but dropped before its commit leaves the old set
// whole, its own lists too; committed, it takes the old set over.
TEST(VertexLists, AnExtensionDroppedBeforeItsCommitLeavesTheOldSet)
{
    CountingAllocator counting;
    int32_t** old = sample_set(); // {4, 7}, null, {}, {1, 2, 3}, {}
    ASSERT_NE(old, nullptr);
    ASSERT_NE(vertex_list_reserve(old, 3, 8), nullptr);
    ASSERT_NE(vertex_list_reserve(old, 0, 8), nullptr); // not kept below
    const int live = CountingAllocator::counts().live;
    const int32_t counts[] = {1, -1, vertex_list_kept, vertex_list_kept, 0, 2};
    for (const bool commit : {false, true})
    {
        int32_t** lists = vertex_lists_extension(old, 6, counts);
        ASSERT_NE(lists, nullptr);
        EXPECT_EQ(lists[3], old[3]);
        lists[0][0] = 9;
        lists[5][0] = 1, lists[5][1] = 2;
        if (commit)
        {
            vertex_lists_extension_commit(lists, old);
            EXPECT_EQ(entries(lists[0]), (std::vector<int32_t>{9}));
            EXPECT_EQ(entries(lists[3]), (std::vector<int32_t>{1, 2, 3}));
            vertex_lists_free(lists);
            break;
        }
        vertex_lists_free(lists);
        EXPECT_EQ(CountingAllocator::counts().live, live);
        EXPECT_EQ(entries(old[0]), (std::vector<int32_t>{4, 7}));
        EXPECT_EQ(entries(old[3]), (std::vector<int32_t>{1, 2, 3}));
    }
    EXPECT_EQ(CountingAllocator::counts().live, 0);
}

TEST(VertexLists, ChangedListsLeaveTheBlockAndAreReleasedWithIt)
{
    CountingAllocator counting;
    int32_t** lists = sample_set();
    ASSERT_NE(lists, nullptr);
    // Growing a list of the block moves it out; growing it again resizes it.
    int32_t* grown = vertex_list_reserve(lists, 0, 3);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(entries(grown), (std::vector<int32_t>{4, 7}));
    shvec_set_size(grown, 3);
    grown[2] = 9;
    ASSERT_NE(vertex_list_reserve(lists, 0, 64), nullptr);
    EXPECT_EQ(entries(lists[0]), (std::vector<int32_t>{4, 7, 9}));
    // Room a list of the block already has keeps it where it is.
    int32_t* const in_block = lists[3];
    EXPECT_EQ(vertex_list_reserve(lists, 3, 2), in_block);
    // The last (empty) list, a null one, then a list of its own replaced.
    ASSERT_NE(vertex_list_reserve(lists, 4, 1), nullptr);
    ASSERT_NE(vertex_list_reserve(lists, 1, 2), nullptr);
    EXPECT_EQ(shvec_size(lists[1]), 0u);
    vertex_list_set(lists, 2, static_cast<int32_t*>(shvec_new(1, sizeof(int32_t))));
    vertex_list_set(lists, 2, nullptr);
    vertex_list_set(lists, 3, nullptr);
    // A refused allocation leaves the list as it was.
    counting.fail_after(0);
    EXPECT_EQ(vertex_list_reserve(lists, 0, 1 << 20), nullptr);
    counting.fail_after(-1);
    EXPECT_EQ(entries(lists[0]), (std::vector<int32_t>{4, 7, 9}));
    vertex_lists_free(lists);
    EXPECT_EQ(CountingAllocator::counts().live, 0);
}

// The largest block a set may take is 2^46 bytes: lists of the largest
// count are sized without overflow, a null list takes no room, a set just
// under the limit is asked of the allocator and one just over it is
// refused before any allocation.
TEST(VertexLists, SetsPastTheBlockLimitAreRefusedUnasked)
{
    CountingAllocator counting;
    counting.fail_after(0);
    // 4 + n head words and 1 + 2^30 words per list of 2^31 - 1 entries.
    std::vector<int32_t> counts(8192, std::numeric_limits<int32_t>::max());
    const auto asked = [&](int32_t n)
    {
        const int before = CountingAllocator::counts().malloc_calls;
        EXPECT_EQ(vertex_lists_new(n, counts.data()), nullptr);
        return CountingAllocator::counts().malloc_calls - before;
    };
    EXPECT_EQ(asked(8192), 0);
    EXPECT_EQ(asked(8191), 1);
    counts[17] = std::numeric_limits<int32_t>::min();
    EXPECT_EQ(asked(8192), 1);
    EXPECT_EQ(asked(-1), 0);
    counting.fail_after(-1);
}

// Building, copying and releasing a mesh's vertex lists costs the same
// number of allocations on a small and on a large mesh.
TEST(VertexLists, MeshTablesDoNotAllocatePerVertex)
{
    const auto blocks = [](int32_t side)
    {
        mesh_ptr m = make_grid(side);
        CountingAllocator counting;
        EXPECT_EQ(tri_mesh_build_vertex_faces(m.get()), 0);
        EXPECT_GE(tri_mesh_do_edges(m.get()), 0);
        tri_mesh_free(tri_mesh_clone(m.get()));
        const allocation_counts& c = CountingAllocator::counts();
        return c.malloc_calls + c.calloc_calls + c.realloc_calls;
    };
    EXPECT_EQ(blocks(4), blocks(64));
}

// Flips and collapses change single lists of a mesh whose lists were built
// as one block; the mesh is then copied, merged and released.
TEST(VertexLists, EditedMeshesCopyAndRelease)
{
    mesh_ptr m = make_grid(6);
    ASSERT_EQ(tri_mesh_build_vertex_faces(m.get()), 0);
    int flipped = 0;
    for (int32_t f = 0; f < m->numf; f += 5)
        flipped += tri_mesh_flip_edge(m.get(), edge_key(m->faces[f][0], m->faces[f][1])) != no_edge;
    EXPECT_GT(flipped, 0);
    ASSERT_EQ(vertex_list_update(m.get(), vertex_pair(8, 9)), 0);
    EXPECT_EQ(m->vert_faces[9], nullptr);
    mesh_ptr copy(tri_mesh_clone(m.get()));
    ASSERT_NE(copy, nullptr);
    for (int32_t v = 0; v < m->numv; ++v)
        EXPECT_EQ(entries(copy->vert_faces[v]), entries(m->vert_faces[v])) << v;
    // Appending keeps the lists of both, the appended ones naming moved faces.
    const int32_t nv = m->numv, nf = m->numf;
    ASSERT_EQ(tri_mesh_add0(m.get(), copy.get()), 0);
    ASSERT_EQ(shvec_size(m->vert_faces), uint64_t(2 * nv));
    EXPECT_EQ(m->vert_faces[nv + 9], nullptr);
    std::vector<int32_t> moved = entries(copy->vert_faces[8]);
    for (int32_t& f : moved)
        f += nf;
    EXPECT_EQ(entries(m->vert_faces[nv + 8]), moved);
}
} // namespace
