#include "conversion/crease_sector.h"

#include "conversion/crease_checks.h"
#include "conversion/crease_layers.h"
#include "conversion/cut_corners.h"
#include "conversion/ex_vertex_surfaces.h"
#include "conversion/face_list_siblings.h"
#include "conversion/face_regions.h"
#include "conversion/hole_cover.h"
#include "conversion/neighbour_prune.h"
#include "conversion/one_quad_corners.h"
#include "conversion/quad_topology.h"
#include "conversion/subdivide_step.h"
#include "mesh/face_order.h"
#include "mesh/face_subset.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "mesh/vertex_finder.h"
#include "runtime/alloc.h"
#include "runtime/exact_positions.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"
#include "runtime/position_filter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace
{
struct mesh_deleter
{
    void operator()(tri_mesh* m) const { tri_mesh_destroy(m, TM_FREE_ALL); }
};
using mesh_ptr = std::unique_ptr<tri_mesh, mesh_deleter>;

struct shvec_deleter
{
    void operator()(int32_t* v) const { shvec_free(v); }
};
using list_ptr = std::unique_ptr<int32_t, shvec_deleter>;

struct block_deleter
{
    void operator()(void* p) const { lib_free(p); }
};

// The sorted, repeat-free list as an shvec; null when memory runs out.
int32_t* to_set(lib_array<int32_t>& list)
{
    // Many lists are gathered in ascending order already: the check stops
    // at the first step down and spares those the sort.
    size_t n = list.size();
    if (std::adjacent_find(list.begin(), list.end(), std::greater_equal<int32_t>()) != list.end())
    {
        std::sort(list.begin(), list.end());
        n = size_t(std::unique(list.begin(), list.end()) - list.begin());
    }
    auto out = static_cast<int32_t*>(shvec_new(n, sizeof(int32_t)));
    if (out)
        std::copy_n(list.begin(), n, out);
    return out;
}

// The union of two ascending, repeat-free lists as an shvec, merged rather
// than sorted; null when memory runs out.
int32_t* union_set(const int32_t* a, size_t na, const lib_array<int32_t>& b)
{
    auto out = static_cast<int32_t*>(shvec_new(na + b.size(), sizeof(int32_t)));
    if (out)
        shvec_set_size(out, uint64_t(std::set_union(a, a + na, b.begin(), b.end(), out) - out));
    return out;
}

// The union of three lists as an shvec: a ascending (repeats allowed), b
// ascending without repeats, c in any order.  The three are merged rather
// than sorted together; a and c are left in order without repeats.  Null
// when memory runs out.
int32_t* merged_set(lib_array<int32_t>& a, const lib_array<int32_t>& b, lib_array<int32_t>& c)
{
    a.truncate(size_t(std::unique(a.begin(), a.end()) - a.begin()));
    std::sort(c.begin(), c.end());
    c.truncate(size_t(std::unique(c.begin(), c.end()) - c.begin()));
    lib_array<int32_t> ab;
    if (!ab.resize(a.size() + b.size(), 0))
        return nullptr;
    ab.truncate(size_t(std::set_union(a.begin(), a.end(), b.begin(), b.end(), ab.begin()) - ab.begin()));
    return union_set(ab.data(), ab.size(), c);
}

bool append(lib_array<int32_t>& to, const int32_t* from, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (!to.push_back(from[i]))
            return false;
    return true;
}

// Quads, n-gons and triangles in neither: the face points of a refinement.
int32_t polygon_count(const tri_mesh* m)
{
    int32_t in_ngons = 0;
    for (uint64_t g = 0; g < shvec_size(m->ngons); ++g)
        in_ngons += int32_t(shvec_size(m->ngons[g])) - 2;
    const auto nquad = int32_t(hvec_size(m->quads));
    return nquad + int32_t(shvec_size(m->ngons)) + m->numf - 2 * nquad - in_ngons;
}

int32_t lone_faces(const tri_mesh* m)
{
    return m->numf - 2 * int32_t(hvec_size(m->quads));
}

// The ends of every edge without a second face, ascending, in one pass
// over the edge table.  below: only edges whose lower end lies below it
// can lack a second face (the table's keys ascend, so they come first).
bool boundary_vertices(const tri_mesh* m, lib_array<int32_t>& out, int32_t below = INT32_MAX)
{
    lib_array<uint8_t> on_boundary;
    if (!on_boundary.resize(size_t(m->numv), 0))
        return false;
    // The tables read through locals: the byte stores below could alias them.
    const int32_t(*const edges)[2] = m->edges;
    const int32_t(*const edge_faces)[2] = m->edge_faces;
    const int32_t numv = m->numv;
    int32_t nume = edges && edge_faces ? m->nume : 0;
    if (below < numv)
        nume = int32_t(std::lower_bound(edges, edges + nume, below,
                                        [](const int32_t* k, int32_t v) { return k[0] < v; }) -
                       edges);
    for (int32_t e = 0; e < nume; ++e)
        if (edge_faces[e][1] < 0)
            for (const int32_t v : edges[e])
                if (v >= 0 && v < numv)
                    on_boundary[size_t(v)] = 1;
    // Few vertices lie on the boundary: the marks are searched for, not read one by one.
    const uint8_t* const marks = on_boundary.data();
    const uint8_t* const end = marks + numv;
    for (const uint8_t* at = marks; at < end; ++at)
    {
        at = static_cast<const uint8_t*>(std::memchr(at, 1, size_t(end - at)));
        if (!at)
            break;
        if (!out.push_back(int32_t(at - marks)))
            return false;
    }
    return true;
}

// Asks visit(v) of every vertex that can lie on the boundary, ascending,
// until one answers true; whether one did.  vertex_on_boundary finds a
// boundary vertex by an edge of one face that it ends, so only the ends of
// such edges are asked, as one pass over the edge table lists them, instead
// of every vertex having each of its edges searched for.  Where the table
// is hashed, or the list finds no memory, every vertex is asked.
template <class Visit> bool any_boundary_vertex(const tri_mesh* m, Visit visit)
{
    lib_array<int32_t> ends;
    if (!m->edge_hash && boundary_vertices(m, ends))
        return std::any_of(ends.begin(), ends.end(), visit);
    for (int32_t v = 0; v < m->numv; ++v)
        if (visit(v))
            return true;
    return false;
}

// A one-quad corner lies on the boundary: only such vertices are asked.
bool has_treated_corner(const tri_mesh* m, const cut_positions& cut)
{
    return any_boundary_vertex(m, [&](int32_t v) { return cut.treated_corner(m, v); });
}

// The first treated one-quad corner's first face lies in no quad, or its
// quad has a second one-quad corner: splitting before the first refinement
// would leave a corner the refinement cannot treat.
bool corner_needs_early_refinement(const tri_mesh* m, const cut_positions& cut)
{
    const int32_t nquad = int32_t(hvec_size(m->quads));
    bool needs = false;
    any_boundary_vertex(m,
                        [&](int32_t v)
                        {
                            if (!cut.treated_corner(m, v) || shvec_size(m->vert_faces[v]) == 0)
                                return false;
                            const int32_t q = quad_of_face(m, nquad, m->vert_faces[v][0]);
                            needs = q < 0;
                            for (int k = 0; !needs && k < 4; ++k)
                                needs = m->quads[q][k] != v && one_quad_corner(m, m->quads[q][k]);
                            return true;
                        });
    return needs;
}

bool is_semisharp(const tri_mesh_crease& c)
{
    return !std::isinf(c.sharpness);
}

// Face f of m has the corners key (canonical) and no other face has them:
// the faces are in canonical order, so equal ones lie side by side.
bool unique_face(const tri_mesh* m, int32_t f, const int32_t* key)
{
    const auto same = [&](int32_t g) { return g >= 0 && g < m->numf && std::equal(key, key + 3, m->faces[g]); };
    return same(f) && !same(f - 1) && !same(f + 1);
}

// Per face of an extracted part, the face of its source it was cut from
// (corners through the part's vertex map), -1 where none is found.  Part
// face i was cut from listed[i]: that face answers where it is the only
// face of its corners, as the search over the canonical faces would find.
int32_t* part_face_sources(const tri_mesh* part, const int32_t* vertex_map, const tri_mesh* source,
                           const int32_t* listed)
{
    auto out = static_cast<int32_t*>(shvec_new(uint64_t(part->numf), sizeof(int32_t)));
    if (!out)
        return nullptr;
    for (int32_t f = 0; f < part->numf; ++f)
    {
        const int32_t* c = part->faces[f];
        int32_t key[3] = {vertex_map[c[0]], vertex_map[c[1]], vertex_map[c[2]]};
        if (uint64_t(f) < shvec_size(listed))
        {
            const int32_t s = listed[f];
            rotate_canonical_fixed<3>(key);
            if (unique_face(source, s, key))
            {
                out[f] = s;
                continue;
            }
        }
        out[f] = tri_mesh_find_face(source, key[0], key[1], key[2]);
    }
    return out;
}

// The faces of the faces' vertex lists, completed to whole quads and
// n-gons; null when memory runs out.
int32_t* faces_at_vertices(const tri_mesh* m, const lib_array<int32_t>& vertices)
{
    lib_array<int32_t> faces;
    for (int32_t v : vertices)
        for (uint64_t i = 0; v >= 0 && v < m->numv && i < shvec_size(m->vert_faces[v]); ++i)
            if (!faces.push_back(m->vert_faces[v][i]))
                return nullptr;
    int32_t* set = to_set(faces);
    if (set && face_list_add_quad_ngon_triangles(&set, m) != 0)
    {
        shvec_free(set);
        return nullptr;
    }
    return set;
}

// The sector and every mesh its steps make are the library's own, sound
// since they were made from the checked input: the steps take them without
// walking them again.
class sector_job
{
public:
    sector_job(tri_mesh** slot, int32_t bigpatch_type, int32_t valence1_behavior, const cut_positions& cut,
               const sector_progress& progress, const int32_t* values, bool tables_built)
        : slot_(slot), type_(bigpatch_type), corners_(valence1_behavior), cut_(cut), progress_(progress),
          values_(values), range_((*slot)->numf), tables_built_(tables_built)
    {
    }
    sector_job(const sector_job&) = delete;
    sector_job& operator=(const sector_job&) = delete;
    ~sector_job() { shvec_free(map_); }

    bool refine_to_quads();
    iges_bspline_sfc** convert_plain(int32_t** surface_values);
    iges_bspline_sfc** convert_refined_creases(int32_t** surface_values);
    iges_bspline_sfc** convert_layered_creases(int32_t** surface_values);

private:
    tri_mesh* mesh() const { return *slot_; }
    bool tracking() const { return values_ != nullptr; }
    bool replace(tri_mesh* next, int32_t* step_map, bool tables_built = false);
    bool compose(const int32_t* step_map);
    int32_t keep_flag(const tri_mesh* m) const { return !(corners_ == 2 && has_treated_corner(m, cut_)); }
    tri_mesh* refine_step(tri_mesh* m, const int32_t* faces, int32_t** image, int32_t keep, int32_t** face_map,
                          int32_t (**adjacency)[4] = nullptr, int32_t** valences = nullptr,
                          bool* tables_built = nullptr) const;
    bool refine(int32_t keep);
    bool forward_step(int32_t (*step)(tri_mesh*, const int32_t*, int32_t*), bool split);
    bool ring_holes(int32_t (**adjacency)[4] = nullptr, int32_t** valences = nullptr);
    int32_t* values_of(const tri_mesh* m, const int32_t* sources) const;
    iges_bspline_sfc** finish(surface_output& first, const int32_t* excluded_vertices,
                              const int32_t* excluded_faces, int32_t** surface_values,
                              const int32_t (*adjacency)[4] = nullptr, const int32_t* valences = nullptr,
                              bool tables_built = false);
    bool first_part(surface_output& out, tri_mesh* part, const int32_t* excluded_vertices,
                    const int32_t* excluded_faces, const int32_t* sources);

    tri_mesh** slot_;
    int32_t type_;
    int32_t corners_;
    const cut_positions& cut_;
    sector_progress progress_;
    const int32_t* values_;
    int32_t range_;
    int32_t* map_ = nullptr; // per face of the current mesh, its face of the sector as it came
    // The current mesh's order and tables are the ones the sort and the
    // builds would leave, as the step that made it (or the split) vouches:
    // the ring then carries them instead of checking and rebuilding them.
    bool tables_built_;
};

bool sector_job::compose(const int32_t* step_map)
{
    if (!tracking())
        return true;
    map_ = face_map_compose(map_, step_map);
    return map_ != nullptr;
}

bool sector_job::replace(tri_mesh* next, int32_t* step_map, bool tables_built)
{
    if (!next)
    {
        shvec_free(step_map);
        return false;
    }
    tri_mesh_replace(slot_, next);
    tables_built_ = tables_built;
    const bool ok = compose(step_map);
    shvec_free(step_map);
    return ok && tri_mesh_tri_to_quad_sound(next) == 0;
}

// One refinement step; without keep the one-quad corners on the cut stay
// sharp all the same.  No step of a sector reads vertex normals (the crease
// layers make their own), so the steps leave them out, and the block the
// refined mesh is made with goes unwritten: it is dropped, so that the
// rings do not grow and clear it.
tri_mesh* sector_job::refine_step(tri_mesh* m, const int32_t* faces, int32_t** image, int32_t keep,
                                  int32_t** face_map, int32_t (**adjacency)[4], int32_t** valences,
                                  bool* tables_built) const
{
    tri_mesh* refined = nullptr;
    if (keep)
        refined = quad_mesh_refine_of_checked_mesh(m, faces, image, keep, face_map, false, adjacency, valences,
                                                   tables_built);
    else
    {
        if (tables_built)
            *tables_built = false;
        bool failed = false;
        const list_ptr kept(cut_.corners_of(m, &failed));
        if (!failed)
            refined = subdivide_mesh_once_of_checked_mesh(m, faces, image, kept.get(), face_map, false, adjacency,
                                                          valences, tables_built);
    }
    if (refined)
    {
        lib_free(refined->normals);
        refined->normals = nullptr;
    }
    return refined;
}

bool sector_job::refine(int32_t keep)
{
    int32_t* step = nullptr;
    bool built = false;
    tri_mesh* next =
        refine_step(mesh(), nullptr, nullptr, keep, tracking() ? &step : nullptr, nullptr, nullptr, &built);
    if (next)
        tri_mesh_prune_neighbours(next);
    return replace(next, step, built);
}

// A corner step in place with its forward map (old face -> new or
// negative), turned round into the sector's map: a face no old face
// reaches gets -1.  The corners on the cut are left alone.
bool sector_job::forward_step(int32_t (*step)(tri_mesh*, const int32_t*, int32_t*), bool split)
{
    tri_mesh* m = mesh();
    lib_array<int32_t> forward;
    if (tracking() && !forward.resize(size_t(m->numf), -1))
        return false;
    bool failed = false;
    const list_ptr kept(cut_.corners_of(m, &failed));
    if (failed)
        return false;
    const int32_t old_nf = m->numf;
    tables_built_ = false;
    const int32_t r = step(m, kept.get(), tracking() ? forward.data() : nullptr);
    if (split ? r < 0 : r != 0)
        return false;
    if (!tracking())
        return true;
    auto inverse = static_cast<int32_t*>(shvec_new(uint64_t(m->numf), sizeof(int32_t)));
    if (!inverse)
        return false;
    std::fill_n(inverse, m->numf, -1);
    for (int32_t f = 0; f < old_nf; ++f)
        if (forward[size_t(f)] >= 0 && forward[size_t(f)] < m->numf)
            inverse[forward[size_t(f)]] = f;
    const bool ok = compose(inverse);
    shvec_free(inverse);
    return ok;
}

int32_t split_corners(tri_mesh* m, const int32_t* kept, int32_t* map)
{
    return split_one_quad_corners(m, kept, nullptr, map);
}

bool sector_job::refine_to_quads()
{
    tri_mesh* m = mesh();
    const bool creased = shvec_size(m->creases) > 0;
    const int32_t lone = lone_faces(m);
    const bool corner = corners_ != 0 && has_treated_corner(m, cut_);
    const int32_t keep = !(corner && corners_ == 2);
    const auto close = [&] { return quad_mesh_irregular_vertices_adjacent_of_checked_mesh(mesh()) == 1; };
    const auto split = [&] { return forward_step(split_corners, true); };
    const auto merge = [&] { return forward_step(merge_one_quad_corners, false); };
    if (creased)
    {
        if (lone == 0 && !corner)
            return true;
        // The patches round an extraordinary vertex need its neighbourhood
        // regular: one step after split corners or lone faces can leave two
        // in one quad, as the rows below mend with one more step.
        return (corners_ != 2 || split()) && refine(keep) && (!(corners_ == 1 && corner) || merge()) &&
               (!close() || refine(keep));
    }
    if (lone == 0 && !corner)
        return !close() || refine(keep);
    if (corners_ == 2 && corner)
    {
        if (corner_needs_early_refinement(m, cut_))
            return refine(keep) && split() && refine(keep) && refine(keep);
        return split() && refine(keep) && refine(keep);
    }
    if (lone > 0)
        return refine(keep) && (!corner || merge()) && refine(keep);
    return refine(keep) && merge() && (!close() || refine(keep));
}

// The rings round the holes, their faces valued -1, on tables the step
// before vouched for where it did.  Rings leave the order and the tables
// the sort and the builds would; a closed mesh keeps those it had.
bool sector_job::ring_holes(int32_t (**adjacency)[4], int32_t** valences)
{
    int32_t* step = nullptr;
    errno = 0;
    const bool built = tables_built_;
    tables_built_ = false;
    const int32_t added =
        tri_mesh_hole_boundaries_of_checked_mesh(mesh(), tracking() ? &step : nullptr, built, adjacency, valences);
    const bool ok = added >= 0 && errno != ENOMEM && (added == 0 || compose(step));
    shvec_free(step);
    tables_built_ = ok && (added > 0 || built);
    return ok;
}

// Per face of m, the value of its face in the sector: through sources (per
// face of m, a face of the current mesh; null: m is the current mesh) and
// the sector's map.  Null without values or when memory runs out.
int32_t* sector_job::values_of(const tri_mesh* m, const int32_t* sources) const
{
    if (!tracking())
        return nullptr;
    auto out = static_cast<int32_t*>(shvec_new(uint64_t(m->numf), sizeof(int32_t)));
    if (!out)
        return nullptr;
    const int32_t sector_nf = range_;
    for (int32_t f = 0; f < m->numf; ++f)
    {
        int32_t s = sources ? (uint64_t(f) < shvec_size(sources) ? sources[f] : -1) : f;
        if (s >= 0 && map_)
            s = uint64_t(s) < shvec_size(map_) ? map_[s] : -1;
        out[f] = s >= 0 && s < sector_nf ? values_[s] : -1;
    }
    return out;
}

bool sector_job::first_part(surface_output& out, tri_mesh* part, const int32_t* excluded_vertices,
                            const int32_t* excluded_faces, const int32_t* sources)
{
    list_ptr values(values_of(part, sources));
    if (tracking() && !values)
        return false;
    int32_t* surface_values = nullptr;
    errno = 0;
    iges_bspline_sfc** records = convert_quadmesh_of_checked_mesh(
        part, excluded_vertices, excluded_faces, 0, nullptr, 0, 0, 0, values.get(), tracking() ? &surface_values : nullptr);
    if (!records)
        return errno != ENOMEM;
    return out.adopt(records, surface_values);
}

// The final conversion of the current mesh, behind the first part.
iges_bspline_sfc** sector_job::finish(surface_output& first, const int32_t* excluded_vertices,
                                      const int32_t* excluded_faces, int32_t** surface_values,
                                      const int32_t (*adjacency)[4], const int32_t* valences,
                                      bool tables_built)
{
    list_ptr values(values_of(mesh(), nullptr));
    if (tracking() && !values)
        return nullptr;
    int32_t* rest_values = nullptr;
    errno = 0;
    iges_bspline_sfc** rest = convert_quadmesh_of_checked_mesh(
        mesh(), excluded_vertices, excluded_faces, type_, progress_.callback, progress_.done, range_,
        progress_.total, values.get(), tracking() ? &rest_values : nullptr, adjacency, valences, tables_built);
    if (!rest && errno == ENOMEM)
        return nullptr;
    if (!first.adopt(rest, rest_values) || first.size() == 0)
        return nullptr;
    iges_bspline_sfc** records = nullptr;
    int32_t* out_values = nullptr;
    if (!first.release(&records, tracking() && surface_values ? &out_values : nullptr))
        return nullptr;
    if (surface_values && tracking())
        *surface_values = out_values;
    return records;
}

// The adjacency and valences the ring reads off its patched tables spare
// the final conversion looking every side up and counting every corner.
iges_bspline_sfc** sector_job::convert_plain(int32_t** surface_values)
{
    lib_array<int32_t> boundary;
    int32_t(*quad_nbrs)[4] = nullptr;
    int32_t* quad_valence = nullptr;
    const bool ringed = ring_holes(&quad_nbrs, &quad_valence);
    const std::unique_ptr<int32_t[4], block_deleter> adjacency(quad_nbrs);
    const std::unique_ptr<int32_t, block_deleter> valences(quad_valence);
    if (!ringed || !boundary_vertices(mesh(), boundary))
        return nullptr;
    list_ptr excluded(to_set(boundary));
    surface_output none;
    return excluded ? finish(none, excluded.get(), nullptr, surface_values, adjacency.get(), valences.get(),
                             tables_built_)
                    : nullptr;
}

iges_bspline_sfc** sector_job::convert_refined_creases(int32_t** surface_values)
{
    if (!ring_holes())
        return nullptr;
    tri_mesh* m = mesh();
    lib_array<int32_t> ends;
    for (uint64_t i = 0; i < shvec_size(m->creases); ++i)
        if (is_semisharp(m->creases[i]))
            for (int k = 0; k < 2; ++k)
                if (!ends.push_back(m->edges[m->creases[i].edge][k]))
                    return nullptr;
    list_ptr seeds(faces_at_vertices(m, ends));
    if (!seeds)
        return nullptr;
    int32_t* ring = nullptr;
    const face_growth_params one_ring = {1, nullptr, nullptr, nullptr, -1};
    errno = 0;
    grow_face_regions(m, seeds.get(), &ring, 1, &one_ring);
    list_ptr region(ring);
    if (!region || errno == ENOMEM || face_list_add_quad_ngon_triangles(&ring, m) != 0)
        return nullptr;
    region.release();
    region.reset(ring);

    // The neighbourhood on its own, its seed faces as the core.
    lib_array<int32_t> vmap, core;
    if (!vmap.resize(size_t(m->numv), -1))
        return nullptr;
    // The sector is the library's own, sound since it was made.
    mesh_ptr part(tri_mesh_extract_faces_of_checked_mesh(m, region.get(), vmap.data()));
    if (!part)
        return nullptr;
    lib_array<int32_t> to_part;
    if (!to_part.resize(size_t(m->numv), -1))
        return nullptr;
    for (int32_t v = 0; v < part->numv; ++v)
        to_part[size_t(vmap[size_t(v)])] = v;
    for (uint64_t i = 0; i < shvec_size(seeds.get()); ++i)
    {
        const int32_t* c = m->faces[seeds.get()[i]];
        const int32_t f = tri_mesh_find_face(part.get(), to_part[size_t(c[0])], to_part[size_t(c[1])],
                                             to_part[size_t(c[2])]);
        if (f >= 0 && !core.push_back(f))
            return nullptr;
    }
    list_ptr sources(part_face_sources(part.get(), vmap.data(), m, region.get()));
    double sharpest = 0;
    for (uint64_t i = 0; i < shvec_size(part->creases); ++i)
        if (is_semisharp(part->creases[i]) && part->creases[i].sharpness > sharpest)
            sharpest = part->creases[i].sharpness;
    list_ptr image(to_set(core));
    if (!sources || !image)
        return nullptr;
    const int32_t keep = keep_flag(m);
    const int32_t steps = int32_t(std::ceil(sharpest));
    for (int32_t s = 0; s < steps; ++s)
    {
        int32_t *next_image = nullptr, *step = nullptr;
        mesh_ptr next(refine_step(part.get(), image.get(), &next_image, keep, &step));
        image.reset(next_image);
        list_ptr step_map(step);
        if (!next || !image)
            return nullptr;
        sources.reset(face_map_compose(sources.release(), step_map.get()));
        if (!sources)
            return nullptr;
        part = std::move(next);
    }
    if (steps > 0)
        std::sort(image.get(), image.get() + shvec_size(image.get()));
    if (tri_mesh_tri_to_quad_sound(part.get()) != 0)
        return nullptr;
    tri_mesh_prune_neighbours(part.get());
    list_ptr outside(tri_mesh_vertices_outside_faces(part.get(), steps > 0 ? image.get() : nullptr));
    surface_output first;
    if (!outside || !first_part(first, part.get(), outside.get(), nullptr, sources.get()))
        return nullptr;
    part.reset();

    lib_array<int32_t> excluded;
    if (!boundary_vertices(m, excluded) || !append(excluded, ends.data(), ends.size()))
        return nullptr;
    list_ptr excluded_set(to_set(excluded));
    return excluded_set ? finish(first, excluded_set.get(), nullptr, surface_values) : nullptr;
}

// Per point of points (three coordinates each), the vertex of m that
// nearest_vertex_finder finds nearest to it; false when memory runs out or
// it finds none.  The points are a few hundred places of crease vertices
// among many more vertices, nearly each the only vertex at its place: one
// pass over the vertices counts those lying exactly at each point, which
// spares indexing every vertex.  A point with none or several there, or a
// mesh with a position that is not finite, is left to the finder.
bool nearest_vertices(const tri_mesh* m, const lib_array<double>& points, lib_array<int32_t>& out)
{
    const size_t n = points.size() / 3;
    lib_array<int32_t> count;
    position_filter marked;
    if (!count.resize(n, 0) || !out.resize(n, -1) || !marked.build(points.data(), n, 12))
        return false;
    // Points that coincide, or one that is not finite, answer several for
    // every vertex: counted none, they go to the finder.
    exact_positions at_points;
    at_points.build(reinterpret_cast<const double(*)[3]>(points.data()), int32_t(n));
    const double(*const verts)[3] = m->verts;
    bool finite = true;
    for (int32_t v = 0; finite && v < m->numv; ++v)
    {
        const double* p = verts[v];
        finite = std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
        if (!marked.may_hold(p))
            continue;
        const int32_t i = at_points.find(p);
        if (i >= 0)
        {
            ++count[size_t(i)];
            out[size_t(i)] = v;
        }
    }
    nearest_vertex_finder nearest(m);
    for (size_t i = 0; i < n; ++i)
        if ((!finite || count[i] != 1) && (out[i] = nearest(&points[3 * i])) < 0)
            return false;
    return true;
}

struct edge_ends
{
    int32_t a, b;
};

double unit_dot(const double* from, const double* to, const double* d)
{
    double u[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const double len = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    return len > 0 ? (u[0] * d[0] + u[1] * d[1] + u[2] * d[2]) / len : 0;
}

// Whether edge e carries a crease record (the records ascend by edge).
bool crease_at(const tri_mesh* m, int32_t e)
{
    const tri_mesh_crease* begin = m->creases;
    const tri_mesh_crease* end = begin + shvec_size(m->creases);
    const tri_mesh_crease* it =
        std::lower_bound(begin, end, e, [](const tri_mesh_crease& r, int32_t key) { return r.edge < key; });
    return e >= 0 && it != end && it->edge == e;
}

iges_bspline_sfc** sector_job::convert_layered_creases(int32_t** surface_values)
{
    tri_mesh* m = mesh();
    lib_array<int32_t> nce, crease_vertices;
    if (!nce.resize(size_t(m->numv), 0))
        return nullptr;
    for (uint64_t i = 0; i < shvec_size(m->creases); ++i)
        for (int k = 0; k < 2; ++k)
            ++nce[size_t(m->edges[m->creases[i].edge][k])];
    for (int32_t v = 0; v < m->numv; ++v)
        if (nce[size_t(v)] > 0 && !crease_vertices.push_back(v))
            return nullptr;
    if (crease_vertices.size() == 0)
        return nullptr;
    // What the layers' vertices are found by afterwards: the positions of
    // the crease vertices and of the neighbours a T guide starts from, each
    // crease vertex's neighbour count, and the crease edges by their ends.
    // The rest of the mesh before the layers is never read again.
    lib_array<int32_t> neighbours, guides_end, crease_ends, old_ids;
    for (int32_t v : crease_vertices)
    {
        const auto n = int32_t(shvec_size(m->vert_verts[v]));
        if (!neighbours.push_back(n) || !old_ids.push_back(v))
            return nullptr;
        if (nce[size_t(v)] == 3 && n == 4)
            for (int32_t k = 0; k < n; ++k)
            {
                const int32_t u = m->vert_verts[v][k];
                if (crease_at(m, tri_mesh_find_edge(m, v, u)) && (!crease_ends.push_back(u) || !old_ids.push_back(u)))
                    return nullptr;
            }
        if (!guides_end.push_back(int32_t(crease_ends.size())))
            return nullptr;
    }
    lib_array<edge_ends> old_creases;
    for (uint64_t i = 0; i < shvec_size(m->creases); ++i)
        if (!old_creases.push_back({m->edges[m->creases[i].edge][0], m->edges[m->creases[i].edge][1]}))
            return nullptr;
    std::sort(old_ids.begin(), old_ids.end());
    old_ids.truncate(size_t(std::unique(old_ids.begin(), old_ids.end()) - old_ids.begin()));
    lib_array<double> old_positions;
    if (!old_positions.reserve(3 * old_ids.size()))
        return nullptr;
    for (int32_t v : old_ids)
        for (int j = 0; j < 3; ++j)
            old_positions.push_back(m->verts[v][j]);
    const auto slot_of = [&](int32_t v)
    { return size_t(std::lower_bound(old_ids.begin(), old_ids.end(), v) - old_ids.begin()); };
    const auto old_at = [&](int32_t v) { return &old_positions[3 * slot_of(v)]; };

    int32_t* step = nullptr;
    bool carried = false;
    const int32_t layered = insert_layers_around_semisharp_creases_of_checked_mesh(
        m, tracking() ? &step : nullptr, &carried, tables_built_);
    list_ptr step_map(step);
    tables_built_ = carried;
    if (layered != 0 || !compose(step_map.get()) || tri_mesh_tri_to_quad_sound(m) != 0)
        return nullptr;
    tri_mesh_prune_neighbours(m);

    // Where the crease vertices went, and the vertices the layers put next
    // to corner and T crease vertices.
    lib_array<int32_t> image, extra, cross;
    if (!nearest_vertices(m, old_positions, image))
        return nullptr;
    const auto image_of = [&](int32_t v) { return image[slot_of(v)]; };
    for (size_t i = 0; i < crease_vertices.size(); ++i)
    {
        const int32_t v = crease_vertices[i];
        const int32_t c = nce[size_t(v)];
        const int32_t n = neighbours[i];
        const int32_t iv = image_of(v);
        if (c >= 3 && c == n)
        {
            for (int32_t k = 0; k < c && uint64_t(k) < shvec_size(m->vert_verts[iv]); ++k)
                if (!extra.push_back(m->vert_verts[iv][k]))
                    return nullptr;
        }
        else if (c == 3 && n == 4)
        {
            for (int32_t j = i > 0 ? guides_end[i - 1] : 0; j < guides_end[i]; ++j)
            {
                const int32_t u = crease_ends[size_t(j)];
                const double* pv = old_at(v);
                const double* pu = old_at(u);
                double d[3];
                for (int k = 0; k < 3; ++k)
                    d[k] = pv[k] - pu[k];
                const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                if (len > 0)
                    for (double& x : d)
                        x /= len;
                const int32_t iu = image_of(u);
                int32_t best = -1;
                double best_dot = -1;
                for (uint64_t k = 0; k < shvec_size(m->vert_verts[iu]); ++k)
                {
                    const int32_t w = m->vert_verts[iu][k];
                    const double dot = unit_dot(pu, m->verts[w], d);
                    if (dot > best_dot)
                        best_dot = dot, best = w;
                }
                if (best >= 0 && !extra.push_back(best))
                    return nullptr;
            }
            continue;
        }
        if (!cross.push_back(iv))
            return nullptr;
    }
    lib_array<int32_t> l;
    if (!append(l, cross.data(), cross.size()) || !append(l, extra.data(), extra.size()))
        return nullptr;
    std::sort(l.begin(), l.end());

    // The crease edges of the layered mesh, by their ends.
    lib_array<int32_t> crease_edges;
    for (int32_t x : extra)
        for (uint64_t j = 0; j < shvec_size(m->vert_verts[x]); ++j)
        {
            const int32_t w = m->vert_verts[x][j];
            if (std::binary_search(l.begin(), l.end(), w) && !crease_edges.push_back(tri_mesh_find_edge(m, x, w)))
                return nullptr;
        }
    for (const edge_ends& e : old_creases)
    {
        const int32_t found = tri_mesh_find_edge(m, image_of(e.a), image_of(e.b));
        if (found >= 0 && !crease_edges.push_back(found))
            return nullptr;
    }
    list_ptr edge_set(to_set(crease_edges));
    if (!edge_set)
        return nullptr;
    lib_array<edge_ends> ce;
    for (uint64_t i = 0; i < shvec_size(edge_set.get()); ++i)
    {
        const int32_t e = edge_set.get()[i];
        if (e >= 0 && !ce.push_back({m->edges[e][0], m->edges[e][1]}))
            return nullptr;
    }

    // The rings, and the faces to refine: round the crease vertices and the rings.
    const int32_t numv_before_rings = m->numv;
    if (!ring_holes())
        return nullptr;
    m = mesh();
    // The ring faces are those at the rings' own vertices: read off their
    // face lists instead of looking at every face.
    lib_array<int32_t> ring_faces;
    for (int32_t v = numv_before_rings; v < m->numv; ++v)
        if (!append(ring_faces, m->vert_faces[v], shvec_size(m->vert_faces[v])))
            return nullptr;
    std::sort(ring_faces.begin(), ring_faces.end());
    ring_faces.truncate(size_t(std::unique(ring_faces.begin(), ring_faces.end()) - ring_faces.begin()));
    // Both ascend without repeats: the faces' list is a set, and so are the ring faces.
    list_ptr around(faces_at_vertices(m, l));
    list_ptr subset_set(around ? union_set(around.get(), shvec_size(around.get()), ring_faces) : nullptr);
    if (!subset_set)
        return nullptr;
    // Edge points of the refinement are numbered after the vertices and the face points.
    const int32_t npoly = polygon_count(m);
    lib_array<int32_t> k_list;
    if (!append(k_list, l.data(), l.size()))
        return nullptr;
    for (const auto& pair : ce)
    {
        const int32_t e = tri_mesh_find_edge(m, pair.a, pair.b);
        if (e >= 0 && !k_list.push_back(m->numv + npoly + e))
            return nullptr;
    }
    std::sort(k_list.begin(), k_list.end());

    const int32_t keep = keep_flag(m);
    const int32_t old_numv = m->numv; // the refined mesh's first vertices are m's
    int32_t *sub_image = nullptr, *refine_map = nullptr;
    int32_t(*quad_nbrs)[4] = nullptr;
    int32_t* quad_valence = nullptr;
    // The refined mesh goes to the final conversion as it is: the quad
    // adjacency and valences the refinement writes from its sub-quads spare
    // that conversion looking every side up and counting every corner, and
    // the order it vouches for spares it reading every quad to see it.
    bool refined_built = false;
    mesh_ptr refined(
        refine_step(m, subset_set.get(), &sub_image, keep, &refine_map, &quad_nbrs, &quad_valence, &refined_built));
    list_ptr sub_image_ptr(sub_image), origin(refine_map);
    const std::unique_ptr<int32_t[4], block_deleter> adjacency(quad_nbrs);
    const std::unique_ptr<int32_t, block_deleter> valences(quad_valence);
    if (!refined || !origin)
        return nullptr;
    // The children of the faces round the crease, and of the ring faces:
    // both sets lie in the refinement's image of the subset, their union.
    lib_array<uint8_t> kind_of; // per face of m: 1 round the crease, 2 in a ring, 3 both
    if (!kind_of.resize(size_t(m->numf), 0))
        return nullptr;
    for (uint64_t i = 0; i < shvec_size(around.get()); ++i)
        kind_of[size_t(around.get()[i])] |= 1;
    for (int32_t f : ring_faces)
        kind_of[size_t(f)] |= 2;
    lib_array<int32_t> image_f, image_h;
    for (uint64_t i = 0; i < shvec_size(sub_image); ++i)
    {
        const int32_t f = sub_image[i];
        const int32_t o = f >= 0 && f < refined->numf ? origin.get()[f] : -1;
        const uint8_t kind = o >= 0 && o < m->numf ? kind_of[size_t(o)] : 0;
        if ((kind & 1) && !image_f.push_back(f))
            return nullptr;
        if ((kind & 2) && !image_h.push_back(f))
            return nullptr;
    }
    // The sector's map follows the refinement; the slot now holds it.
    tri_mesh* r = refined.release();
    if (!replace(r, origin.release()))
        return nullptr;
    tri_mesh_prune_neighbours(r);

    list_ptr f_set(to_set(image_f)), h_set(to_set(image_h));
    lib_array<int32_t> xmap;
    if (!f_set || !h_set || !xmap.resize(size_t(r->numv), -1))
        return nullptr;
    // The part's tables as the pruned build leaves them: its conversion
    // prunes the neighbour lists in any case and reads no topology verdict.
    mesh_ptr x(tri_mesh_extract_faces_of_checked_mesh(r, f_set.get(), xmap.data(), true));
    lib_array<int32_t> to_x;
    if (!x || !to_x.resize(size_t(r->numv), -1))
        return nullptr;
    for (int32_t v = 0; v < x->numv; ++v)
        to_x[size_t(xmap[size_t(v)])] = v;
    lib_array<int32_t> h_x, k_x;
    // Part face i is f_set[i], so a ring face that no other face of r
    // repeats is the part's face at its place in f_set, or none.
    const int32_t* listed = f_set.get();
    const int32_t* const listed_end = listed + shvec_size(f_set.get());
    for (uint64_t i = 0; i < shvec_size(h_set.get()); ++i)
    {
        const int32_t s = h_set.get()[i];
        const int32_t* c = r->faces[s];
        int32_t key[3] = {c[0], c[1], c[2]};
        rotate_canonical_fixed<3>(key);
        listed = std::lower_bound(listed, listed_end, s);
        int32_t f = -1;
        if (!unique_face(r, s, key))
            f = tri_mesh_find_face(x.get(), to_x[size_t(c[0])], to_x[size_t(c[1])], to_x[size_t(c[2])]);
        else if (listed != listed_end && *listed == s)
            f = int32_t(listed - f_set.get());
        if (f >= 0 && !h_x.push_back(f))
            return nullptr;
    }
    for (int32_t v : k_list)
        if (v >= 0 && v < r->numv && to_x[size_t(v)] >= 0 && !k_x.push_back(to_x[size_t(v)]))
            return nullptr;
    list_ptr h_x_set(to_set(h_x)), f_x(faces_at_vertices(x.get(), k_x));
    if (!h_x_set || !f_x)
        return nullptr;
    lib_array<int32_t> core;
    for (uint64_t i = 0; i < shvec_size(f_x.get()); ++i)
        if (!std::binary_search(h_x.begin(), h_x.end(), f_x.get()[i]) && !core.push_back(f_x.get()[i]))
            return nullptr;
    list_ptr core_set(to_set(core));
    list_ptr outside(core_set ? tri_mesh_vertices_outside_faces(x.get(), core_set.get()) : nullptr);
    list_ptr sources(part_face_sources(x.get(), xmap.data(), r, f_set.get()));
    surface_output first;
    if (!outside || !sources || !first_part(first, x.get(), outside.get(), h_x_set.get(), sources.get()))
        return nullptr;
    x.reset();

    // The whole sector, without the crease neighbourhood's and the rings'
    // own vertices: those whose faces (their vertex-face lists, which the
    // refinement made) are all ring faces.
    // Where the refinement vouches for its structure (it handed out the
    // adjacency), the sides it added inside the old faces lie on two faces
    // each: only the halves of the old edges, which join an old vertex, can
    // lie on the boundary.
    lib_array<int32_t> boundary, ring_own;
    if (!boundary_vertices(r, boundary, adjacency ? old_numv : INT32_MAX))
        return nullptr;
    lib_array<uint8_t> in_ring;
    if (!in_ring.resize(size_t(r->numf), 0))
        return nullptr;
    for (int32_t f : image_h)
        in_ring[size_t(f)] = 1;
    const auto ring_only = [&](int32_t v)
    {
        const int32_t* faces = r->vert_faces[v];
        return std::all_of(faces, faces + shvec_size(faces), [&](int32_t f) { return in_ring[size_t(f)] != 0; });
    };
    // Each such vertex once: from the first face of its list.
    for (int32_t f : image_h)
        for (const int32_t v : r->faces[f])
            if (r->vert_faces[v][0] == f && ring_only(v) && !ring_own.push_back(v))
                return nullptr;
    list_ptr excluded_set(merged_set(k_list, boundary, ring_own));
    return excluded_set ? finish(first, excluded_set.get(), h_set.get(), surface_values, adjacency.get(),
                                 valences.get(), refined_built)
                        : nullptr;
}
} // namespace

iges_bspline_sfc** convert_crease_sector(tri_mesh** slot, int32_t use_crease_layers, int32_t bigpatch_type,
                                         int32_t valence1_behavior, const cut_positions& cut,
                                         const sector_progress& progress, const int32_t* values,
                                         int32_t** surface_values, bool tables_built)
{
    if (!slot || !*slot || (*slot)->numf == 0)
        return nullptr;
    sector_job job(slot, bigpatch_type, valence1_behavior, cut, progress, values, tables_built);
    if (!job.refine_to_quads())
        return nullptr;
    // Each refinement lowers semi-sharp creases by one: those it brought to
    // zero are gone, and a sector without creases left is a plain one.
    if (shvec_size((*slot)->creases) == 0)
        return job.convert_plain(surface_values);
    return use_crease_layers ? job.convert_layered_creases(surface_values)
                             : job.convert_refined_creases(surface_values);
}
