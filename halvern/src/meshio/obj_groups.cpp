// The OBJ export: one mesh per group name, with the materials of the MTL
// library per face.
#include "mesh/face_order.h"
#include "mesh/mesh_edges.h"
#include "mesh/mesh_merge.h"
#include "mesh/tri_mesh.h"
#include "meshio/material.h"
#include "meshio/mesh_files.h"
#include "meshio/obj_polygon.h"
#include "meshio/obj_text.h"
#include "meshio/text_lines.h"
#include "runtime/alloc.h"
#include "runtime/bbox_tree.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// What the whole file holds, shared by the groups.
struct obj_file
{
    char* const* lines = nullptr;
    uint64_t nlines = 0;
    lib_array<double> verts;                // 3 per vertex statement
    lib_array<int32_t> verts_before;        // vertex statements ahead of each line
    lib_array<int32_t> face_refs;           // per line, its references when it is a face
    const int32_t* line_material = nullptr; // per line, or null without materials
    int32_t max_refs = 0;                   // most references on one face line
};

// One face statement resolved to file vertices.
struct face_refs
{
    int32_t n = 0;
    int32_t material = -1;
};

// Parses the face line l into file vertex indices; false (with a message)
// for a reference that is malformed or outside the file's vertices.
bool resolve_face(const obj_file& file, uint64_t l, int32_t n, int32_t* v, int32_t* t, int32_t* nr,
                  bool report)
{
    if (!obj_parse_face_refs(file.lines[l], v, t, nr, n))
    {
        if (report)
            print_warning("read_tri_meshv_from_obj_file(): malformed face on line %llu skipped\n",
                          static_cast<unsigned long long>(l + 1));
        return false;
    }
    const int32_t total = int32_t(file.verts.size() / 3);
    for (int32_t i = 0; i < n; ++i)
        if ((v[i] = obj_resolve_index(v[i], file.verts_before[l], total)) < 0)
        {
            if (report)
                print_warning("read_tri_meshv_from_obj_file(): face on line %llu names a missing vertex\n",
                              static_cast<unsigned long long>(l + 1));
            return false;
        }
    return true;
}

int32_t* new_int_shvec(uint64_t n)
{
    return static_cast<int32_t*>(shvec_new(n, sizeof(int32_t)));
}

// The derived tables and the name of a mesh whose faces are finished;
// false when memory runs out.
bool finish_mesh(tri_mesh* mesh, const char* name)
{
    lib_free(mesh->quad_tris);
    mesh->quad_tris = nullptr;
    if (tri_mesh_build_vertex_faces(mesh) < 0 || tri_mesh_compute_normals(mesh, 0) < 0)
        return false;
    mesh->has_name = 1;
    std::strncpy(mesh->name, name, sizeof(mesh->name) - 1);
    mesh->name[sizeof(mesh->name) - 1] = '\0';
    return true;
}

// The faces of one group, each parsed once: its corners (file vertex
// indices) one face after the other.
struct group_faces
{
    struct face
    {
        uint32_t first; // index of its first corner in corners
        int32_t n;
        int32_t material;
    };
    lib_array<face> faces;
    lib_array<int32_t> corners;
};

// Parses the face statements of the group lines [first, end) that have at
// least three references naming vertices of the file; false when memory
// runs out.
bool gather_faces(const obj_file& file, uint64_t first, uint64_t end, group_faces* out)
{
    lib_array<int32_t> v, t, nr;
    const size_t nrefs = size_t(file.max_refs) + 1;
    if (!v.resize(nrefs) || !t.resize(nrefs) || !nr.resize(nrefs))
        return false;
    for (uint64_t l = first; l < end; ++l)
    {
        const int32_t n = file.face_refs[l];
        if (n < 3 || !resolve_face(file, l, n, v.data(), t.data(), nr.data(), true))
            continue;
        if (out->corners.size() + size_t(n) > UINT32_MAX)
            return false;
        const group_faces::face face{uint32_t(out->corners.size()), n,
                                     file.line_material ? file.line_material[l] : -1};
        if (!out->faces.push_back(face))
            return false;
        // Pushed one by one, the corners grow geometrically.
        for (int32_t i = 0; i < n; ++i)
            if (!out->corners.push_back(v[size_t(i)]))
                return false;
    }
    return true;
}

// Builds the mesh of the group lines [first, end); null for a group
// without faces or when memory runs out (*failed set then).
tri_mesh* read_group(const obj_file& file, uint64_t first, uint64_t end, const char* name,
                     int32_t** face_materials, bool* failed)
{
    *failed = true;
    group_faces group;
    lib_array<int32_t> used;
    const size_t nverts = file.verts.size() / 3;
    if (!used.resize(nverts, -1) || !gather_faces(file, first, end, &group))
        return nullptr;
    // Planned triangles, quads, polygons and the vertices the group uses.
    int64_t planned = 0, nquads = 0, npolys = 0;
    for (const group_faces::face& face : group.faces)
    {
        planned += face.n - 2;
        nquads += face.n == 4;
        npolys += face.n >= 5;
    }
    for (int32_t c : group.corners)
        used[size_t(c)] = 0;
    if (planned == 0)
    {
        *failed = false;
        return nullptr;
    }
    if (planned > INT32_MAX)
        return nullptr;
    int32_t numv = 0;
    for (size_t i = 0; i < nverts; ++i)
        if (used[i] == 0)
            used[i] = numv++;
    tri_mesh* mesh = tri_mesh_new(numv, int32_t(planned));
    lib_array<written_face> written;
    // The faces as written are kept only to find their materials again.
    if (!mesh || (face_materials && !written.resize(size_t(planned))))
    {
        tri_mesh_free(mesh);
        return nullptr;
    }
    lib_free(mesh->colors);
    mesh->colors = nullptr;
    mesh->kind = 2;
    mesh->format = 1;
    for (size_t i = 0; i < nverts; ++i)
        if (used[i] >= 0)
            std::memcpy(mesh->verts[used[i]], &file.verts[3 * i], sizeof(double[3]));
    for (int32_t& c : group.corners)
        c = used[size_t(c)];
    obj_face_builder faces;
    if (!faces.reserve(mesh, written.data(), nquads, npolys))
        return tri_mesh_free(mesh), nullptr;
    // Triangles, then quads, then polygons, each in file order.
    for (int pass = 3; pass <= 5; ++pass)
        for (const group_faces::face& face : group.faces)
        {
            if (std::min(face.n, 5) != pass)
                continue;
            const int32_t* corners = &group.corners[face.first];
            if (face.n == 3)
                faces.add_triangle(corners[0], corners[1], corners[2], face.material);
            else if (face.n == 4)
                faces.add_quad(corners, face.material);
            else if (!faces.add_polygon(corners, face.n, face.material))
                return tri_mesh_free(mesh), nullptr;
        }
    if (!faces.finish() || !finish_mesh(mesh, name))
        return tri_mesh_free(mesh), nullptr;
    if (face_materials &&
        !(*face_materials = materials_of_faces(mesh, written.data(), faces.written_count())))
        return tri_mesh_free(mesh), nullptr;
    *failed = false;
    return mesh;
}
} // namespace

namespace
{
// One group statement and the mesh it made.
struct group_slot
{
    uint64_t line;
    char name[256];
    tri_mesh* mesh = nullptr;
    int32_t* materials = nullptr;
};

// The materials of the joined mesh's faces, carried over from the faces of
// its sources found again by their vertices' positions.
int32_t* merged_face_materials(const tri_mesh* merged, const group_slot* slots, const int32_t* members,
                               int32_t count)
{
    int32_t* out = new_int_shvec(uint64_t(merged->numf));
    auto points = static_cast<double(*)[3]>(mem_dup(merged->verts, merged->numv, sizeof(double[3])));
    bbox_tree* tree = points ? bbox_tree_create(points, merged->numv) : nullptr;
    if (!out || !tree)
    {
        shvec_free(out);
        bbox_tree_destroy(tree);
        return nullptr;
    }
    std::fill(out, out + merged->numf, -1);
    for (int32_t s = 0; s < count; ++s)
    {
        const group_slot& slot = slots[members[s]];
        for (int32_t f = 0; f < slot.mesh->numf; ++f)
        {
            int32_t w[3];
            for (int c = 0; c < 3; ++c)
            {
                const double* p = slot.mesh->verts[slot.mesh->faces[f][c]];
                int32_t* near = bbox_tree_k_nearest(1, tree, p[0], p[1], p[2]);
                w[c] = near && shvec_size(near) == 1 ? near[0] : -1;
                shvec_free(near);
            }
            const int32_t g = tri_mesh_find_face(merged, w[0], w[1], w[2]);
            if (g >= 0)
                out[g] = slot.materials[f];
        }
    }
    bbox_tree_destroy(tree);
    return out;
}

int compare_names(const void* a, const void* b)
{
    return std::strcmp(*static_cast<char* const*>(a), *static_cast<char* const*>(b));
}

void free_slots(lib_array<group_slot>& slots)
{
    for (group_slot& slot : slots)
    {
        tri_mesh_free(slot.mesh);
        shvec_free(slot.materials);
        slot.mesh = nullptr;
        slot.materials = nullptr;
    }
}

// Joins the slots of each name (in sorted name order) into the output;
// false when memory runs out.
bool join_groups(lib_array<group_slot>& slots, tri_mesh** meshes, int32_t** face_materials, uint64_t* count,
                 bool with_materials)
{
    lib_array<char*> names;
    lib_array<int32_t> members;
    if (!members.resize(slots.size()))
        return false;
    for (group_slot& slot : slots)
        if (slot.mesh && !names.push_back(slot.name))
            return false;
    if (names.size() > 1)
        std::qsort(names.data(), names.size(), sizeof(char*), compare_names);
    *count = 0;
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (i > 0 && std::strcmp(names[i], names[i - 1]) == 0)
            continue;
        int32_t n = 0;
        for (size_t s = 0; s < slots.size(); ++s)
            if (slots[s].mesh && std::strcmp(slots[s].name, names[i]) == 0)
                members[size_t(n++)] = int32_t(s);
        group_slot& first = slots[size_t(members[0])];
        if (n == 1)
        {
            meshes[*count] = first.mesh;
            if (with_materials)
                face_materials[*count] = first.materials;
            first.mesh = nullptr;
            first.materials = nullptr;
            ++*count;
            continue;
        }
        auto group = static_cast<tri_mesh**>(hvec_new(uint64_t(n), sizeof(tri_mesh*)));
        if (!group)
            return false;
        for (int32_t k = 0; k < n; ++k)
            group[k] = slots[size_t(members[size_t(k)])].mesh;
        tri_mesh* merged = tri_meshv_merge(group, 2, 1, 1, 0);
        hvec_free(group);
        if (!merged)
            return false;
        merged->has_name = 1;
        std::memcpy(merged->name, first.name, sizeof(merged->name));
        int32_t* materials = nullptr;
        if (with_materials && !(materials = merged_face_materials(merged, slots.data(), members.data(), n)))
        {
            tri_mesh_free(merged);
            return false;
        }
        meshes[*count] = merged;
        if (with_materials)
            face_materials[*count] = materials;
        ++*count;
        for (int32_t k = 0; k < n; ++k)
        {
            group_slot& slot = slots[size_t(members[size_t(k)])];
            tri_mesh_free(slot.mesh);
            shvec_free(slot.materials);
            slot.mesh = nullptr;
            slot.materials = nullptr;
        }
    }
    return true;
}

// The vertex statements of the file; false with a message for a vertex
// without three finite numbers, or when memory runs out.
bool read_vertices(obj_file& file)
{
    uint64_t statements = 0;
    for (uint64_t l = 0; l < file.nlines; ++l)
        statements += obj_is_vertex(file.lines[l]);
    if (!file.verts_before.resize(file.nlines + 1) || !file.face_refs.resize(file.nlines, 0) ||
        !file.verts.reserve(3 * statements))
        return false;
    int32_t count = 0;
    for (uint64_t l = 0; l < file.nlines; ++l)
    {
        file.verts_before[l] = count;
        const char* line = file.lines[l];
        if (obj_is_face(line))
            file.max_refs = std::max(file.max_refs, file.face_refs[l] = obj_count_face_refs(line));
        if (!obj_is_vertex(line))
            continue;
        double p[3];
        if (scan_doubles(line, 1, p, 3) != 3 || !std::isfinite(p[0]) || !std::isfinite(p[1]) ||
            !std::isfinite(p[2]))
        {
            print_warning("read_tri_meshv_from_obj_file(): bad vertex on line %llu\n",
                          static_cast<unsigned long long>(l + 1));
            return false;
        }
        if (count == INT32_MAX)
            return false;
        for (double c : p)
            if (!file.verts.push_back(c))
                return false;
        ++count;
    }
    return true;
}

// The group road: one mesh per group name.
tri_mesh** read_groups(obj_file& file, int32_t*** face_materials)
{
    const bool with_materials = file.line_material != nullptr;
    lib_array<group_slot> slots;
    char name[256];
    for (uint64_t l = 0; l < file.nlines; ++l)
        if (!obj_is_vertex(file.lines[l]) && obj_group_name(file.lines[l], name))
        {
            group_slot slot;
            slot.line = l;
            std::memcpy(slot.name, name, sizeof(name));
            if (!slots.push_back(slot))
                return nullptr;
        }
    const bool no_groups = slots.size() == 0;
    if (no_groups)
    {
        group_slot slot;
        slot.line = 0;
        std::strcpy(slot.name, "Default");
        if (!slots.push_back(slot))
            return nullptr;
    }
    for (size_t s = 0; s < slots.size(); ++s)
    {
        const uint64_t first = no_groups ? 0 : slots[s].line + 1;
        const uint64_t end = s + 1 < slots.size() ? slots[s + 1].line : file.nlines;
        bool failed = false;
        slots[s].mesh = read_group(file, first, end, slots[s].name,
                                   with_materials ? &slots[s].materials : nullptr, &failed);
        if (failed)
        {
            free_slots(slots);
            return nullptr;
        }
    }
    auto meshes = static_cast<tri_mesh**>(hvec_new(slots.size(), sizeof(tri_mesh*)));
    int32_t** materials =
        with_materials ? static_cast<int32_t**>(shvec_new(slots.size(), sizeof(int32_t*))) : nullptr;
    uint64_t count = 0;
    if (!meshes || (with_materials && !materials) ||
        !join_groups(slots, meshes, materials, &count, with_materials))
    {
        free_slots(slots);
        tri_meshv_free(meshes ? (hvec_set_size(meshes, count), meshes) : nullptr);
        if (materials)
            shvec_set_size(materials, count);
        shvecv_free(materials);
        return nullptr;
    }
    hvec_set_size(meshes, count);
    if (with_materials)
    {
        shvec_set_size(materials, count);
        *face_materials = materials;
    }
    return meshes;
}
} // namespace

tri_mesh** read_tri_meshv_from_obj_file(const char* path, material** materials, int32_t*** face_materials)
{
    if (!path)
        return nullptr;
    if (materials && !face_materials)
        return read_obj_parts(path, materials);
    text_lines text;
    if (!text.load(path, "read_file_halvern3d1") || text.count() == 0)
        return nullptr;
    char** lines = text.lines;
    obj_file file;
    file.lines = lines;
    file.nlines = text.count();
    int32_t* table = nullptr;
    material* found = nullptr;
    if (materials && face_materials)
    {
        found = read_tri_mesh_from_obj_file_internal(path, lines, &table);
        if (!found)
            *face_materials = nullptr;
    }
    else if (face_materials)
        *face_materials = nullptr;
    file.line_material = table;
    tri_mesh** meshes = read_vertices(file) ? read_groups(file, face_materials) : nullptr;
    lib_free(table);
    if (!found)
        return meshes;
    if (meshes)
        *materials = found;
    else
        materials_free(found);
    return meshes;
}
