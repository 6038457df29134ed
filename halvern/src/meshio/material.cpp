#include "meshio/material.h"

#include "meshio/obj_text.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/textfile.h"

#include <cstdlib>
#include <cstring>

namespace
{
char* copy_word(const char* word, int32_t length)
{
    auto s = static_cast<char*>(lib_malloc(size_t(length) + 1));
    if (s)
    {
        std::memcpy(s, word, size_t(length));
        s[length] = '\0';
    }
    return s;
}

// The first word of a line and its length; 0 for a line without words.
int32_t keyword_of(const char* line, const char** word)
{
    const char* s = line;
    while (*s == ' ' || *s == '\t')
        ++s;
    const char* end = s;
    while (*end && *end != ' ' && *end != '\t' && *end != '\r' && *end != '\n')
        ++end;
    *word = s;
    return int32_t(end - s);
}

bool keyword_is(const char* word, int32_t length, const char* keyword)
{
    return size_t(length) == std::strlen(keyword) && std::strncmp(word, keyword, size_t(length)) == 0;
}

bool usable_file(const char* path)
{
    return file_size(path) >= 1;
}

int compare_material_names(const void* a, const void* b)
{
    return std::strcmp(static_cast<const material*>(a)->name, static_cast<const material*>(b)->name);
}

// Fills one material from its lines [first, end) of the library; false when
// memory runs out.
bool build_material(material* m, const char* mtl_path, char* const* lines, uint64_t first, uint64_t end)
{
    const char* word;
    int32_t length;
    obj_keyword_word(lines[first], "newmtl", &word, &length);
    m->name = copy_word(word, length);
    if (!m->name)
        return false;
    for (uint64_t l = first + 1; l < end && !m->texture; ++l)
        if (obj_keyword_word(lines[l], "map_Kd", &word, &length))
        {
            char* path = path_beside(mtl_path, word, length);
            if (!path)
                return false;
            if (usable_file(path))
                m->texture = path;
            else
                lib_free(path);
            break;
        }
    if (m->texture)
        return true;
    m->color = static_cast<material_color*>(lib_calloc(1, sizeof(material_color)));
    if (!m->color)
        return false;
    // A material without "Kd" shows in the light grey other OBJ readers use
    // rather than in black.
    m->color->diffuse[0] = m->color->diffuse[1] = m->color->diffuse[2] = 0.6f;
    m->color->diffuse[3] = 1;
    m->color->specular[3] = 1;
    for (uint64_t l = first + 1; l < end; ++l)
    {
        const char* key;
        const int32_t k = keyword_of(lines[l], &key);
        const int skip = int(key - lines[l]) + k;
        double v[3];
        if (keyword_is(key, k, "Kd") && scan_doubles(lines[l], skip, v, 3) == 3)
        {
            for (int c = 0; c < 3; ++c)
                m->color->diffuse[c] = float(v[c]);
            m->color->diffuse[3] = 1;
        }
        else if (keyword_is(key, k, "Ks") && scan_doubles(lines[l], skip, v, 3) == 3)
        {
            for (int c = 0; c < 3; ++c)
                m->color->specular[c] = float(v[c]);
            m->color->specular[3] = 1;
        }
        else if (keyword_is(key, k, "d") && scan_doubles(lines[l], skip, v, 1) == 1)
            for (float& t : m->color->transparency)
                t = float(1 - v[0]);
        else if (keyword_is(key, k, "Tr") && scan_doubles(lines[l], skip, v, 1) == 1)
            for (float& t : m->color->transparency)
                t = float(v[0]);
    }
    return true;
}

// The materials of the library file, sorted by name; null when memory runs
// out.
material* read_library(const char* mtl_path, char* const* lib)
{
    const uint64_t n = shvec_size(lib);
    uint64_t count = 0;
    const char* word;
    int32_t length;
    for (uint64_t l = 0; l < n; ++l)
        count += obj_keyword_word(lib[l], "newmtl", &word, &length);
    auto materials = static_cast<material*>(shvec_new(count, sizeof(material)));
    if (!materials)
        return nullptr;
    std::memset(materials, 0, count * sizeof(material));
    uint64_t k = 0;
    for (uint64_t l = 0; l < n; ++l)
    {
        if (!obj_keyword_word(lib[l], "newmtl", &word, &length))
            continue;
        uint64_t end = l + 1;
        while (end < n && !obj_keyword_word(lib[end], "newmtl", &word, &length))
            ++end;
        if (!build_material(&materials[k++], mtl_path, lib, l, end))
        {
            materials_free(materials);
            return nullptr;
        }
    }
    if (count > 1)
        std::qsort(materials, count, sizeof(material), compare_material_names);
    return materials;
}

int32_t find_material(const material* materials, const char* word, int32_t length)
{
    int64_t lo = 0;
    int64_t hi = int64_t(shvec_size(materials)) - 1;
    while (lo <= hi)
    {
        const int64_t mid = (lo + hi) / 2;
        const char* name = materials[mid].name;
        int c = std::strncmp(name, word, size_t(length));
        if (c == 0 && name[length] != '\0')
            c = 1;
        if (c == 0)
            return int32_t(mid);
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}
} // namespace

void material_free(material m)
{
    lib_free(m.name);
    lib_free(m.texture);
    lib_free(m.color);
}

void materials_free(material* materials)
{
    for (uint64_t i = 0; i < shvec_size(materials); ++i)
        material_free(materials[i]);
    shvec_free(materials);
}

char* path_beside(const char* file, const char* name, int32_t name_length)
{
    const char* slash = name[0] == '/' ? nullptr : std::strrchr(file, '/');
    const size_t folder = slash ? size_t(slash - file) + 1 : 0;
    auto path = static_cast<char*>(lib_malloc(folder + size_t(name_length) + 1));
    if (!path)
        return nullptr;
    std::memcpy(path, file, folder);
    std::memcpy(path + folder, name, size_t(name_length));
    path[folder + size_t(name_length)] = '\0';
    return path;
}

material* read_tri_mesh_from_obj_file_internal(const char* obj_path, char* const* lines, int32_t** line_table)
{
    const uint64_t n = shvec_size(lines);
    const char* word;
    int32_t length;
    uint64_t first_use = n;
    const char* library = nullptr;
    int32_t library_length = 0;
    for (uint64_t l = 0; l < n; ++l)
    {
        if (first_use == n && obj_keyword_word(lines[l], "usemtl", &word, &length))
            first_use = l;
        if (!library && obj_keyword_word(lines[l], "mtllib", &word, &length))
        {
            library = word;
            library_length = length;
        }
    }
    if (first_use == n)
        return nullptr;
    if (!library)
    {
        print_warning("read_tri_mesh_from_obj_file_internal: no library file name found\n");
        return nullptr;
    }
    char* mtl_path = path_beside(obj_path, library, library_length);
    if (!mtl_path)
        return nullptr;
    char** lib = read_file_halvern3d1(mtl_path, 0);
    material* materials = lib ? read_library(mtl_path, lib) : nullptr;
    shvecv_free(lib);
    lib_free(mtl_path);
    auto table = materials ? static_cast<int32_t*>(lib_malloc(sizeof(int32_t) * (n ? n : 1))) : nullptr;
    if (!table)
    {
        materials_free(materials);
        return nullptr;
    }
    int32_t current = -1;
    for (uint64_t l = 0; l < n; ++l)
    {
        table[l] = current;
        if (l >= first_use && obj_keyword_word(lines[l], "usemtl", &word, &length))
            current = find_material(materials, word, length);
    }
    *line_table = table;
    return materials;
}

tri_mesh_instance tri_mesh_instance_transform(const tri_mesh* mesh, int32_t i)
{
    if (mesh && mesh->kind <= 3 && mesh->instances && i >= 0 && uint64_t(i) < shvec_size(mesh->instances))
        return mesh->instances[i];
    tri_mesh_instance identity{};
    identity.m[0] = identity.m[4] = identity.m[8] = 1;
    return identity;
}

int32_t tri_mesh_instance_count(const tri_mesh* mesh)
{
    if (mesh && mesh->kind <= 3 && mesh->instances)
        return int32_t(shvec_size(mesh->instances));
    return 1;
}

double** plane_param_polys(const double* point, const double normal[3], double w, const double direction[3])
{
    const double* n = normal;
    const double* d = direction;
    const double p[3] = {point ? point[0] : -w * n[0], point ? point[1] : -w * n[1],
                         point ? point[2] : -w * n[2]};
    const double cross[3] = {n[1] * d[2] - n[2] * d[1], n[2] * d[0] - n[0] * d[2], n[0] * d[1] - n[1] * d[0]};
    auto polys = static_cast<double**>(hvec_new(3, sizeof(double*)));
    if (!polys)
        return nullptr;
    for (int i = 0; i < 3; ++i)
    {
        polys[i] = static_cast<double*>(hvec_new(4, sizeof(double)));
        if (!polys[i])
        {
            for (int k = 0; k < i; ++k)
                hvec_free(polys[k]);
            hvec_free(polys);
            return nullptr;
        }
        hvec_header_of(polys[i])->extra1 = 1;
        hvec_header_of(polys[i])->extra2 = 1;
        polys[i][0] = d[i];
        polys[i][1] = p[i];
        polys[i][2] = 0;
        polys[i][3] = cross[i];
    }
    return polys;
}
