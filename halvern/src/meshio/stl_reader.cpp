// STL files, binary and ASCII: every facet keeps its own three vertices.
#include "meshio/mesh_files.h"

#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "meshio/file_bytes.h"
#include "meshio/obj_text.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/lib_array.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace
{
constexpr size_t header_bytes = 84;
constexpr size_t facet_bytes = 50;

// A text STL: it starts with "solid" and its size is not that of a binary
// file with the count it would carry.
bool is_ascii(const file_bytes& file)
{
    size_t i = 0;
    while (i < file.size && std::isspace(static_cast<unsigned char>(file.data[i])))
        ++i;
    if (file.size - i < 5 || std::strncmp(file.data + i, "solid", 5) != 0)
        return false;
    if (file.size >= header_bytes)
    {
        uint32_t n;
        std::memcpy(&n, file.data + 80, 4);
        if (header_bytes + uint64_t(n) * facet_bytes == file.size)
            return false;
    }
    return true;
}

// One facet: its normal then its three corners.
struct facet
{
    float v[4][3];
};

// The facet at record k of a table whose records are `stride` bytes apart
// (a binary file's 50-byte records are read where they lie, unaligned).
facet facet_at(const char* records, size_t stride, size_t k)
{
    facet f;
    std::memcpy(&f, records + k * stride, sizeof(facet));
    return f;
}

tri_mesh* mesh_of_facets(const char* records, size_t stride, size_t n, const char* path)
{
    if (n > size_t(INT32_MAX / 3))
        return nullptr;
    tri_mesh* mesh = tri_mesh_new(int32_t(3 * n), int32_t(n));
    if (!mesh)
        return nullptr;
    for (size_t k = 0; k < n; ++k)
    {
        const facet f = facet_at(records, stride, k);
        for (int c = 0; c < 3; ++c)
        {
            for (int d = 0; d < 3; ++d)
            {
                if (!std::isfinite(f.v[c + 1][d]))
                {
                    print_warning("read_tri_mesh_from_stl_file(): %s holds a vertex that is not a number\n",
                                  path);
                    return tri_mesh_free(mesh), nullptr;
                }
                mesh->verts[3 * k + c][d] = f.v[c + 1][d];
                mesh->normals[3 * k + c][d] = f.v[0][d];
            }
            mesh->faces[k][c] = int32_t(3 * k + c);
        }
    }
    lib_free(mesh->colors);
    mesh->colors = nullptr;
    mesh->kind = 2;
    mesh->format = 1;
    if (tri_mesh_build_vertex_faces(mesh) < 0)
        return tri_mesh_free(mesh), nullptr;
    set_name_from_path(mesh->name, path);
    mesh->has_name = 1;
    return mesh;
}

// The next blank-separated word of the text; false at its end.
bool next_word(const char*& s, const char* end, const char** word, size_t* length)
{
    while (s < end && std::isspace(static_cast<unsigned char>(*s)))
        ++s;
    if (s >= end)
        return false;
    *word = s;
    while (s < end && !std::isspace(static_cast<unsigned char>(*s)))
        ++s;
    *length = size_t(s - *word);
    return true;
}

bool read_floats(const char*& s, const char* end, float out[3])
{
    for (int i = 0; i < 3; ++i)
    {
        const char* w;
        size_t n;
        double v;
        if (!next_word(s, end, &w, &n))
            return false;
        char buffer[64];
        if (n >= sizeof(buffer))
            return false;
        std::memcpy(buffer, w, n);
        buffer[n] = '\0';
        if (scan_doubles(buffer, 0, &v, 1) != 1)
            return false;
        out[i] = float(v);
    }
    return true;
}

bool word_is(const char* w, size_t n, const char* text)
{
    return n == std::strlen(text) && std::strncmp(w, text, n) == 0;
}

tri_mesh* read_ascii(const file_bytes& file, const char* path)
{
    lib_array<facet> facets;
    const char* s = file.data;
    const char* end = file.data + file.size;
    const char* w;
    size_t n;
    facet f{};
    int corner = 0;
    bool in_facet = false;
    bool bad = false;
    while (!bad && next_word(s, end, &w, &n))
    {
        if (word_is(w, n, "facet"))
        {
            bad = !next_word(s, end, &w, &n) || !word_is(w, n, "normal") || !read_floats(s, end, f.v[0]);
            in_facet = true;
            corner = 0;
        }
        else if (word_is(w, n, "vertex"))
        {
            bad = !in_facet || corner >= 3 || !read_floats(s, end, f.v[1 + corner++]);
        }
        else if (word_is(w, n, "endfacet"))
        {
            bad = !in_facet || corner != 3;
            if (!bad && !facets.push_back(f))
                return nullptr;
            in_facet = false;
        }
        else if (word_is(w, n, "endsolid"))
            break;
    }
    // A file that ends without "endsolid" after a whole facet is read too.
    if (!bad && !in_facet)
        return mesh_of_facets(reinterpret_cast<const char*>(facets.data()), sizeof(facet), facets.size(), path);
    print_warning("read_tri_mesh_from_stl_file(): malformed text STL file %s\n", path);
    return nullptr;
}
} // namespace

tri_mesh* read_tri_mesh_from_stl_file(const char* path)
{
    file_bytes file;
    if (!file.load(path, "read_tri_mesh_from_stl_file"))
        return nullptr;
    if (is_ascii(file))
        return read_ascii(file, path);
    uint32_t n = 0;
    if (file.size >= header_bytes)
        std::memcpy(&n, file.data + 80, 4);
    if (file.size < header_bytes || file.size - header_bytes < uint64_t(n) * facet_bytes)
    {
        print_warning("read_tri_mesh_from_stl_file(): %s is shorter than its facets\n", path);
        return nullptr;
    }
    return mesh_of_facets(file.data + header_bytes, facet_bytes, n, path);
}
