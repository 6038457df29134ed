/*
 * Cuts a mesh into submeshes by separating the faces round irregular vertices from the rest and
 * subdividing only those, level after level. multilevel_subdivide checks the input and starts
 * one_level, which prepares the mesh and passes it to cut_and_subdivide; that adds the outer part
 * to a shared pieces collection, subdivides the inner part once and goes back to one_level until
 * the part is regular, stops improving or reaches the depth limit. Coarser parts therefore come
 * before finer ones in the output. Neighbouring parts overlap by a ring of faces, and seam vertex
 * lists travel along so that vertices at a cut are not taken for irregular ones. Splitting,
 * cutting and subdividing renumber vertices or faces, so corners, seams and face data must be
 * remapped before the next step reads them.
 */
#include "conversion/multilevel_subdivide.h"

#include "conversion/bigpatch_corners.h"
#include "conversion/face_list_siblings.h"
#include "conversion/face_regions.h"
#include "conversion/hole_cover.h"
#include "conversion/neighbour_prune.h"
#include "conversion/one_quad_corners.h"
#include "conversion/quad_topology.h"
#include "conversion/subdivide_step.h"
#include "conversion/vertex_split.h"
#include "mesh/face_subset.h"
#include "mesh/mesh_check.h"
#include "mesh/face_order.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <memory>
#include <type_traits>

namespace
{

struct shvec_release
{
    void operator()(void* p) const { shvec_free(p); }
};
using ilist = std::unique_ptr<int32_t, shvec_release>;
using blist = std::unique_ptr<uint8_t, shvec_release>;

struct mesh_release
{
    void operator()(tri_mesh* m) const { tri_mesh_destroy(m, TM_FREE_ALL); }
};
using mesh_owner = std::unique_ptr<tri_mesh, mesh_release>;

// Copies a range into a new counted list. Callers read null as out of memory, so an empty range
// has to come back as a list of size 0, not as null.
template <class It> ilist make_list(It first, It last)
{
    ilist out(static_cast<int32_t*>(shvec_new(uint64_t(last - first), sizeof(int32_t))));
    if (out)
        std::copy(first, last, out.get());
    return out;
}

const int32_t* begin_of(const int32_t* l)
{
    return l;
}
const int32_t* end_of(const int32_t* l)
{
    return l + shvec_size(l);
}

// Binary search, so the list must be ascending; a null list contains nothing, which is how absent
// seams or corners are passed.
bool in_list(const int32_t* l, int32_t v)
{
    return l && std::binary_search(begin_of(l), end_of(l), v);
}

// Ascending a minus ascending b.
ilist difference(const int32_t* a, const int32_t* b)
{
    // The result can be no longer than a, so that much room is enough for set_difference; both
    // lists must be ascending.
    lib_array<int32_t> out;
    if (!out.resize(shvec_size(a)))
        return nullptr;
    int32_t* end = a ? std::set_difference(begin_of(a), end_of(a), begin_of(b), end_of(b), out.begin()) : out.begin();
    return make_list(out.begin(), end);
}

// Sorted, without repeats.
ilist sorted_unique(lib_array<int32_t>& values)
{
    // Reorders the caller's array in place and leaves unspecified values behind the unique part,
    // so the array is not to be read afterwards.
    std::sort(values.begin(), values.end());
    return make_list(values.begin(), std::unique(values.begin(), values.end()));
}

// The faces plus one ring of faces round them, completed to whole quads and n-gons.
ilist grow_one_ring(const tri_mesh* m, const int32_t* faces)
{
    int32_t* region = nullptr;
    const face_growth_params one_ring{1, nullptr, nullptr, nullptr, -1};
    grow_face_regions(m, faces, &region, 1, &one_ring);
    ilist out(region);
    if (!out)
        return nullptr;
    // The call takes the list by address and may replace it, so ownership is given up before it
    // and whatever pointer it leaves is taken back, on failure too.
    int32_t* raw = out.release();
    const bool ok = face_list_add_quad_ngon_triangles(&raw, m) == 0;
    out.reset(raw);
    return ok ? std::move(out) : nullptr;
}

// The triangles flagged in a byte table, ascending.
ilist flagged(const uint8_t* flags, int32_t n)
{
    lib_array<int32_t> out;
    for (int32_t i = 0; i < n; ++i)
        if (flags[i] && !out.push_back(i))
            return nullptr;
    return make_list(out.begin(), out.end());
}

// Entries of an ascending list that the map sends somewhere, mapped, ascending.
ilist map_list(const int32_t* list, const lib_array<int32_t>& map)
{
    // Entries that are out of range or mapped to a negative number are dropped. With 2 -> 4, 5 ->
    // -1 and 9 -> 0, the list {2, 5, 9} becomes {0, 4}; the sort is needed because a map need not
    // keep the order.
    lib_array<int32_t> out;
    for (uint64_t i = 0; i < shvec_size(list); ++i)
        if (list[i] >= 0 && size_t(list[i]) < map.size() && map[size_t(list[i])] >= 0 &&
            !out.push_back(map[size_t(list[i])]))
            return nullptr;
    return sorted_unique(out);
}

ilist merge_lists(const int32_t* a, const int32_t* b)
{
    lib_array<int32_t> out;
    if (!out.assign(a, shvec_size(a)))
        return nullptr;
    for (uint64_t i = 0; i < shvec_size(b); ++i)
        if (!out.push_back(b[i]))
            return nullptr;
    return sorted_unique(out);
}

// Face data that follows a face map: out[map[i]] = data[i].
ilist follow_forward(const int32_t* data, const int32_t* map, int32_t n)
{
    // The map has to reach every slot from 0 to n - 1 once, since a slot that nothing maps to is
    // never written here. Data {7, 8, 9} with map {0, 2, 1} gives {7, 9, 8}.
    ilist out(static_cast<int32_t*>(shvec_new(uint64_t(n), sizeof(int32_t))));
    if (out)
        for (int32_t i = 0; i < n; ++i)
            if (map[i] >= 0 && map[i] < n)
                out.get()[map[i]] = data[i];
    return out;
}

// A submesh cut from the mesh by an ascending face list, with its tables,
// and new -> old vertex (vertex_of) and old -> new (new_of) maps.  The mesh
// was checked on entry, or is a subdivided part.
mesh_owner cut_out(tri_mesh* m, const int32_t* faces, lib_array<int32_t>& vertex_of, lib_array<int32_t>& new_of)
{
    // new_of starts at -1 so that vertices left out of the submesh are recognised and dropped by
    // map_list.
    if (!vertex_of.resize(size_t(m->numv) + 1) || !new_of.resize(size_t(m->numv), -1))
        return nullptr;
    mesh_owner out(tri_mesh_extract_faces_of_checked_mesh(m, faces, vertex_of.data()));
    if (!out)
        return nullptr;
    vertex_of.truncate(size_t(out->numv));
    for (int32_t v = 0; v < out->numv; ++v)
        new_of[size_t(vertex_of[size_t(v)])] = v;
    // A submesh without faces skips the edge and quad tables and is still a success: the outer
    // part is empty when the inner region takes in the whole mesh.
    if (out->numf > 0 && ((!out->edges && tri_mesh_build_edges_pruned(out.get()) == TOPO_FAILED) ||
                          tri_mesh_tri_to_quad_sound(out.get()) != 0))
        return nullptr;
    tri_mesh_prune_neighbours(out.get());
    return out;
}

// Picks the values of the listed faces in list order, which is also the face order of the submesh
// cut from that list. Null means either no data or no memory, so callers test the result only when
// they passed data.
ilist data_of(const int32_t* data, const int32_t* faces)
{
    if (!data)
        return nullptr;
    lib_array<int32_t> out;
    for (uint64_t i = 0; i < shvec_size(faces); ++i)
        if (!out.push_back(data[faces[i]]))
            return nullptr;
    return make_list(out.begin(), out.end());
}

// The submeshes gathered so far; released unless handed out.
struct pieces
{
    lib_array<tri_mesh*> meshes;
    lib_array<int32_t*> seams, data, holes;

    ~pieces()
    {
        for (tri_mesh* m : meshes)
            tri_mesh_destroy(m, TM_FREE_ALL);
        for (auto* list : {&seams, &data, &holes})
            for (int32_t* l : *list)
                shvec_free(l);
    }
    bool add(mesh_owner m, ilist s, ilist d, ilist h)
    {
        // Room is made in all four arrays before anything is released, so the pushes below cannot
        // fail halfway and leave the arrays with different lengths. On a refusal the arguments
        // still own their objects and free them.
        if (!meshes.reserve(meshes.size() + 1) || !seams.reserve(seams.size() + 1) ||
            !data.reserve(data.size() + 1) || !holes.reserve(holes.size() + 1))
            return false;
        meshes.push_back(m.release());
        seams.push_back(s.release());
        data.push_back(d.release());
        holes.push_back(h.release());
        return true;
    }
};

// The number of triangles in the irregular region.
bool region_size(const tri_mesh* m, const int32_t* seams, int32_t* size)
{
    blist flags(irregular_vertex_flags(m, seams));
    blist region(flags ? irregular_region_faces(m, flags.get()) : nullptr);
    if (!region)
        return false;
    *size = int32_t(std::count_if(region.get(), region.get() + m->numf, [](uint8_t b) { return b != 0; }));
    return true;
}

// A subdivided part is regular when no irregular region is left and no
// vertex outside the corner list has only two neighbours; *region_faces
// receives the size of its irregular region.
bool is_regular(const tri_mesh* k, const int32_t* seams, const int32_t* corners, bool* regular,
                int32_t* region_faces)
{
    if (!region_size(k, seams, region_faces))
        return false;
    *regular = *region_faces == 0;
    // A vertex with two neighbours that is the only irregular corner of its quad marks no faces,
    // so the region can be empty while such a vertex remains; hence this separate test.
    for (int32_t v = 0; *regular && v < k->numv; ++v)
        if (shvec_size(k->vert_verts[v]) == 2 && !in_list(corners, v))
            *regular = false;
    return true;
}

// Whether every triangle lies in a quad and no n-gon is left.
bool all_quads(const tri_mesh* m)
{
    const int32_t nquad = int32_t(hvec_size(m->quads));
    for (int32_t t = 0; t < m->numf; ++t)
        if (m->face_flags[t] != FACE_DELETED && quad_of_face(m, nquad, t) < 0)
            return false;
    return shvec_size(m->ngons) == 0;
}

// Declared ahead because this function and cut_and_subdivide call each other, with level growing
// by one on each round.
bool one_level(tri_mesh* m, const int32_t* corners_in, int32_t level, const int32_t* seams, const int32_t* data_in,
               pieces& out);

// Step 2 onwards of one level; data is the face data of m as it stands.
bool cut_and_subdivide(tri_mesh* m, const int32_t* corners, int32_t level, const int32_t* seams, ilist data,
                       pieces& out)
{
    blist vflags(irregular_vertex_flags(m, seams));
    blist region(vflags ? irregular_region_faces(m, vflags.get()) : nullptr);
    if (!region)
        return false;
    ilist inner(flagged(region.get(), m->numf));
    if (!inner)
        return false;
    // Counted before the region is completed to whole quads, because it is compared later with
    // k_region, which is a count of the same uncompleted kind.
    const int32_t m_region = int32_t(shvec_size(inner.get()));
    const bool m_all_quads = all_quads(m);
    if (shvec_size(inner.get()) == 0)
    {
        // With nothing irregular the whole mesh is one piece. It is cloned because m stays with
        // its owner while pieces destroys the meshes it holds.
        mesh_owner copy(tri_mesh_clone(m));
        ilist seam_copy(seams ? make_list(begin_of(seams), end_of(seams)) : make_list(seams, seams));
        int32_t* d = data.release();
        int32_t *v = seam_copy.release(), *holes = nullptr;
        const bool ok = copy && split_and_cover_holes(copy.get(), false, d ? &d : nullptr, &v, &holes) == 0;
        return ok && out.add(std::move(copy), ilist(v), ilist(d), ilist(holes));
    }
    {
        // Completed to whole quads and n-gons so that the cut does not run through one of them;
        // the rest, being the complement, then consists of whole ones as well.
        int32_t* raw = inner.release();
        const bool ok = face_list_add_quad_ngon_triangles(&raw, m) == 0;
        inner.reset(raw);
        if (!ok)
            return false;
    }
    // I, its ring G and the ring vertices; the rest J, its ring H and its ring vertices.
    lib_array<int32_t> all;
    for (int32_t f = 0; f < m->numf; ++f)
        if (!all.push_back(f))
            return false;
    ilist all_faces(make_list(all.begin(), all.end()));
    // Both sides are grown by a ring, so the two submeshes share the faces next to the cut. The
    // vertex lists of the grown and ungrown sides are needed to tell which vertices only the ring
    // uses.
    ilist grown(grow_one_ring(m, inner.get()));
    ilist rest(all_faces ? difference(all_faces.get(), inner.get()) : nullptr);
    ilist rest_grown(rest ? grow_one_ring(m, rest.get()) : nullptr);
    ilist vi(face_list_vertices(m, inner.get())), vg(grown ? face_list_vertices(m, grown.get()) : nullptr);
    ilist vj(rest ? face_list_vertices(m, rest.get()) : nullptr);
    ilist vh(rest_grown ? face_list_vertices(m, rest_grown.get()) : nullptr);
    if (!grown || !rest_grown || !vi || !vg || !vj || !vh)
        return false;
    // Vertices used by the ring but not by the side itself form the outer rim of that submesh.
    // They have lost neighbours to the cut, so their neighbour count says nothing about
    // regularity, and they are put on the seam.
    ilist ring_inner(difference(vg.get(), vi.get())), ring_outer(difference(vh.get(), vj.get()));
    if (!ring_inner || !ring_outer)
        return false;

    // The inner part E.
    lib_array<int32_t> e_vertex_of, e_new_of;
    mesh_owner e(cut_out(m, grown.get(), e_vertex_of, e_new_of));
    if (!e)
        return false;
    // From here on everything about E is in its own numbering, so the ring, the old seam and the
    // corners are carried over; those that did not come into E drop out.
    ilist w_ring(map_list(ring_inner.get(), e_new_of)), w_seam(map_list(seams, e_new_of));
    ilist e_corners(map_list(corners, e_new_of));
    ilist e_data(data_of(data.get(), grown.get()));
    lib_array<int32_t> core;
    // Finds the positions of the inner faces within the grown list, which are their face numbers
    // in E. Both lists are ascending, so one walk is enough: inner {4, 7} in grown {2, 4, 5, 7}
    // gives core {1, 3}.
    for (uint64_t i = 0, j = 0; i < shvec_size(grown.get()); ++i)
    {
        while (j < shvec_size(inner.get()) && inner.get()[j] < grown.get()[i])
            ++j;
        if (j < shvec_size(inner.get()) && inner.get()[j] == grown.get()[i] && !core.push_back(int32_t(i)))
            return false;
    }
    ilist w(w_ring && w_seam ? merge_lists(w_ring.get(), w_seam.get()) : nullptr);
    if (!w || !e_corners || (data && !e_data))
        return false;

    // Pinched vertices of E are split apart; their copies lie on the seam.
    const int32_t e_nv = e->numv;
    lib_array<int32_t> split_map;
    if (!split_map.resize(size_t(std::max(e->numf, 1))))
        return false;
    const int32_t split = split_vertices_internal(e.get(), 0, nullptr, split_map.data());
    if (split < 0)
        return false;
    if (split > 0)
    {
        // The split renumbers faces, so core and the face data must follow split_map before either
        // is used again. Sorting core afterwards restores the ascending order that the walk
        // building F depends on.
        for (int32_t& c : core)
            c = split_map[size_t(c)];
        std::sort(core.begin(), core.end());
        if (e_data)
            e_data = follow_forward(e_data.get(), split_map.data(), e->numf);
        lib_array<int32_t> added;
        for (int32_t v = e_nv; v < e->numv; ++v)
            if (!added.push_back(v))
                return false;
        ilist added_list(make_list(added.begin(), added.end()));
        w = added_list ? merge_lists(w.get(), added_list.get()) : nullptr;
        if (!w || (data && !e_data))
            return false;
    }

    // F: E outside the core, and everything at the seam.
    lib_array<int32_t> f;
    for (int32_t t = 0, j = 0; t < e->numf; ++t)
    {
        while (size_t(j) < core.size() && core[size_t(j)] < t)
            ++j;
        if ((size_t(j) >= core.size() || core[size_t(j)] != t) && !f.push_back(t))
            return false;
    }
    // Adds the faces round each seam vertex, including core faces that touch the seam. Many are
    // added twice, which sorted_unique removes.
    for (uint64_t i = 0; i < shvec_size(w.get()); ++i)
    {
        const int32_t* at = e->vert_faces[w.get()[i]];
        for (uint64_t k = 0; k < shvec_size(at); ++k)
            if (!f.push_back(at[k]))
                return false;
    }
    ilist f_list(sorted_unique(f));
    if (!f_list)
        return false;
    {
        int32_t* raw = f_list.release();
        const bool ok = face_list_add_quad_ngon_triangles(&raw, e.get()) == 0;
        f_list.reset(raw);
        if (!ok)
            return false;
    }

    int32_t *o_raw = nullptr, *fmap_raw = nullptr;
    mesh_owner k(subdivide_mesh_once(e.get(), f_list.get(), &o_raw, e_corners.get(), data ? &fmap_raw : nullptr));
    ilist o(o_raw), k_fmap(fmap_raw);
    if (!k || tri_mesh_tri_to_quad_sound(k.get()) != 0)
        return false;
    tri_mesh_prune_neighbours(k.get());
    ilist k_data;
    if (data)
    {
        k_data.reset(static_cast<int32_t*>(shvec_new(uint64_t(k->numf), sizeof(int32_t))));
        if (!k_data)
            return false;
        // This map runs the opposite way to split_map, from a new face to the face of E it came
        // from, so values are looked up through it instead of being sent forward.
        for (int32_t t = 0; t < k->numf; ++t)
            k_data.get()[t] = k_fmap ? e_data.get()[k_fmap.get()[t]] : e_data.get()[0];
    }

    // The next seam: vertices only the faces from F use, the seam W and the
    // edge points of seam edges.
    lib_array<int32_t> o_sorted, not_o;
    if (!o_sorted.assign(o.get(), shvec_size(o.get())))
        return false;
    std::sort(o_sorted.begin(), o_sorted.end());
    // The faces of K that did not come from F. Vertices of the F faces that none of these use lie
    // wholly outside the refined core and so join the next seam.
    for (int32_t t = 0; t < k->numf; ++t)
        if (!std::binary_search(o_sorted.begin(), o_sorted.end(), t) && !not_o.push_back(t))
            return false;
    ilist o_list(make_list(o_sorted.begin(), o_sorted.end())), not_o_list(make_list(not_o.begin(), not_o.end()));
    ilist vo(o_list ? face_list_vertices(k.get(), o_list.get()) : nullptr);
    ilist vno(not_o_list ? face_list_vertices(k.get(), not_o_list.get()) : nullptr);
    ilist only_o(vo && vno ? difference(vo.get(), vno.get()) : nullptr);
    lib_array<int32_t> next_seam;
    if (!only_o || !next_seam.assign(only_o.get(), shvec_size(only_o.get())))
        return false;
    // The numbers of E are used in K without a map: the subdivision keeps the old vertices at
    // their old numbers, which is also why e_corners still holds for K.
    for (uint64_t i = 0; i < shvec_size(w.get()); ++i)
        if (!next_seam.push_back(w.get()[i]))
            return false;
    // The points made on edges are the last vertices of K, one for each edge of E in edge order.
    // With 25 vertices in K and 12 edges in E the base is 13, and edge 3 has its point at vertex
    // 16.
    const int32_t edge_base = k->numv - e->nume;
    // An edge counts as a seam edge when both its ends are on the seam, so its new point is exempt
    // from the regularity test like its ends.
    for (int32_t ed = 0; ed < e->nume; ++ed)
        if (in_list(w.get(), e->edges[ed][0]) && in_list(w.get(), e->edges[ed][1]) &&
            !next_seam.push_back(edge_base + ed))
            return false;
    ilist q_next(sorted_unique(next_seam));
    if (!q_next)
        return false;
    // Freed only now, since the seam loop above still needed the edges of E.
    e.reset();

    // The outer part R.
    lib_array<int32_t> r_vertex_of, r_new_of;
    mesh_owner r(cut_out(m, rest_grown.get(), r_vertex_of, r_new_of));
    ilist r_ring(r ? map_list(ring_outer.get(), r_new_of) : nullptr), r_seam(r ? map_list(seams, r_new_of) : nullptr);
    ilist r_seams(r_ring && r_seam ? merge_lists(r_ring.get(), r_seam.get()) : nullptr);
    ilist r_data(data_of(data.get(), rest_grown.get()));
    if (!r_seams || (data && !r_data))
        return false;
    // split_and_cover_holes replaces these lists through their addresses, so they are held raw for
    // the call and owned again straight after it, before r_ok is tested.
    int32_t *rd = r_data.release(), *rs = r_seams.release(), *rh = nullptr;
    // Pinched vertices are split here for R, as was done for E before its subdivision. An empty R
    // skips the call but is still added; multilevel_subdivide drops it at the end.
    const bool r_ok = r->numf == 0 || split_and_cover_holes(r.get(), true, rd ? &rd : nullptr, &rs, &rh) == 0;
    r_data.reset(rd);
    r_seams.reset(rs);
    ilist r_holes(rh);
    if (!r_ok || !out.add(std::move(r), std::move(r_seams), std::move(r_data), std::move(r_holes)))
        return false;

    bool regular = false;
    int32_t k_region = 0;
    if (!is_regular(k.get(), q_next.get(), e_corners.get(), &regular, &k_region))
        return false;
    // A part that is all quads already leaves, one step on, only its
    // extraordinary vertices apart from one another, so its region empties.
    // A region that does not shrink there comes from faces that name a
    // corner twice or meet themselves: further steps only spread it (about
    // 2.5 times the triangles a level), so the part is handed on as it is.
    const bool spreading = m_all_quads && k_region >= m_region;
    // The last condition hands the part on with whatever irregular region it still has, which
    // bounds the recursion. Spreading is judged only if m was all quads: from a region of 40
    // triangles, 40 or more afterwards stops, while 39 goes on.
    if (regular || spreading || level + 1 >= multilevel_max_depth)
    {
        int32_t *kd = k_data.release(), *kq = q_next.release(), *kh = nullptr;
        const bool ok = split_and_cover_holes(k.get(), false, kd ? &kd : nullptr, &kq, &kh) == 0;
        // Owned again before anything can fail, so that a refused piece leaks nothing.
        ilist k_seams(kq), k_values(kd), k_holes(kh);
        return ok && out.add(std::move(k), std::move(k_seams), std::move(k_values), std::move(k_holes));
    }
    // K stays owned by this frame and must outlive the call; the deeper level stores only clones,
    // cut-out parts or newly subdivided meshes.
    return one_level(k.get(), e_corners.get(), level + 1, q_next.get(), k_data.get(), out);
}

bool one_level(tri_mesh* m, const int32_t* corners, int32_t level, const int32_t* seams, const int32_t* data_in,
               pieces& out)
{
    tri_mesh_prune_neighbours(m);
    // Copied because the list belongs to the caller and may have to be reordered below.
    ilist data(data_in ? make_list(begin_of(data_in), end_of(data_in)) : nullptr);
    if (data_in && !data)
        return false;
    lib_array<int32_t> map;
    if (!map.resize(size_t(std::max(m->numf, 1))))
        return false;
    const int32_t old_nf = m->numf;
    // Changes m in place, which at the first level is the mesh given to multilevel_subdivide. A
    // positive result means faces were renumbered, so the data has to follow the map before the
    // mesh is cut.
    const int32_t given_up = split_one_quad_corners(m, corners, seams, map.data());
    if (given_up < 0)
        return false;
    if (given_up > 0 && data)
    {
        data = follow_forward(data.get(), map.data(), old_nf);
        if (!data)
            return false;
    }
    return cut_and_subdivide(m, corners, level, seams, std::move(data), out);
}

// The kept entries, moved into a new counted array: an hvec of meshes, or an
// shvec of lists.
template <class T> T** kept_entries(lib_array<T*>& items, const lib_array<uint8_t>& keep)
{
    // The flags are 0 or 1, so their sum is the number of entries kept.
    uint64_t n = 0;
    for (uint8_t k : keep)
        n += k;
    auto out = static_cast<T**>(std::is_same_v<T, tri_mesh> ? hvec_new(n, sizeof(T*)) : shvec_new(n, sizeof(T*)));
    if (!out)
        return nullptr;
    for (size_t i = 0, j = 0; i < items.size(); ++i)
        if (keep[i])
        {
            // Setting the source to null passes ownership on; entries not kept stay behind for the
            // destructor of pieces. With keep {1, 0, 1}, items {a, b, c} give out {a, c} and leave
            // {null, b, null}.
            out[j++] = items[i];
            items[i] = nullptr;
        }
    return out;
}

} // namespace

// Gives one byte per vertex, 1 where the number of edges differs from the regular 4 inside or 3 on
// the boundary and the vertex is not on the seam. A vertex without edges is therefore flagged, and
// so is the corner of a lone quad, which has 2. The caller releases the list with shvec_free; null
// means no memory.
uint8_t* irregular_vertex_flags(const tri_mesh* mesh, const int32_t* seams)
{
    auto flags = static_cast<uint8_t*>(shvec_new(uint64_t(mesh->numv), 1));
    if (!flags)
        return nullptr;
    for (int32_t v = 0; v < mesh->numv; ++v)
    {
        int32_t n = 0;
        bool boundary = false;
        for (uint64_t i = 0; mesh->vert_verts && i < shvec_size(mesh->vert_verts[v]); ++i)
        {
            const int32_t e = tri_mesh_find_edge(mesh, v, mesh->vert_verts[v][i]);
            if (e < 0)
                continue;
            ++n;
            // An edge without a second face is a boundary edge, and one such edge makes the vertex
            // a boundary vertex.
            boundary = boundary || mesh->edge_faces[e][1] < 0;
        }
        flags[v] = !in_list(seams, v) && n != (boundary ? 3 : 4);
    }
    return flags;
}

// Marks the triangles that need subdivision, one byte each, from the flags of
// irregular_vertex_flags. Faces outside quads pull in their whole surroundings, whereas an
// irregular vertex surrounded by quads counts only when it shares a face with another one. A
// region that is all 0 means the irregular vertices are already apart from one another.
uint8_t* irregular_region_faces(const tri_mesh* mesh, const uint8_t* vertex_flags)
{
    auto region = static_cast<uint8_t*>(shvec_new(uint64_t(mesh->numf), 1));
    if (!region)
        return nullptr;
    std::fill(region, region + mesh->numf, uint8_t(0));
    const int32_t nquad = int32_t(hvec_size(mesh->quads));
    // Quads and n-gons may name a missing corner (-1): it has no flag and no
    // faces, so it marks nothing.
    const auto irregular = [&](int32_t v) { return v >= 0 && vertex_flags[v]; };
    const auto mark_at = [&](int32_t v)
    {
        if (v < 0)
            return;
        const int32_t* at = mesh->vert_faces[v];
        for (uint64_t i = 0; i < shvec_size(at); ++i)
            region[at[i]] = 1;
    };
    // All triangles at the irregular corners of the quads round v.
    const auto mark_quads_round = [&](int32_t v)
    {
        if (v < 0)
            return;
        const int32_t* at = mesh->vert_faces[v];
        for (uint64_t i = 0; i < shvec_size(at); ++i)
        {
            // For a triangle outside the quads q is negative and the corner loop does not run.
            const int32_t q = quad_of_face(mesh, nquad, at[i]);
            for (int k = 0; q >= 0 && k < 4; ++k)
                if (irregular(mesh->quads[q][k]))
                    mark_at(mesh->quads[q][k]);
        }
    };
    const auto mark_round = [&](const int32_t* corners, int n)
    {
        for (int k = 0; k < n; ++k)
        {
            mark_at(corners[k]);
            mark_quads_round(corners[k]);
        }
    };
    const auto mark_irregular_if_two = [&](const int32_t* corners, int64_t n)
    {
        // All corners are counted before any is marked. Flags 1, 0, 1, 0 on a quad mark the
        // triangles round its first and third corners; flags 1, 0, 0, 0 mark nothing.
        int64_t count = 0;
        for (int64_t k = 0; k < n; ++k)
            count += irregular(corners[k]);
        if (count >= 2)
            for (int64_t k = 0; k < n; ++k)
                if (irregular(corners[k]))
                    mark_at(corners[k]);
    };
    for (int32_t t = 0; t < mesh->numf; ++t)
    {
        if (mesh->face_flags[t] == FACE_DELETED || quad_of_face(mesh, nquad, t) >= 0)
            continue;
        region[t] = 1;
        mark_round(mesh->faces[t], 3);
        mark_irregular_if_two(mesh->faces[t], 3);
    }
    for (uint64_t g = 0; g < shvec_size(mesh->ngons); ++g)
    {
        const int32_t* loop = mesh->ngons[g];
        const int64_t n = int64_t(shvec_size(loop));
        if (n < 3)
            continue;
        // A loop of n corners is cut into n - 2 triangles, so 5 corners have 3 entries; negative
        // entries stand for no triangle.
        for (int64_t i = 0; mesh->ngon_tris && mesh->ngon_tris[g] && i < n - 2; ++i)
            if (mesh->ngon_tris[g][i] >= 0)
                region[mesh->ngon_tris[g][i]] = 1;
        mark_round(loop, int(n));
        mark_irregular_if_two(loop, n);
    }
    for (int32_t q = 0; q < nquad; ++q)
        mark_irregular_if_two(mesh->quads[q], 4);
    return region;
}

// Optionally splits pinched vertices, then closes the holes, and brings the lists up to date:
// returns 0, or -1 on failure. The lists behind face_data and vertices are freed and replaced, so
// the caller must own them and reread the pointers, after a failure as well, since the data may
// already have been exchanged. Vertices gains those the call created; holes receives the added
// faces, or null if there are none.
int32_t split_and_cover_holes(tri_mesh* mesh, bool split, int32_t** face_data, int32_t** vertices, int32_t** holes)
{
    *holes = nullptr;
    const int32_t old_nv = mesh->numv;
    if (split)
    {
        lib_array<int32_t> map;
        if (!map.resize(size_t(std::max(mesh->numf, 1))))
            return -1;
        const int32_t r = split_vertices_internal(mesh, 0, nullptr, map.data());
        if (r < 0)
            return -1;
        // This has to come before the holes are covered, because the map of that step refers to
        // the face numbers left by the split.
        if (r > 0 && face_data && *face_data)
        {
            ilist moved(follow_forward(*face_data, map.data(), mesh->numf));
            if (!moved)
                return -1;
            shvec_free(*face_data);
            *face_data = moved.release();
        }
    }
    int32_t* map_raw = nullptr;
    if (tri_mesh_hole_boundaries(mesh, &map_raw) < 0)
        return -1;
    ilist map(map_raw);
    lib_array<int32_t> added_faces;
    for (int32_t t = 0; map && t < mesh->numf; ++t)
        if (map.get()[t] < 0 && !added_faces.push_back(t))
            return -1;
    if (face_data && *face_data && map)
    {
        ilist moved(static_cast<int32_t*>(shvec_new(uint64_t(mesh->numf), sizeof(int32_t))));
        if (!moved)
            return -1;
        // Faces covering a hole have no source and get -1. A map {0, 1, -1} turns data {5, 6} into
        // {5, 6, -1} and gives holes {2}.
        for (int32_t t = 0; t < mesh->numf; ++t)
            moved.get()[t] = map.get()[t] >= 0 ? (*face_data)[map.get()[t]] : -1;
        shvec_free(*face_data);
        *face_data = moved.release();
    }
    lib_array<int32_t> verts;
    if (!verts.assign(*vertices, shvec_size(*vertices)))
        return -1;
    // Covers both the copies made by the split and any vertices added with the hole faces, since
    // old_nv was read before either step.
    for (int32_t v = old_nv; v < mesh->numv; ++v)
        if (!verts.push_back(v))
            return -1;
    ilist merged(sorted_unique(verts));
    ilist hole_list(added_faces.size() > 0 ? make_list(added_faces.begin(), added_faces.end()) : nullptr);
    if (!merged || (added_faces.size() > 0 && !hole_list))
        return -1;
    // The old list is freed only once both new ones exist, so a failure above leaves the caller's
    // vertices untouched.
    shvec_free(*vertices);
    *vertices = merged.release();
    *holes = hole_list.release();
    return 0;
}

// Returns the submeshes, with seam, hole and data lists in matching order, all owned by the
// caller; on failure it returns null and the output lists are null. The mesh itself is modified
// during the first level. Data lists are produced only when both face_data and face_data_lists are
// given, and face_data must have one value per triangle.
tri_mesh** multilevel_subdivide(tri_mesh* mesh, const int32_t* corners, int32_t level, const int32_t* seams,
                                int32_t*** seam_lists, const int32_t* face_data, int32_t*** face_data_lists,
                                int32_t*** hole_lists)
{
    *seam_lists = nullptr;
    *hole_lists = nullptr;
    if (face_data_lists)
        *face_data_lists = nullptr;
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_QUAD_TABLES | CHECK_VERT_FACES | CHECK_EDGES,
                        "multilevel_subdivide") ||
        !mesh->edges || !mesh->vert_faces || !mesh->vert_verts ||
        (face_data && shvec_size(face_data) != uint64_t(mesh->numf)))
        return nullptr;
    pieces out;
    if (!one_level(mesh, corners, level, seams, face_data, out))
        return nullptr;
    // Submeshes without triangles go, with their entries.
    lib_array<uint8_t> keep;
    for (tri_mesh* m : out.meshes)
        if (!keep.push_back(m && m->numf > 0))
            return nullptr;
    tri_mesh** meshes = kept_entries(out.meshes, keep);
    int32_t** s = meshes ? kept_entries(out.seams, keep) : nullptr;
    int32_t** h = s ? kept_entries(out.holes, keep) : nullptr;
    int32_t** d = h && face_data && face_data_lists ? kept_entries(out.data, keep) : nullptr;
    // A null h also covers a failure of meshes or s, as each depends on the one before. What was
    // already moved out is freed here, and the remaining entries go with pieces.
    if (!h || (face_data && face_data_lists && !d))
    {
        tri_meshv_free(meshes);
        shvecv_free(s);
        shvecv_free(h);
        return nullptr;
    }
    *seam_lists = s;
    *hole_lists = h;
    if (face_data_lists)
        *face_data_lists = d;
    return meshes;
}
