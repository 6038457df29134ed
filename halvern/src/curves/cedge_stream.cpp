#include "curves/cedge_stream.h"

#include "curves/cedge.h"
#include "curves/cedge_function_registry.h"
#include "curves/iges_bspline_curve.h"
#include "curves/planar_curve_on_surface.h"
#include "curves/typed_data.h"
#include "runtime/alloc.h"
#include "runtime/byte_stream.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "surfaces/typed_data_block.h"

#include <cstring>

namespace
{
constexpr uint64_t record_bytes = 200;
constexpr int max_function_name = 255;
// Evaluators a FUNCTION segment may name: the point and its derivatives.
constexpr int32_t max_function_evaluators = 16;
constexpr uint32_t max_surface_code = 39;

// The table of each word of a FUNCTION segment's data after its
// evaluators, in the order the stream names them.
constexpr cedge_function_table function_data_tables[4] = {FN_TABLE_FREE, FN_TABLE_COPY, FN_TABLE_READ,
                                                            FN_TABLE_WRITE};

cedge_function_table function_word_table(int32_t word, int32_t n)
{
    return word < n ? FN_TABLE_EVAL : function_data_tables[word - n];
}

// The tags that stand for the four pointer fields in a record.
struct record_tags
{
    uint64_t data = 0, sfcdata = 0, xform = 0, pre_xform = 0;
};

uint64_t surface_list_size(const cedge& seg)
{
    return seg.sfcdata ? shvec_size(seg.sfcdata) : 0;
}

void encode_record(const cedge& s, const record_tags& tags, unsigned char* b)
{
    for (int k = 0; k < 3; ++k)
    {
        le_put_f64(b + 8 * k, s.p0[k]);
        le_put_f64(b + 24 + 8 * k, s.p1[k]);
        le_put_f64(b + 48 + 8 * k, s.t0[k]);
        le_put_f64(b + 72 + 8 * k, s.t1[k]);
    }
    le_put_f64(b + 96, 0); // arclen: a cache, never stored
    le_put_u64(b + 104, tags.data);
    le_put_u64(b + 112, tags.sfcdata);
    le_put_u64(b + 120, tags.xform);
    le_put_u64(b + 128, tags.pre_xform);
    le_put_f64(b + 136, s.z_value);
    le_put_f64(b + 144, s.t_start);
    le_put_f64(b + 152, s.t_end);
    le_put_f64(b + 160, 0); // param_len
    le_put_u32(b + 168, uint32_t(s.last));
    le_put_u32(b + 172, uint32_t(s.idx));
    le_put_u32(b + 176, uint32_t(s.reserved0));
    le_put_u32(b + 180, uint32_t(s.n));
    le_put_u32(b + 184, 0); // arclen_panels
    b[188] = s.type;
    b[189] = s.planar;
    b[190] = s.comp;
    b[191] = s.sfcdata_shared;
    b[192] = s.knot_span;
    b[193] = s.fixed_z;
    std::memcpy(b + 194, s.reserved1, 6);
}

void decode_record(const unsigned char* b, cedge& s, record_tags& tags)
{
    s = cedge{};
    for (int k = 0; k < 3; ++k)
    {
        s.p0[k] = le_f64(b + 8 * k);
        s.p1[k] = le_f64(b + 24 + 8 * k);
        s.t0[k] = le_f64(b + 48 + 8 * k);
        s.t1[k] = le_f64(b + 72 + 8 * k);
    }
    tags.data = le_u64(b + 104);
    tags.sfcdata = le_u64(b + 112);
    tags.xform = le_u64(b + 120);
    tags.pre_xform = le_u64(b + 128);
    s.z_value = le_f64(b + 136);
    s.t_start = le_f64(b + 144);
    s.t_end = le_f64(b + 152);
    s.last = int32_t(le_u32(b + 168));
    s.idx = int32_t(le_u32(b + 172));
    s.reserved0 = int32_t(le_u32(b + 176));
    s.n = int32_t(le_u32(b + 180));
    s.type = b[188];
    s.planar = b[189];
    s.comp = b[190];
    s.sfcdata_shared = b[191];
    s.knot_span = b[192];
    s.fixed_z = b[193];
    std::memcpy(s.reserved1, b + 194, 6);
}

// The B-spline record of segment 0 has every part the block carries.
bool bspline_complete(const cedge& s)
{
    auto d = static_cast<const cedge_bspline_data*>(s.data);
    const iges_bspline_curve* c = d ? d->curve : nullptr;
    return c && c->K >= 0 && c->M >= 0 && c->knots && c->ctrl && d->span_table;
}

bool implicit_complete(const cedge& s)
{
    auto d = static_cast<const implicit_poly_data*>(s.data);
    return s.n >= 1 && d->p && hvec_size(d->p) == uint64_t(s.n) && d->m >= 0 && (d->m == 0 || d->samples);
}

// Every callback of a FUNCTION segment must have a registered name.
bool function_storable(const cedge& s)
{
    if (!s.data)
        return true;
    if (s.n < 1 || s.n > max_function_evaluators)
    {
        print_warning("cedge_write(): a FUNCTION segment with %d evaluators\n", s.n);
        return false;
    }
    void* const* slots = static_cast<void* const*>(s.data);
    for (int32_t w = 0; w < s.n + 4; ++w)
        if (!cedge_function_name(function_word_table(w, s.n), slots[w]))
        {
            print_warning("cedge_write(): can't find function in %s[]\n",
                          cedge_function_list_name(function_word_table(w, s.n)));
            return false;
        }
    // The plane curve's mesh goes in the binary mesh form after its record.
    if (slots[s.n + FN_DATA_WRITE] == reinterpret_cast<void*>(planar_curve_on_surface_data_write) &&
        !planar_curve_on_surface_data_storable(slots[s.n + FN_DATA]))
    {
        print_warning("cedge_write(): a plane curve whose mesh cannot be stored\n");
        return false;
    }
    return true;
}

// An INTERSECTION segment's surfaces: none, or two or three that can each be
// written.
bool surface_list_storable(const cedge& s)
{
    const uint64_t n = surface_list_size(s);
    if (n == 0)
        return true;
    if (n != 2 && n != 3)
        return false;
    for (uint64_t k = 0; k < n; ++k)
    {
        const typed_data* t = cedge_surface_list(&s)[k];
        if (!t || !typed_data_body_storable(t->code_word, t->payload))
            return false;
    }
    return true;
}

bool refuse(const char* why, int32_t seg)
{
    print_warning("cedge_write(): segment %d: %s\n", seg, why);
    return false;
}

bool segment_storable(const cedge* head, int32_t i, bool shared)
{
    const cedge& s = head[i];
    if (s.last != head->last || s.idx != i)
        return refuse("its indices do not match the cedge", i);
    if (s.type > SEG_BSPLINE)
        return refuse("unknown type", i);
    if (s.type == SEG_FUNCTION && !function_storable(s))
        return false;
    if (s.type == SEG_BSPLINE && i == 0 && s.data && !bspline_complete(s))
        return refuse("the B-spline record is incomplete", i);
    // The head's B-spline record serves the run of B-spline segments that
    // starts at the head, as copies share it.
    if (s.type == SEG_BSPLINE && i > 0 && (head[i - 1].type != SEG_BSPLINE || s.data != head->data))
        return refuse("a B-spline segment outside the head's run", i);
    if (s.type == SEG_IMPLICIT_POLY && s.data && !implicit_complete(s))
        return refuse("the implicit polynomial does not have n coefficients", i);
    if (s.type == SEG_INTERSECTION && !surface_list_storable(s))
        return refuse("its INTERSECTION surface list cannot be stored", i);
    if (s.type != SEG_INTERSECTION && s.sfcdata && !shared &&
        !typed_data_block_storable(static_cast<const sfcdata*>(s.sfcdata)))
        return refuse("its surface cannot be stored", i);
    return true;
}

bool write_definition(const cedge& s, int32_t i, byte_sink& out)
{
    if (!s.data)
        return true;
    switch (s.type)
    {
    case SEG_LIN:
    case SEG_OFFSET:
        return true;
    case SEG_BSPLINE:
    {
        if (i != 0)
            return true;
        auto d = static_cast<const cedge_bspline_data*>(s.data);
        const iges_bspline_curve& c = *d->curve;
        for (int32_t v : {c.K, c.M, c.PROP1, c.PROP2, c.PROP3, c.PROP4})
            out.i32(v);
        out.f64s(c.knots, uint64_t(c.K) + c.M + 2);
        out.f64s(&c.ctrl[0][0], 4 * (uint64_t(c.K) + 1));
        out.f64s(c.extra, 3);
        const uint64_t rows = (uint64_t(c.K) + 1) * (uint64_t(c.M) + 1);
        for (uint64_t r = 0; r < rows; ++r)
            out.f64s(d->span_table[r], uint64_t(c.M) + 1);
        return true;
    }
    case SEG_FUNCTION:
    {
        void* const* slots = static_cast<void* const*>(s.data);
        for (int32_t w = 0; w < s.n + 4; ++w)
        {
            const char* name = cedge_function_name(function_word_table(w, s.n), slots[w]);
            out.bytes(name, std::strlen(name));
            out.u8('+');
        }
        if (!slots[s.n + FN_DATA])
        {
            out.i32(0);
            return true;
        }
        const auto write = reinterpret_cast<cedge_fn_data_write>(slots[s.n + FN_DATA_WRITE]);
        return write(out, slots[s.n + FN_DATA]) == 0;
    }
    case SEG_IMPLICIT_POLY:
    {
        auto d = static_cast<const implicit_poly_data*>(s.data);
        const hvec_header* h = hvec_header_of(d->p);
        out.i32(int32_t(h->extra1));
        out.i32(int32_t(h->extra2));
        out.f64s(d->p, h->count);
        out.f64(d->param);
        out.f64(d->scale);
        out.i32(d->m);
        if (d->m > 0)
            out.f64s(&d->samples[0][0], 2 * uint64_t(d->m));
        return true;
    }
    default:
    {
        const int64_t count = cedge_seg_data_count(&s);
        if (count > 0)
            out.f64s(static_cast<const double*>(s.data), uint64_t(count));
        return true;
    }
    }
}

bool fail(const char* why, int32_t seg)
{
    print_warning("cedge_read(): segment %d: %s\n", seg, why);
    return false;
}

bool read_bspline(cedge& s, byte_source& in)
{
    int32_t v[6];
    for (int32_t& x : v)
        if (!in.i32(&x))
            return fail("the B-spline block ends early", 0);
    const int32_t K = v[0], M = v[1];
    if (K < 0 || M < 0)
        return fail("negative B-spline counts", 0);
    const uint64_t knots = uint64_t(K) + uint64_t(M) + 2, points = uint64_t(K) + 1;
    const uint64_t rows = points * (uint64_t(M) + 1), cols = uint64_t(M) + 1;
    if (!in.fits(knots + 4 * points + 3, 8) || !in.fits(rows, 8 * cols) ||
        rows * cols >= max_array_elements)
        return fail("B-spline counts larger than the stream", 0);
    auto d = static_cast<cedge_bspline_data*>(lib_calloc(1, sizeof(cedge_bspline_data)));
    if (!d)
        return false;
    s.data = d;
    auto c = static_cast<iges_bspline_curve*>(lib_calloc(1, sizeof(iges_bspline_curve)));
    if (!c)
        return false;
    d->curve = c;
    c->K = K, c->M = M, c->PROP1 = v[2], c->PROP2 = v[3], c->PROP3 = v[4], c->PROP4 = v[5];
    c->knots = static_cast<double*>(lib_malloc(knots * sizeof(double)));
    c->ctrl = static_cast<double(*)[4]>(lib_malloc(points * 4 * sizeof(double)));
    if (!c->knots || !c->ctrl || !in.f64s(c->knots, knots) || !in.f64s(&c->ctrl[0][0], 4 * points) ||
        !in.f64s(c->extra, 3))
        return fail("the B-spline block ends early", 0);
    d->span_table = reinterpret_cast<double**>(alloc_2d(rows, cols, sizeof(double)));
    if (!d->span_table || !in.f64s(d->span_table[0], rows * cols))
        return fail("the B-spline block ends early", 0);
    return true;
}

bool read_implicit(cedge& s, int32_t i, byte_source& in)
{
    if (s.n < 1)
        return fail("an implicit polynomial without coefficients", i);
    int32_t a, b;
    if (!in.i32(&a) || !in.i32(&b) || !in.fits(uint64_t(s.n) + 2, 8))
        return fail("the implicit polynomial ends early", i);
    auto d = static_cast<implicit_poly_data*>(lib_calloc(1, sizeof(implicit_poly_data)));
    if (!d)
        return false;
    s.data = d;
    if (!(d->p = static_cast<double*>(hvec_new(uint64_t(s.n), sizeof(double)))))
        return false;
    hvec_header_of(d->p)->extra1 = a;
    hvec_header_of(d->p)->extra2 = b;
    if (!in.f64s(d->p, uint64_t(s.n)) || !in.f64(&d->param) || !in.f64(&d->scale) || !in.i32(&d->m))
        return fail("the implicit polynomial ends early", i);
    if (d->m < 0 || !in.fits(uint64_t(d->m), 16))
        return fail("a sample count that does not fit the stream", i);
    if (d->m > 0 && !(d->samples = static_cast<double(*)[2]>(lib_malloc(uint64_t(d->m) * 16))))
        return false;
    return d->m == 0 || in.f64s(&d->samples[0][0], 2 * uint64_t(d->m)) ||
           fail("the samples end early", i);
}

// A FUNCTION name: up to 255 characters before the "+" that ends it.
bool read_function_name(byte_source& in, int32_t i, char (&name)[max_function_name + 1])
{
    for (int k = 0; k <= max_function_name; ++k)
    {
        uint8_t c;
        if (!in.u8(&c))
            return fail("a FUNCTION name ends early", i);
        if (c == '+')
        {
            name[k] = 0;
            return true;
        }
        name[k] = char(c);
    }
    return fail("a FUNCTION name longer than 255 characters", i);
}

// The callbacks by their names, then the private data through the read
// callback.
bool read_function(cedge& s, int32_t i, byte_source& in, int32_t depth)
{
    if (s.n < 1 || s.n > max_function_evaluators)
        return fail("a FUNCTION segment without a usable evaluator count", i);
    auto slots = static_cast<void**>(lib_calloc(size_t(s.n) + 5, sizeof(void*)));
    if (!slots)
        return false;
    s.data = slots;
    char name[max_function_name + 1];
    for (int32_t w = 0; w < s.n + 4; ++w)
    {
        if (!read_function_name(in, i, name))
            return false;
        const cedge_function_table table = function_word_table(w, s.n);
        if (!(slots[w] = cedge_function_lookup(table, name)))
        {
            print_warning("cedge_read(): can't find string in %s[]\n", cedge_function_strings_name(table));
            return false;
        }
    }
    int32_t size;
    if (!in.i32(&size))
        return fail("the FUNCTION data ends early", i);
    if (size < 0 || !in.fits(uint64_t(size), 1))
        return fail("a FUNCTION data size that does not fit the stream", i);
    if (size == 0)
        return true;
    void* buffer = lib_calloc(1, size_t(size));
    if (!buffer)
        return false;
    if (reinterpret_cast<cedge_fn_data_read>(slots[s.n + FN_DATA_READ])(in, buffer, size, depth) != 0)
    {
        lib_free(buffer);
        return fail("the FUNCTION data cannot be read", i);
    }
    slots[s.n + FN_DATA] = buffer;
    return true;
}

bool read_definition(cedge* head, int32_t i, const record_tags& tags, byte_source& in, int32_t depth)
{
    cedge& s = head[i];
    switch (s.type)
    {
    case SEG_LIN:
    case SEG_OFFSET:
        return true;
    case SEG_BSPLINE:
        if (i > 0)
        {
            if (head[i - 1].type != SEG_BSPLINE)
                return fail("a B-spline segment outside the head's run", i);
            s.data = head->data;
            return true;
        }
        return !tags.data || read_bspline(s, in);
    case SEG_IMPLICIT_POLY:
        return !tags.data || read_implicit(s, i, in);
    case SEG_FUNCTION:
        return !tags.data || read_function(s, i, in, depth);
    default:
    {
        const int64_t count = cedge_seg_data_count(&s);
        if (!tags.data || count <= 0)
            return true;
        if (!in.fits(uint64_t(count), 8))
            return fail("a data count larger than the stream", i);
        if (!(s.data = lib_malloc(uint64_t(count) * sizeof(double))))
            return false;
        return in.f64s(static_cast<double*>(s.data), uint64_t(count)) || fail("the data ends early", i);
    }
    }
}

bool read_map(double** slot, uint64_t tag, byte_source& in, int32_t i)
{
    if (!tag)
        return true;
    if (!in.fits(12, 8))
        return fail("an affine map ends early", i);
    if (!(*slot = static_cast<double*>(lib_malloc(12 * sizeof(double)))))
        return false;
    return in.f64s(*slot, 12);
}

struct tagged_record
{
    uint64_t tag;
    void* record;
};

// The surfaces of an INTERSECTION segment, each a code word and its body;
// the segment owns all of them, the third included.
bool read_surface_list(cedge& s, int32_t i, int32_t count, byte_source& in, int32_t depth)
{
    if (!in.fits(uint64_t(count), 4))
        return fail("the surface list ends early", i);
    auto list = static_cast<typed_data**>(shvec_new(uint64_t(count), sizeof(typed_data*)));
    if (!list)
        return false;
    shvec_set_size(list, 0);
    s.sfcdata = list;
    s.sfcdata_shared = 0;
    for (int32_t k = 0; k < count; ++k)
    {
        uint32_t word;
        if (!in.u32(&word))
            return fail("the surface list ends early", i);
        if ((word & 0xffff) > max_surface_code)
            return fail("an unknown surface code in its list", i);
        auto t = static_cast<typed_data*>(lib_calloc(1, sizeof(typed_data)));
        if (!t)
            return false;
        t->code_word = word;
        list[k] = t;
        shvec_set_size(list, uint64_t(k) + 1);
        if (!read_typed_data_body(word & 0xffff, in, depth + 1, &t->payload))
            return fail("a surface of its list cannot be read", i);
    }
    return true;
}

bool read_surfaces(cedge* head, int32_t i, const record_tags& tags, byte_source& in, tagged_record* seen,
                   int32_t depth)
{
    cedge& s = head[i];
    if (s.type == SEG_INTERSECTION)
    {
        // The writer stores the count of every INTERSECTION segment, so it is
        // read for every one, whatever its tag.
        int32_t count;
        if (!in.i32(&count))
            return fail("the surface list ends early", i);
        if (count == 0)
            return true;
        if (count != 2 && count != 3)
            return fail("an INTERSECTION segment holds two or three surfaces", i);
        return read_surface_list(s, i, count, in, depth);
    }
    if (!tags.sfcdata)
        return true;
    // A surface in the stream is owned by the cedge read: a borrowed one is
    // never written.
    if (head->sfcdata_shared)
        return fail("a borrowed surface stored with the curve", i);
    s.sfcdata_shared = 0;
    // A tag seen before names the record read with it.
    for (int32_t j = 0; j < i; ++j)
        if (seen[j].tag == tags.sfcdata)
        {
            s.sfcdata = seen[j].record;
            return true;
        }
    s.sfcdata = read_binary_cedge_data(in, depth + 1);
    seen[i] = {tags.sfcdata, s.sfcdata};
    return s.sfcdata != nullptr || fail("its surface cannot be read", i);
}

// Records shared between segments of a cedge whose segments hold several
// records, or that has INTERSECTION segments, would be released twice: such
// a stream is refused.
bool sharing_consistent(cedge* head, int32_t count)
{
    if (!cedge_has_distinct_sfcdata(head) && !cedge_has_intersection(head))
        return true;
    bool ok = true;
    for (int32_t i = 0; i < count; ++i)
        for (int32_t j = 0; j < i && head[i].sfcdata; ++j)
            if (head[j].sfcdata == head[i].sfcdata && head[i].type != SEG_INTERSECTION)
            {
                head[i].sfcdata = nullptr;
                ok = false;
            }
    return ok || fail("a surface shared among segments that hold others", 0);
}

// Releases a cedge whose reading stopped at segment `done` (its data may
// be partly built).
void release_partial(cedge* head, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        head[i].last = count - 1;
        head[i].idx = i;
        if (head[i].type > SEG_BSPLINE)
            head[i].type = SEG_LIN;
    }
    cedge_free(head);
}

// A record the segments share is written with the first segment naming it.
bool written_before(const cedge* head, int32_t i, bool distinct)
{
    for (int32_t j = 0; !distinct && j < i; ++j)
        if (head[j].type != SEG_INTERSECTION && head[j].sfcdata == head[i].sfcdata)
            return true;
    return false;
}
} // namespace

int32_t cedge_stream_storable(const cedge* head)
{
    if (!head || head->idx != 0 || head->last < 0)
    {
        print_warning("cedge_write(): not the head of a cedge\n");
        return 0;
    }
    for (int32_t i = 0; i <= head->last; ++i)
        if (!segment_storable(head, i, head->sfcdata_shared != 0))
            return 0;
    return 1;
}

int32_t cedge_write_to(const cedge* head, byte_sink& out)
{
    if (!cedge_stream_storable(head))
        return -1;
    const bool shared = head->sfcdata_shared != 0;
    const bool distinct = cedge_has_distinct_sfcdata(head);
    for (int32_t i = 0; i <= head->last; ++i)
    {
        const cedge& s = head[i];
        record_tags tags;
        tags.data = s.data ? 1 : 0;
        tags.xform = s.xform ? 1 : 0;
        tags.pre_xform = s.pre_xform ? 1 : 0;
        const bool tagged = s.type == SEG_INTERSECTION ? surface_list_size(s) > 0 : s.sfcdata && !shared;
        tags.sfcdata = !tagged ? 0 : distinct ? uint64_t(i) + 1 : 1;
        unsigned char record[record_bytes];
        encode_record(s, tags, record);
        out.bytes(record, record_bytes);
        if (!write_definition(s, i, out))
            return -1;
        if (s.type == SEG_INTERSECTION)
        {
            const uint64_t n = surface_list_size(s);
            out.i32(int32_t(n));
            for (uint64_t k = 0; k < n; ++k)
            {
                const typed_data* t = cedge_surface_list(&s)[k];
                out.u32(t->code_word);
                if (write_typed_data_body(t->code_word, t->payload, out) != 0)
                    return -1;
            }
        }
        else if (tagged && !written_before(head, i, distinct) &&
                 write_typed_data_binary(static_cast<const sfcdata*>(s.sfcdata), out) != 0)
            return -1;
        if (s.xform)
            out.f64s(s.xform, 12);
        if (s.pre_xform)
            out.f64s(s.pre_xform, 12);
    }
    return out.ok() ? 0 : -1;
}

int32_t cedge_write(const cedge* head, FILE* stream)
{
    if (!stream)
        return -1;
    byte_sink out(stream);
    return cedge_write_to(head, out);
}

cedge* cedge_read_from(byte_source& in)
{
    return cedge_read_nested(in, 0);
}

cedge* cedge_read_nested(byte_source& in, int32_t depth)
{
    if (depth > max_block_depth)
    {
        print_warning("cedge_read(): curves and surfaces nested more than %d deep\n", max_block_depth);
        return nullptr;
    }
    unsigned char record[record_bytes];
    cedge first;
    record_tags tags;
    if (!in.bytes(record, record_bytes))
    {
        print_warning("cedge_read(): the stream ends before a segment\n");
        return nullptr;
    }
    decode_record(record, first, tags);
    if (first.last < 0 || first.idx != 0 || !in.fits(uint64_t(first.last), record_bytes))
    {
        print_warning("cedge_read(): a segment count of %lld does not fit the stream\n",
                      static_cast<long long>(first.last) + 1);
        return nullptr;
    }
    const int32_t count = first.last + 1;
    auto head = static_cast<cedge*>(lib_calloc(size_t(count), sizeof(cedge)));
    auto seen = static_cast<tagged_record*>(lib_calloc(size_t(count), sizeof(tagged_record)));
    if (!head || !seen)
    {
        lib_free(head);
        lib_free(seen);
        return nullptr;
    }
    bool ok = true;
    for (int32_t i = 0; i < count && ok; ++i)
    {
        cedge& s = head[i];
        if (i == 0)
            s = first;
        else if (!in.bytes(record, record_bytes))
            ok = fail("the stream ends early", i);
        else
            decode_record(record, s, tags);
        if (ok && (s.last != first.last || s.idx != i))
            ok = fail("its indices do not match the cedge", i);
        if (ok && s.type > SEG_BSPLINE)
            ok = fail("unknown type", i);
        ok = ok && read_definition(head, i, tags, in, depth) && read_surfaces(head, i, tags, in, seen, depth) &&
             read_map(&s.xform, tags.xform, in, i) && read_map(&s.pre_xform, tags.pre_xform, in, i);
    }
    lib_free(seen);
    ok = sharing_consistent(head, count) && ok;
    if (!ok)
    {
        release_partial(head, count);
        return nullptr;
    }
    return head;
}

cedge* cedge_read(FILE* stream)
{
    if (!stream)
        return nullptr;
    byte_source in(stream);
    if (!in.ok())
    {
        print_warning("cedge_read(): the stream cannot tell its position\n");
        return nullptr;
    }
    return cedge_read_from(in);
}
