#include "conversion/face_regions.h"

#include "runtime/alloc.h"
#include "mesh/face_subset.h"
#include "runtime/hvec.h"
#include "runtime/diag.h"
#include "runtime/lib_array.h"
#include "mesh/mesh_check.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace
{
int32_t* to_shvec(const lib_array<int32_t>& v)
{
    auto out = static_cast<int32_t*>(shvec_new(v.size(), sizeof(int32_t)));
    if (out)
        std::copy(v.begin(), v.end(), out);
    return out;
}

bool inside(double c, double lo, double hi)
{
    return lo <= c && c <= hi && std::fabs(c - lo) >= 1e-13 && std::fabs(c - hi) >= 1e-13;
}

// Whether one of the face's corners (in order) lies inside the box.
bool reaches_box(const tri_mesh* mesh, int32_t f, const double* box, const double* m)
{
    for (int k = 0; k < 3; ++k)
    {
        const int32_t v = mesh->faces[f][k];
        if (v < 0 || v >= mesh->numv)
            continue;
        double p[3] = {mesh->verts[v][0], mesh->verts[v][1], mesh->verts[v][2]};
        if (m)
        {
            const double x = p[0], y = p[1], z = p[2];
            for (int i = 0; i < 3; ++i)
                p[i] = x * m[i] + y * m[3 + i] + z * m[6 + i];
        }
        if (inside(p[0], box[0], box[1]) && inside(p[1], box[2], box[3]) && inside(p[2], box[4], box[5]))
            return true;
    }
    return false;
}
// The connected parts through shared vertices, each grown from the lowest
// face no earlier part holds, as the ring growth finds them without a
// size limit: a seed is taken even when deleted, deleted faces are never
// entered.  One walk over the faces labels each with its part (assigned
// holds part + 1); a pass in face order then lists every part ascending.
// Whether every face is live and each vertex's list names exactly the
// faces using it, ascending: faces sharing a vertex then reach each other
// both ways.
bool lists_match_faces(const tri_mesh* mesh)
{
    if (!mesh->vert_faces)
        return false;
    uint64_t corners = 0;
    for (int32_t f = 0; f < mesh->numf; ++f)
    {
        const int32_t* c = mesh->faces[f];
        if (mesh->face_flags[f] == FACE_DELETED)
            return false;
        corners += 1 + (c[1] != c[0]) + (c[2] != c[0] && c[2] != c[1]);
    }
    uint64_t listed = 0;
    for (int32_t v = 0; v < mesh->numv; ++v)
    {
        const int32_t* faces = mesh->vert_faces[v];
        const uint64_t n = shvec_size(faces);
        for (uint64_t j = 0; j < n; ++j)
        {
            const int32_t* c = mesh->faces[faces[j]];
            if ((j > 0 && faces[j] <= faces[j - 1]) || (c[0] != v && c[1] != v && c[2] != v))
                return false;
        }
        listed += n;
    }
    return listed == corners;
}

// The numbering of the connected parts found by label_by_vertices, handed
// to the extract (part_labels) so that it need not walk the parts again;
// vertex_part empty where it was not asked for, the mesh is one part or
// memory ran out.
struct component_labels
{
    lib_array<int32_t> face_part, face_slot, vertex_part;
    bool complete() const { return !vertex_part.empty() && !face_part.empty(); }
};

int32_t root_of(lib_array<int32_t>& parent, int32_t v)
{
    while (parent[size_t(v)] != v)
        v = parent[size_t(v)] = parent[size_t(parent[size_t(v)])];
    return v;
}

// The labels the walk below gives, for a mesh whose lists match its faces:
// a face's part is its corners' part of the vertices joined by faces, and
// the parts are numbered in order of their lowest face, as the walk seeds
// them.  False, with nothing labelled, when memory runs out.  With
// labels, each used vertex's part (from 0) also goes to its vertex_part.
// by_edges: the mesh's edge table is the pruned build's (vouched for by
// its carried check), whose edges join the same vertices as the faces: each
// side is an edge but a quad's diagonal, whose ends the quad's sides join.
// A part's root is its least vertex whichever joins made it, so the labels
// are the same; the table has fewer entries than the faces have sides.
bool label_by_vertices(const tri_mesh* mesh, lib_array<int32_t>& assigned, lib_array<int32_t>& sizes,
                       component_labels* labels = nullptr, bool by_edges = false)
{
    lib_array<int32_t> parent, label;
    if (!parent.resize_for_overwrite(size_t(mesh->numv)) || !label.resize(size_t(mesh->numv), 0))
        return false;
    for (int32_t v = 0; v < mesh->numv; ++v)
        parent[size_t(v)] = v;
    // Faces in canonical order come in runs that share their first corner,
    // and ascending keys in runs that share their lower end: its root stays
    // the one the face or key before left (a root only ever gets a parent
    // through a join, which hangs it under a smaller root, and the one
    // before left a as the root of all its corners).
    int32_t first = -1, a = -1;
    // a stays the root of the corners joined so far: hanging a root that
    // has just been hung under another would drop that join.
    const auto join = [&](int32_t c)
    {
        // A corner hung straight under a is joined already.
        if (parent[size_t(c)] == a)
            return;
        const int32_t b = root_of(parent, c);
        if (b != a)
        {
            parent[size_t(std::max(a, b))] = std::min(a, b);
            a = std::min(a, b);
        }
    };
    for (int32_t e = 0; by_edges && e < mesh->nume; ++e)
    {
        const int32_t* k = mesh->edges[e];
        if (k[0] != first)
            a = root_of(parent, first = k[0]);
        join(k[1]);
    }
    for (int32_t f = 0; !by_edges && f < mesh->numf; ++f)
    {
        const int32_t* c = mesh->faces[f];
        if (c[0] != first)
            a = root_of(parent, first = c[0]);
        join(c[1]);
        join(c[2]);
    }
    // A parent never lies above its child (a union hangs the larger root
    // under the smaller, a halving skips to an ancestor), so one ascending
    // pass points every vertex straight at its root.
    for (int32_t v = 0; v < mesh->numv; ++v)
        parent[size_t(v)] = parent[size_t(parent[size_t(v)])];
    for (int32_t f = 0; f < mesh->numf; ++f)
    {
        int32_t& l = label[size_t(parent[size_t(mesh->faces[f][0])])];
        if (l == 0)
        {
            if (!sizes.push_back(0))
            {
                std::fill(assigned.begin(), assigned.begin() + f, 0);
                sizes.clear();
                return false;
            }
            l = int32_t(sizes.size());
        }
        assigned[size_t(f)] = l;
        ++sizes[size_t(l - 1)];
    }
    // A vertex no face uses is its own root, which no face labelled.  One
    // part the extract cuts out on its own, without labels.
    if (labels && sizes.size() > 1 && labels->vertex_part.resize_for_overwrite(size_t(mesh->numv)))
        for (int32_t v = 0; v < mesh->numv; ++v)
            labels->vertex_part[size_t(v)] = label[size_t(parent[size_t(v)])] - 1;
    return true;
}

// Each part's faces (assigned holds part + 1, sizes the count of each)
// into parts, ascending; false when memory runs out.  Where labels holds
// the vertices' parts, each face's part and place go to it too.
bool store_parts(int32_t nf, const lib_array<int32_t>& assigned, lib_array<int32_t>& sizes,
                 lib_array<int32_t*>& parts, component_labels* labels = nullptr)
{
    for (const int32_t n : sizes)
    {
        auto list = static_cast<int32_t*>(shvec_new(uint64_t(n), sizeof(int32_t)));
        if (!list || !parts.push_back(list))
        {
            shvec_free(list);
            return false;
        }
    }
    std::fill(sizes.begin(), sizes.end(), 0);
    if (labels && !labels->vertex_part.empty() && labels->face_part.resize_for_overwrite(size_t(nf)) &&
        labels->face_slot.resize_for_overwrite(size_t(nf)))
        for (int32_t f = 0; f < nf; ++f)
        {
            const int32_t p = assigned[size_t(f)] - 1;
            labels->face_part[size_t(f)] = p;
            labels->face_slot[size_t(f)] = sizes[size_t(p)];
            parts[size_t(p)][sizes[size_t(p)]++] = f;
        }
    else
        for (int32_t f = 0; f < nf; ++f)
        {
            const int32_t p = assigned[size_t(f)] - 1;
            parts[size_t(p)][sizes[size_t(p)]++] = f;
        }
    return true;
}

// With labels, the parts' numbering where the union over vertices found
// them (labels->complete()).
bool connected_parts(const tri_mesh* mesh, lib_array<int32_t>& assigned, lib_array<int32_t*>& parts,
                     bool lists_current, component_labels* labels)
{
    const int32_t nf = mesh->numf;
    lib_array<int32_t> queue, sizes;
    // Current lists match the faces wherever every face is live.
    const auto all_live = [mesh]
    {
        return mesh->vert_faces &&
               std::find(mesh->face_flags, mesh->face_flags + mesh->numf, uint8_t(FACE_DELETED)) ==
                   mesh->face_flags + mesh->numf;
    };
    const bool labelled =
        (lists_current ? all_live() : lists_match_faces(mesh)) && label_by_vertices(mesh, assigned, sizes, labels);
    if (!labelled && !queue.reserve(size_t(nf)))
        return false;
    for (int32_t seed = 0; !labelled && seed < nf; ++seed)
    {
        if (assigned[size_t(seed)])
            continue;
        const auto label = int32_t(sizes.size()) + 1;
        queue.clear();
        queue.push_back(seed); // every face enters once: within the reserved room
        assigned[size_t(seed)] = label;
        // Without vertex lists every face is a part of its own.
        for (size_t i = 0; mesh->vert_faces && i < queue.size(); ++i)
            for (int k = 0; k < 3; ++k)
            {
                const int32_t v = mesh->faces[queue[i]][k];
                if (v < 0 || v >= mesh->numv)
                    continue;
                const int32_t* faces = mesh->vert_faces[v];
                const uint64_t n = shvec_size(faces);
                for (uint64_t j = 0; j < n; ++j)
                {
                    const int32_t g = faces[j];
                    if (assigned[size_t(g)] || mesh->face_flags[g] == FACE_DELETED)
                        continue;
                    assigned[size_t(g)] = label;
                    queue.push_back(g);
                }
            }
        if (!sizes.push_back(int32_t(queue.size())))
            return false;
    }
    return store_parts(nf, assigned, sizes, parts, labelled ? labels : nullptr);
}

// The parts as an shvec of their face lists; the lists are released when
// it cannot be made (null).
int32_t** parts_vector(const lib_array<int32_t*>& parts)
{
    auto out = static_cast<int32_t**>(shvec_new(parts.size(), sizeof(int32_t*)));
    if (out)
        std::copy(parts.begin(), parts.end(), out);
    else
        for (int32_t* part : parts)
            shvec_free(part);
    return out;
}

// The connected parts through shared corners of a mesh whose faces are all
// live, labelled as the walk over current lists would find them; null when
// memory runs out.  With labels, their numbering too (see connected_parts).
// by_edges: see label_by_vertices.
int32_t** corner_components(const tri_mesh* mesh, component_labels* labels, bool by_edges)
{
    lib_array<int32_t> assigned, sizes;
    lib_array<int32_t*> parts;
    // The labelling writes every face's label: nothing to clear first.
    if (!assigned.resize_for_overwrite(size_t(std::max(mesh->numf, 0))) ||
        !label_by_vertices(mesh, assigned, sizes, labels, by_edges) ||
        !store_parts(mesh->numf, assigned, sizes, parts, labels))
    {
        for (int32_t* part : parts)
            shvec_free(part);
        return nullptr;
    }
    return parts_vector(parts);
}
} // namespace

int32_t grow_face_regions(const tri_mesh* mesh, const int32_t* seeds, int32_t** region, int32_t size_limit,
                          const face_growth_params* params)
{
    if (!region || !tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_VERT_FACES, "grow_face_regions"))
        return -1;
    return grow_face_regions_in_checked_mesh(mesh, seeds, region, size_limit, params);
}

int32_t grow_face_regions_in_checked_mesh(const tri_mesh* mesh, const int32_t* seeds, int32_t** region,
                                          int32_t size_limit, const face_growth_params* params)
{
    if (!region)
        return -1;
    const uint64_t nseeds = shvec_size(seeds);
    for (uint64_t i = 0; i < nseeds; ++i)
        if (seeds[i] < 0 || seeds[i] >= mesh->numf || (i > 0 && seeds[i] <= seeds[i - 1]))
        {
            print_warning("grow_face_regions(): seed %d is not an ascending face of the mesh\n", seeds[i]);
            return -1;
        }
    const face_growth_params none{0, nullptr, nullptr, nullptr, -1};
    const face_growth_params& p = params ? *params : none;
    lib_array<int32_t> grown, frontier, candidates, merged;
    if (!grown.assign(seeds, nseeds) || !frontier.assign(seeds, nseeds))
        return -1;
    const auto store = [&]()
    {
        int32_t* list = to_shvec(grown);
        if (!list)
            return false;
        shvec_free(*region);
        *region = list;
        return true;
    };
    if (!store() || !mesh->vert_faces)
        return -1;
    const auto blocked = [&](int32_t f) { return p.stop && p.stop[f] != 0; };
    const auto around = [&](int32_t f, auto&& visit)
    {
        for (int k = 0; k < 3; ++k)
        {
            const int32_t v = mesh->faces[f][k];
            if (v < 0 || v >= mesh->numv)
                continue;
            const int32_t* faces = mesh->vert_faces[v];
            for (uint64_t i = 0; i < shvec_size(faces); ++i)
                if (visit(faces[i]))
                    return true;
        }
        return false;
    };
    for (int32_t ring = 1;; ++ring)
    {
        bool ok = true;
        candidates.clear();
        for (int32_t f : frontier)
            around(f,
                   [&](int32_t g)
                   {
                       if (!blocked(g) && mesh->face_flags[g] != FACE_DELETED)
                           ok = ok && candidates.push_back(g);
                       return !ok;
                   });
        if (!ok)
            return -1;
        std::sort(candidates.begin(), candidates.end());
        candidates.truncate(size_t(std::unique(candidates.begin(), candidates.end()) - candidates.begin()));
        // The new frontier: candidates not yet in the region.
        if (!frontier.resize(candidates.size()))
            return -1;
        frontier.truncate(size_t(std::set_difference(candidates.begin(), candidates.end(), grown.begin(),
                                                     grown.end(), frontier.begin()) -
                                 frontier.begin()));
        bool target_reached = false;
        if (p.target >= 0)
            target_reached = std::binary_search(frontier.begin(), frontier.end(), p.target);
        else if (size_limit == 0)
            frontier.truncate(size_t(std::remove_if(frontier.begin(), frontier.end(),
                                                    [&](int32_t f)
                                                    { return !p.box || !reaches_box(mesh, f, p.box, p.matrix); }) -
                                     frontier.begin()));
        if (frontier.empty())
            return -1;
        if (!merged.resize(grown.size() + frontier.size()))
            return -1;
        std::merge(grown.begin(), grown.end(), frontier.begin(), frontier.end(), merged.begin());
        std::swap(grown, merged);
        if (!store())
            return -1;
        if (target_reached)
            return p.target;
        if (size_limit > 0 && int64_t(grown.size()) >= size_limit && ring >= p.min_rings)
        {
            int32_t next = -1;
            for (int32_t f : frontier)
                if (around(f,
                           [&](int32_t g)
                           {
                               if (std::binary_search(grown.begin(), grown.end(), g) || blocked(g))
                                   return false;
                               next = g;
                               return true;
                           }))
                    break;
            return next;
        }
    }
}

int32_t** tri_mesh_face_components(const tri_mesh* mesh, int32_t limit)
{
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_VERT_FACES, "tri_mesh_face_components"))
        return nullptr;
    return tri_mesh_face_components_of_checked_mesh(mesh, limit);
}

namespace
{
// tri_mesh_face_components_of_checked_mesh; with labels (see
// connected_parts) for the split.
int32_t** face_components(const tri_mesh* mesh, int32_t limit, bool lists_current, component_labels* labels)
{
    const int32_t nf = mesh->numf;
    lib_array<int32_t*> parts;
    const auto result = [&] { return parts_vector(parts); };
    if (nf <= 0)
        return result();
    if (limit >= nf || nf == 1)
    {
        lib_array<int32_t> all;
        if (!all.resize(size_t(nf)))
            return nullptr;
        for (int32_t f = 0; f < nf; ++f)
            all[size_t(f)] = f;
        int32_t* part = to_shvec(all);
        if (!part)
            return nullptr;
        if (!parts.push_back(part))
        {
            shvec_free(part);
            return nullptr;
        }
        return result();
    }
    lib_array<int32_t> assigned;
    if (!assigned.resize(size_t(nf), 0))
        return nullptr;
    if (nf == limit + 1)
    {
        if (connected_parts(mesh, assigned, parts, lists_current, labels))
            return result();
        for (int32_t* part : parts)
            shvec_free(part);
        return nullptr;
    }
    const int32_t growth_limit = limit;
    const face_growth_params params{1, assigned.data(), nullptr, nullptr, -1};
    int32_t seed = 0, search_from = 0;
    for (;;)
    {
        int32_t* seeds = static_cast<int32_t*>(shvec_new(1, sizeof(int32_t)));
        int32_t* region = nullptr;
        if (seeds)
            seeds[0] = seed;
        const int32_t next = seeds ? grow_face_regions(mesh, seeds, &region, growth_limit, &params) : -1;
        shvec_free(seeds);
        if (!region)
        {
            for (int32_t* part : parts)
                shvec_free(part);
            return nullptr;
        }
        for (uint64_t i = 0; i < shvec_size(region); ++i)
            assigned[size_t(region[i])] = 1;
        if (!parts.push_back(region))
        {
            shvec_free(region);
            for (int32_t* part : parts)
                shvec_free(part);
            return nullptr;
        }
        if (next >= 0)
        {
            seed = next;
            continue;
        }
        while (search_from < nf && assigned[size_t(search_from)])
            ++search_from;
        if (search_from >= nf)
            break;
        seed = search_from;
    }
    return result();
}

} // namespace

int32_t** tri_mesh_face_components_of_checked_mesh(const tri_mesh* mesh, int32_t limit, bool lists_current)
{
    assert(tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_VERT_FACES, "tri_mesh_face_components_of_checked_mesh"));
    return face_components(mesh, limit, lists_current, nullptr);
}

tri_mesh** tri_mesh_split_components(tri_mesh* mesh, uint32_t options, uint8_t** tables_known)
{
    if (tables_known)
        *tables_known = nullptr;
    const bool checked = (options & SPLIT_MESH_CHECKED) != 0;
    const bool by_corners =
        checked && (options & SPLIT_WITHOUT_FACE_LISTS) && !mesh->vert_faces &&
        std::find(mesh->face_flags, mesh->face_flags + mesh->numf, uint8_t(FACE_DELETED)) ==
            mesh->face_flags + mesh->numf;
    if (!by_corners && !(options & SPLIT_FACE_LISTS_CURRENT) && tri_mesh_build_vertex_faces(mesh) != 0)
        return static_cast<tri_mesh**>(hvec_new(0, sizeof(tri_mesh*)));
    // The face lists are current here: given so, or just built; or there
    // are none, and the parts make their own.
    component_labels labels;
    // Vouched tables join the parts' corners in fewer steps than the faces.
    const bool by_edges = (options & SPLIT_TABLES_READ) && (mesh->flags & TM_EDGES) && mesh->edges && mesh->nume > 0;
    int32_t** parts = by_corners ? corner_components(mesh, &labels, by_edges)
                      : checked  ? face_components(mesh, mesh->numf - 1, true, &labels)
                                 : tri_mesh_face_components(mesh, mesh->numf - 1);
    const uint64_t n = shvec_size(parts);
    auto meshes = static_cast<tri_mesh**>(hvec_new(n, sizeof(tri_mesh*)));
    if (!meshes)
    {
        shvecv_free(parts);
        return nullptr;
    }
    // One check for all the parts; an unsound mesh gives none.
    const bool sound =
        n == 0 || checked || tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_QUAD_TABLES, "tri_mesh_extract_faces");
    uint8_t* known = tables_known ? static_cast<uint8_t*>(shvec_new(n, sizeof(uint8_t))) : nullptr;
    const part_labels found{labels.face_part.data(), labels.face_slot.data(), labels.vertex_part.data()};
    if (sound)
        tri_mesh_extract_parts_of_checked_mesh(mesh, parts, n, meshes, (options & SPLIT_PRUNED_NEIGHBOURS) != 0,
                                               true, (options & SPLIT_TABLES_READ) != 0, known,
                                               labels.complete() ? &found : nullptr);
    else
    {
        std::fill(meshes, meshes + n, nullptr);
        if (known)
            std::fill(known, known + n, uint8_t(0));
    }
    if (tables_known)
        *tables_known = known;
    shvecv_free(parts);
    return meshes;
}
