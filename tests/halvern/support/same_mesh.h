// Two meshes the same bit for bit in what a build of their tables gives:
// positions, faces, quads, edge tables, vertex-face lists and creases.
#pragma once

#include "halvern.h"
#include "runtime/hvec.h"
#include "support/mesh_fingerprint.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

// memcmp must not be handed a null pointer even for no bytes, and an empty table may be null.
inline bool same_bytes(const void* a, const void* b, size_t bytes)
{
    return bytes == 0 || std::memcmp(a, b, bytes) == 0;
}

inline void expect_same_mesh(const tri_mesh* got, const tri_mesh* want)
{
    ASSERT_TRUE(got && want);
    ASSERT_EQ(got->numv, want->numv);
    ASSERT_EQ(got->numf, want->numf);
    EXPECT_TRUE(same_bytes(got->verts, want->verts, sizeof(double[3]) * size_t(want->numv)));
    EXPECT_TRUE(same_bytes(got->faces, want->faces, sizeof(int32_t[3]) * size_t(want->numf)));
    ASSERT_EQ(hvec_size(got->quads), hvec_size(want->quads));
    EXPECT_TRUE(same_bytes(got->quads, want->quads, sizeof(int32_t[4]) * hvec_size(want->quads)));
    EXPECT_EQ(edge_tables_of(got, 0), edge_tables_of(want, 0));
    EXPECT_EQ(per_vertex_lists(got->vert_faces, got->numv), per_vertex_lists(want->vert_faces, want->numv));
    ASSERT_EQ(shvec_size(got->creases), shvec_size(want->creases));
    EXPECT_TRUE(same_bytes(got->creases, want->creases, sizeof(tri_mesh_crease) * shvec_size(want->creases)));
}
