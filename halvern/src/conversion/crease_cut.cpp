#include "conversion/crease_cut.h"

#include "conversion/crease_update.h"
#include "conversion/neighbour_prune.h"
#include "conversion/vertex_fans.h"
#include "conversion/vertex_split.h"
#include "mesh/face_order.h"
#include "mesh/mesh_check.h"
#include "mesh/mesh_edges.h"
#include "mesh/renamed_corners.h"
#include "mesh/tri_mesh.h"
#include "mesh/vertex_lists.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr const char* caller = "partition_triangles_into_crease_sectors";

bool is_hard(const tri_mesh_crease& c)
{
    return std::isinf(c.sharpness);
}

// The hard crease edges, a bit per edge: the fans of the vertices on them
// ask of every edge they meet, in no order a search could count on.
class hard_edges
{
public:
    bool build(const tri_mesh* m)
    {
        nume_ = m->nume;
        if (!bits_.resize((size_t(std::max(nume_, 0)) + 63) / 64, 0))
            return false;
        for (uint64_t i = 0, n = shvec_size(m->creases); i < n; ++i)
            if (const int32_t e = m->creases[i].edge; is_hard(m->creases[i]) && e >= 0 && e < nume_)
                bits_[size_t(e) >> 6] |= uint64_t(1) << (e & 63);
        return true;
    }
    bool operator()(int32_t e) const { return e >= 0 && e < nume_ && (bits_[size_t(e) >> 6] >> (e & 63) & 1); }

private:
    int32_t nume_ = 0;
    lib_array<uint64_t> bits_;
};

int corner_of(const int32_t* f, int32_t v)
{
    return f[0] == v ? 0 : f[1] == v ? 1 : f[2] == v ? 2 : -1;
}

// The corner that precedes v in face f: the side (v, it) leads to the next
// face of v's fan.
int32_t preceding(const tri_mesh* m, int32_t f, int32_t v)
{
    return m->faces[f][(corner_of(m->faces[f], v) + 2) % 3];
}

// One fan face of a vertex to be cut and the wedge it goes to.
struct wedge_face
{
    int32_t face, wedge;
};

// The wedges of every vertex to be cut, collected before the mesh changes.
struct cut_plan
{
    struct vertex_cut
    {
        int32_t vertex, wedges;
        size_t first; // its entries in faces
    };
    lib_array<vertex_cut> vertices;
    lib_array<wedge_face> faces;
    int32_t added = 0;
};

// The edge joining v and w, a side of face f, where edges holds the edge
// of each entry of v's neighbour list (as the fan order found them): read
// there for a listed neighbour, looked up otherwise.
int32_t edge_to(const tri_mesh* m, int32_t f, int32_t v, int32_t w, const int32_t* edges)
{
    const int32_t* nbrs = m->vert_verts[v];
    const uint64_t n = shvec_size_inline(nbrs);
    for (uint64_t i = 0; i < n; ++i)
        if (nbrs[i] == w)
            return edges[i];
    return tri_mesh_find_side_edge(m, f, v, w);
}

// The faces of v's fan (in fan order) numbered by wedge: a new wedge starts
// after every hard crease side and wherever the fan breaks.  edges: those
// of v's neighbours (see edge_to).  False when memory runs out.
bool plan_vertex(const tri_mesh* m, const hard_edges& hard, int32_t v, bool interior, const int32_t* edges,
                 cut_plan& plan)
{
    const int32_t* fan = m->vert_faces[v];
    const size_t n = shvec_size(fan);
    if (n == 0)
        return true;
    const size_t first = plan.faces.size();
    const auto cut_after = [&](size_t i)
    {
        const int32_t w = preceding(m, fan[i], v);
        const int32_t* next = m->faces[fan[(i + 1) % n]];
        return corner_of(next, w) < 0 || hard(edge_to(m, fan[i], v, w, edges));
    };
    int32_t wedge = 0;
    for (size_t i = 0; i < n; ++i)
    {
        if (i > 0 && cut_after(i - 1))
            ++wedge;
        if (!plan.faces.push_back({fan[i], wedge}))
            return false;
    }
    // Around an interior vertex the last wedge runs on into the first.
    if (interior && wedge > 0 && !cut_after(n - 1))
    {
        for (size_t i = first; i < plan.faces.size(); ++i)
            if (plan.faces[i].wedge == wedge)
                plan.faces[i].wedge = 0;
        --wedge;
    }
    if (wedge == 0)
    {
        plan.faces.resize(first);
        return true;
    }
    plan.added += wedge;
    return plan.vertices.push_back({v, wedge + 1, first});
}

// The vertices to cut among those with crease edges (ascending), with the
// checks of their crease and boundary edges.  edges holds the edge of each
// neighbour of those vertices, list after list (as order_vertex_fans_at
// gives them; its lists keep only neighbours an edge joins).
bool plan_cut(const tri_mesh* m, const hard_edges& hard_edge, const lib_array<int32_t>& nce,
              const lib_array<int32_t>& vertices, const lib_array<int32_t>& edges, cut_plan& plan)
{
    size_t listed = 0;
    for (const int32_t v : vertices)
    {
        const int32_t* own = edges.data() + listed;
        const uint64_t neighbours = shvec_size(m->vert_verts[v]);
        listed += neighbours;
        int32_t hard = 0, boundary = 0;
        for (uint64_t i = 0; i < neighbours; ++i)
        {
            const int32_t e = own[i];
            hard += hard_edge(e);
            const int32_t f0 = m->edge_faces[e][0], f1 = m->edge_faces[e][1];
            boundary += f1 < 0 || m->face_flags[f1] == FACE_DELETED || (f0 >= 0 && m->face_flags[f0] == FACE_DELETED);
        }
        if (hard > nce[size_t(v)])
        {
            print_warning("%s(): nce_at_vert is wrong (too small)\n", caller);
            continue;
        }
        if (hard < nce[size_t(v)])
        {
            print_warning("%s(): nce_at_vert is wrong(too large)\n", caller);
            continue;
        }
        if (boundary > 0 && boundary != 2)
        {
            print_warning("%s(): need two bdry edges at vert %d\n", caller, v);
            continue;
        }
        if (!plan_vertex(m, hard_edge, v, boundary == 0, own, plan))
            return false;
    }
    return true;
}

bool apply_cut(tri_mesh* m, const cut_plan& plan)
{
    if (plan.added == 0)
        return true;
    const int32_t numv = m->numv;
    if (!grow_vertex_arrays(m, numv + plan.added))
        return false;
    lib_array<int32_t> fan;
    int32_t next = numv;
    for (size_t i = 0; i < plan.vertices.size(); ++i)
    {
        const auto& cut = plan.vertices[i];
        const size_t end = i + 1 < plan.vertices.size() ? plan.vertices[i + 1].first : plan.faces.size();
        for (int32_t w = 1; w < cut.wedges; ++w, ++next)
        {
            fan.clear();
            for (size_t k = cut.first; k < end; ++k)
                if (plan.faces[k].wedge == w && !fan.push_back(plan.faces[k].face))
                    return false;
            copy_vertex(m, cut.vertex, next);
            if (m->vert_flags)
                m->vert_flags[next] = 0;
            move_fan(m, fan.data(), fan.size(), cut.vertex, next);
        }
    }
    m->numv = numv + plan.added;
    return true;
}

// Drops the hard records; the ends of the others are kept in ends.
bool keep_semisharp(tri_mesh* m, lib_array<double>& ends)
{
    const uint64_t n = shvec_size(m->creases);
    uint64_t kept = 0;
    for (uint64_t i = 0; i < n; ++i)
    {
        const tri_mesh_crease c = m->creases[i];
        if (is_hard(c))
            continue;
        m->creases[kept++] = c;
        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < 3; ++j)
                if (!ends.push_back(m->verts[m->edges[c.edge][k]][j]))
                    return false;
    }
    shvec_set_size(m->creases, kept);
    if (kept == 0)
    {
        shvec_free(m->creases);
        m->creases = nullptr;
    }
    return true;
}

// The working copy's vertex lists for the cut, the copy made without any:
// only the fans and neighbour lists of the vertices on hard creases are
// walked, and the tables are built afresh once the cut is made, so only
// those vertices get their face lists (the caller's) and neighbour lists,
// which the fan order makes: each with room for two corners of each of
// the vertex's faces, all its neighbours can be, so that the fan order
// writes them in place.  Without the caller's face lists (or neighbour
// lists) the copy's are as a full copy's would be: the face lists built,
// the neighbour lists missing (null).  False when memory runs out.
bool lists_at(tri_mesh* w, const tri_mesh* mesh, const lib_array<int32_t>& vertices)
{
    const bool neighbours = mesh->edges && mesh->vert_verts;
    const bool faces = (mesh->flags & TM_VERT_FACES) && mesh->vert_faces;
    lib_array<int32_t> count;
    if (!count.resize(size_t(w->numv), -1))
        return false;
    for (const int32_t v : vertices)
        if (const int32_t* list = faces ? mesh->vert_faces[v] : nullptr)
            count[size_t(v)] = 2 * int32_t(shvec_size(list));
    if (neighbours && !(w->vert_verts = vertex_lists_new(w->numv, count.data())))
        return false;
    if (!faces)
        return tri_mesh_build_vertex_faces(w) == 0;
    for (const int32_t v : vertices)
        if (count[size_t(v)] >= 0)
            count[size_t(v)] /= 2;
    if (!(w->vert_faces = vertex_lists_new(w->numv, count.data())))
        return false;
    for (const int32_t v : vertices)
        std::copy_n(mesh->vert_faces[v], std::max(count[size_t(v)], 0), w->vert_faces[v]);
    return true;
}

bool has_hard_crease(const tri_mesh* m)
{
    return std::any_of(m->creases, m->creases + shvec_size(m->creases), is_hard);
}

// The mesh's tables that the cut reads but never changes, lent to the
// working copy instead of copied into it: edges (the crease ends, the fan
// order, then the old keys the sort merges), edge_faces (the fan order and
// the plan's boundary test), face_edges (the fan order, then the old rows
// the sort reads), face_quads (the fans' moves) and quad_tris (the quads'
// triangles the sort renumbers).  They are taken back (the copy's fields
// cleared) before the sort, which makes the copy's own, and wherever the
// cut stops early.
class lent_tables
{
public:
    lent_tables(tri_mesh* w, const tri_mesh* mesh)
        : w_(w), edges_(mesh->edges), edge_faces_(mesh->edge_faces), face_edges_(mesh->face_edges),
          face_quads_(mesh->face_quads), quad_tris_(mesh->quad_tris)
    {
        w->edges = edges_;
        w->quad_tris = quad_tris_;
        w->edge_faces = edge_faces_;
        w->face_edges = face_edges_;
        w->face_quads = face_quads_;
    }
    lent_tables(const lent_tables&) = delete;
    lent_tables& operator=(const lent_tables&) = delete;
    ~lent_tables() { take_back(); }

    // The tables the sort reads in place of the copy's own.
    tables_before_renaming for_sort() const { return {face_edges_, edges_, quad_tris_}; }

    // A table the copy made itself in place of a missing one stays its own.
    void take_back()
    {
        if (w_->edges == edges_)
            w_->edges = nullptr;
        if (w_->edge_faces == edge_faces_)
            w_->edge_faces = nullptr;
        if (w_->face_edges == face_edges_)
            w_->face_edges = nullptr;
        if (w_->face_quads == face_quads_)
            w_->face_quads = nullptr;
        if (w_->quad_tris == quad_tris_)
            w_->quad_tris = nullptr;
    }

private:
    tri_mesh* w_;
    int32_t (*edges_)[2];
    int32_t (*edge_faces_)[2];
    int32_t (*face_edges_)[3];
    int32_t (*face_quads_)[2];
    int32_t (*quad_tris_)[2];
};

// Cuts w, made from mesh without vertex lists; where mesh has a hard
// crease, also without the tables lent_tables lends.
bool cut(tri_mesh* w, const tri_mesh* mesh, bool vertex_lists, bool* tables_read)
{
    const uint64_t ncrease = shvec_size(w->creases);
    // Without a hard crease the copy is the cut: its neighbour lists are the
    // mesh's, its face lists made afresh.
    if (!has_hard_crease(w))
    {
        if (mesh->edges && mesh->vert_verts && !(w->vert_verts = vertex_lists_copy(mesh->vert_verts)))
            return false;
        return tri_mesh_build_vertex_faces(w) == 0;
    }
    lent_tables lent(w, mesh);
    lib_array<int32_t> nce, ends_of_hard;
    if (!nce.resize(size_t(w->numv), 0))
        return false;
    for (uint64_t i = 0; i < ncrease; ++i)
        if (is_hard(w->creases[i]))
            for (int k = 0; k < 2; ++k)
                ++nce[size_t(w->edges[w->creases[i].edge][k])];
    for (int32_t v = 0; v < w->numv; ++v)
        if (nce[size_t(v)] > 0 && !ends_of_hard.push_back(v))
            return false;
    // The caller's face lists are used when it has them, and only those of
    // the vertices on hard creases are read: they are checked before any
    // fan is walked (the rest of the mesh has been checked).
    if ((mesh->flags & TM_VERT_FACES) && mesh->vert_faces &&
        !tri_mesh_check_vertex_faces(mesh, ends_of_hard.data(), ends_of_hard.size(), caller))
        return false;
    if (!lists_at(w, mesh, ends_of_hard))
        return false;
    // The fan order looks up the edge of every neighbour it keeps, and the
    // plan reads them from it: room for a neighbour on either side of every
    // face at those vertices, one block made before the fans are walked.
    lib_array<int32_t> neighbour_edges;
    size_t room = 0;
    for (const int32_t v : ends_of_hard)
        room += 2 * shvec_size_inline(w->vert_faces[v]);
    if (!neighbour_edges.reserve(room))
        return false;
    if (order_vertex_fans_at(w, ends_of_hard.data(), ends_of_hard.size(), &neighbour_edges) != 0 ||
        tri_mesh_tri_to_quad_sound(w) != 0)
        return false;
    cut_plan plan;
    lib_array<double> ends;
    const int32_t uncut_numv = w->numv;
    hard_edges hard;
    if (!hard.build(w) || !plan_cut(w, hard, nce, ends_of_hard, neighbour_edges, plan) ||
        !keep_semisharp(w, ends) || !apply_cut(w, plan))
        return false;
    lent.take_back();
    lib_free(w->face_quads);
    w->face_quads = nullptr;
    // The input's edge table goes through the renaming: only the sides of
    // the cut vertices' fans are keyed again.
    lib_array<int32_t> fan_faces, cut_vertices;
    if (!fan_faces.resize(plan.faces.size()) || !cut_vertices.resize(plan.vertices.size()))
        return false;
    for (size_t i = 0; i < plan.faces.size(); ++i)
        fan_faces[i] = plan.faces[i].face;
    for (size_t i = 0; i < plan.vertices.size(); ++i)
        cut_vertices[i] = plan.vertices[i].vertex;
    if (!tri_mesh_sort_renamed(w, fan_faces.data(), fan_faces.size(), cut_vertices.data(), cut_vertices.size(),
                               uncut_numv, vertex_lists, tables_read, lent.for_sort()))
        return false;
    tri_mesh_prune_neighbours(w);
    const int64_t nsemi = int64_t(ends.size() / 6);
    return nsemi == 0 ||
           update_creased_edge_array_ei(w, reinterpret_cast<const double(*)[2][3]>(ends.data()), nsemi) >= 0;
}
} // namespace

tri_mesh* cut_along_hard_creases(const tri_mesh* mesh, bool vertex_lists, bool* tables_read, bool normals)
{
    if (tables_read)
        *tables_read = false;
    // The caller has checked the mesh (see the header).
    tri_mesh* w = tri_mesh_clone_checked_without_vertex_lists(mesh, !has_hard_crease(mesh), normals);
    if (!w)
        return nullptr;
    if (!cut(w, mesh, vertex_lists, tables_read))
    {
        tri_mesh_destroy(w, TM_FREE_ALL);
        return nullptr;
    }
    return w;
}
