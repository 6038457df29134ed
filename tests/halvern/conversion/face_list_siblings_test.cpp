#include <gtest/gtest.h>

#include "conversion/face_list_siblings.h"
#include "runtime/hvec.h"
#include "support/quad_fixtures.h"

#include <vector>

namespace
{
std::vector<int32_t> completed(const tri_mesh* mesh, std::vector<int32_t> faces, bool null_list = false)
{
    int32_t* list = null_list ? nullptr : face_list(faces);
    EXPECT_EQ(face_list_add_quad_ngon_triangles(&list, mesh), 0);
    std::vector<int32_t> out(list, list + shvec_size(list));
    EXPECT_NE(list, nullptr);
    shvec_free(list);
    return out;
}
} // namespace

TEST(FaceListSiblings, AddsTheOtherTriangleOfEachQuad)
{
    const quad_fixture f = make_quad_fixture(3, 2, 0);
    const int32_t q = f.quad(1, 1);
    const int32_t a = f.mesh->quad_tris[q][0], b = f.mesh->quad_tris[q][1];
    EXPECT_EQ(completed(f.mesh.get(), {a}), (std::vector<int32_t>{a, b}));
    EXPECT_EQ(completed(f.mesh.get(), {b}), (std::vector<int32_t>{a, b}));
    EXPECT_EQ(completed(f.mesh.get(), {a, b}), (std::vector<int32_t>{a, b}));
    EXPECT_EQ(completed(f.mesh.get(), {}), std::vector<int32_t>{});
    EXPECT_EQ(completed(f.mesh.get(), {}, true), std::vector<int32_t>{});
    const int32_t r = f.quad(0, 0);
    const std::vector<int32_t> two = completed(f.mesh.get(), {std::min(a, f.mesh->quad_tris[r][0])});
    EXPECT_EQ(two.size(), 2u);
}
