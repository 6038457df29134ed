// PLY files: header, ASCII and binary element data of either byte order;
// the vertex and face elements are kept.
#include "meshio/mesh_files.h"

#include "mesh/face_order.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "meshio/file_bytes.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace
{
// The values index type_size, so both lists must stay in step. PLY_NONE does double duty: it marks
// an unrecognised type word, and in ply_property::count it marks a property that is not a list.
enum ply_type : uint8_t
{
    PLY_NONE = 0,
    PLY_INT8,
    PLY_INT16,
    PLY_INT32,
    PLY_UINT8,
    PLY_UINT16,
    PLY_UINT32,
    PLY_FLOAT32,
    PLY_FLOAT64
};

// Bytes per value in a binary file, indexed by ply_type: PLY_UINT16 is 5 and type_size[5] is 2.
const uint8_t type_size[] = {0, 1, 2, 4, 1, 2, 4, 4, 8};

// Maps a header word to its type; the older and the sized spellings give the same code. The word
// points into the file buffer and has no terminator, hence the explicit length.
ply_type ply_type_code(const char* w, size_t n)
{
    static const struct
    {
        const char* name;
        ply_type type;
    } names[] = {
        {"int8", PLY_INT8},       {"char", PLY_INT8},     {"int16", PLY_INT16},     {"short", PLY_INT16},
        {"int32", PLY_INT32},     {"int", PLY_INT32},     {"uint8", PLY_UINT8},     {"uchar", PLY_UINT8},
        {"uint16", PLY_UINT16},   {"ushort", PLY_UINT16}, {"uint32", PLY_UINT32},   {"uint", PLY_UINT32},
        {"float32", PLY_FLOAT32}, {"float", PLY_FLOAT32}, {"float64", PLY_FLOAT64}, {"double", PLY_FLOAT64}};
    // The length test is needed because strncmp over the 3 characters of "int" would also accept
    // "int8".
    for (const auto& k : names)
        if (std::strlen(k.name) == n && std::strncmp(k.name, w, n) == 0)
            return k.type;
    return PLY_NONE;
}

// What the reader keeps of a property.
enum slot : uint8_t
{
    SLOT_NONE,
    // SLOT_X to SLOT_BLUE follow the order of the names in slot_of, which computes a slot by
    // adding an index to SLOT_X. SLOT_INDICES must stay last, since it also sizes the array of
    // scalars gathered per record.
    SLOT_X,
    SLOT_Y,
    SLOT_Z,
    SLOT_NX,
    SLOT_NY,
    SLOT_NZ,
    SLOT_S,
    SLOT_T,
    SLOT_RED,
    SLOT_GREEN,
    SLOT_BLUE,
    SLOT_INDICES
};

// One property line of the header, in one of three shapes: a scalar (type only), a list (count and
// type) or a string (the flag, with both types left at PLY_NONE). The name is zero-filled, so
// copying at most 31 bytes leaves it terminated.
struct ply_property
{
    ply_type type = PLY_NONE;  // scalar or list item type
    ply_type count = PLY_NONE; // list count type, PLY_NONE for a scalar
    bool string = false;
    slot keep = SLOT_NONE;
    char name[32] = {};
};

// An element owns the run of nprops entries starting at first in the header's shared property
// array, so properties must be appended while their element is the last one.
struct ply_element
{
    char name[32] = {};
    uint64_t count = 0;
    uint32_t first = 0; // its properties in the header's property array
    uint32_t nprops = 0;
};

enum class encoding
{
    ascii,
    little,
    big
};

// A word of a header line: blanks and tabs separate, quotes group.
struct words
{
    // Pointers into the line itself, without terminators; they are valid only as long as the file
    // buffer is.
    const char* w[8];
    size_t n[8];
    int count = 0;
};

// Splits at most 8 words and ignores the rest of the line. Carriage return counts as a blank, so
// lines ending in CR LF give the same words as those ending in LF.
words split_line(const char* s, const char* end)
{
    words out;
    while (s < end && out.count < 8)
    {
        while (s < end && (*s == ' ' || *s == '\t' || *s == '\r'))
            ++s;
        if (s >= end)
            break;
        const char* start = s;
        if (*s == '"')
        {
            // A quoted word excludes its quotes and may be empty; without a closing quote it runs
            // to the end of the line.
            start = ++s;
            while (s < end && *s != '"')
                ++s;
            out.w[out.count] = start;
            out.n[out.count++] = size_t(s - start);
            if (s < end)
                ++s;
            continue;
        }
        while (s < end && *s != ' ' && *s != '\t' && *s != '\r')
            ++s;
        out.w[out.count] = start;
        out.n[out.count++] = size_t(s - start);
    }
    return out;
}

// An index past the last word gives false, so callers can test a word without checking the count
// first.
bool word_is(const words& w, int i, const char* text)
{
    return i < w.count && w.n[i] == std::strlen(text) && std::strncmp(w.w[i], text, w.n[i]) == 0;
}

// Reads values of the data section one at a time; fails at the end.
struct ply_cursor
{
    // The unread data is [at, end). Once failed is set nothing here clears it, so a caller may
    // read several values and test it afterwards, but must not use the values before testing.
    const char* at;
    const char* end;
    encoding enc;
    bool failed = false;

    // The next value as a double (integers exactly).
    double value(ply_type t)
    {
        // Text is parsed the same way whatever type the header declares, so the declared range is
        // not enforced here.
        if (enc == encoding::ascii)
            return ascii_value();
        const size_t n = type_size[t];
        // The remaining length is tested before the copy, so a truncated file ends in failed
        // instead of a read past the buffer.
        if (size_t(end - at) < n)
        {
            failed = true;
            return 0;
        }
        unsigned char b[8];
        std::memcpy(b, at, n);
        at += n;
        // Swaps when the file's byte order differs from the machine's. Big-endian data on a
        // little-endian machine compares true with true and is reversed; little-endian data there
        // compares false with true and is left alone. Single bytes do no swaps, as n / 2 is 0.
        if ((enc == encoding::big) == (std::endian::native == std::endian::little))
            for (size_t i = 0; i < n / 2; ++i)
                std::swap(b[i], b[n - 1 - i]);
        switch (t)
        {
        case PLY_INT8:
            return double(int8_t(b[0]));
        case PLY_UINT8:
            return double(b[0]);
        case PLY_INT16:
        {
            // Copying the bytes into a variable of the right type avoids a misaligned or wrongly
            // typed read; the other multi-byte cases do the same.
            int16_t v;
            std::memcpy(&v, b, 2);
            return v;
        }
        case PLY_UINT16:
        {
            uint16_t v;
            std::memcpy(&v, b, 2);
            return v;
        }
        case PLY_INT32:
        {
            int32_t v;
            std::memcpy(&v, b, 4);
            return v;
        }
        case PLY_UINT32:
        {
            uint32_t v;
            std::memcpy(&v, b, 4);
            return v;
        }
        case PLY_FLOAT32:
        {
            float v;
            std::memcpy(&v, b, 4);
            return v;
        }
        case PLY_FLOAT64:
        {
            double v;
            std::memcpy(&v, b, 8);
            return v;
        }
        default:
            failed = true;
            return 0;
        }
    }

    // std::from_chars accepts neither leading blanks nor a plus sign, so both are stepped over
    // first. Newlines count as blanks, so a record may be spread over several lines. A number
    // outside the range of a double, such as 1e999, sets failed.
    double ascii_value()
    {
        while (at < end && std::isspace(static_cast<unsigned char>(*at)))
            ++at;
        if (at < end && *at == '+')
            ++at;
        double v = 0;
        auto [next, ec] = std::from_chars(at, end, v);
        if (ec != std::errc() || next == at)
        {
            failed = true;
            return 0;
        }
        at = next;
        return v;
    }

    // Skips a string property.
    void skip_string()
    {
        // In ASCII data a string is one run of non-blank characters.
        if (enc == encoding::ascii)
        {
            while (at < end && std::isspace(static_cast<unsigned char>(*at)))
                ++at;
            while (at < end && !std::isspace(static_cast<unsigned char>(*at)))
                ++at;
            return;
        }
        // In binary data a string is an int32 length followed by that many bytes. The length is
        // checked against what is left before the cursor moves, and a negative one fails.
        const double n = value(PLY_INT32);
        if (failed || n < 0 || n > double(end - at))
            failed = true;
        else
            at += size_t(n);
    }
};

// The properties of all the elements lie in one array, and begin and end give the run of one
// element. The pointers hold only until props grows, so they are taken after the header has been
// parsed.
struct ply_header
{
    encoding enc = encoding::ascii;
    lib_array<ply_element> elements;
    lib_array<ply_property> props;
    // Byte offset of the first data byte, just past the end_header line.
    size_t data_start = 0;

    ply_property* begin(const ply_element& e) { return props.data() + e.first; }
    ply_property* end(const ply_element& e) { return props.data() + e.first + e.nprops; }
};

// Turns the position in the table into a slot: "red" is at 8, and SLOT_X + 8 is SLOT_RED. Other
// names give SLOT_NONE, and their values are read but not kept.
slot slot_of(const char* name)
{
    static const char* names[] = {"x", "y", "z", "nx", "ny", "nz", "s", "t", "red", "green", "blue"};
    for (int i = 0; i < 11; ++i)
        if (std::strcmp(names[i], name) == 0)
            return slot(SLOT_X + i);
    return SLOT_NONE;
}

// Parses the header; false for a file that is not PLY or a malformed one.
bool read_header(const file_bytes& file, ply_header* h)
{
    const char* s = file.data;
    const char* end = file.data + file.size;
    bool first = true;
    bool have_format = false;
    while (s < end)
    {
        const char* eol = static_cast<const char*>(std::memchr(s, '\n', size_t(end - s)));
        const char* line_end = eol ? eol : end;
        const words w = split_line(s, line_end);
        // Moved on before the line is interpreted, so that each continue below goes to the next
        // line and, at end_header, s already points at the data.
        s = eol ? eol + 1 : end;
        if (first)
        {
            if (!word_is(w, 0, "ply"))
                return false;
            first = false;
            continue;
        }
        if (word_is(w, 0, "end_header"))
        {
            h->data_start = size_t(s - file.data);
            return have_format;
        }
        if (word_is(w, 0, "format"))
        {
            if (w.count != 3)
                return false;
            if (word_is(w, 1, "ascii"))
                h->enc = encoding::ascii;
            else if (word_is(w, 1, "binary_little_endian"))
                h->enc = encoding::little;
            else if (word_is(w, 1, "binary_big_endian"))
                h->enc = encoding::big;
            else
                return false;
            have_format = true;
        }
        else if (word_is(w, 0, "element") && w.count >= 3)
        {
            ply_element e;
            std::memcpy(e.name, w.w[1], std::min<size_t>(w.n[1], sizeof(e.name) - 1));
            uint64_t count = 0;
            // The whole word must be an unsigned number that fits 64 bits: "12x" stops early and
            // "-1" does not parse, and either rejects the file.
            auto [p, ec] = std::from_chars(w.w[2], w.w[2] + w.n[2], count);
            if (ec != std::errc() || p != w.w[2] + w.n[2])
                return false;
            e.count = count;
            bool known = false;
            for (const ply_element& other : h->elements)
                known = known || std::strcmp(other.name, e.name) == 0;
            e.first = uint32_t(h->props.size());
            if (!known && !h->elements.push_back(e))
                return false;
        }
        else if (word_is(w, 0, "property"))
        {
            if (h->elements.size() == 0)
                return false;
            ply_property p;
            int name_word;
            // A list line is "property list", count type, item type, name, so the name is word 4.
            // One with only three or four words falls through to the scalar branch, where "list"
            // is not a known type and the file is rejected.
            if (word_is(w, 1, "list") && w.count >= 5)
            {
                p.count = ply_type_code(w.w[2], w.n[2]);
                p.type = ply_type_code(w.w[3], w.n[3]);
                name_word = 4;
                if (p.count == PLY_NONE)
                    return false;
            }
            else if (word_is(w, 1, "string") && w.count >= 3)
            {
                p.string = true;
                name_word = 2;
            }
            else if (w.count >= 3)
            {
                p.type = ply_type_code(w.w[1], w.n[1]);
                name_word = 2;
            }
            else
                return false;
            // Strings are exempt because their type stays PLY_NONE on purpose.
            if (!p.string && p.type == PLY_NONE)
            {
                print_warning("read_tri_mesh_from_ply_file(): unknown property type\n");
                return false;
            }
            std::memcpy(p.name, w.w[name_word], std::min<size_t>(w.n[name_word], sizeof(p.name) - 1));
            // A property of a repeated element declaration is dropped with it.
            ply_element& last = h->elements[h->elements.size() - 1];
            if (last.first + last.nprops != h->props.size())
                continue;
            if (!h->props.push_back(p))
                return false;
            ++last.nprops;
        }
    }
    // Without end_header there is no data left, so the caller's size check then refuses an element
    // with a nonzero count.
    h->data_start = file.size;
    return have_format;
}

// Least bytes of one record, to refuse counts the file cannot hold.
uint64_t min_record_bytes(ply_header& h, const ply_element& e)
{
    const encoding enc = h.enc;
    uint64_t n = 0;
    for (const ply_property* p_ = h.begin(e); p_ != h.end(e); ++p_)
        n += enc == encoding::ascii ? 2
             : p_->string           ? 4
                                    : type_size[p_->count != PLY_NONE ? p_->count : p_->type];
    return n;
}
} // namespace

// Bounds the counts by the file size, marks the properties to keep, allocates for the largest
// possible mesh, then walks the data once and trims. Failure gives nullptr, with a mesh already
// begun being freed first.
tri_mesh* read_tri_mesh_from_ply_file(const char* path)
{
    file_bytes file;
    if (!file.load(path, "read_tri_mesh_from_ply_file"))
        return nullptr;
    ply_header h;
    if (!read_header(file, &h))
        return nullptr;
    // Which properties are kept, and the counts the file can hold.
    ply_element* vertex = nullptr;
    ply_element* face = nullptr;
    uint64_t room = file.size - h.data_start;
    for (ply_element& e : h.elements)
    {
        // An element without properties may not claim more records than
        // the file has bytes either.
        const uint64_t need = std::max<uint64_t>(min_record_bytes(h, e), 1);
        // Dividing the room instead of multiplying the count avoids overflow on a huge count. The
        // check comes before the allocation, so a short file cannot ask for a huge mesh. Each
        // element is measured against the whole data section, not against what the others leave.
        if (e.count > room / need)
        {
            print_warning(
                "read_tri_mesh_from_ply_file(): element %s of %s holds more records than the file\n", e.name,
                path);
            return nullptr;
        }
        if (std::strcmp(e.name, "vertex") == 0)
            vertex = &e;
        else if (std::strcmp(e.name, "face") == 0)
            face = &e;
    }
    bool normals = false, texuv = false, colours = false;
    // Only scalars are given a slot, so a list that happens to be named "x" is not taken for a
    // coordinate. Having nx alone decides whether the file supplies normals, while s or t is
    // enough for texture coordinates.
    if (vertex)
        for (ply_property* pp = h.begin(*vertex); pp != h.end(*vertex); ++pp)
            if (ply_property& p = *pp; p.count == PLY_NONE && !p.string)
            {
                p.keep = slot_of(p.name);
                normals = normals || p.keep == SLOT_NX;
                texuv = texuv || p.keep == SLOT_S || p.keep == SLOT_T;
                colours = colours || p.keep == SLOT_RED || p.keep == SLOT_GREEN || p.keep == SLOT_BLUE;
            }
    if (face)
    {
        ply_property* indices = nullptr;
        // The outer loop is over the names, so "vertex_indices" wins over "vertex_index" whichever
        // comes first in the header. With neither, face records are still read past and the mesh
        // ends up without faces.
        for (const char* name : {"vertex_indices", "vertex_index"})
            for (ply_property* p = h.begin(*face); p != h.end(*face); ++p)
                if (!indices && p->count != PLY_NONE && std::strcmp(p->name, name) == 0)
                    indices = p;
        if (indices)
            indices->keep = SLOT_INDICES;
        else
            print_warning("Warning:  Can't find property 'vertex_indices' in element 'face'\n");
    }
    const uint64_t numv = vertex ? vertex->count : 0;
    const uint64_t nfaces = face ? face->count : 0;
    // A quad becomes two triangles, so twice the face count is reserved. Testing that figure keeps
    // both the size passed on and the running nf within int32_t.
    if (numv > INT32_MAX || 2 * nfaces > INT32_MAX)
        return nullptr;
    tri_mesh* mesh = tri_mesh_new(int32_t(numv), int32_t(2 * nfaces));
    if (!mesh)
        return nullptr;
    lib_array<int32_t> quads;
    // At least one entry is requested even without vertices, so a null result means that memory
    // ran out.
    if ((texuv && !(mesh->texuv = static_cast<float(*)[2]>(lib_calloc(numv ? numv : 1, sizeof(float[2]))))))
        return tri_mesh_free(mesh), nullptr;
    ply_cursor c{file.data + h.data_start, file.data + file.size, h.enc};
    int32_t nf = 0;
    lib_array<int32_t> corners;
    // Elements that are not kept are walked too: lists and strings vary in length, so the start of
    // the next element is known only after reading all the records before it.
    for (const ply_element& e : h.elements)
        for (uint64_t r = 0; r < e.count && !c.failed; ++r)
        {
            // Indexed by slot and zeroed for each record, so a property the file lacks, z for
            // instance, reads as 0.
            double v[SLOT_INDICES] = {};
            int32_t colour[3] = {0, 0, 0};
            for (const ply_property* pp = h.begin(e); pp != h.end(e) && !c.failed; ++pp)
            {
                const ply_property& p = *pp;
                if (p.string)
                {
                    c.skip_string();
                    continue;
                }
                if (p.count == PLY_NONE)
                {
                    const double x = c.value(p.type);
                    if (p.keep != SLOT_NONE)
                        v[p.keep] = x;
                    continue;
                }
                const double n = c.value(p.count);
                // Written as !(n >= 0) so that NaN, which ASCII text can spell, is refused as
                // well. The upper bound stops an absurd count before it is converted or used to
                // size corners.
                if (c.failed || !(n >= 0) || n > double(file.size))
                {
                    c.failed = true;
                    break;
                }
                if (p.keep == SLOT_INDICES && !corners.resize(size_t(n)))
                    return tri_mesh_free(mesh), nullptr;
                for (size_t k = 0; k < size_t(n) && !c.failed; ++k)
                {
                    const double x = c.value(p.type);
                    // An index that is negative, NaN or not below the vertex count becomes -1,
                    // which drops the face further down. Comparing before converting matters, as
                    // converting an out-of-range double to an int is undefined.
                    if (p.keep == SLOT_INDICES)
                        corners[k] = x >= 0 && x < double(numv) ? int32_t(x) : -1;
                }
                // Items of other lists were read only to move the cursor past them.
                if (p.keep != SLOT_INDICES || c.failed)
                    continue;
                // Only triangles and quads with all corners in range are stored. Other faces are
                // skipped without a warning, so nf can end up well below the number reserved.
                bool valid = n == 3 || n == 4;
                for (size_t k = 0; k < size_t(n) && valid; ++k)
                    valid = corners[k] >= 0;
                if (!valid)
                    continue;
                int32_t* f = mesh->faces[nf];
                f[0] = corners[0], f[1] = corners[1], f[2] = corners[2];
                if (n == 3)
                {
                    ++nf;
                    continue;
                }
                // A quad is cut along the diagonal from its first to its third corner: corners 4 5
                // 6 7 give triangles 4 5 6 and 6 7 4, which keep its winding. Both are flagged,
                // and the four corners also go into quads.
                mesh->face_flags[nf++] = FACE_IN_POLYGON;
                int32_t* g = mesh->faces[nf];
                g[0] = corners[2], g[1] = corners[3], g[2] = corners[0];
                mesh->face_flags[nf++] = FACE_IN_POLYGON;
                for (int k = 0; k < 4; ++k)
                    if (!quads.push_back(corners[size_t(k)]))
                        return tri_mesh_free(mesh), nullptr;
            }
            // Faces were stored while their list was read; only vertex records have gathered
            // scalars to store. Here r is below numv, the size the mesh was made with.
            if (&e != vertex || c.failed)
                continue;
            double* pos = mesh->verts[r];
            pos[0] = v[SLOT_X], pos[1] = v[SLOT_Y], pos[2] = v[SLOT_Z];
            if (normals)
                mesh->normals[r][0] = v[SLOT_NX], mesh->normals[r][1] = v[SLOT_NY],
                mesh->normals[r][2] = v[SLOT_NZ];
            if (texuv)
                mesh->texuv[r][0] = float(v[SLOT_S]), mesh->texuv[r][1] = float(v[SLOT_T]);
            if (colours)
            {
                for (int k = 0; k < 3; ++k)
                {
                    const double x = v[SLOT_RED + k];
                    // Clamped to 0..255 with fractions cut off: 300 gives 255, 12.7 gives 12, and
                    // a negative value or NaN gives 0.
                    colour[k] = x >= 0 && x <= 255 ? int32_t(x) : x > 255 ? 255 : 0;
                }
                // Red goes in the lowest byte and the top byte is set to 255, so red 255, green
                // 128, blue 0 gives 0xFF0080FF.
                mesh->colors[r] = int32_t(uint32_t(colour[0]) | uint32_t(colour[1]) << 8 |
                                          uint32_t(colour[2]) << 16 | 0xFF000000u);
            }
        }
    // A failure in any element, even one that is not kept, discards the whole mesh.
    if (c.failed)
    {
        print_warning("read_tri_mesh_from_ply_file(): %s ends before its data or holds a bad value\n", path);
        return tri_mesh_free(mesh), nullptr;
    }
    mesh->numf = nf;
    if (quads.size() > 0)
    {
        // The flat list holds four indices per quad, so it is copied as it stands into rows of
        // four.
        mesh->quads = static_cast<int32_t(*)[4]>(hvec_new(quads.size() / 4, sizeof(int32_t[4])));
        if (!mesh->quads)
            return tri_mesh_free(mesh), nullptr;
        std::memcpy(mesh->quads, quads.data(), quads.size() * sizeof(int32_t));
    }
    mesh->kind = colours ? 3 : 2;
    mesh->format = 1;
    if (!colours)
    {
        lib_free(mesh->colors);
        mesh->colors = nullptr;
    }
    // Normals are computed only when the file gave none, so those read from it are not
    // overwritten. The first step to fail skips the later ones and the mesh is freed.
    if (tri_mesh_sort_faces(mesh, nullptr) != 0 || tri_mesh_build_vertex_faces(mesh) < 0 ||
        (!normals && tri_mesh_compute_normals(mesh, 0) < 0))
        return tri_mesh_free(mesh), nullptr;
    set_name_from_path(mesh->name, path);
    mesh->has_name = 1;
    return mesh;
}
