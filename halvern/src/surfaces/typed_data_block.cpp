/*
 * Checks, writes and reads surface records as binary blocks: a word with code and version, the
 * body, then settings that depend on the version. A body usually goes out as its memory image with
 * the pointer words cleared, followed by what those pointers led to, and the reader must take the
 * pieces in exactly that order. The writers rely on body_storable having accepted the body, so
 * they hardly check it again. The reader tests counts against the remaining stream before
 * allocating, and hangs partly built bodies on their owner so that one release at the top covers a
 * failure.
 */
#include "surfaces/typed_data_block.h"

#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge_stream.h"
#include "curves/typed_data.h"
#include "mesh/hvec_clone.h"
#include "meshio/off_format.h"
#include "numerics/poly3d.h"
#include "surfaces/point_inversion.h"
#include "surfaces/patch_grid.h"
#include "runtime/alloc.h"
#include "runtime/bbox_tree.h"
#include "runtime/byte_stream.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/random.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The highest code the block format knows. A new code also needs its place in body_storable,
// write_body, readable and the reading functions.
constexpr uint32_t max_code = 39;
// Degrees of trivariate polynomials a block may hold.
constexpr int32_t max_poly_degree = 200;
// The lofts' section cache travels as a block of 100 doubles.
constexpr uint64_t loft_cache_doubles = 100;
// Code 1 stores only the seed and the count of the arrays it draws.
constexpr int32_t max_generated_count = 1 << 20;

// Reaches into a body by byte offset with no check of its own, so the offset and type must match
// the layout that belongs to the code.
template <class T> T& field(void* payload, size_t offset)
{
    return *reinterpret_cast<T*>(static_cast<char*>(payload) + offset);
}

template <class T> const T& field(const void* payload, size_t offset)
{
    return *reinterpret_cast<const T*>(static_cast<const char*>(payload) + offset);
}

// Returns false after the message, so a check can be written as condition || refuse(...). fail
// does the same for the reader.
bool refuse(uint32_t code, const char* why)
{
    print_warning("write_typed_data_binary(): surface code %u: %s\n", code, why);
    return false;
}

bool fail(uint32_t code, const char* why)
{
    print_warning("read_binary_cedge_data(): surface code %u: %s\n", code, why);
    return false;
}

// For these codes the bytes of the body are all there is to store, and nothing follows the image.
bool image_only(uint32_t code)
{
    return (code >= 2 && code <= 8) || code == 35;
}

// These codes put nothing in the stream between the leading word and the settings, and a null
// payload is accepted for them.
bool no_body(uint32_t code)
{
    return code == 0 || (code >= 11 && code <= 13) || code == 15 || code == 16 || code == 24;
}

// The curves of a body: offsets of the words that hold them, and of the
// optional fourth curve of the lofts.
struct curve_words
{
    int count;
    size_t at[4];
};

// The body is looked into for codes 30 and 32 alone, where a null word at 24 reduces the count
// from 4 to 3. The other codes have a fixed number of curves.
curve_words curves_of(uint32_t code, const void* p)
{
    switch (code)
    {
    case 17:
    case 22:
        return {1, {0}};
    case 28:
    case 34:
    case 37:
        return {2, {0, 8}};
    case 30:
    case 32:
        return {field<const cedge*>(p, 24) ? 4 : 3, {0, 8, 16, 24}};
    default:
        return {0, {}};
    }
}

// Vector lists: the number of coefficient arrays in the list at word 0.
int vector_list_length(uint32_t code)
{
    return code == 18 || code == 36 ? 3 : code == 19 ? 4 : 0;
}

bool vector_storable(const void* v)
{
    // The element size must be that of a double, because write_vector sends count doubles and
    // read_vector refuses other sizes.
    return v && hvec_header_of(const_cast<void*>(v))->elem_size == sizeof(double);
}

uint64_t list_size(const void* list)
{
    return list ? shvec_size(const_cast<void*>(list)) : 0;
}

bool curve_storable(uint32_t code, const cedge* c)
{
    return c ? cedge_stream_storable(c) != 0 : refuse(code, "a curve is missing");
}

// The bodies that hold meshes: the blend's mesh (27), the chunk's curves
// and mesh (33), the implicit patch's meshes and three curves (39).
bool meshed_storable(uint32_t code, const void* p)
{
    if (code == 27)
    {
        auto mesh = field<const tri_mesh*>(p, 0);
        return mesh ? off_can_write(mesh, 0, true) : refuse(code, "the mesh is missing");
    }
    if (code == 33)
    {
        const int32_t count = field<int32_t>(p, 32);
        // The slots 0 to 24 hold the curves and the count itself sits at 32, so more than four
        // would run into it.
        if (count < 0 || count > 4)
            return refuse(code, "a chunk of other than 0 to 4 curves");
        for (int32_t i = 0; i < count; ++i)
            if (!curve_storable(code, field<const cedge*>(p, 8 * size_t(i))))
                return false;
        auto mesh = field<const tri_mesh*>(p, 40);
        return mesh ? off_can_write(mesh, 0, true) : refuse(code, "the chunk mesh is missing");
    }
    if (!field<const void*>(p, 0))
        return refuse(code, "the polynomial is missing");
    auto tree = field<const bbox_tree*>(p, 16);
    // The writer takes the number of points from the tree but their coordinates from word 8, so a
    // filled tree needs that array too.
    if (tree && tree->data && tree->data->count > 0 && !field<const void*>(p, 8))
        return refuse(code, "the points of the tree are missing");
    auto meshes = field<tri_mesh* const*>(p, 24);
    // Null entries among the meshes are allowed and skipped; the three curves further down are
    // required.
    for (uint64_t i = 0; i < hvec_size(meshes); ++i)
        if (meshes[i] && !off_can_write(meshes[i], 0, true))
            return false;
    for (size_t at : {40, 48, 56})
        if (!curve_storable(code, field<const cedge*>(p, at)))
            return false;
    return true;
}

bool body_storable(uint32_t code, const void* p, int32_t depth)
{
    // The stream has room for a zero count and no entries, so a body that is present cannot be
    // written without losing it.
    if (code == 14)
        return !p || refuse(code, "entries that a block does not carry");
    if (code == 29)
    {
        auto g = static_cast<const patch_grid_body*>(p);
        const uint64_t n = g->seeds ? shvec_size(g->seeds) : 0;
        const uint64_t in_tree = g->tree && g->tree->data ? uint64_t(g->tree->data->count) : 0;
        // The writer finds the position of each seed through the tree's index table, which works
        // when both hold the same number of points.
        if (!g->poly || n != in_tree)
            return refuse(code, "a patch grid without its polynomial or with a tree of other points");
        return true;
    }
    if (code == 25 || code == 26)
    {
        // A null body passes as an empty list; write_body writes it as a count of 0.
        for (uint64_t i = 0; p && i < hvec_size(p); ++i)
        {
            auto item = static_cast<void* const*>(p)[i];
            if (!item || hvec_size(item) != 3)
                return refuse(code, "a face item without its three arrays");
            for (int k = 0; k < 3; ++k)
                if (!vector_storable(static_cast<void* const*>(item)[k]))
                    return refuse(code, "a coefficient array is missing");
        }
        return true;
    }
    if (code > max_code)
        return refuse(code, "unknown code");
    // depth grows by one for each code 23 wrapped around another body, so a long chain is refused
    // before anything is written.
    if (depth > max_block_depth)
        return refuse(code, "nested too deeply");
    if (no_body(code))
        return true;
    if (!p)
        return refuse(code, "no body");
    if (image_only(code) || code == 21)
        return true;
    // A zero or negative count passes, because the reader then draws no arrays.
    if (code == 1)
        return field<int32_t>(p, 4) <= max_generated_count || refuse(code, "more generated values than a block holds");
    if (code == 9)
    {
        auto list = field<void* const*>(p, 136);
        if (!list || hvec_size(list) != 4)
            return refuse(code, "the torus has no rational patch");
        for (int i = 0; i < 4; ++i)
            if (!vector_storable(list[i]))
                return refuse(code, "a coefficient array is missing");
        return true;
    }
    if (code == 10)
    {
        auto sfc = field<const iges_bspline_sfc*>(p, 0);
        // The counts must not be negative because the writer turns them into unsigned lengths.
        if (!sfc || sfc->K1 < 0 || sfc->K2 < 0 || sfc->M1 < 0 || sfc->M2 < 0 || !sfc->S || !sfc->T || !sfc->ctrl ||
            !field<const void*>(p, 8) || !field<const void*>(p, 16))
            return refuse(code, "an incomplete B-spline surface");
        return true;
    }
    if (code == 38)
    {
        // A null list counts as empty, but a null curve within a list is refused, since the stream
        // has no mark for one.
        for (int k = 0; k < 4; ++k)
            for (uint64_t i = 0; field<cedge* const*>(p, 8 * size_t(k)) && i < shvec_size(field<void*>(p, 8 * size_t(k))); ++i)
            {
                const cedge* c = field<cedge* const*>(p, 8 * size_t(k))[i];
                if (!c)
                    return refuse(code, "a curve is missing");
                if (!cedge_stream_storable(c))
                    return false;
            }
        return true;
    }
    if (const int n = vector_list_length(code))
    {
        auto list = field<void* const*>(p, 0);
        if (!list || hvec_size(list) != uint64_t(n))
            return refuse(code, "the coefficient list does not hold its arrays");
        for (int i = 0; i < n; ++i)
            if (!vector_storable(list[i]))
                return refuse(code, "a coefficient array is missing");
        return true;
    }
    if (code == 20)
        return vector_storable(field<const void*>(p, 0)) || refuse(code, "the coefficient array is missing");
    // The low 16 bits of the first word are the code of the wrapped body, whose pointer is at
    // offset 8. A word of 0x20011 selects 0x11, code 17.
    if (code == 23)
        return body_storable(uint32_t(field<int32_t>(p, 0)) & 0xffff, field<const void*>(p, 8), depth + 1);
    if (code == 31)
    {
        const int32_t cols = field<int32_t>(p, 24), rows = field<int32_t>(p, 28);
        // Either both counts are zero or both are positive, the same rule the reader applies. The
        // grids themselves may be missing.
        return (cols >= 0 && rows >= 0 && (rows == 0) == (cols == 0)) || refuse(code, "grid counts of no grid");
    }
    if (code == 27 || code == 33 || code == 39)
        return meshed_storable(code, p);
    const curve_words curves = curves_of(code, p);
    // The codes up to 39 that reach this point all have curves, so this message is for a code
    // added without a case of its own.
    if (curves.count == 0)
        return refuse(code, "this body cannot be written yet");
    for (int i = 0; i < curves.count; ++i)
    {
        const cedge* c = field<const cedge*>(p, curves.at[i]);
        if (!c)
            return refuse(code, "a curve is missing");
        if (!cedge_stream_storable(c))
            return false;
    }
    return true;
}

// The layout is four 8-byte words of header and then the values, so an array of three doubles
// takes 32 + 24 = 56 bytes. The two extra words of the header travel unchanged.
void write_vector(const void* v, byte_sink& out)
{
    const hvec_header* h = hvec_header_of(const_cast<void*>(v));
    out.u64(h->count);
    out.u64(h->elem_size);
    out.u64(uint64_t(h->extra1));
    out.u64(uint64_t(h->extra2));
    out.f64s(static_cast<const double*>(v), h->count);
}

// The body's bytes with its pointer words zeroed, and the presence words of
// the lofts (the fourth curve, the section cache) as 1.
void write_image(uint32_t code, const void* p, byte_sink& out)
{
    const size_t size = typed_data_size(code);
    // The buffer must hold the largest body written this way, and words its pointer offsets; a new
    // code with more than 328 bytes or eight pointers needs larger ones.
    unsigned char image[328];
    std::memcpy(image, p, size);
    int words[8];
    const int n = typed_data_pointer_words(code, words);
    for (int i = 0; i < n; ++i)
    {
        // A pointer means nothing to another process, so it becomes 0. For the lofts the reader
        // has to know whether a fourth curve and a cache follow, and a 1 in these two words tells
        // it.
        const bool presence = (code == 30 || code == 32) && (words[i] == 24 || words[i] == 128);
        le_put_u64(image + words[i], presence && field<const void*>(p, size_t(words[i])) ? 1 : 0);
    }
    out.bytes(image, size);
}

// Declared early because write_meshed stores the polynomial of code 39 as a code 21 body, while
// write_body passes the meshed codes to write_meshed.
bool write_body(uint32_t code, const void* p, byte_sink& out);

bool write_meshed(uint32_t code, const void* p, byte_sink& out)
{
    if (code == 27)
    {
        write_image(code, p, out);
        if (!off_write_mesh_to(field<const tri_mesh*>(p, 0), out))
            return false;
        // The integer lists follow the mesh, each with its own count in front. A null list is
        // written as a count of 0 and comes back as an empty one.
        auto lists = field<int32_t* const*>(p, 128);
        const uint64_t n = list_size(lists);
        out.i32(int32_t(n));
        for (uint64_t i = 0; i < n; ++i)
        {
            const uint64_t k = list_size(lists[i]);
            out.i32(int32_t(k));
            for (uint64_t j = 0; j < k; ++j)
                out.i32(lists[i][j]);
        }
        return out.ok();
    }
    if (code == 33)
    {
        // A chunk has no image: count, the word at 36, curves, mesh and the 12 doubles from offset
        // 48 are written one by one, and read_meshed expects them in this order.
        const int32_t count = field<int32_t>(p, 32);
        out.i32(count);
        out.i32(field<int32_t>(p, 36));
        for (int32_t i = 0; i < count; ++i)
            if (cedge_write_to(field<const cedge*>(p, 8 * size_t(i)), out) != 0)
                return false;
        if (!off_write_mesh_to(field<const tri_mesh*>(p, 40), out))
            return false;
        out.f64s(&field<double>(p, 48), 12);
        return out.ok();
    }
    // Of the pointers cleared in this image, the tree and the point searches at word 32 get no
    // data of their own; the reader builds both again from the points and meshes.
    write_image(code, p, out);
    if (!write_body(21, field<const void*>(p, 0), out))
        return false;
    auto tree = field<const bbox_tree*>(p, 16);
    const int32_t n = tree && tree->data ? tree->data->count : 0;
    out.i32(n);
    if (n > 0)
        out.f64s(field<const double*>(p, 8), 3 * uint64_t(n));
    if (!write_tri_meshv_block_to(field<tri_mesh* const*>(p, 24), out))
        return false;
    for (size_t at : {40, 48, 56})
        if (cedge_write_to(field<const cedge*>(p, at), out) != 0)
            return false;
    return out.ok();
}

bool write_body(uint32_t code, const void* p, byte_sink& out)
{
    if (no_body(code))
        return true;
    if (code == 1)
    {
        // The arrays are left out, since generate_arrays can draw them again from these two
        // numbers.
        out.i32(field<int32_t>(p, 0));
        out.i32(field<int32_t>(p, 4));
        return true;
    }
    if (code == 14)
    {
        out.i32(0);
        return true;
    }
    if (code == 29)
    {
        auto g = static_cast<const patch_grid_body*>(p);
        unsigned char image[sizeof(patch_grid_body)];
        std::memcpy(image, p, sizeof(image));
        // The copy is cleared from offset 128 for 24 bytes so that no pointers reach the stream;
        // the reader sets poly, tree and seeds itself.
        std::memset(image + 128, 0, 24);
        out.bytes(image, sizeof(image));
        if (!write_body(21, g->poly, out))
            return false;
        const int32_t n = g->seeds ? int32_t(shvec_size(g->seeds)) : 0;
        out.i32(n);
        // The tree keeps its points in its own order: back to the values'.
        auto at = n > 0 ? static_cast<int32_t*>(lib_malloc(size_t(n) * sizeof(int32_t))) : nullptr;
        if (n > 0 && !at)
            return false;
        const bbox_tree_points* pts = n > 0 ? g->tree->data : nullptr;
        // Inverts the index table. With index = {2, 0, 1}, at becomes {1, 2, 0}, so point 0 is
        // fetched from slot 1 of the tree and paired with seed 0.
        for (int32_t k = 0; k < n; ++k)
            at[pts->index[k]] = k;
        for (int32_t i = 0; i < n; ++i)
        {
            out.f64(pts->points[at[i]][0]);
            out.f64(pts->points[at[i]][1]);
            out.f64(g->seeds[i]);
        }
        lib_free(at);
        return out.ok();
    }
    if (code == 25 || code == 26)
    {
        const uint64_t n = p ? hvec_size(p) : 0;
        out.i32(int32_t(n));
        // An item has exactly three arrays, as body_storable requires, so no count per item is
        // written.
        for (uint64_t i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k)
                write_vector(static_cast<void* const*>(static_cast<void* const*>(p)[i])[k], out);
        return out.ok();
    }
    if (code == 10)
    {
        const iges_bspline_sfc& b = *field<const iges_bspline_sfc*>(p, 0);
        for (int32_t v : {b.K1, b.K2, b.M1, b.M2, b.PROP1, b.PROP2, b.PROP3, b.PROP4, b.PROP5})
            out.i32(v);
        // With K1 = 3 and M1 = 3, S has 8 values, and the first table has 16 rows of 4 columns, 64
        // numbers. The reader derives the same sizes from the nine integers above.
        out.f64s(b.S, uint64_t(b.K1) + b.M1 + 2);
        out.f64s(b.T, uint64_t(b.K2) + b.M2 + 2);
        out.f64s(&b.ctrl[0][0], 4 * (uint64_t(b.K1) + 1) * (uint64_t(b.K2) + 1));
        const uint64_t rows[2] = {(uint64_t(b.K1) + 1) * (uint64_t(b.M1) + 1), (uint64_t(b.K2) + 1) * (uint64_t(b.M2) + 1)};
        const uint64_t cols[2] = {uint64_t(b.M1) + 1, uint64_t(b.M2) + 1};
        for (int k = 0; k < 2; ++k)
        {
            auto table = field<double* const*>(p, 8 + 8 * size_t(k));
            for (uint64_t r = 0; r < rows[k]; ++r)
                out.f64s(table[r], cols[k]);
        }
        return out.ok();
    }
    if (code == 38)
    {
        unsigned char image[152];
        std::memcpy(image, p, sizeof(image));
        // The first 48 bytes hold the four list pointers and the two value arrays. Both are
        // written after the image, the lists first.
        std::memset(image, 0, 48);
        out.bytes(image, sizeof(image));
        for (int k = 0; k < 4; ++k)
        {
            auto list = field<cedge* const*>(p, 8 * size_t(k));
            const uint64_t n = list_size(list);
            out.i32(int32_t(n));
            for (uint64_t i = 0; i < n; ++i)
                if (cedge_write_to(list[i], out) != 0)
                    return false;
        }
        // The pairing is crossed: the values at offset 32 are as many as the curves of the list at
        // 8, and those at offset 40 as many as the curves of the list at 0.
        const uint64_t second = list_size(field<const void*>(p, 8)), first = list_size(field<const void*>(p, 0));
        for (const auto& [offset, n] : {std::pair{size_t(32), second}, std::pair{size_t(40), first}})
        {
            auto values = field<const double*>(p, offset);
            // A missing array is written as zeros, because the reader expects one value per curve
            // whether or not the array was there.
            for (uint64_t i = 0; i < n; ++i)
                out.f64(values ? values[i] : 0);
        }
        return out.ok();
    }
    if (code == 21)
    {
        auto poly = static_cast<double***>(const_cast<void*>(p));
        const int n = poly3d_degree(poly);
        out.i32(n);
        // The coefficients lie in one run from poly[0][0]. Degree 2 gives 3 * 4 * 5 / 6 = 10 of
        // them.
        out.f64s(poly[0][0], uint64_t(n + 1) * uint64_t(n + 2) * uint64_t(n + 3) / 6);
        return true;
    }
    if (code == 23)
    {
        unsigned char image[24] = {};
        std::memcpy(image, p, 24);
        // The pointer to the wrapped body is cleared, and that body follows in its own format,
        // chosen by the code in the first word.
        le_put_u64(image + 8, 0);
        out.bytes(image, 24);
        return write_body(uint32_t(field<int32_t>(p, 0)) & 0xffff, field<const void*>(p, 8), out);
    }
    if (code == 27 || code == 33 || code == 39)
        return write_meshed(code, p, out);
    // The remaining codes start with their image; whatever hangs on it follows in the order in
    // which read_body_into picks it up.
    write_image(code, p, out);
    if (code == 9)
        for (int i = 0; i < 4; ++i)
            write_vector(field<void* const*>(p, 136)[i], out);
    if (const int n = vector_list_length(code))
        for (int i = 0; i < n; ++i)
            write_vector(field<void* const*>(p, 0)[i], out);
    if (code == 20)
        write_vector(field<const void*>(p, 0), out);
    if (code == 31)
    {
        const uint64_t cols = uint64_t(field<int32_t>(p, 24)), rows = uint64_t(field<int32_t>(p, 28));
        // Three grids are written in every case, a missing one as zeros, so the length depends on
        // the two counts alone and reading yields three real grids.
        for (int g = 0; g < 3; ++g)
        {
            auto grid = field<double* const*>(p, 8 * g);
            for (uint64_t r = 0; r < rows; ++r)
                if (grid)
                    out.f64s(grid[r], cols);
                else
                    for (uint64_t c = 0; c < cols; ++c)
                        out.f64(0);
        }
    }
    const curve_words curves = curves_of(code, p);
    // For the lofts the count of 3 or 4 used here agrees with the presence word that write_image
    // put at offset 24.
    for (int i = 0; i < curves.count; ++i)
        if (cedge_write_to(field<const cedge*>(p, curves.at[i]), out) != 0)
            return false;
    if ((code == 30 || code == 32) && field<const void*>(p, 128))
    {
        // C1 lofts keep 94 numbers; the block is padded to its 100.
        const uint64_t held = code == 30 ? loft_cache_doubles : 94;
        out.f64s(field<const double*>(p, 128), held);
        for (uint64_t k = held; k < loft_cache_doubles; ++k)
            out.f64(0);
    }
    return out.ok();
}

// ---- reading ----------------------------------------------------------------

// Code 1's arrays drawn anew from its seed: a generator of the read's own,
// so every read of one block gives the same arrays and no other state moves.
bool generate_arrays(void* p)
{
    const int32_t count = field<int32_t>(p, 4);
    // The pointers stay null in this case, as the body was allocated zeroed.
    if (count <= 0)
        return true;
    const size_t n = size_t(count);
    auto a = static_cast<double*>(lib_malloc(2 * n * sizeof(double)));
    auto b = static_cast<double*>(lib_malloc(2 * n * sizeof(double)));
    auto c = static_cast<double*>(lib_malloc(n * sizeof(double)));
    // The arrays are attached before the test, so whatever was allocated is released with the body
    // after a failure.
    field<double*>(p, 8) = a, field<double*>(p, 16) = b, field<double*>(p, 24) = c;
    if (!a || !b || !c)
        return false;
    // Going through uint32_t avoids sign extension: a seed of -1 starts the state at 4294967295,
    // with the upper half zero.
    uint64_t state = uint32_t(field<int32_t>(p, 0));
    if (state == 0)
        state = 1; // xorshift never leaves 0
    auto draw = [&state]
    {
        // A 64-bit xorshift step; the multiplication scrambles the number handed out and does not
        // feed back into the state.
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return random_uniform_from(state * 0x2545F4914F6CDD1DULL, 0, 1);
    };
    constexpr double two_pi = 6.283185307179586;
    // a and b take their draws in turn and c follows, 5n in all. Changing the order would give
    // other arrays for blocks already stored.
    for (size_t i = 0; i < 2 * n; ++i)
    {
        a[i] = two_pi * draw();
        b[i] = two_pi * draw();
    }
    for (size_t i = 0; i < n; ++i)
        c[i] = draw();
    return true;
}

void* read_vector(byte_source& in, uint32_t code)
{
    uint64_t count, elem, e1, e2;
    // The comma form prints the message and yields a null pointer from the same statement.
    if (!in.u64(&count) || !in.u64(&elem) || !in.u64(&e1) || !in.u64(&e2))
        return fail(code, "a coefficient array ends early"), nullptr;
    // Size and count are checked before the allocation, so a count the stream cannot back does not
    // ask for memory.
    if (elem != sizeof(double) || count >= max_array_elements || !in.fits(count, 8))
        return fail(code, "a coefficient array does not fit the stream"), nullptr;
    void* v = hvec_new(count, sizeof(double));
    if (!v)
        return nullptr;
    hvec_header_of(v)->extra1 = int64_t(e1);
    hvec_header_of(v)->extra2 = int64_t(e2);
    if (!in.f64s(static_cast<double*>(v), count))
    {
        hvec_free(v);
        return fail(code, "a coefficient array ends early"), nullptr;
    }
    return v;
}

cedge* read_curve(byte_source& in, int32_t depth)
{
    // Curves can carry surfaces that contain curves again, so the depth is handed on increased and
    // the nesting limit spans both kinds.
    return cedge_read_nested(in, depth + 1);
}

bool read_poly(byte_source& in, void** slot)
{
    int32_t n;
    if (!in.i32(&n))
        return fail(21, "the polynomial ends early");
    const uint64_t count = n >= 0 ? uint64_t(n + 1) * uint64_t(n + 2) * uint64_t(n + 3) / 6 : 0;
    // The degree limit keeps the count at or below 201 * 202 * 203 / 6 = 1373701 coefficients, and
    // the stream must hold them before the polynomial is allocated.
    if (n < 0 || n > max_poly_degree || !in.fits(count, 8))
        return fail(21, "a polynomial degree that does not fit the stream");
    double*** p = poly3d_new(n);
    if (!p)
        return false;
    *slot = p;
    // The slot is already filled at this point, so a short read leaves the polynomial with the
    // caller, who must release it even on false.
    return in.f64s(p[0][0], count) || fail(21, "the polynomial ends early");
}

bool read_bspline_surface(byte_source& in, void* p)
{
    int32_t v[9];
    for (int32_t& x : v)
        if (!in.i32(&x))
            return fail(10, "the B-spline surface ends early");
    const int32_t K1 = v[0], K2 = v[1], M1 = v[2], M2 = v[3];
    if (K1 < 0 || K2 < 0 || M1 < 0 || M2 < 0)
        return fail(10, "negative B-spline counts");
    const uint64_t ns = uint64_t(K1) + M1 + 2, nt = uint64_t(K2) + M2 + 2;
    const uint64_t np = (uint64_t(K1) + 1) * (uint64_t(K2) + 1);
    const uint64_t rows[2] = {(uint64_t(K1) + 1) * (uint64_t(M1) + 1), (uint64_t(K2) + 1) * (uint64_t(M2) + 1)};
    const uint64_t cols[2] = {uint64_t(M1) + 1, uint64_t(M2) + 1};
    // The arrays are tested one at a time and then together, since several that fit alone can
    // exceed the stream in sum. The sum counts doubles, hence the division by 8.
    if (!in.fits(ns + nt, 8) || !in.fits(np, 32) || !in.fits(rows[0], 8 * cols[0]) || !in.fits(rows[1], 8 * cols[1]) ||
        rows[0] * cols[0] + rows[1] * cols[1] + ns + nt + 4 * np > in.left() / 8)
        return fail(10, "B-spline counts larger than the stream");
    auto b = static_cast<iges_bspline_sfc*>(lib_calloc(1, sizeof(iges_bspline_sfc)));
    if (!b)
        return false;
    // Attached before its arrays exist; the zeroed record lets a failure further down leave a body
    // that can be released in part.
    field<iges_bspline_sfc*>(p, 0) = b;
    b->K1 = K1, b->K2 = K2, b->M1 = M1, b->M2 = M2;
    b->PROP1 = v[4], b->PROP2 = v[5], b->PROP3 = v[6], b->PROP4 = v[7], b->PROP5 = v[8];
    b->S = static_cast<double*>(lib_malloc(ns * sizeof(double)));
    b->T = static_cast<double*>(lib_malloc(nt * sizeof(double)));
    b->ctrl = static_cast<double(*)[4]>(lib_malloc(np * 4 * sizeof(double)));
    if (!b->S || !b->T || !b->ctrl)
        return false;
    if (!in.f64s(b->S, ns) || !in.f64s(b->T, nt) || !in.f64s(&b->ctrl[0][0], 4 * np))
        return fail(10, "the B-spline surface ends early");
    for (int k = 0; k < 2; ++k)
    {
        auto table = reinterpret_cast<double**>(alloc_2d(rows[k], cols[k], sizeof(double)));
        if (!table)
            return false;
        field<double**>(p, 8 + 8 * size_t(k)) = table;
        // The rows lie in one run from table[0], so a single read takes back what the writer sent
        // row by row.
        if (!in.f64s(table[0], rows[k] * cols[k]))
            return fail(10, "the B-spline surface ends early");
    }
    return true;
}

bool read_curve_lists(byte_source& in, int32_t depth, void* p)
{
    if (!in.bytes(p, 152))
        return fail(38, "the body ends early");
    // The six words come from the image and point nowhere, so they are cleared before any step
    // that can fail.
    for (size_t off = 0; off < 48; off += 8)
        field<void*>(p, off) = nullptr;
    for (int k = 0; k < 4; ++k)
    {
        int32_t n;
        if (!in.i32(&n))
            return fail(38, "a curve list ends early");
        // At least 200 bytes per curve must remain: a count of 1000 is refused with fewer than
        // 200000 bytes left.
        if (n < 0 || !in.fits(uint64_t(n), 200))
            return fail(38, "a curve count that does not fit the stream");
        auto list = static_cast<cedge**>(shvec_new(uint64_t(n), sizeof(cedge*)));
        if (!list)
            return false;
        // The slots are cleared before the list is attached, so a curve that fails to read leaves
        // nulls behind it and no stray pointers.
        std::memset(static_cast<void*>(list), 0, size_t(n) * sizeof(cedge*));
        field<cedge**>(p, 8 * size_t(k)) = list;
        for (int32_t i = 0; i < n; ++i)
        {
            if (!(list[i] = read_curve(in, depth)))
                return fail(38, "a curve cannot be read");
            for (int32_t s = 0; s <= list[i]->last; ++s)
                cedge_seg_arclength(&list[i][s]);
        }
    }
    // The same crossed pairing as in the writer. An empty list leaves its value pointer null.
    const uint64_t second = shvec_size(field<void*>(p, 8)), first = shvec_size(field<void*>(p, 0));
    for (const auto& [offset, n] : {std::pair{size_t(32), second}, std::pair{size_t(40), first}})
    {
        if (n == 0)
            continue;
        if (!in.fits(n, 8))
            return fail(38, "the curve values end early");
        auto values = static_cast<double*>(lib_malloc(n * sizeof(double)));
        if (!values)
            return false;
        field<double*>(p, offset) = values;
        if (!in.f64s(values, n))
            return fail(38, "the curve values end early");
    }
    return true;
}

bool read_patch_grid(byte_source& in, void* p)
{
    auto g = static_cast<patch_grid_body*>(p);
    if (!in.bytes(p, sizeof(patch_grid_body)))
        return fail(29, "the body ends early");
    // The image brings in stale pointer words; clearing them first keeps every early return
    // releasable.
    g->poly = nullptr, g->tree = nullptr, g->seeds = nullptr;
    void* poly = nullptr;
    const bool ok = read_poly(in, &poly);
    // Stored before ok is looked at, because read_poly can fail after it has allocated the
    // polynomial.
    g->poly = static_cast<double***>(poly);
    int32_t n;
    // A failed read_poly yields false without a second message; fail runs just when the count
    // itself is missing.
    if (!ok || !in.i32(&n))
        return ok && fail(29, "the patch points end early");
    if (n < 0 || !in.fits(uint64_t(n), 24))
        return fail(29, "a point count that does not fit the stream");
    auto seeds = static_cast<double*>(shvec_new(uint64_t(n), sizeof(double)));
    auto points = n > 0 ? static_cast<double(*)[3]>(lib_malloc(size_t(n) * 3 * sizeof(double))) : nullptr;
    if (!seeds || (n > 0 && !points))
    {
        shvec_free(seeds);
        lib_free(points);
        return false;
    }
    // From here the body owns the seeds, while points is still local and has to be freed if a read
    // fails in the loop.
    g->seeds = seeds;
    double largest = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        double v[3];
        if (!in.f64s(v, 3))
        {
            lib_free(points);
            return fail(29, "the patch points end early");
        }
        points[i][0] = v[0], points[i][1] = v[1], points[i][2] = 0;
        seeds[i] = v[2];
        if (std::isfinite(v[2]))
            largest = std::max(largest, std::fabs(v[2]));
    }
    // The tolerance from the image is replaced by the largest finite seed in absolute value: 0.2,
    // -0.5 and a NaN give 0.5.
    g->tol = largest;
    // The points pass to the tree and are not freed here. With no points the tree stays null,
    // which body_storable counts as zero.
    return n == 0 || (g->tree = bbox_tree_create(points, n)) != nullptr;
}

bool read_meshed(uint32_t code, byte_source& in, int32_t depth, void* p)
{
    if (code == 33)
    {
        int32_t head[2];
        if (!in.i32(&head[0]) || !in.i32(&head[1]))
            return fail(code, "the body ends early");
        if (head[0] < 0 || head[0] > 4)
            return fail(code, "a chunk of other than 0 to 4 curves");
        // The count is stored before the curves are read. Slots not reached yet are null, because
        // the body was allocated zeroed.
        field<int32_t>(p, 32) = head[0];
        field<int32_t>(p, 36) = head[1];
        for (int32_t i = 0; i < head[0]; ++i)
            if (!(field<cedge*>(p, 8 * size_t(i)) = read_curve(in, depth)))
                return fail(code, "a curve cannot be read");
        if (!(field<tri_mesh*>(p, 40) = off_read_mesh_from(in, depth + 1)))
            return fail(code, "the chunk mesh cannot be read");
        return in.f64s(&field<double>(p, 48), 12) || fail(code, "the frame ends early");
    }
    const size_t size = typed_data_size(code);
    if (!in.bytes(p, size))
        return fail(code, "the body ends early");
    int words[8];
    // Clears the pointer words of the image for codes 27 and 39 before the first read that can
    // fail.
    for (int i = 0, n = typed_data_pointer_words(code, words); i < n; ++i)
        field<void*>(p, size_t(words[i])) = nullptr;
    if (code == 27)
    {
        if (!(field<tri_mesh*>(p, 0) = off_read_mesh_from(in, depth + 1)))
            return fail(code, "the mesh cannot be read");
        int32_t n;
        if (!in.i32(&n) || n < 0 || !in.fits(uint64_t(n), 4))
            return fail(code, "a list count that does not fit the stream");
        auto lists = static_cast<int32_t**>(shvec_new(uint64_t(n), sizeof(int32_t*)));
        if (!lists)
            return false;
        // The list is cleared before it is attached, since a later list may fail to read and the
        // rest must then be null.
        std::fill(lists, lists + n, nullptr);
        field<int32_t**>(p, 128) = lists;
        for (int32_t i = 0; i < n; ++i)
        {
            int32_t k;
            if (!in.i32(&k) || k < 0 || !in.fits(uint64_t(k), 4))
                return fail(code, "a list that does not fit the stream");
            if (!(lists[i] = static_cast<int32_t*>(shvec_new(uint64_t(k), sizeof(int32_t)))))
                return false;
            for (int32_t j = 0; j < k; ++j)
                if (!in.i32(&lists[i][j]))
                    return fail(code, "a list ends early");
        }
        return true;
    }
    // Code 39: the polynomial, the points and their tree, the meshes with a
    // point search over each one's surface, and three curves.
    if (!read_poly(in, &field<void*>(p, 0)))
        return false;
    int32_t n;
    if (!in.i32(&n) || n < 0 || !in.fits(uint64_t(n), 24))
        return fail(code, "a point count that does not fit the stream");
    if (n > 0)
    {
        auto points = static_cast<double(*)[3]>(lib_malloc(size_t(n) * sizeof(double[3])));
        if (!points)
            return false;
        // The array belongs to the body as soon as it exists, so the error returns below need not
        // free it.
        field<void*>(p, 8) = points;
        if (!in.f64s(&points[0][0], 3 * uint64_t(n)))
            return fail(code, "the points end early");
        // The tree keeps a copy of its own.
        auto copy = static_cast<double(*)[3]>(lib_malloc(size_t(n) * sizeof(double[3])));
        if (!copy)
            return false;
        std::memcpy(copy, points, size_t(n) * sizeof(double[3]));
        if (!(field<bbox_tree*>(p, 16) = bbox_tree_create(copy, n)))
            return false;
    }
    auto meshes = off_read_vector_from(in, depth + 1);
    if (!(field<tri_mesh**>(p, 24) = meshes))
        return fail(code, "the meshes cannot be read");
    const uint64_t nm = hvec_size(meshes);
    if (nm > 0)
    {
        auto searches = static_cast<mesh_search**>(lib_calloc(size_t(nm), sizeof(mesh_search*)));
        if (!searches)
            return false;
        // The table has one slot per mesh and the indices agree; a mesh that is null or has no
        // surface keeps a null search.
        field<mesh_search**>(p, 32) = searches;
        for (uint64_t i = 0; i < nm; ++i)
            if (meshes[i] && meshes[i]->sfcdata &&
                !(searches[i] = mesh_search_new(2, reinterpret_cast<const typed_data*>(meshes[i]->sfcdata), 0)))
                return false;
    }
    for (size_t at : {40, 48, 56})
        if (!(field<cedge*>(p, at) = read_curve(in, depth)))
            return fail(code, "a curve cannot be read");
    return true;
}

bool read_body_into(uint32_t code, byte_source& in, int32_t depth, void* p)
{
    if (code == 27 || code == 33 || code == 39)
        return read_meshed(code, in, depth, p);
    if (code == 29)
        return read_patch_grid(in, p);
    if (code == 10)
        return read_bspline_surface(in, p);
    if (code == 38)
        return read_curve_lists(in, depth, p);
    // The body p must arrive zeroed and already attached to the caller's payload, because a false
    // return here leaves it half filled.
    const size_t size = typed_data_size(code);
    if (!in.bytes(p, size))
        return fail(code, "the body ends early");
    // Every pointer word of the image is replaced by what follows it.
    auto presence = [&](size_t offset) { return field<uint64_t>(p, offset) != 0; };
    bool fourth = false, cache = false;
    if (code == 30 || code == 32)
        fourth = presence(24), cache = presence(128);
    int words[8];
    for (int i = 0, n = typed_data_pointer_words(code, words); i < n; ++i)
        field<void*>(p, size_t(words[i])) = nullptr;
    if (code == 9)
    {
        auto list = static_cast<void**>(hvec_new(4, sizeof(void*)));
        if (!list)
            return false;
        std::memset(static_cast<void*>(list), 0, 4 * sizeof(void*));
        field<void**>(p, 136) = list;
        for (int i = 0; i < 4; ++i)
            if (!(list[i] = read_vector(in, code)))
                return false;
        return true;
    }
    // Covers codes 18, 19 and 36. The list is zeroed and attached before its arrays are read, so a
    // failure leaves just the arrays that arrived.
    if (const int n = vector_list_length(code))
    {
        auto list = static_cast<void**>(hvec_new(uint64_t(n), sizeof(void*)));
        if (!list)
            return false;
        std::memset(static_cast<void*>(list), 0, size_t(n) * sizeof(void*));
        field<void**>(p, 0) = list;
        for (int i = 0; i < n; ++i)
            if (!(list[i] = read_vector(in, code)))
                return false;
        return true;
    }
    if (code == 20)
        return (field<void*>(p, 0) = read_vector(in, code)) != nullptr;
    if (code == 31)
    {
        const int32_t cols = field<int32_t>(p, 24), rows = field<int32_t>(p, 28);
        // Rows without columns (or the reverse) would allocate and write
        // rows that the stream never holds.
        if (cols < 0 || rows < 0 || (rows == 0) != (cols == 0) || !in.fits(3 * uint64_t(rows) * uint64_t(cols), 8))
            return fail(code, "grid counts that do not fit the stream");
        for (int g = 0; rows > 0 && g < 3; ++g)
        {
            auto grid = reinterpret_cast<double**>(alloc_2d(uint64_t(rows), uint64_t(cols), sizeof(double)));
            if (!grid)
                return false;
            field<double**>(p, 8 * size_t(g)) = grid;
            for (int32_t r = 0; r < rows; ++r)
                if (!in.f64s(grid[r], uint64_t(cols)))
                    return fail(code, "a grid ends early");
        }
        return true;
    }
    if (image_only(code))
        return true;
    // Codes 30 and 32 take the last branch, three curves plus one when the presence word was set.
    // The curves fill consecutive words from offset 0, as curves_of lists them.
    const int curves = code == 17 || code == 22 ? 1 : code == 28 || code == 34 || code == 37 ? 2 : 3 + fourth;
    for (int i = 0; i < curves; ++i)
        if (!(field<cedge*>(p, 8 * size_t(i)) = read_curve(in, depth)))
            return fail(code, "a curve cannot be read");
    if (cache)
    {
        if (!in.fits(loft_cache_doubles, 8))
            return fail(code, "the section cache ends early");
        auto block = static_cast<double*>(lib_malloc(loft_cache_doubles * sizeof(double)));
        if (!block)
            return false;
        field<double*>(p, 128) = block;
        // All 100 numbers are read for either loft, including the zeros that pad the shorter
        // cache.
        return in.f64s(block, loft_cache_doubles) || fail(code, "the section cache ends early");
    }
    return true;
}

// Names each code from 0 to 39 at present. A code missing here is refused before its body is
// touched.
bool readable(uint32_t code)
{
    return code == 1 || code == 9 || code == 10 || code == 14 || code == 25 || code == 26 || code == 29 || code == 38 ||
           no_body(code) || image_only(code) || vector_list_length(code) || code == 17 || code == 20 ||
           code == 21 || code == 22 || code == 23 || code == 28 || (code >= 30 && code <= 32 && code != 31) ||
           code == 31 || code == 34 || code == 37 || code == 27 || code == 33 || code == 39;
}
} // namespace

int32_t typed_data_block_storable(const sfcdata* s)
{
    if (!s)
        return 0;
    // The check starts at depth 0 whatever surrounds the record, so nesting is counted from this
    // surface inwards.
    return body_storable(s->code, s->payload, 0) ? 1 : 0;
}

int32_t typed_data_body_storable(uint32_t code, const void* payload)
{
    // Just the low 16 bits select the body, so a word with the version in its upper half can be
    // passed as it is.
    return body_storable(code & 0xffff, payload, 0) ? 1 : 0;
}

int32_t write_typed_data_body(uint32_t code, const void* payload, byte_sink& out)
{
    // Some bodies return true without asking the sink, so its state is tested here as well.
    return write_body(code & 0xffff, payload, out) && out.ok() ? 0 : -1;
}

int32_t write_typed_data_binary(const sfcdata* s, byte_sink& out)
{
    // The whole record is checked before the first byte goes out, so a refused surface leaves the
    // sink as it was.
    if (!typed_data_block_storable(s))
        return -1;
    // Code in the low half, version in the high half: code 10 with version 6 gives 0x0006000A.
    out.u32(uint32_t(s->code) | uint32_t(s->version) << 16);
    if (write_typed_data_body(s->code, s->payload, out) != 0)
        return -1;
    out.i32(s->nsub[0]);
    out.i32(s->nsub[1]);
    // Each setting appears from a certain version on, and the reader applies the same thresholds
    // in the same order. Writing one outside its version would shift all that follows.
    if (s->version >= 3)
        out.i32(s->nsub[2]);
    if (s->version >= 4)
        out.i32(s->chunk_mode);
    if (s->version >= 5)
    {
        const uint64_t n = s->vertex_uv ? hvec_size(s->vertex_uv) : 0;
        out.i32(int32_t(n));
        if (n > 0)
            out.f64s(&s->vertex_uv[0][0], 2 * n);
    }
    if (s->version >= 6)
        out.i32(s->implicit);
    return out.ok() ? 0 : -1;
}

bool read_typed_data_body(uint32_t code, byte_source& in, int32_t depth, void** payload)
{
    *payload = nullptr;
    // Counts the levels of wrapped bodies, curves and meshes together, which bounds the recursion
    // that the stream can cause.
    if (depth > max_block_depth)
        return fail(code, "surfaces nested more than 16 deep");
    if (code > max_code || !readable(code))
        return fail(code, "this body cannot be read yet");
    if (no_body(code))
        return true;
    if (code == 21)
        return read_poly(in, payload);
    const size_t size = typed_data_size(code);
    if (code == 25 || code == 26)
    {
        int32_t n;
        if (!in.i32(&n))
            return fail(code, "the item count ends early");
        // An item needs at least three array headers of 32 bytes, so 96 bytes per item must
        // remain.
        if (n < 0 || !in.fits(uint64_t(n), 3 * 32))
            return fail(code, "an item count that does not fit the stream");
        auto items = static_cast<void**>(hvec_new(uint64_t(n), sizeof(void*)));
        if (!items)
            return false;
        std::memset(static_cast<void*>(items), 0, size_t(n) * sizeof(void*));
        *payload = items;
        for (int32_t i = 0; i < n; ++i)
        {
            auto item = static_cast<void**>(hvec_new(3, sizeof(void*)));
            if (!item)
                return false;
            std::memset(static_cast<void*>(item), 0, 3 * sizeof(void*));
            // The item is attached with its slots cleared before its arrays are read. After a
            // failure the caller finds the finished arrays and nulls in *payload.
            items[i] = item;
            for (int k = 0; k < 3; ++k)
                if (!(item[k] = read_vector(in, code)))
                    return false;
        }
        return true;
    }
    if (code == 14)
    {
        // The entries themselves are not stored: the record has no body.
        int32_t entries;
        if (!in.i32(&entries) || entries < 0)
            return fail(code, "a bad entry count");
        return true;
    }
    if (code == 1)
    {
        int32_t head[2];
        if (!in.i32(&head[0]) || !in.i32(&head[1]))
            return fail(code, "the body ends early");
        // The limit is tested on the raw count before any allocation, since this count alone
        // decides how much memory generate_arrays asks for.
        if (head[1] > max_generated_count)
            return fail(code, "more generated values than a block holds");
        void* p = lib_calloc(1, size);
        if (!p)
            return false;
        *payload = p;
        std::memcpy(p, head, sizeof(head));
        return generate_arrays(p);
    }
    // A chunk's body is shorter in the stream than in memory.
    if (code != 33 && !in.fits(1, size))
        return fail(code, "the body ends early");
    // The body starts zeroed, so pointers that reading has not reached are null if it stops early.
    // Once *payload is set, the caller releases it whatever is returned.
    void* p = lib_calloc(1, size);
    if (!p)
        return false;
    *payload = p;
    if (code == 23)
    {
        if (!in.bytes(p, 24))
            return fail(code, "the body ends early");
        field<void*>(p, 8) = nullptr;
        const uint32_t base = uint32_t(field<int32_t>(p, 0)) & 0xffff;
        void* base_body = nullptr;
        const bool ok = read_typed_data_body(base, in, depth + 1, &base_body);
        // The inner body is attached before ok is returned, so a partly read one is released
        // together with its wrapper.
        field<void*>(p, 8) = base_body;
        return ok;
    }
    return read_body_into(code, in, depth, p);
}

sfcdata* read_binary_cedge_data(byte_source& in, int32_t depth)
{
    uint32_t word;
    if (!in.u32(&word))
    {
        print_warning("read_binary_cedge_data(): the stream ends before a surface\n");
        return nullptr;
    }
    const uint32_t code = word & 0xffff;
    if (code > max_code)
    {
        print_warning("read_binary_cedge_data(): unknown surface code %u\n", code);
        return nullptr;
    }
    auto s = static_cast<sfcdata*>(lib_calloc(1, sizeof(sfcdata)));
    if (!s)
        return nullptr;
    s->code = uint16_t(code);
    s->version = uint16_t(word >> 16);
    void* body = nullptr;
    const bool ok = read_typed_data_body(code, in, depth, &body);
    // Attached before the result is considered, so sfcdata_free below also releases a body that
    // was read in part.
    s->payload = body;
    bool settings = ok && in.i32(&s->nsub[0]) && in.i32(&s->nsub[1]);
    // Versions below 3 do not store a third count and take the second: 8 and 12 give 12 for the
    // third. Versions below 4 keep the chunk mode 2 set next.
    s->nsub[2] = s->nsub[1];
    s->chunk_mode = 2;
    if (settings && s->version >= 3)
        settings = in.i32(&s->nsub[2]);
    if (settings && s->version >= 4)
        settings = in.i32(&s->chunk_mode);
    if (settings && s->version >= 5)
    {
        int32_t n;
        // A pair takes 16 bytes. A count of 0 is valid and leaves the table null, which the writer
        // turns into 0 again.
        settings = in.i32(&n) && n >= 0 && in.fits(uint64_t(n), 16);
        if (settings && n > 0)
        {
            s->vertex_uv = static_cast<double(*)[2]>(hvec_new(uint64_t(n), 2 * sizeof(double)));
            settings = s->vertex_uv && in.f64s(&s->vertex_uv[0][0], 2 * uint64_t(n));
        }
    }
    if (settings && s->version >= 6)
        settings = in.i32(&s->implicit);
    if (!settings)
    {
        // A failed body read has already been dealt with, so this message is kept for the
        // settings.
        if (ok)
            fail(code, "the settings end early or do not fit the stream");
        sfcdata_free(s);
        return nullptr;
    }
    return s;
}
