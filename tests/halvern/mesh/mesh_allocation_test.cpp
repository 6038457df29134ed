// Memory of the mesh entry points: every block comes from the allocator
// hooks (none from operator new), and a hook that fails at any allocation
// makes the operation report failure or finish correctly, never abort,
// crash or leak.
#include "conversion/face_regions.h"
#include "mesh/face_order.h"
#include "mesh/face_subset.h"
#include "mesh/mesh_edges.h"
#include "mesh/mesh_rebuild.h"
#include "mesh/tri_mesh.h"
#include "runtime/hvec.h"
#include "support/counting_allocator.h"
#include "support/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

namespace
{
bool counting_new = false;
int new_calls = 0;
} // namespace

// Counts the allocations of the C++ runtime while a library call runs.
void* operator new(size_t bytes)
{
    if (counting_new)
        ++new_calls;
    if (void* p = std::malloc(bytes ? bytes : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}

// The standard library's temporary buffers come from the nothrow form; it
// must take its block where the deletes above return it.
void* operator new(size_t bytes, const std::nothrow_t&) noexcept
{
    if (counting_new)
        ++new_calls;
    return std::malloc(bytes ? bytes : 1);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace
{
// Two 3 x 3 grids side by side that share the column x = 3 as separate
// vertices, with quads, an edge curve, a crease, texture coordinates and
// one deleted face.
mesh_ptr fixture()
{
    std::vector<std::array<double, 3>> verts;
    std::vector<std::array<int32_t, 3>> faces;
    std::vector<std::array<int32_t, 4>> quads;
    for (int grid = 0; grid < 2; ++grid)
    {
        const int32_t base = int32_t(verts.size());
        for (int32_t j = 0; j <= 3; ++j)
            for (int32_t i = 0; i <= 3; ++i)
                verts.push_back({3.0 * grid + i, double(j), 0});
        for (int32_t j = 0; j < 3; ++j)
            for (int32_t i = 0; i < 3; ++i)
            {
                const int32_t a = base + j * 4 + i, b = a + 1, c = a + 5, d = a + 4;
                faces.push_back({a, b, c});
                faces.push_back({c, d, a});
                quads.push_back({a, b, c, d});
            }
    }
    mesh_ptr m = make_mesh(verts, faces);
    set_quads(m.get(), quads);
    tri_mesh_sort_faces(m.get(), nullptr);
    m->texuv = static_cast<float(*)[2]>(lib_calloc(size_t(m->numv), sizeof(float[2])));
    tri_mesh_do_edges(m.get());
    add_edge_curve(m.get(), 0, 1);
    m->creases = static_cast<tri_mesh_crease*>(shvec_new(1, sizeof(tri_mesh_crease)));
    m->creases[0] = {tri_mesh_find_edge(m.get(), 1, 2), 1e30f};
    tri_mesh_build_vertex_faces(m.get());
    return m;
}

// A characteristic of a mesh that a correct operation reproduces.
int64_t signature(const tri_mesh* m)
{
    return m ? (int64_t(m->numv) * 1000003 + m->numf) * 1009 + int64_t(hvec_size(m->quads)) : -1;
}

struct operation
{
    const char* name;
    // The result's signature, or nothing when the operation reported failure.
    std::optional<int64_t> (*run)(tri_mesh* m);
};

std::optional<int64_t> when(bool ok, int64_t value)
{
    return ok ? std::optional<int64_t>(value) : std::nullopt;
}

const operation operations[] = {
    {"clone",
     [](tri_mesh* m)
     {
         mesh_ptr copy(tri_mesh_clone(m));
         return when(copy != nullptr, signature(copy.get()));
     }},
    {"do_edges", [](tri_mesh* m) { return when(tri_mesh_do_edges(m) >= 0, m->nume); }},
    {"rebuild",
     [](tri_mesh* m)
     {
         const int32_t r = tri_mesh_rebuild_derived(m, 1, MERGE_SNAP, 1, 0.01);
         return when(r >= 0, signature(m) * 7 + r);
     }},
    {"merge_exact", [](tri_mesh* m) { return when(tri_mesh_merge_vertices(m, MERGE_EXACT, 0) == 0, m->numv); }},
    {"remove_degenerate",
     [](tri_mesh* m)
     {
         m->face_flags[3] = FACE_DELETED;
         return when(tri_mesh_remove_degenerate_faces(m) >= 0, signature(m));
     }},
    {"sort_faces", [](tri_mesh* m) { return when(tri_mesh_sort_faces(m, nullptr) == 0, signature(m)); }},
    {"normals_oriented", [](tri_mesh* m) { return when(tri_mesh_compute_normals(m, 1) == 0, signature(m)); }},
    {"extract",
     [](tri_mesh* m)
     {
         int32_t* list = face_list({0, 1, 2, 3, 4, 5, 20, 21});
         if (!list)
             return std::optional<int64_t>();
         mesh_ptr part(tri_mesh_extract_faces(m, list, nullptr));
         shvec_free(list);
         return when(part != nullptr, signature(part.get()) * 3 + int64_t(shvec_size(part ? part->creases : nullptr)));
     }},
    {"split_components",
     [](tri_mesh* m)
     {
         tri_mesh** parts = tri_mesh_split_components(m);
         bool ok = parts != nullptr && hvec_size(parts) == 2;
         int64_t sum = 0;
         for (uint64_t i = 0; i < hvec_size(parts); ++i)
         {
             ok = ok && parts[i] != nullptr;
             sum += signature(parts[i]);
         }
         tri_meshv_free(parts);
         return when(ok, sum);
     }},
    {"grow",
     [](tri_mesh* m)
     {
         int32_t* seeds = face_list({0});
         if (!seeds)
             return std::optional<int64_t>();
         int32_t* region = nullptr;
         const int32_t r = grow_face_regions(m, seeds, &region, 4, nullptr);
         const int64_t size = int64_t(shvec_size(region));
         shvec_free(seeds);
         shvec_free(region);
         return when(r >= 0, size * 100 + r);
     }},
};

TEST(MeshAllocation, NoBlockBypassesTheHooks)
{
    for (const operation& op : operations)
    {
        mesh_ptr m = fixture();
        new_calls = 0;
        counting_new = true;
        const auto result = op.run(m.get());
        counting_new = false;
        EXPECT_TRUE(result.has_value()) << op.name;
        EXPECT_EQ(new_calls, 0) << op.name << " allocated through operator new";
    }
}

TEST(MeshAllocation, FailingAllocationsNeverCrashLeakOrGiveWrongResults)
{
    for (const operation& op : operations)
    {
        std::optional<int64_t> reference;
        {
            mesh_ptr m = fixture();
            reference = op.run(m.get());
        }
        ASSERT_TRUE(reference.has_value()) << op.name;
        CountingAllocator counting;
        bool finished = false;
        for (int allowed = 0; !finished && allowed < 20000; ++allowed)
        {
            mesh_ptr m = fixture();
            counting.fail_after(allowed);
            const auto result = op.run(m.get());
            // Still counting down: no allocation was refused.
            finished = CountingAllocator::counts().fail_after > 0;
            counting.fail_after(-1);
            if (result)
                EXPECT_EQ(*result, *reference) << op.name << " with " << allowed << " allocations allowed";
            else
                EXPECT_FALSE(finished) << op.name << " failed without a refused allocation";
            m.reset();
            ASSERT_EQ(CountingAllocator::counts().live, 0) << op.name << " leaked with " << allowed << " allowed";
        }
        EXPECT_TRUE(finished) << op.name;
    }
}

// A clone has the optional blocks its source has and no others, so nothing
// in it is left unwritten.
TEST(MeshAllocation, ACloneHasTheOptionalBlocksOfItsSource)
{
    mesh_ptr m = fixture();
    for (int32_t v = 0; v < m->numv; ++v)
        m->normals[v][0] = m->normals[v][1] = 0, m->normals[v][2] = 1;
    mesh_ptr with(tri_mesh_clone(m.get()));
    ASSERT_NE(with, nullptr);
    ASSERT_NE(with->normals, nullptr);
    EXPECT_EQ(std::memcmp(with->normals, m->normals, size_t(m->numv) * sizeof(double[3])), 0);
    lib_free(m->normals);
    m->normals = nullptr;
    lib_free(m->colors);
    m->colors = nullptr;
    mesh_ptr without(tri_mesh_clone(m.get()));
    ASSERT_NE(without, nullptr);
    EXPECT_EQ(without->normals, nullptr);
    EXPECT_EQ(without->colors, nullptr);
}
} // namespace
