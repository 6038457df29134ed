// The binary cedge stream, cedgevv files and edge array files: round trips
// of every storable segment type, the bytes of the format, damaged input
// and failed writes.
#include "curves/cedge.h"
#include "curves/cedge_equal.h"
#include "curves/cedge_files.h"
#include "curves/cedge_stream.h"
#include "curves/edge_network_chain.h"
#include "curves/typed_data.h"
#include "curves/cedge_ends.h"
#include "numerics/bipoly.h"
#include "runtime/alloc.h"
#include "runtime/byte_stream.h"
#include "runtime/hvec.h"
#include "support/segment_fixtures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
using segment_fixtures::fixtures;

struct cedge_deleter
{
    void operator()(cedge* c) const { cedge_free(c); }
};
using cedge_ptr = std::unique_ptr<cedge, cedge_deleter>;

double map_a[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 1, 2, 3};
double map_b[12] = {2, 0, 0, 0, 2, 0, 0, 0, 2, -1, 0, 0.5};

// An owned copy of consecutive stack segments, renumbered, with caches set
// so that a round trip shows they are not kept.
cedge_ptr owned(std::vector<cedge> segs)
{
    for (size_t i = 0; i < segs.size(); ++i)
    {
        segs[i].idx = int32_t(i);
        segs[i].last = int32_t(segs.size()) - 1;
        segs[i].arclen = 2.5;
        segs[i].param_len = 1.5;
        segs[i].arclen_panels = 7;
    }
    return cedge_ptr(cedge_copy(segs.data()));
}

const cedge& item(const fixtures& f, const std::string& name)
{
    for (const auto& it : f.items)
        if (it.name == name)
            return it.seg;
    throw std::runtime_error("no fixture " + name);
}

// One cedge per segment type that needs no surface data or callbacks, and
// the multi-segment and mixed cases.
std::vector<std::pair<std::string, cedge_ptr>> storable_curves(const fixtures& f)
{
    std::vector<std::pair<std::string, cedge_ptr>> out;
    for (const auto& it : f.items)
        if (it.name != "function")
            out.emplace_back(it.name, owned({it.seg}));
    cedge offset = item(f, "lin");
    offset.type = SEG_OFFSET;
    out.emplace_back("offset", owned({offset}));

    cedge mapped = item(f, "poly space");
    mapped.xform = map_a;
    mapped.pre_xform = map_b;
    mapped.fixed_z = 1;
    mapped.z_value = 4;
    out.emplace_back("xform and pre_xform", owned({mapped}));

    cedge a = item(f, "bspline"), b = a;
    a.knot_span = b.knot_span = 1;
    a.t_start = 0, a.t_end = 0.5;
    b.t_start = 0.5, b.t_end = 1;
    b.xform = map_a;
    out.emplace_back("bspline sharing one record", owned({a, b, b}));

    out.emplace_back("mixed", owned({item(f, "lin"), item(f, "conic space"), item(f, "implicit poly"),
                                     item(f, "rat"), mapped, item(f, "trigcircle")}));
    return out;
}

std::string file_bytes(FILE* f)
{
    std::rewind(f);
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0)
        s.append(buf, n);
    return s;
}

std::string stream_of(const cedge* c)
{
    FILE* f = std::tmpfile();
    EXPECT_EQ(cedge_write(c, f), 0);
    std::string s = file_bytes(f);
    std::fclose(f);
    return s;
}

cedge_ptr read_bytes(const std::string& bytes)
{
    byte_source in(bytes.data(), bytes.size());
    return cedge_ptr(cedge_read_from(in));
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(CedgeStream, EveryStorableTypeRoundTrips)
{
    fixtures f;
    for (auto& [name, c] : storable_curves(f))
    {
        SCOPED_TRACE(name);
        ASSERT_NE(c, nullptr);
        FILE* file = std::tmpfile();
        ASSERT_EQ(cedge_write(c.get(), file), 0);
        const long end = std::ftell(file);
        std::rewind(file);
        cedge_ptr back(cedge_read(file));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(std::ftell(file), end); // the whole stream and nothing more
        std::fclose(file);
        EXPECT_EQ(cedge_equal(c.get(), back.get()), 1);
        for (int32_t i = 0; i <= back->last; ++i)
        {
            EXPECT_EQ(back.get()[i].arclen, 0);
            EXPECT_EQ(back.get()[i].param_len, 0);
            EXPECT_EQ(back.get()[i].arclen_panels, 0);
            EXPECT_EQ(back.get()[i].fixed_z, c.get()[i].fixed_z);
            EXPECT_EQ(back.get()[i].t_end, c.get()[i].t_end);
        }
        if (back->type == SEG_BSPLINE)
        {
            for (int32_t i = 1; i <= back->last; ++i)
                EXPECT_EQ(back.get()[i].data, back->data);
        }
        EXPECT_EQ(stream_of(back.get()), stream_of(c.get()));
    }
}

TEST(CedgeStream, RecordLayout)
{
    fixtures f;
    cedge_ptr c = owned({item(f, "lin"), item(f, "poly space")});
    c.get()[1].xform = static_cast<double*>(mem_dup(map_a, 12, 8));
    const std::string s = stream_of(c.get());
    const auto at = [&](size_t offset) { return reinterpret_cast<const unsigned char*>(s.data()) + offset; };
    // LIN: a bare record; POLY: record, 2n values, then its xform.
    ASSERT_EQ(s.size(), 200u + 200 + 8 * 6 + 96);
    EXPECT_EQ(le_f64(at(24 + 8)), 2.0); // p1.y of the first segment
    EXPECT_EQ(le_f64(at(96)), 0.0);     // arclen is never stored
    EXPECT_EQ(le_u64(at(104)), 0u);     // LIN has no data
    EXPECT_EQ(le_u32(at(168)), 1u);     // last
    EXPECT_EQ(le_u32(at(200 + 172)), 1u);
    EXPECT_EQ(le_u64(at(200 + 104)), 1u); // data tag
    EXPECT_EQ(le_u64(at(200 + 120)), 1u); // xform tag
    EXPECT_EQ(le_u64(at(200 + 128)), 0u);
    EXPECT_EQ(*at(200 + 188), SEG_POLY);
    EXPECT_EQ(le_f64(at(400 + 8 * 6 + 8 * 9)), 1.0); // the xform's origin x
}

TEST(CedgeStream, CurvesTheStreamCannotCarryYetAreRefusedWithNothingWritten)
{
    fixtures f;
    cedge_ptr function = owned({item(f, "function")});
    // A surface whose block holds a mesh cannot be stored yet.
    cedge meshed = item(f, "lin");
    meshed.comp = 1;
    meshed.sfcdata = typed_data_new(27);
    cedge_ptr on_surface = owned({meshed});
    sfcdata_free(static_cast<sfcdata*>(meshed.sfcdata));
    cedge_ptr bad_bspline = owned({item(f, "lin"), item(f, "bspline")});
    for (const cedge* c : {function.get(), on_surface.get(), bad_bspline.get()})
    {
        FILE* file = std::tmpfile();
        testing::internal::CaptureStderr();
        EXPECT_EQ(cedge_write(c, file), -1);
        EXPECT_NE(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(std::ftell(file), 0);
        std::fclose(file);
    }
    // Borrowed surface data is not written with the stream.
    cedge_ptr borrowed = owned({item(f, "lin on a surface")});
    borrowed->sfcdata_shared = 1;
    cedge_ptr back = read_bytes(stream_of(borrowed.get()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->sfcdata, nullptr);
    EXPECT_EQ(back->comp, 1);
    borrowed->sfcdata_shared = 0; // the copy owns its surface after all
}

// Writes the value at offset of a copy of the stream.
template <class T> std::string patched(std::string s, size_t offset, T v)
{
    unsigned char b[sizeof(T)];
    if constexpr (sizeof(T) == 8)
        le_put_u64(b, uint64_t(v));
    else if constexpr (sizeof(T) == 4)
        le_put_u32(b, uint32_t(v));
    else
        b[0] = uint8_t(v);
    s.replace(offset, sizeof(T), reinterpret_cast<const char*>(b), sizeof(T));
    return s;
}

// An INTERSECTION segment from (x0, x0^2) to (x1, x1^2) between the plane
// z = 0 and the sheet z = v - u^2 (code 18 patches), with a third surface
// when asked.
cedge intersection_between(double x0, double x1, bool third)
{
    auto patch = [](double z2, double z1) -> typed_data*
    {
        auto grids = static_cast<double**>(hvec_new(3, sizeof(double*)));
        const double rows[3][6] = {{0, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1}, {z2, 0, 0, 0, 0, z1}};
        for (int c = 0; c < 3; ++c)
        {
            grids[c] = bipoly_new(2, 1);
            std::copy(rows[c], rows[c] + 6, grids[c]);
        }
        auto body = static_cast<double*>(lib_calloc(1, typed_data_size(18)));
        *reinterpret_cast<double***>(body) = grids;
        body[1] = body[5] = body[9] = 1;
        auto t = static_cast<typed_data*>(lib_calloc(1, sizeof(typed_data)));
        *t = {18u | (5u << 16), body};
        return t;
    };
    cedge s{};
    s.type = SEG_INTERSECTION;
    s.p0[0] = x0, s.p0[1] = x0 * x0, s.p1[0] = x1, s.p1[1] = x1 * x1;
    auto d = static_cast<double*>(lib_malloc(8 * sizeof(double)));
    const double uv[8] = {x0, x0 * x0, x0, x0 * x0, x1, x1 * x1, x1, x1 * x1};
    std::copy(uv, uv + 8, d);
    s.data = d;
    auto list = static_cast<typed_data**>(shvec_new(third ? 3 : 2, sizeof(typed_data*)));
    list[0] = patch(0, 0);
    list[1] = patch(-1, 1);
    if (third)
        list[2] = patch(0, 0);
    s.sfcdata = list;
    return s;
}

TEST(CedgeStream, IntersectionSurfaceListsRoundTrip)
{
    auto* c = static_cast<cedge*>(lib_calloc(2, sizeof(cedge)));
    c[0] = intersection_between(0, 0.5, false);
    c[1] = intersection_between(0.5, 1, true);
    c[1].idx = 1;
    c[0].last = c[1].last = 1;
    cedge_ptr curve(c);
    const std::string bytes = stream_of(curve.get());
    cedge_ptr back = read_bytes(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(cedge_equal(curve.get(), back.get()), 1);
    for (int32_t i = 0; i < 2; ++i)
    {
        ASSERT_EQ(shvec_size(back.get()[i].sfcdata), i == 0 ? 2u : 3u);
        EXPECT_EQ(cedge_surface_list(back.get() + i)[1]->code_word, 18u | (5u << 16));
        const point3 p = cedge_seg_point_final(back.get() + i, 0.4), q = cedge_seg_point_final(curve.get() + i, 0.4);
        EXPECT_NEAR(p.x, q.x, 1e-15);
        EXPECT_NEAR(p.y, q.y, 1e-15);
    }
    EXPECT_EQ(stream_of(back.get()), bytes);

    // A list of one surface, or one whose body cannot be stored, is refused
    // with nothing written; a stored count other than two or three, or a
    // list that ends early, fails the read.
    typed_data** list = cedge_surface_list(curve.get() + 1);
    shvec_set_size(list, 1);
    FILE* file = std::tmpfile();
    testing::internal::CaptureStderr();
    EXPECT_EQ(cedge_write(curve.get(), file), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::ftell(file), 0);
    std::fclose(file);
    shvec_set_size(list, 3);
    const size_t count_at = 200 + 64;
    for (const std::string& damaged :
         {patched(bytes, count_at, int32_t(4)), patched(bytes, count_at + 4, uint32_t(40)), bytes.substr(0, count_at + 20)})
    {
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_bytes(damaged), nullptr);
        testing::internal::GetCapturedStderr();
    }
}

TEST(CedgeStream, DamagedStreamsGiveNull)
{
    fixtures f;
    const std::string mixed = stream_of(owned({item(f, "lin"), item(f, "poly space"), item(f, "implicit poly")}).get());
    const std::string bspline = stream_of(owned({item(f, "bspline")}).get());
    const size_t implicit = 400 + 8 * 6; // the third record
    std::string function(200, '\0');
    function = patched(patched(function, 188, uint8_t(SEG_FUNCTION)), 104, uint64_t(1));
    std::string intersection = patched(std::string(200, '\0'), 188, uint8_t(SEG_INTERSECTION));
    const struct
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"negative last", patched(mixed, 168, int32_t(-1))},
        {"last beyond the stream", patched(mixed, 168, int32_t(1 << 30))},
        {"largest last", patched(mixed, 168, int32_t(0x7fffffff))},
        {"last differs between records", patched(mixed, 200 + 168, int32_t(1))},
        {"idx out of order", patched(mixed, 200 + 172, int32_t(2))},
        {"type 15", patched(mixed, 200 + 188, uint8_t(15))},
        {"huge POLY n", patched(mixed, 200 + 180, int32_t(0x7fffffff))},
        {"huge implicit n", patched(mixed, implicit + 180, int32_t(0x7fffffff))},
        {"implicit n of 0", patched(mixed, implicit + 180, int32_t(0))},
        {"huge sample count", patched(mixed, implicit + 200 + 8 + 9 * 8 + 16, int32_t(0x7fffffff))},
        {"negative sample count", patched(mixed, implicit + 200 + 8 + 9 * 8 + 16, int32_t(-2))},
        {"huge K", patched(bspline, 200, int32_t(0x7fffffff))},
        {"huge M", patched(bspline, 204, int32_t(0x7fffffff))},
        {"negative K", patched(bspline, 200, int32_t(-5))},
        {"an unregistered FUNCTION name", function + "helixf+"},
        {"a FUNCTION name of 300 characters", function + std::string(300, 'a') + "+"},
        {"INTERSECTION surfaces", intersection + std::string("\x02\0\0\0", 4)},
        {"negative INTERSECTION count", intersection + std::string("\xff\xff\xff\xff", 4)},
        {"surface block", patched(mixed, 112, uint64_t(1))},
    };
    for (const auto& c : cases)
    {
        testing::internal::CaptureStderr();
        EXPECT_EQ(read_bytes(c.bytes), nullptr) << c.name;
        testing::internal::GetCapturedStderr();
    }
    // Every cut of a valid stream.
    for (const std::string* s : {&mixed, &bspline})
        for (size_t n = 0; n < s->size(); ++n)
        {
            testing::internal::CaptureStderr();
            EXPECT_EQ(read_bytes(s->substr(0, n)), nullptr) << n;
            testing::internal::GetCapturedStderr();
        }
    // An INTERSECTION segment without surfaces keeps its count in step.
    EXPECT_NE(read_bytes(intersection + std::string(4, '\0')), nullptr);
}

struct cedgevv_deleter
{
    void operator()(cedge*** vv) const { cedgevv_free(vv); }
};
using cedgevv_ptr = std::unique_ptr<cedge**, cedgevv_deleter>;

cedgevv_ptr vectors(std::vector<std::vector<cedge*>> lists)
{
    auto vv = static_cast<cedge***>(shvec_new(lists.size(), sizeof(cedge**)));
    for (size_t i = 0; i < lists.size(); ++i)
    {
        if (lists[i].empty())
        {
            vv[i] = nullptr;
            continue;
        }
        vv[i] = static_cast<cedge**>(shvec_new(lists[i].size(), sizeof(cedge*)));
        std::copy(lists[i].begin(), lists[i].end(), vv[i]);
    }
    return cedgevv_ptr(vv);
}

TEST(CedgevvFile, RoundTripAndFlatten)
{
    TempDir dir;
    fixtures f;
    auto curves = storable_curves(f);
    std::vector<cedge*> first, second;
    for (size_t i = 0; i < curves.size(); ++i)
        (i % 2 ? second : first).push_back(curves[i].second.release());
    cedgevv_ptr vv = vectors({first, {}, second});
    const std::string path = dir.file("curves.cvv");
    ASSERT_EQ(cedgevv_write_file(vv.get(), path.c_str()), 0);
    cedgevv_ptr back(cedgevv_read_file(path.c_str()));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(shvec_size(back.get()), 3u);
    EXPECT_EQ(shvec_size(back.get()[1]), 0u);
    ASSERT_EQ(shvec_size(back.get()[2]), second.size());
    for (size_t j = 0; j < second.size(); ++j)
        EXPECT_EQ(cedge_equal(back.get()[2][j], second[j]), 1);
    // Written again: the same bytes.
    const std::string again = dir.file("again.cvv");
    ASSERT_EQ(cedgevv_write_file(back.get(), again.c_str()), 0);
    EXPECT_EQ(read_file(again), read_file(path));

    cedge** flat = cedgevv_flatten(back.get());
    ASSERT_EQ(shvec_size(flat), first.size() + second.size());
    EXPECT_EQ(cedge_equal(flat[1], first[1]), 1);
    EXPECT_NE(flat[1], back.get()[0][1]);
    cedgev_free(flat);

    // An empty cedgevv is eight zero bytes and reads back empty.
    const std::string empty = dir.file("empty.cvv");
    ASSERT_EQ(cedgevv_write_file(nullptr, empty.c_str()), 0);
    EXPECT_EQ(read_file(empty), std::string(8, '\0'));
    cedgevv_ptr none(cedgevv_read_file(empty.c_str()));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(shvec_size(none.get()), 0u);
    cedge** flat_none = cedgevv_flatten(nullptr);
    EXPECT_EQ(shvec_size(flat_none), 0u);
    cedgev_free(flat_none);
}

TEST(CedgevvFile, DamagedFilesGiveNull)
{
    TempDir dir;
    fixtures f;
    cedgevv_ptr vv = vectors({{owned({item(f, "rat")}).release()}});
    ASSERT_EQ(cedgevv_write_file(vv.get(), dir.file("ok.cvv").c_str()), 0);
    const std::string good = read_file(dir.file("ok.cvv"));
    const std::string cases[] = {
        "",
        patched(good, 0, uint64_t(1) << 50),
        patched(good, 0, uint64_t(1) << 30),
        patched(good, 8, uint64_t(1) << 39),
        good.substr(0, good.size() - 1),
    };
    for (const std::string& bytes : cases)
    {
        testing::internal::CaptureStderr();
        EXPECT_EQ(cedgevv_read_file(dir.write("bad.cvv", bytes).c_str()), nullptr);
        testing::internal::GetCapturedStderr();
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(cedgevv_read_file(dir.file("missing.cvv").c_str()), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("couldn't open file"), std::string::npos);
}

TEST(CurveFiles, FailedWritesReportFailureAndLeaveTheTarget)
{
    TempDir dir;
    fixtures f;
    cedgevv_ptr vv = vectors({{owned({item(f, "rat")}).release()}});
    edge_network net{1, vv.get()[0], nullptr, 0, nullptr, nullptr, nullptr, nullptr};
    testing::internal::CaptureStderr();
    EXPECT_EQ(cedgevv_write_file(vv.get(), "/dev/full"), 1);
    EXPECT_EQ(edge_array_write_file(&net, "/dev/full", 1), 1);
    EXPECT_EQ(cedgevv_write_file(vv.get(), (dir.file("missing") + "/x.cvv").c_str()), 1);

    // A cedge that cannot be stored: refused before the target is touched.
    cedgevv_ptr refused = vectors({{owned({item(f, "rat")}).release(), owned({item(f, "function")}).release()}});
    const std::string target = dir.write("keep.cvv", "precious");
    EXPECT_EQ(cedgevv_write_file(refused.get(), target.c_str()), 1);
    EXPECT_EQ(cedge_array_write_file(refused.get()[0], 2, target.c_str()), 1);
    cedge* with_null[2] = {vv.get()[0][0], nullptr};
    EXPECT_EQ(cedge_array_write_file(with_null, 2, target.c_str()), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_file(target), "precious");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(EdgeArrayFile, BinaryRoundTripSkipsNullEntries)
{
    TempDir dir;
    fixtures f;
    cedge_ptr a = owned({item(f, "lin")});
    cedge_ptr b = owned({item(f, "poly planar"), item(f, "rat")});
    cedge* entries[3] = {a.get(), nullptr, b.get()};
    const edge_network net{3, entries, nullptr, 0, nullptr, nullptr, nullptr, nullptr};
    const std::string path = dir.file("edges.txt");
    ASSERT_EQ(edge_array_write_file(&net, path.c_str(), 1), 0);
    const std::string bytes = read_file(path);
    EXPECT_EQ(bytes.substr(0, 13), "N = 2 binary\n");

    // Comment lines before the header are skipped.
    const std::string commented = dir.write("commented.txt", "# made by a test\n\n" + bytes);
    for (const std::string& p : {path, commented})
    {
        edge_network* back = edge_array_read_file(p.c_str());
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->count, 2);
        EXPECT_STREQ(back->name, p.c_str());
        EXPECT_EQ(cedge_equal(back->cedges[0], a.get()), 1);
        EXPECT_EQ(cedge_equal(back->cedges[1], b.get()), 1);
        // lin runs (0,0,0)-(1,2,3), the other (0,0,0)-(0,1,0): three distinct ends.
        EXPECT_EQ(back->point_count, 3);
        edge_network_free(back);
    }

    // One cedge as a file of its own.
    ASSERT_EQ(cedge_write_file(b.get(), dir.file("one.txt").c_str()), 0);
    edge_network* one = edge_array_read_file(dir.file("one.txt").c_str());
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->count, 1);
    edge_network_free(one);
}

TEST(EdgeArrayFile, BadHeadersAndCountsGiveNull)
{
    TempDir dir;
    const std::string cases[] = {
        "",
        "# only a comment\n",
        "M = 2 binary\n",
        "N = -1 binary\n",
        "N = 1000000000 binary\n" + std::string(400, '\0'),
        "N = 2 binary\n" + std::string(200, '\0'),
        "N = 1\n\n#0\n", // a text cedge cut short
    };
    for (const std::string& text : cases)
    {
        testing::internal::CaptureStderr();
        EXPECT_EQ(edge_array_read_file(dir.write("bad.txt", text).c_str()), nullptr) << text;
        testing::internal::GetCapturedStderr();
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(edge_array_read_file(dir.file("missing.txt").c_str()), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is invalid"), std::string::npos);
}
} // namespace

namespace
{
TEST(EdgeNetworkChain, EndsWithinToleranceCountOnce)
{
    fixtures f;
    for (const auto& [gap, expected] : {std::pair{3e-11, 3}, std::pair{1e-9, 4}})
    {
        cedge a = item(f, "lin"), b = a;
        b.p0[0] = a.p1[0] + gap, b.p0[1] = a.p1[1], b.p0[2] = a.p1[2];
        b.p1[0] = 7;
        cedge_ptr ca = owned({a}), cb = owned({b});
        cedge* both[2] = {ca.get(), cb.get()};
        edge_network net{2, both, nullptr, 0, nullptr, nullptr, nullptr, nullptr};
        ASSERT_EQ(edge_network_chain(&net), 0);
        EXPECT_EQ(net.point_count, expected) << gap;
        // Descending (x, y, z): the far end of b first.
        EXPECT_EQ(net.points[0][0], 7);
        lib_free(net.points);
    }
}
} // namespace
