// The names of FUNCTION callbacks, the helix family, and FUNCTION segments
// in the binary cedge stream.
#include "curves/cedge.h"
#include "curves/cedge_function_registry.h"
#include "curves/cedge_seg_point.h"
#include "curves/cedge_stream.h"
#include "curves/helix_curve.h"
#include "curves/planar_curve_on_surface.h"
#include "runtime/alloc.h"
#include "runtime/byte_stream.h"
#include "support/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace function_registry_test
{
struct cedge_deleter
{
    void operator()(cedge* c) const { cedge_free(c); }
};
using cedge_ptr = std::unique_ptr<cedge, cedge_deleter>;

template <class F> void* word(F f)
{
    return reinterpret_cast<void*>(f);
}

// A one-segment helix cedge with n evaluators and its own data.
cedge_ptr helix_cedge(int32_t n, helix_data h)
{
    auto c = static_cast<cedge*>(lib_calloc(1, sizeof(cedge)));
    c->type = SEG_FUNCTION;
    c->n = n;
    auto slots = static_cast<void**>(lib_calloc(size_t(n) + 5, sizeof(void*)));
    void* evals[3] = {word(helixf), word(helixfp), word(helixfpp)};
    for (int32_t i = 0; i < n; ++i)
        slots[i] = evals[i];
    slots[n + FN_DATA_FREE] = word(helix_data_free);
    slots[n + FN_DATA_COPY] = word(helix_data_copy);
    slots[n + FN_DATA_READ] = word(helix_data_read);
    slots[n + FN_DATA_WRITE] = word(helix_data_write);
    slots[n + FN_DATA] = mem_dup(&h, 1, sizeof(h));
    c->data = slots;
    double p[3];
    cedge_seg_point(p, c, 0);
    std::memcpy(c->p0, p, sizeof(p));
    cedge_seg_point(p, c, 1);
    std::memcpy(c->p1, p, sizeof(p));
    return cedge_ptr(c);
}

std::string stream_of(const cedge* c)
{
    FILE* f = std::tmpfile();
    EXPECT_EQ(cedge_write(c, f), 0);
    std::string s(size_t(std::ftell(f)), '\0');
    std::rewind(f);
    EXPECT_EQ(std::fread(s.data(), 1, s.size(), f), s.size());
    std::fclose(f);
    return s;
}

cedge_ptr read_bytes(const std::string& bytes)
{
    byte_source in(bytes.data(), bytes.size());
    return cedge_ptr(cedge_read_from(in));
}

TEST(FunctionRegistry, RegisteredNamesResolveBothWays)
{
    const struct
    {
        cedge_function_table table;
        const char* name;
        void* fn;
    } cases[] = {
        {FN_TABLE_EVAL, "helixf", word(helixf)},
        {FN_TABLE_EVAL, "helixfp", word(helixfp)},
        {FN_TABLE_EVAL, "helixfpp", word(helixfpp)},
        {FN_TABLE_WRITE, "helix_data_write", word(helix_data_write)},
        {FN_TABLE_READ, "helix_data_read", word(helix_data_read)},
        {FN_TABLE_FREE, "helix_data_free", word(helix_data_free)},
        {FN_TABLE_COPY, "helix_data_copy", word(helix_data_copy)},
        {FN_TABLE_FREE, "planar_curve_on_surface_data_free", word(planar_curve_on_surface_data_free)},
        {FN_TABLE_COPY, "planar_curve_on_surface_data_copy", word(planar_curve_on_surface_data_copy)},
        {FN_TABLE_WRITE, "planar_curve_on_surface_data_write", word(planar_curve_on_surface_data_write)},
        {FN_TABLE_READ, "planar_curve_on_surface_data_read", word(planar_curve_on_surface_data_read)},
    };
    // Lookups sort the tables on first use; before and after give the same.
    void* first = cedge_function_lookup(FN_TABLE_EVAL, "helixfpp");
    cedge_function_registry_init();
    EXPECT_EQ(cedge_function_lookup(FN_TABLE_EVAL, "helixfpp"), first);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cedge_function_lookup(c.table, c.name), c.fn);
        EXPECT_STREQ(cedge_function_name(c.table, c.fn), c.name);
    }
    // A name of another table, an unknown name, and a known name whose
    // callback this build lacks.
    EXPECT_EQ(cedge_function_lookup(FN_TABLE_EVAL, "helix_data_free"), nullptr);
    EXPECT_EQ(cedge_function_lookup(FN_TABLE_EVAL, "helix"), nullptr);
    EXPECT_EQ(cedge_function_lookup(FN_TABLE_EVAL, "projected_curvef"), nullptr);
    EXPECT_EQ(cedge_function_name(FN_TABLE_FREE, word(helixf)), nullptr);
}

TEST(FunctionRegistry, HelixPointAndDerivatives)
{
    helix_data h{2, 1, 0.5};
    double p[3], d1[3], d2[3];
    helixf(p, 0, &h);
    helixfp(d1, 0, &h);
    helixfpp(d2, 0, &h);
    EXPECT_EQ(std::vector<double>(p, p + 3), (std::vector<double>{2, 0, 0}));
    EXPECT_EQ(std::vector<double>(d1, d1 + 3), (std::vector<double>{0, 2, 0.5}));
    EXPECT_EQ(std::vector<double>(d2, d2 + 3), (std::vector<double>{-2, 0, 0}));
    for (auto f : {helixf, helixfp, helixfpp})
    {
        f(p, 0.7, nullptr);
        EXPECT_EQ(std::vector<double>(p, p + 3), (std::vector<double>{0, 0, 0}));
    }
}

TEST(FunctionRegistry, HelixSegmentsRoundTripByName)
{
    for (int32_t n : {1, 3})
    {
        SCOPED_TRACE(n);
        cedge_ptr c = helix_cedge(n, {2, 1.5, 0.25});
        const std::string bytes = stream_of(c.get());
        const std::string names = n == 3 ? "helixf+helixfp+helixfpp+" : "helixf+";
        const std::string expected =
            names + "helix_data_free+helix_data_copy+helix_data_read+helix_data_write+" + std::string("\x18\0\0\0", 4);
        ASSERT_GE(bytes.size(), 200 + expected.size() + 24);
        EXPECT_EQ(bytes.substr(200, expected.size()), expected);
        cedge_ptr back = read_bytes(bytes);
        ASSERT_NE(back, nullptr);
        // The same callbacks and an equal private block of its own.
        auto slots = static_cast<void**>(back->data);
        auto original = static_cast<void**>(c->data);
        for (int32_t w = 0; w < n + 4; ++w)
            EXPECT_EQ(slots[w], original[w]) << w;
        ASSERT_NE(slots[n + FN_DATA], nullptr);
        EXPECT_NE(slots[n + FN_DATA], original[n + FN_DATA]);
        EXPECT_EQ(std::memcmp(slots[n + FN_DATA], original[n + FN_DATA], sizeof(helix_data)), 0);
        EXPECT_EQ(std::memcmp(back->p1, c->p1, sizeof(c->p1)), 0);
        EXPECT_EQ(stream_of(back.get()), bytes);
    }
}

TEST(FunctionRegistry, NamesTheTablesDoNotHoldAreRefused)
{
    cedge_ptr c = helix_cedge(1, {1, 1, 1});
    const std::string good = stream_of(c.get());
    auto replaced = [&](const std::string& from, const std::string& to)
    {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    const struct
    {
        std::string bytes;
        const char* message;
    } cases[] = {
        {replaced("helixf+", "helixq+"), "can't find string in cedge_function_strings[]"},
        {replaced("helix_data_free+", "helix_data_copy+"), "can't find string in cedge_function_free_strings[]"},
        {replaced("helix_data_copy+", "x+"), "can't find string in cedge_function_copy_strings[]"},
        {replaced("helix_data_read+", "helix_data_write+"), "can't find string in cedge_function_read_strings[]"},
        {replaced("helix_data_write+", "+"), "can't find string in cedge_function_write_strings[]"},
        {replaced("helixf+", "planar_curve_on_surfacef+"), "can't find string in cedge_function_strings[]"},
        {replaced("helixf+", std::string(300, 'h') + "+"), "longer than 255 characters"},
        {replaced(std::string("\x18\0\0\0", 4), std::string("\x10\0\0\0", 4)), "cannot be read"},
        {replaced(std::string("\x18\0\0\0", 4), std::string("\xff\xff\xff\x7f", 4)), "does not fit"},
        {good.substr(0, good.size() - 1), ""},
    };
    for (const auto& t : cases)
    {
        SCOPED_TRACE(t.message);
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_bytes(t.bytes), nullptr);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(t.message), std::string::npos);
    }
    // A callback without a name is refused before anything is written.
    static_cast<void**>(c->data)[1 + FN_DATA_COPY] = word(helix_data_free);
    FILE* f = std::tmpfile();
    testing::internal::CaptureStderr();
    EXPECT_EQ(cedge_write(c.get(), f), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("can't find function in cedge_function_copy_list[]"),
              std::string::npos);
    EXPECT_EQ(std::ftell(f), 0);
    std::fclose(f);
    static_cast<void**>(c->data)[1 + FN_DATA_COPY] = word(helix_data_copy);
}
TEST(FunctionRegistry, PlaneCurveDataCarriesItsMesh)
{
    // The record with and without its mesh, written and read back.
    for (bool with_mesh : {true, false})
    {
        SCOPED_TRACE(with_mesh);
        planar_curve_on_surface_data d{};
        d.mesh = with_mesh ? make_grid(2).release() : nullptr;
        d.start_uv[0] = 0.25, d.plane[3] = -1.5, d.reserved = 7;
        FILE* f = std::tmpfile();
        byte_sink out(f);
        ASSERT_EQ(planar_curve_on_surface_data_write(out, &d), 0);
        std::string bytes(size_t(std::ftell(f)), '\0');
        std::rewind(f);
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
        int32_t size;
        std::memcpy(&size, bytes.data(), 4);
        EXPECT_EQ(size, 152);
        // The mesh word says whether a mesh follows, never where it was.
        EXPECT_EQ(bytes[4], with_mesh ? 1 : 0);
        EXPECT_EQ(with_mesh, bytes.size() > 4 + 152);

        byte_source in(bytes.data() + 4, bytes.size() - 4);
        auto back = static_cast<planar_curve_on_surface_data*>(lib_calloc(1, 152));
        ASSERT_EQ(planar_curve_on_surface_data_read(in, back, 152, 0), 0);
        EXPECT_EQ(in.left(), 0u);
        EXPECT_EQ(back->start_uv[0], 0.25);
        EXPECT_EQ(back->plane[3], -1.5);
        EXPECT_EQ(back->reserved, 7);
        ASSERT_EQ(back->mesh != nullptr, with_mesh);
        if (with_mesh)
        {
            EXPECT_EQ(back->mesh->numf, d.mesh->numf);
            EXPECT_EQ(back->mesh->nume, 16);
            EXPECT_EQ(back->mesh->verts[4][0], 1.0);
        }
        // Cut short: nothing is kept; another buffer size is refused.
        for (size_t cut : {size_t(100), bytes.size() - 9})
        {
            byte_source short_in(bytes.data() + 4, cut - 4);
            auto part = static_cast<planar_curve_on_surface_data*>(lib_calloc(1, 152));
            testing::internal::CaptureStderr();
            EXPECT_EQ(planar_curve_on_surface_data_read(short_in, part, 152, 0), -1);
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(part->mesh, nullptr);
            lib_free(part);
        }
        byte_source other(bytes.data() + 4, bytes.size() - 4);
        EXPECT_EQ(planar_curve_on_surface_data_read(other, back, 151, 0), -1);
        planar_curve_on_surface_data_free(back);
        tri_mesh_destroy(d.mesh, TM_FREE_ALL);
    }
}

} // namespace function_registry_test
