// Scalar colour maps and the colouring of meshes by their values.
#include "mesh/tri_mesh.h"
#include "meshio/color_maps.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "support/infinity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace
{
TEST(ColorMaps, EveryMapAtItsLandmarks)
{
    const struct
    {
        color_map map;
        double value, lo, hi;
        int32_t expected;
    } cases[] = {
        {{COLORMAP_LINEAR_RAINBOW, 1}, 0, 0, 1, 0xFFFFFF},
        {{COLORMAP_LINEAR_RAINBOW, 0}, 0, 0, 1, 0xFF0000},
        {{COLORMAP_LINEAR_RAINBOW, 1}, 0.5, 0, 1, 0x00FF00},
        {{COLORMAP_LINEAR_RAINBOW, 1}, 1, 0, 1, 0x0000FF},
        {{COLORMAP_LINEAR_RAINBOW, 1}, 2, 0, 1, 0x0000FF},
        {{COLORMAP_LINEAR_GREY, 1}, 1, 0, 1, 0xFFFFFF},
        {{COLORMAP_LINEAR_GREY, 1}, 0.5, 0, 1, 0x808080},
        {{COLORMAP_LOG_GREY, 1}, 10, 1, 100, 0x808080},
        {{COLORMAP_LOG_GREY, 1}, 0, 1, 100, 0},
        {{COLORMAP_SIGN, 1}, 0, -1, 1, 0xFFFFFF},
        {{COLORMAP_SIGN, 1}, -0.5, -1, 1, 0},
        {{COLORMAP_SIGN, 1}, 0.5, -1, 1, 0x0000FF},
        {{COLORMAP_SIGN, 1}, 1, 2, 5, 0},
        {{COLORMAP_SIGN, 1}, 3, 2, 5, 0x0000FF},
        {{COLORMAP_SIGN, 1}, 3, 2, 2, 0x0000FF},
        {{COLORMAP_LOG_RAINBOW, 0}, 3, 2, 2, 0xFF0000},
        {{COLORMAP_LINEAR_GREY, 0}, 3, 2, 2, 0xFF0000},
        // Logarithms of zero and below, and values that are not numbers,
        // fall into the lowest bucket.
        {{COLORMAP_LOG_RAINBOW, 0}, -1, 0, 10, 0xFF0000},
        {{COLORMAP_LOG_RAINBOW, 0}, 5, -3, 10, 0xFF0000},
        {{COLORMAP_LOG_GREY, 0}, std::nan(""), 1, 10, 0},
        {{COLORMAP_LINEAR_RAINBOW, 0}, std::nan(""), 0, 1, 0xFF0000},
    };
    for (const auto& k : cases)
        EXPECT_EQ(color_map_apply(k.map, k.value, k.lo, k.hi), k.expected)
            << k.map.code << " " << k.value << " in " << k.lo << ".." << k.hi;
}

TEST(ColorMaps, SelectionBelongsToTheThread)
{
    set_colormap(COLORMAP_SIGN);
    uint32_t other = 99;
    std::thread([&] { other = current_color_map().code; }).join();
    EXPECT_EQ(current_color_map().code, uint32_t(COLORMAP_SIGN));
    EXPECT_EQ(other, uint32_t(COLORMAP_LOG_GREY));
    set_colormap(77);
    EXPECT_EQ(current_color_map().code, uint32_t(COLORMAP_SIGN));
    set_colormap(COLORMAP_LOG_GREY);
}

tri_mesh* valued_mesh(std::initializer_list<double> values)
{
    tri_mesh* m = tri_mesh_new(int32_t(values.size()), 0);
    m->format = 2;
    m->values = static_cast<double*>(lib_malloc(sizeof(double) * values.size()));
    int i = 0;
    for (double v : values)
        m->values[i++] = v;
    return m;
}

TEST(ColorMaps, MeshesShareARangeOnlyWhenAllHaveValues)
{
    auto meshes = static_cast<tri_mesh**>(hvec_new(3, sizeof(tri_mesh*)));
    meshes[0] = valued_mesh({0, 1, inf});
    meshes[1] = valued_mesh({10, 20});
    hvec_set_size(meshes, 2);
    const color_map grey{COLORMAP_LINEAR_GREY, 0};
    ASSERT_EQ(tri_meshv_color_by_values(meshes, grey), 0);
    EXPECT_EQ(meshes[0]->value_min, 0);
    EXPECT_EQ(meshes[1]->value_max, 20);
    EXPECT_EQ(meshes[1]->colors[1], int32_t(0xFFFFFFFF));

    meshes[2] = tri_mesh_new(3, 0);
    hvec_set_size(meshes, 3);
    ASSERT_EQ(tri_meshv_color_by_values(meshes, grey), 0);
    EXPECT_EQ(meshes[0]->value_max, 1);
    EXPECT_EQ(meshes[1]->value_min, 10);
    EXPECT_EQ(meshes[1]->colors[0], int32_t(0xFF000000));
    tri_meshv_free(meshes);
}
} // namespace
