#include "conversion/crease_layers.h"

#include "conversion/neighbour_prune.h"
#include "conversion/quad_topology.h"
#include "conversion/vertex_fans.h"
#include "conversion/vertex_split.h"
#include "mesh/mesh_check.h"
#include "curves/cedge.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_seg_point.h"
#include "curves/conic_local_frame.h"
#include "curves/conic_segment_xform.h"
#include "mesh/carried_quad_tables.h"
#include "mesh/face_order.h"
#include "mesh/mesh_edges.h"
#include "mesh/mesh_rebuild.h"
#include "mesh/quad_face_order.h"
#include "mesh/replaced_quads.h"
#include "mesh/tri_mesh.h"
#include "numerics/geom.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstring>
#include <numeric>

namespace
{
constexpr const char* caller = "insert_layers_around_semisharp_creases";

point3 at(const double* p)
{
    return {p[0], p[1], p[2]};
}

// {edge, vertex}: a layer vertex on that edge next to that vertex;
// {quad, vertex}: an inner corner vertex in that quad next to that corner.
struct key_pair
{
    int32_t a, b;
    bool operator<(const key_pair& o) const { return a < o.a || (a == o.a && b < o.b); }
    bool operator==(const key_pair& o) const { return a == o.a && b == o.b; }
};

// A face of the result with the face of the input it lies in; kept: an
// input quad as it was (quad: its index there).
struct placed_quad
{
    int32_t c[4];
    int32_t origin;
    bool kept = false;
    int32_t quad = -1;
};
struct placed_tri
{
    int32_t c[3];
    int32_t origin;
};

class layer_builder
{
public:
    // built: the caller vouches that the mesh's order and tables are the
    // sort's and the builds' (see insert_layers_around_semisharp_creases_of_checked_mesh).
    layer_builder(tri_mesh* m, bool built) : m_(m), nquad_(int32_t(hvec_size(m->quads))), built_(built) {}
    layer_builder(const layer_builder&) = delete;
    layer_builder& operator=(const layer_builder&) = delete;
    ~layer_builder() { drop_guide_normals(); }
    // -1 rejected or no memory, 0 done.
    int32_t run(int32_t** face_map);
    // Whether the result's order and tables were read off its quads (see
    // insert_layers_around_semisharp_creases_of_checked_mesh).
    bool carried() const { return carried_; }

private:
    bool creased(int32_t e) const { return sharpness(e) >= 0 || std::isfinite(sharpness(e)); }
    double sharpness(int32_t e) const;
    // The edge from crease vertex v to its neighbour w (see edge_to).
    bool edge_creased(int32_t v, int32_t w) const { return has_crease(edge_to(v, w)); }
    int32_t edge_to(int32_t v, int32_t w) const;
    bool has_crease(int32_t e) const;
    bool crease_end(int32_t v) const { return !boundary_[size_t(v)] && c_[size_t(v)] == 1; }
    bool corner_vertex(int32_t v) const { return c_[size_t(v)] > 0 && c_[size_t(v)] == n_[size_t(v)]; }
    bool t_vertex(int32_t v) const { return !corner_vertex(v) && c_[size_t(v)] == 3; }
    bool has_t_vertices() const;
    bool quad_has_creased_side(int32_t q) const;
    bool quads_at(int32_t v, lib_array<int32_t>& out) const;

    bool guide_normals();
    void drop_guide_normals();
    bool count();
    bool check_vertices() const;
    bool collect_keys();
    bool select_quads();
    bool check_quads() const;
    bool build_patterns();
    placed_quad kept_quad(int32_t q) const
    {
        return {{m_->quads[q][0], m_->quads[q][1], m_->quads[q][2], m_->quads[q][3]},
                m_->quad_tris ? m_->quad_tris[q][0] : -1, true, q};
    }
    bool all_quads();
    bool pattern(int32_t q);
    int32_t layer(int32_t a, int32_t b, int32_t next_to) const
    {
        return layer_on(edge_to(a, b), next_to);
    }
    int32_t layer_on(int32_t e, int32_t next_to) const;
    int32_t inner(int32_t q, int32_t v) const;
    bool place_layers();
    void place_corners();
    bool clean_t_vertices();
    bool sort_quads();
    bool kept_hints(lib_array<int32_t>& hints) const;
    bool write_tables(const lib_array<int32_t>& hints, const lib_array<int32_t>& input_edges, int32_t input_nume,
                      int32_t* sorted);
    int32_t patch_tables(int32_t** face_map);
    bool rewrite_tables(int32_t** face_map);
    bool write_mesh(int32_t** face_map);

    tri_mesh* m_;
    int32_t nquad_;
    int32_t numv_ = 0;
    // The ends of the creased edges, ascending: the only vertices whose
    // counts below are read, and the only ones a check or key can concern.
    lib_array<int32_t> crease_vertices_;
    // The edges of the crease vertices' neighbours as the fan walk found
    // them, list after list; crease vertex i's run starts at fan_start_[i].
    lib_array<int32_t> fan_edges_, fan_start_;
    lib_array<int32_t> c_, n_, k_;
    lib_array<uint8_t> boundary_, replaced_;
    lib_array<key_pair> l_, k_list_;
    lib_array<placed_quad> quads_;
    // With the kept quads left out of quads_: where each replaced quad's
    // pattern ends in it.
    bool kept_left_out_ = false;
    lib_array<size_t> pattern_ends_;
    lib_array<placed_tri> tris_;
    lib_array<double> positions_; // new vertices, three per vertex
    bool failed_ = false;         // a missing key met while building a pattern
    bool built_;
    bool carried_ = false;
    bool own_normals_ = false; // the mesh came without normals: those made for the guides go again
};

bool layer_builder::has_crease(int32_t e) const
{
    if (e < 0)
        return false;
    const tri_mesh_crease* begin = m_->creases;
    const tri_mesh_crease* end = begin + shvec_size(m_->creases);
    const tri_mesh_crease* it =
        std::lower_bound(begin, end, e, [](const tri_mesh_crease& c, int32_t key) { return c.edge < key; });
    return it != end && it->edge == e;
}

double layer_builder::sharpness(int32_t e) const
{
    const tri_mesh_crease* begin = m_->creases;
    const tri_mesh_crease* end = begin + shvec_size(m_->creases);
    const tri_mesh_crease* it =
        std::lower_bound(begin, end, e, [](const tri_mesh_crease& c, int32_t key) { return c.edge < key; });
    return it != end && it->edge == e ? double(it->sharpness) : 0.0;
}

bool layer_builder::quad_has_creased_side(int32_t q) const
{
    const int32_t* c = m_->quads[q];
    for (int i = 0; i < 4; ++i)
        if (has_crease(quad_side_edge(m_, q, c[i], c[(i + 1) % 4])))
            return true;
    return false;
}

// Nearly every edge the layers ask for joins a crease vertex to one of its
// neighbours: it is read off the run the fan walk listed for that vertex
// instead of being searched for among all edges.
int32_t layer_builder::edge_to(int32_t v, int32_t w) const
{
    const int32_t* const first = crease_vertices_.begin();
    const int32_t* const at = std::lower_bound(first, crease_vertices_.end(), v);
    if (at != crease_vertices_.end() && *at == v)
    {
        const size_t i = size_t(at - first);
        const int32_t* nbrs = m_->vert_verts[v];
        for (int32_t k = 0, n = fan_start_[i + 1] - fan_start_[i]; k < n; ++k)
            if (nbrs[k] == w)
                return fan_edges_[size_t(fan_start_[i] + k)];
    }
    return tri_mesh_find_edge(m_, v, w);
}

bool layer_builder::quads_at(int32_t v, lib_array<int32_t>& out) const
{
    out.clear();
    for (uint64_t i = 0; i < shvec_size(m_->vert_faces[v]); ++i)
    {
        const int32_t q = quad_of_face(m_, nquad_, m_->vert_faces[v][i]);
        if (q >= 0 && std::find(out.begin(), out.end(), q) == out.end() && !out.push_back(q))
            return false;
    }
    return true;
}

bool layer_builder::count()
{
    numv_ = m_->numv;
    if (!c_.resize(size_t(numv_), 0) || !n_.resize(size_t(numv_), 0) || !k_.resize(size_t(numv_), 0) ||
        !boundary_.resize(size_t(numv_), 0))
        return false;
    // A crease vertex's quad valence: its corners among the quads at it,
    // as a count over every quad would give it.
    lib_array<int32_t> quads;
    for (const int32_t v : crease_vertices_)
    {
        if (!quads_at(v, quads))
            return false;
        for (const int32_t q : quads)
            for (const int32_t corner : m_->quads[q])
                k_[size_t(v)] += corner == v;
    }
    for (uint64_t i = 0; i < shvec_size(m_->creases); ++i)
    {
        const int32_t e = m_->creases[i].edge;
        ++c_[size_t(m_->edges[e][0])];
        ++c_[size_t(m_->edges[e][1])];
    }
    // The neighbour lists are pruned to the edges: a vertex is on the
    // boundary when it ends an edge with one face, marked in one pass over
    // the edges instead of a search per neighbour.
    // The tables through locals: a flag stored could otherwise change the
    // mesh's count and pointers, read again for every edge.
    const int32_t nume = m_->nume, numv = numv_;
    const int32_t(*const edges)[2] = m_->edges;
    const int32_t(*const edge_faces)[2] = m_->edge_faces;
    uint8_t* const boundary = boundary_.data();
    for (int32_t e = 0; e < nume; ++e)
        if (edge_faces[e][1] < 0)
            for (const int32_t v : edges[e])
                if (v >= 0 && v < numv)
                    boundary[v] = 1;
    for (const int32_t v : crease_vertices_)
        n_[size_t(v)] = int32_t(shvec_size(m_->vert_verts[v]));
    return true;
}

// A vertex off every crease passes whatever its valence.
bool layer_builder::check_vertices() const
{
    for (const int32_t v : crease_vertices_)
    {
        const int32_t c = c_[size_t(v)], k = k_[size_t(v)];
        if (boundary_[size_t(v)])
        {
            if (k >= 3)
            {
                print_warning("%s(): boundary vertex %d has valence %d\n", caller, v, k);
                return false;
            }
            continue;
        }
        if (k != 4 && k != c)
        {
            print_warning("%s(): extraordinary vertex %d has fewer crease edges (%d) than valence (%d)\n", caller,
                          v, c, k);
            return false;
        }
    }
    return numv_ > 0 && crease_vertices_.size() > 0;
}

bool layer_builder::collect_keys()
{
    lib_array<int32_t> quads;
    const auto edge_key = [&](int32_t v, int32_t w) { return l_.push_back({edge_to(v, w), v}); };
    const auto each_neighbour = [&](int32_t v, auto&& take)
    {
        for (uint64_t i = 0; i < shvec_size(m_->vert_verts[v]); ++i)
            if (!take(m_->vert_verts[v][i]))
                return false;
        return true;
    };
    const auto each_quad = [&](int32_t v, auto&& take)
    {
        if (!quads_at(v, quads))
            return false;
        for (int32_t q : quads)
            if (!take(q))
                return false;
        return true;
    };
    for (int pass = 1; pass <= 5; ++pass)
        for (const int32_t v : crease_vertices_)
        {
            const int32_t c = c_[size_t(v)];
            bool ok = true;
            switch (pass)
            {
            case 1:
                if (corner_vertex(v))
                    ok = each_neighbour(v, [&](int32_t w) { return edge_key(v, w); }) &&
                         each_quad(v, [&](int32_t q) { return k_list_.push_back({q, v}); });
                break;
            case 2:
                if (boundary_[size_t(v)])
                    ok = each_neighbour(v, [&](int32_t w) { return !boundary_[size_t(w)] || edge_key(v, w); });
                break;
            case 3:
                if (crease_end(v))
                    ok = each_neighbour(v, [&](int32_t w) { return edge_creased(v, w) || edge_key(v, w); }) &&
                         each_quad(v, [&](int32_t q) { return quad_has_creased_side(q) || k_list_.push_back({q, v}); });
                break;
            case 4:
                if (n_[size_t(v)] == 4 && c == 3)
                    ok = each_neighbour(v, [&](int32_t w) { return edge_key(v, w); }) &&
                         each_quad(v,
                                   [&](int32_t q)
                                   {
                                       const int32_t* r = m_->quads[q];
                                       int i = 0;
                                       while (r[i] != v)
                                           ++i;
                                       return !(has_crease(quad_side_edge(m_, q, v, r[(i + 1) % 4])) &&
                                                has_crease(quad_side_edge(m_, q, v, r[(i + 3) % 4]))) ||
                                              k_list_.push_back({q, v});
                                   });
                break;
            default:
                if (c == 2)
                    ok = each_neighbour(v, [&](int32_t w) { return edge_creased(v, w) || edge_key(v, w); });
                break;
            }
            if (!ok)
                return false;
        }
    std::stable_sort(l_.begin(), l_.end());
    std::stable_sort(k_list_.begin(), k_list_.end());
    return true;
}

bool layer_builder::select_quads()
{
    if (!replaced_.resize(size_t(nquad_), 0))
        return false;
    lib_array<int32_t> quads;
    for (const int32_t v : crease_vertices_)
    {
        if (c_[size_t(v)] > 2 || crease_end(v))
        {
            if (!quads_at(v, quads))
                return false;
            for (int32_t q : quads)
                if (c_[size_t(v)] > 2 || !quad_has_creased_side(q))
                    replaced_[size_t(q)] = 1;
        }
    }
    for (uint64_t i = 0; i < shvec_size(m_->creases); ++i)
    {
        const int32_t* e = m_->edges[m_->creases[i].edge];
        if (c_[size_t(e[0])] > 2 || c_[size_t(e[1])] > 2)
            continue;
        const int64_t pair = edge_quads(m_, uint64_t(uint32_t(e[0])) | uint64_t(uint32_t(e[1])) << 32, nquad_);
        if (pair == -1)
            continue;
        for (const auto q : {int32_t(uint64_t(pair) & 0xffffffffu), int32_t(uint64_t(pair) >> 32)})
            if (q >= 0)
                replaced_[size_t(q)] = 1;
    }
    return true;
}

bool layer_builder::check_quads() const
{
    // Only a quad with a corner or T vertex can fail: those vertices are
    // marked first, so the others are passed at a glance, and without any
    // no quad is looked at.
    const auto is_special = [&](int32_t v) { return corner_vertex(v) || t_vertex(v); };
    if (std::none_of(crease_vertices_.begin(), crease_vertices_.end(), is_special))
        return true;
    lib_array<uint8_t> special_at;
    if (!special_at.resize(size_t(numv_), 0))
        return false;
    for (const int32_t v : crease_vertices_)
        special_at[size_t(v)] = is_special(v);
    for (int32_t q = 0; q < nquad_; ++q)
    {
        const int32_t* r = m_->quads[q];
        if (!(special_at[size_t(r[0])] | special_at[size_t(r[1])] | special_at[size_t(r[2])] |
              special_at[size_t(r[3])]))
            continue;
        int p = 0, t = 0;
        bool special[4];
        for (int i = 0; i < 4; ++i)
        {
            p += corner_vertex(r[i]);
            t += t_vertex(r[i]);
            special[i] = corner_vertex(r[i]) || t_vertex(r[i]);
        }
        if (p > 0 && t > 0)
        {
            print_warning("%s(): quad %d has mixture of 4-3 verts and corner verts\n", caller, q);
            return false;
        }
        if (p + t == 3 || (p + t == 2 && ((special[0] && special[2]) || (special[1] && special[3]))))
        {
            print_warning("%s(): quad %d has invalid crease corner configuration\n", caller, q);
            return false;
        }
    }
    return true;
}

// The new vertex of the layer on edge e (that of (a, b) for layer) next to
// next_to; -1 when there is none.
int32_t layer_builder::layer_on(int32_t e, int32_t next_to) const
{
    const key_pair key{e, next_to};
    const key_pair* it = std::lower_bound(l_.begin(), l_.end(), key);
    return it != l_.end() && *it == key ? numv_ + int32_t(it - l_.begin()) : -1;
}

int32_t layer_builder::inner(int32_t q, int32_t v) const
{
    const key_pair key{q, v};
    const key_pair* it = std::lower_bound(k_list_.begin(), k_list_.end(), key);
    return it != k_list_.end() && *it == key ? numv_ + int32_t(l_.size()) + int32_t(it - k_list_.begin()) : -1;
}

// The replacement of one selected quad, chosen by its crease configuration.
bool layer_builder::pattern(int32_t q)
{
    const int32_t* quad = m_->quads[q];
    const int32_t origin = m_->quad_tris ? m_->quad_tris[q][0] : -1;
    bool special[4], crease_ends[4];
    int p = 0, t = 0, ends = 0;
    for (int i = 0; i < 4; ++i)
    {
        p += corner_vertex(quad[i]);
        t += t_vertex(quad[i]);
        special[i] = corner_vertex(quad[i]) || t_vertex(quad[i]);
        crease_ends[i] = crease_end(quad[i]);
        ends += crease_ends[i];
    }
    // Each side's edge, looked up once for its crease and its layer vertices.
    int32_t side_edge[4];
    bool side[4];
    int sides = 0;
    for (int i = 0; i < 4; ++i)
    {
        side_edge[i] = quad_side_edge(m_, q, quad[i], quad[(i + 1) % 4]);
        sides += side[i] = has_crease(side_edge[i]);
    }
    // The rotation that puts the quad's special corners (or its first
    // creased side, or its crease end) first.
    int rot = 0;
    const int nspecial = p + t;
    if (nspecial == 2)
        while (!(special[rot] && special[(rot + 1) % 4]))
            ++rot;
    else if (nspecial == 1)
        while (!special[rot])
            ++rot;
    else if (sides > 0)
        while (!side[rot])
            ++rot;
    else
        while (rot < 4 && !crease_ends[rot])
            ++rot;
    if (nspecial == 0 && sides == 0 && ends != 1)
    {
        print_warning("%s(): quad %d has invalid crease corner configuration\n", caller, q);
        return false;
    }
    if (nspecial == 0 && sides > 2)
    {
        print_warning("%s(): more than 2 creased edges in quad %d\n", caller, q);
        return false;
    }
    if (nspecial == 0 && sides == 2 && !(side[rot] && side[(rot + 2) % 4]))
    {
        // A crease turning inside the quad: no layer vertices for its far sides.
        print_warning("%s(): quad %d has invalid crease corner configuration\n", caller, q);
        return false;
    }
    int32_t r[4], s[4], tt[4], c[4];
    bool e[4];
    for (int i = 0; i < 4; ++i)
    {
        r[i] = quad[(i + rot) % 4];
        e[i] = side[(i + rot) % 4];
    }
    for (int i = 0; i < 4; ++i)
    {
        const int32_t edge = side_edge[(i + rot) % 4];
        s[i] = layer_on(edge, r[i]);
        tt[i] = layer_on(edge, r[(i + 1) % 4]);
        c[i] = inner(q, r[i]);
    }
    const auto add_quad = [&](int32_t a, int32_t b, int32_t cc, int32_t d)
    {
        failed_ = failed_ || a < 0 || b < 0 || cc < 0 || d < 0;
        return quads_.push_back({{a, b, cc, d}, origin});
    };
    const auto add_tri = [&](int32_t a, int32_t b, int32_t cc)
    {
        failed_ = failed_ || a < 0 || b < 0 || cc < 0;
        return tris_.push_back({{a, b, cc}, origin});
    };
    bool ok;
    if (p == 4 || t == 4)
        ok = add_quad(r[0], s[0], c[0], tt[3]) && add_quad(r[1], s[1], c[1], tt[0]) &&
             add_quad(r[2], s[2], c[2], tt[1]) && add_quad(r[3], s[3], c[3], tt[2]) &&
             add_quad(s[0], tt[0], c[1], c[0]) && add_quad(s[1], tt[1], c[2], c[1]) &&
             add_quad(s[2], tt[2], c[3], c[2]) && add_quad(s[3], tt[3], c[0], c[3]) &&
             add_quad(c[0], c[1], c[2], c[3]);
    else if (p == 2 || (t == 2 && e[3] && e[0] && e[1]))
        ok = add_quad(r[0], s[0], c[0], tt[3]) && add_quad(s[0], tt[0], c[1], c[0]) &&
             add_quad(r[1], s[1], c[1], tt[0]) && add_quad(s[1], r[2], s[2], c[1]) &&
             add_quad(r[3], tt[3], c[0], tt[2]) && add_quad(c[0], c[1], s[2], tt[2]);
    else if (t == 2)
        ok = add_tri(r[0], s[0], tt[3]) && add_tri(r[1], s[1], tt[0]) && add_quad(s[1], r[2], r[3], tt[3]) &&
             add_quad(tt[3], s[0], tt[0], s[1]);
    else if (p == 1 || (t == 1 && e[3] && e[0]))
        ok = add_quad(r[0], s[0], c[0], tt[3]) && add_quad(s[0], r[1], s[1], c[0]) &&
             add_quad(tt[3], c[0], tt[2], r[3]) && add_quad(c[0], s[1], r[2], tt[2]);
    else if (t == 1 && !e[0])
        ok = add_tri(r[0], s[0], tt[3]) && add_quad(s[0], r[1], r[2], tt[2]) && add_quad(s[0], tt[2], r[3], tt[3]);
    else if (t == 1)
        ok = add_tri(r[0], s[0], tt[3]) && add_quad(tt[3], s[1], r[2], r[3]) && add_quad(s[0], r[1], s[1], tt[3]);
    else if (sides == 0)
        ok = add_quad(r[0], s[0], c[0], tt[3]) && add_quad(s[0], r[1], r[2], c[0]) &&
             add_quad(r[2], r[3], tt[3], c[0]);
    else if (sides == 1)
        ok = add_quad(r[0], r[1], s[1], tt[3]) && add_quad(r[2], r[3], tt[3], s[1]);
    else
        ok = add_quad(r[0], r[1], s[1], tt[3]) && add_quad(s[1], tt[1], s[3], tt[3]) &&
             add_quad(tt[1], r[2], r[3], s[3]);
    if (ok && failed_)
    {
        print_warning("%s(): quad %d has invalid crease corner configuration\n", caller, q);
        return false;
    }
    return ok;
}

bool layer_builder::build_patterns()
{
    // Where the tables are patched round the replaced quads, only the new
    // quads are read, unless a T vertex's hexagon rewrites kept ones: the
    // kept quads then join the list only should the patch not serve.
    kept_left_out_ = built_ && !has_t_vertices();
    // A pattern makes at most nine quads or two triangles and two quads:
    // room for them all up front spares the growth's copies of the list.
    const size_t replaced = size_t(std::count(replaced_.begin(), replaced_.end(), uint8_t(1)));
    const size_t kept = kept_left_out_ ? 0 : size_t(nquad_) - replaced;
    if (!quads_.reserve(kept + 9 * replaced) || !tris_.reserve(2 * replaced) ||
        (kept_left_out_ && !pattern_ends_.reserve(replaced)))
        return false;
    for (int32_t q = 0; q < nquad_; ++q)
    {
        if (!replaced_[size_t(q)])
        {
            if (!kept_left_out_ && !quads_.push_back(kept_quad(q)))
                return false;
            continue;
        }
        if (!pattern(q))
            return false;
        if (kept_left_out_)
            pattern_ends_.push_back(quads_.size()); // within the reserved room
    }
    return true;
}

// The kept quads put in among the patterns' quads, each at its place in
// the input, as build_patterns lays them out when it keeps them all; false
// when memory runs out.
bool layer_builder::all_quads()
{
    if (!kept_left_out_)
        return true;
    lib_array<placed_quad> all;
    if (!all.reserve(size_t(nquad_) - pattern_ends_.size() + quads_.size()))
        return false;
    size_t next = 0;
    const size_t* end = pattern_ends_.begin();
    for (int32_t q = 0; q < nquad_; ++q)
    {
        if (!replaced_[size_t(q)])
        {
            all.push_back(kept_quad(q)); // within the reserved room
            continue;
        }
        for (; next < *end; ++next)
            all.push_back(quads_[next]);
        ++end;
    }
    quads_ = std::move(all);
    kept_left_out_ = false;
    return true;
}

// Each layer vertex on its edge, nearer its crease vertex the sharper the
// crease; at a crease end pulled toward a curve that turns the crease's
// direction into the edge's.
bool layer_builder::place_layers()
{
    if (!positions_.resize(3 * (l_.size() + k_list_.size())))
        return false;
    for (size_t i = 0; i < l_.size(); ++i)
    {
        const int32_t e = l_[i].a, v = l_[i].b;
        const int32_t u = m_->edges[e][0] == v ? m_->edges[e][1] : m_->edges[e][0];
        const int32_t* nb = m_->vert_verts[v];
        const int32_t n = n_[size_t(v)];
        int j = 0;
        while (j < n && nb[j] != u)
            ++j;
        double s = 0, w = -1;
        if (crease_end(v) || n != 4)
        {
            double sum = 0;
            for (int k = 0; k < n; ++k)
            {
                const int32_t f = edge_to(v, nb[k]);
                if (has_crease(f))
                {
                    sum += sharpness(f);
                    // The edge that carries the crease straight on.
                    if (crease_end(v) && n > 0 && nb[(k + 2) % n] == u)
                        w = 0.5;
                }
            }
            s = sum / c_[size_t(v)];
        }
        else
        {
            const int32_t f1 = edge_to(v, nb[(j + 1) % 4]);
            const int32_t f3 = edge_to(v, nb[(j + 3) % 4]);
            const bool c1 = has_crease(f1), c3 = has_crease(f3);
            if (!c1 && !c3)
            {
                print_warning("%s(): unknown error\n", caller);
                return false;
            }
            s = c1 && c3 ? 0.5 * (sharpness(f1) + sharpness(f3)) : c1 ? sharpness(f1) : sharpness(f3);
        }
        if (w < 0)
            w = crease_layer_weight(s);
        const point3 p0 = at(m_->verts[v]), p1 = at(m_->verts[u]);
        point3 pt = point3_lerp(p0, p1, w);
        if (crease_end(v))
        {
            const double ends[6] = {p0.x, p0.y, p0.z, p1.x, p1.y, p1.z};
            double normals[6];
            std::memcpy(normals, m_->normals[v], sizeof(double[3]));
            std::memcpy(normals + 3, m_->normals[u], sizeof(double[3]));
            double guide[3];
            if (crease_guide_point(guide, ends, normals, w))
                pt = point3_lerp(pt, at(guide), w);
        }
        positions_[3 * i] = pt.x;
        positions_[3 * i + 1] = pt.y;
        positions_[3 * i + 2] = pt.z;
    }
    return true;
}

// Each inner corner completes the parallelogram of its corner and the two
// layer vertices beside it.
void layer_builder::place_corners()
{
    for (size_t j = 0; j < k_list_.size(); ++j)
    {
        const int32_t q = k_list_[j].a, v = k_list_[j].b;
        const int32_t* r = m_->quads[q];
        int i = 0;
        while (r[i] != v)
            ++i;
        const int32_t a = layer(v, r[(i + 1) % 4], v) - numv_, b = layer(v, r[(i + 3) % 4], v) - numv_;
        double* out = &positions_[3 * (l_.size() + j)];
        for (int k = 0; k < 3; ++k)
            out[k] = (a >= 0 ? positions_[3 * size_t(a) + size_t(k)] : m_->verts[v][k]) +
                     (b >= 0 ? positions_[3 * size_t(b) + size_t(k)] : m_->verts[v][k]) - m_->verts[v][k];
    }
}

// T vertices are crease vertices: without one the faces are not walked.
bool layer_builder::has_t_vertices() const
{
    return std::any_of(crease_vertices_.begin(), crease_vertices_.end(),
                       [&](int32_t v) { return t_vertex(v) && n_[size_t(v)] == 4; });
}

// At a T vertex the layers leave two quads and two triangles; the hexagon
// they fill is re-split into two quads from the end of the triangles'
// shared side, and the T vertex drops out.
bool layer_builder::clean_t_vertices()
{
    struct at_vertex
    {
        int32_t v, index; // index >= 0: quad; otherwise -1 - triangle
        bool operator<(const at_vertex& o) const { return v < o.v || (v == o.v && index < o.index); }
    };
    if (!has_t_vertices())
        return true;
    lib_array<at_vertex> faces;
    for (size_t i = 0; i < quads_.size(); ++i)
        for (int k = 0; k < 4; ++k)
        {
            const int32_t v = quads_[i].c[k];
            if (v < numv_ && t_vertex(v) && n_[size_t(v)] == 4 && !faces.push_back({v, int32_t(i)}))
                return false;
        }
    for (size_t i = 0; i < tris_.size(); ++i)
        for (int k = 0; k < 3; ++k)
        {
            const int32_t v = tris_[i].c[k];
            if (v < numv_ && t_vertex(v) && n_[size_t(v)] == 4 && !faces.push_back({v, -1 - int32_t(i)}))
                return false;
        }
    std::sort(faces.begin(), faces.end());
    lib_array<uint8_t> dropped;
    if (!dropped.resize(tris_.size(), 0))
        return false;
    for (size_t s = 0; s < faces.size();)
    {
        size_t e = s;
        while (e < faces.size() && faces[e].v == faces[s].v)
            ++e;
        const int32_t v = faces[s].v;
        // Paths opposite v: two per quad side, one per triangle.
        int32_t quad_at[2], tri_at[2], nq = 0, nt = 0;
        for (size_t i = s; i < e; ++i)
        {
            if (faces[i].index >= 0 && nq < 2)
                quad_at[nq++] = faces[i].index;
            else if (faces[i].index < 0 && nt < 2)
                tri_at[nt++] = -1 - faces[i].index;
        }
        const size_t count = e - s;
        s = e;
        if (nq != 2 || nt != 2 || count != 4)
            continue;
        const auto after = [&](const int32_t* c, int n, int32_t x)
        {
            int i = 0;
            while (c[i] != x)
                ++i;
            return c[(i + 1) % n];
        };
        const int32_t* t0 = tris_[size_t(tri_at[0])].c;
        const int32_t* t1 = tris_[size_t(tri_at[1])].c;
        // The triangles' shared side runs from v to x.
        const int32_t a0 = after(t0, 3, v), b0 = after(t0, 3, a0), a1 = after(t1, 3, v), b1x = after(t1, 3, a1);
        const int32_t x = a0 == b1x ? a0 : b0 == a1 ? a1 : -1;
        if (x < 0)
            continue;
        // The hexagon from x: x, b1 (triangle), b2, b3 (quad), b4, b5 (quad).
        const int32_t* first_tri = a0 == x ? t0 : t1;
        const int32_t b1 = after(first_tri, 3, x);
        const int32_t* qa = quads_[size_t(quad_at[0])].c;
        const int32_t* qb = quads_[size_t(quad_at[1])].c;
        if (after(qa, 4, v) != b1)
            std::swap(qa, qb), std::swap(quad_at[0], quad_at[1]);
        if (after(qa, 4, v) != b1)
            continue;
        const int32_t b2 = after(qa, 4, b1), b3 = after(qa, 4, b2);
        if (after(qb, 4, v) != b3)
            continue;
        const int32_t b4 = after(qb, 4, b3), b5 = after(qb, 4, b4);
        const int32_t h0[4] = {x, b1, b2, b3}, h1[4] = {x, b3, b4, b5};
        std::copy_n(h0, 4, quads_[size_t(quad_at[0])].c);
        std::copy_n(h1, 4, quads_[size_t(quad_at[1])].c);
        quads_[size_t(quad_at[0])].kept = quads_[size_t(quad_at[1])].kept = false;
        dropped[size_t(tri_at[0])] = dropped[size_t(tri_at[1])] = 1;
    }
    size_t kept = 0;
    for (size_t i = 0; i < tris_.size(); ++i)
        if (!dropped[i])
            tris_[kept++] = tris_[i];
    tris_.truncate(kept);
    return true;
}

// The quads in ascending corner order.  The kept quads come in the input's
// order, ascending already when the input's quads are sorted: then only
// the new quads are sorted and merged in, which gives the full sort's
// order wherever no two quads share their corners.  Otherwise the full
// sort runs, on the quads as they came.
bool layer_builder::sort_quads()
{
    // Corner by corner, as std::lexicographical_compare orders them, but
    // settled at the first corner that differs (nearly always the first).
    const auto less = [](const placed_quad& a, const placed_quad& b)
    {
        for (int k = 0; k < 3; ++k)
            if (a.c[k] != b.c[k])
                return a.c[k] < b.c[k];
        return a.c[3] < b.c[3];
    };
    // Most quads start at their smallest corner already, as the input's do.
    // The kept quads are checked where they stand, on the same pass; only
    // the new ones are copied out to be sorted.
    bool ascending = true;
    size_t added_count = 0;
    const placed_quad* previous = nullptr;
    for (placed_quad& q : quads_)
    {
        const auto* c = reinterpret_cast<const uint32_t*>(q.c);
        if (!(c[0] <= c[1] && c[0] <= c[2] && c[0] <= c[3]))
            rotate_canonical_fixed<4>(q.c);
        if (!q.kept)
            ++added_count;
        else
        {
            ascending = ascending && (!previous || less(*previous, q));
            previous = &q;
        }
    }
    if (ascending)
    {
        lib_array<placed_quad> added, merged;
        if (!added.reserve(added_count) || !merged.resize_for_overwrite(quads_.size()))
            return false;
        for (const placed_quad& q : quads_)
            if (!q.kept)
                added.push_back(q); // within the reserved room
        std::sort(added.begin(), added.end(), less);
        for (size_t i = 1; ascending && i < added.size(); ++i)
            ascending = less(added[i - 1], added[i]);
        // Two quads alike, one kept and one new, leave the order to the
        // full sort as well.
        size_t j = 0, out = 0;
        for (size_t i = 0; ascending && i < quads_.size(); ++i)
        {
            const placed_quad& q = quads_[i];
            if (!q.kept)
                continue;
            for (; j < added.size() && less(added[j], q); ++j)
                merged[out++] = added[j];
            ascending = j == added.size() || less(q, added[j]);
            merged[out++] = q;
        }
        for (; ascending && j < added.size(); ++j)
            merged[out++] = added[j];
        if (ascending)
        {
            quads_ = std::move(merged);
            return true;
        }
    }
    std::sort(quads_.begin(), quads_.end(), less);
    return true;
}

// Per result quad, the input edges of its triangles' sides where it is a
// kept quad, which gets the triangles (c0, c1, c2) and (c0, c2, c3); -1
// elsewhere.  Empty when the input has no table.
bool layer_builder::kept_hints(lib_array<int32_t>& hints) const
{
    if (!(m_->flags & TM_EDGES) || !m_->edges || !m_->face_edges || m_->nume <= 0 || !m_->quad_tris)
        return true;
    // Every entry is written below, -1 where no side is known: the table
    // is not filled first.
    if (!hints.resize_for_overwrite(6 * quads_.size()))
        return false;
    // The mesh's counts in locals: the hints' stores could otherwise change
    // them, as far as the compiler knows, and be read again for every quad.
    const int32_t(*const face_edges)[3] = m_->face_edges;
    const int32_t(*const quad_tris)[2] = m_->quad_tris;
    const uint32_t numf = uint32_t(m_->numf), nquad = uint32_t(nquad_);
    int32_t* const out = hints.data();
    for (size_t i = 0; i < quads_.size(); ++i)
    {
        const placed_quad& q = quads_[i];
        int32_t* const to = &out[6 * i];
        const int32_t* const tris = uint32_t(q.quad) < nquad ? quad_tris[q.quad] : nullptr;
        if (!q.kept || !tris || uint32_t(tris[0]) >= numf || uint32_t(tris[1]) >= numf)
        {
            std::fill_n(to, 6, -1);
            continue;
        }
        // The input is in canonical order, where (c0, c1, c2) comes before
        // (c0, c2, c3) exactly when c1 < c2, and its quad_tris ascend.  The
        // triangles' corners are not compared: the carry checks every hint
        // against its side, so a hint from a triangle split the other way
        // costs a look-up, never a wrong edge.
        const bool lower_first = q.c[1] < q.c[2];
        const int32_t* const first = face_edges[tris[lower_first ? 0 : 1]];
        const int32_t* const second = face_edges[tris[lower_first ? 1 : 0]];
        // Three entries apiece: copied one by one, as a call per copy costs
        // more than the copy.
        for (int k = 0; k < 3; ++k)
            to[k] = first[k], to[3 + k] = second[k];
    }
    return true;
}

// The written faces into canonical order (sorted[old] = new) and their
// tables: read off the construction and the input's tables where they
// serve, sorted and built where they do not.
bool layer_builder::write_tables(const lib_array<int32_t>& hints, const lib_array<int32_t>& input_edges,
                                 int32_t input_nume, int32_t* sorted)
{
    const int32_t ordered = tri_mesh_order_quad_faces(m_, sorted);
    if (ordered < 0 || (ordered == 0 && tri_mesh_sort_faces(m_, sorted) != 0))
        return false;
    const carried_quad_source source{reinterpret_cast<const int32_t(*)[2]>(input_edges.data()), input_nume,
                                     reinterpret_cast<const int32_t(*)[3]>(hints.data())};
    const int32_t carried = ordered == 1 && !hints.empty() ? tri_mesh_carry_quad_tables(m_, source, sorted) : 0;
    carried_ = carried == 1;
    return carried == 1 || (carried == 0 && tri_mesh_remove_unused_vertices(m_) >= 0 &&
                            tri_mesh_build_vertex_faces(m_) == 0 && tri_mesh_build_edge_tables_pruned(m_));
}

// The input's tables patched round the replaced quads: 1, or 0 where the
// patch does not serve, or -1 when memory runs out.  *face_map (optional)
// receives the face map.  The crease vertices' lists are in fan order.
int32_t layer_builder::patch_tables(int32_t** face_map)
{
    // The quads gone: those the patterns replace and those a T vertex's
    // hexagon rewrote.  The new ones, turned to their smallest corner, in
    // order, with the input faces they lie in.
    struct new_quad
    {
        std::array<int32_t, 4> c;
        int32_t origin;
        bool operator<(const new_quad& o) const { return c < o.c; }
    };
    lib_array<uint8_t> gone;
    lib_array<new_quad> added;
    lib_array<std::array<int32_t, 4>> quads;
    lib_array<std::array<int32_t, 3>> tris;
    if (!gone.assign(replaced_.data(), replaced_.size()) || !tris.resize_for_overwrite(tris_.size()))
        return -1;
    for (const placed_quad& q : quads_)
    {
        if (q.kept)
            continue;
        if (q.quad >= 0)
            gone[size_t(q.quad)] = 1;
        new_quad n{{q.c[0], q.c[1], q.c[2], q.c[3]}, q.origin};
        rotate_canonical(n.c.data(), 4);
        if (!added.push_back(n))
            return -1;
    }
    std::sort(added.begin(), added.end());
    if (!quads.resize_for_overwrite(added.size()))
        return -1;
    for (size_t i = 0; i < added.size(); ++i)
        quads[i] = added[i].c;
    for (size_t i = 0; i < tris_.size(); ++i)
        std::copy_n(tris_[i].c, 3, tris[i].data());
    // The input quads' own faces, read before the patch replaces them.
    lib_array<int32_t> kept_origin;
    if (face_map && !kept_origin.resize_for_overwrite(size_t(nquad_)))
        return -1;
    for (int32_t q = 0; face_map && q < nquad_; ++q)
        kept_origin[size_t(q)] = m_->quad_tris ? m_->quad_tris[q][0] : -1;
    const quad_replacement replacement{gone.data(),
                                       reinterpret_cast<const int32_t(*)[4]>(quads.data()),
                                       quads.size(),
                                       reinterpret_cast<const int32_t(*)[3]>(tris.data()),
                                       int32_t(tris.size()),
                                       numv_,
                                       crease_vertices_.data(),
                                       crease_vertices_.size()};
    int32_t* sources = nullptr;
    const int32_t patched = tri_mesh_patch_replaced_quads(m_, replacement, face_map ? &sources : nullptr);
    if (patched != 1 || !face_map)
        return patched;
    // Sources past the input's quads count the new faces as written.
    const int32_t written_quads = 2 * int32_t(added.size());
    for (int32_t f = 0; f < m_->numf; ++f)
    {
        const int32_t s = sources[f] - nquad_;
        sources[f] = s < 0 ? kept_origin[size_t(sources[f])]
                           : s < written_quads ? added[size_t(s / 2)].origin : tris_[size_t(s - written_quads)].origin;
    }
    *face_map = sources;
    return 1;
}

// The faces written from the quads and the tables made for them, carried
// from the input's where they serve.  *face_map (optional) receives the
// face map.
bool layer_builder::rewrite_tables(int32_t** face_map)
{
    if (!all_quads() || !sort_quads())
        return false;
    const auto nq = int32_t(quads_.size()), nt = int32_t(tris_.size());
    const int32_t nf = 2 * nq + nt;
    // The input's table, kept for the result's to be carried from.
    lib_array<int32_t> hints, input_edges;
    const int32_t input_nume = m_->nume;
    if (!kept_hints(hints) || (!hints.empty() && !input_edges.assign(&m_->edges[0][0], 2 * size_t(input_nume))))
        return false;
    auto quads = static_cast<int32_t(*)[4]>(hvec_new(uint64_t(nq), sizeof(int32_t[4])));
    auto faces = static_cast<int32_t(*)[3]>(lib_malloc(sizeof(int32_t[3]) * size_t(nf) + 1));
    auto flags = static_cast<uint8_t*>(lib_malloc(size_t(nf) + 1));
    if (!quads || !faces || !flags)
    {
        hvec_free(quads);
        lib_free(faces);
        lib_free(flags);
        return false;
    }
    for (int32_t q = 0; q < nq; ++q)
    {
        const int32_t* c = quads_[size_t(q)].c;
        for (int k = 0; k < 4; ++k)
            quads[q][k] = c[k];
        faces[2 * q][0] = faces[2 * q + 1][0] = c[0];
        faces[2 * q][1] = c[1];
        faces[2 * q][2] = faces[2 * q + 1][1] = c[2];
        faces[2 * q + 1][2] = c[3];
        flags[2 * q] = flags[2 * q + 1] = FACE_IN_POLYGON;
    }
    for (int32_t i = 0; i < nt; ++i)
    {
        std::copy_n(tris_[size_t(i)].c, 3, faces[2 * nq + i]);
        flags[2 * nq + i] = FACE_LIVE;
    }
    hvec_free(m_->quads);
    lib_free(m_->faces);
    lib_free(m_->face_flags);
    lib_free(m_->quad_tris);
    lib_free(m_->face_quads);
    m_->quads = quads;
    m_->faces = faces;
    m_->face_flags = flags;
    m_->quad_tris = nullptr; // the edge build finds the quads' triangles
    m_->face_quads = nullptr;
    m_->numf = nf;
    drop_vertex_tables(m_);
    lib_array<int32_t> sorted;
    if (!sorted.resize(size_t(nf), -1) || !write_tables(hints, input_edges, input_nume, sorted.data()))
        return false;
    if (!face_map)
        return true;
    auto map = static_cast<int32_t*>(shvec_new(uint64_t(nf), sizeof(int32_t)));
    if (!map)
        return false;
    for (int32_t q = 0; q < nq; ++q)
        map[sorted[size_t(2 * q)]] = map[sorted[size_t(2 * q + 1)]] = quads_[size_t(q)].origin;
    for (int32_t i = 0; i < nt; ++i)
        map[sorted[size_t(2 * nq + i)]] = tris_[size_t(i)].origin;
    *face_map = map;
    return true;
}

bool layer_builder::write_mesh(int32_t** face_map)
{
    const int32_t nv = numv_ + int32_t(l_.size() + k_list_.size());
    // The result has no colours: they are dropped before the vertex arrays
    // grow, which would copy them.
    lib_free(m_->colors);
    shvec_free(m_->creases);
    m_->colors = nullptr;
    m_->face_colors = 0;
    m_->creases = nullptr;
    if (!grow_vertex_arrays(m_, nv))
        return false;
    // A new vertex takes the other data of the crease vertex it lies next to.
    for (size_t i = 0; i < l_.size() + k_list_.size(); ++i)
    {
        const int32_t v = numv_ + int32_t(i);
        copy_vertex(m_, i < l_.size() ? l_[i].b : k_list_[i - l_.size()].b, v);
        std::copy_n(&positions_[3 * i], 3, m_->verts[v]);
        if (m_->vert_flags)
            m_->vert_flags[v] = 0;
    }
    m_->numv = nv;
    m_->kind = 2;
    m_->format = 1;

    // Canonical order, the T vertices gone, the tables made.  The normals
    // are the crease vertices' own, copied to their layer vertices: the
    // conversion reads positions only from here on.
    const int32_t patched = built_ ? patch_tables(face_map) : 0;
    carried_ = patched == 1;
    if (patched < 0 || (patched == 0 && !rewrite_tables(face_map)))
        return false;
    if (tri_mesh_tri_to_quad_sound(m_) != 0)
        return false;
    tri_mesh_prune_neighbours(m_);
    return true;
}

// The normals the guides at crease ends read and the layer vertices copy:
// those of the crease vertices and their neighbours, each as the whole
// mesh's normals would give it.  A mesh with a position that is not finite
// is refused as that build refuses it; the faces are sound already, so
// the positions alone are read unless one is not finite and the check must
// speak.
bool layer_builder::guide_normals()
{
    // A coordinate is not finite when its exponent bits are all set, which
    // carries the masked word past the sign bit once its lowest exponent
    // bit is added: and, add and or, a loop the compiler runs lanes wide.
    constexpr uint64_t exponent = 0x7ff0000000000000u, lowest = 0x0010000000000000u;
    uint64_t carried = 0;
    const double* const coordinates = m_->numv > 0 ? &m_->verts[0][0] : nullptr;
    for (size_t i = 0, n = 3 * size_t(m_->numv); i < n; ++i)
    {
        uint64_t bits;
        std::memcpy(&bits, &coordinates[i], sizeof bits);
        carried |= (bits & exponent) + lowest;
    }
    const bool finite = !(carried >> 63);
    if (!finite && !tri_mesh_check(m_, CHECK_TRIANGLES | CHECK_FINITE, "tri_mesh_compute_normals"))
        return false;
    lib_array<int32_t> at;
    for (const int32_t v : crease_vertices_)
    {
        if (!at.push_back(v))
            return false;
        for (uint64_t i = 0; i < shvec_size(m_->vert_verts[v]); ++i)
            if (!at.push_back(m_->vert_verts[v][i]))
                return false;
    }
    std::sort(at.begin(), at.end());
    at.truncate(size_t(std::unique(at.begin(), at.end()) - at.begin()));
    // A mesh without normals gets a block for the guides alone: only the
    // listed rows are written and read, and the block goes once the guides
    // are placed, so the layers' growth and the steps after them never
    // carry or clear it.
    if (!m_->normals && at.size() > 0)
    {
        m_->normals = static_cast<double(*)[3]>(lib_malloc(size_t(m_->numv) * sizeof(double[3])));
        if (!m_->normals)
            return false;
        own_normals_ = true;
    }
    return tri_mesh_compute_normals_at(m_, at.data(), int32_t(at.size())) == 0;
}

void layer_builder::drop_guide_normals()
{
    if (!own_normals_)
        return;
    lib_free(m_->normals);
    m_->normals = nullptr;
    own_normals_ = false;
}

int32_t layer_builder::run(int32_t** face_map)
{
    tri_mesh_prune_neighbours(m_);
    // Only the crease vertices' fans are walked below (their neighbours in
    // fan order); the normals are sums in face order.  The guides at crease
    // ends follow the vertex normals, made fresh here.
    lib_array<int32_t>& crease_vertices = crease_vertices_;
    for (uint64_t i = 0; i < shvec_size(m_->creases); ++i)
        for (const int32_t v : m_->edges[m_->creases[i].edge])
            if (!crease_vertices.push_back(v))
                return -1;
    std::sort(crease_vertices.begin(), crease_vertices.end());
    crease_vertices.truncate(
        size_t(std::unique(crease_vertices.begin(), crease_vertices.end()) - crease_vertices.begin()));
    if (order_vertex_fans_at(m_, crease_vertices.data(), crease_vertices.size(), &fan_edges_) != 0 ||
        !fan_start_.resize_for_overwrite(crease_vertices.size() + 1))
        return -1;
    fan_start_[0] = 0;
    for (size_t i = 0; i < crease_vertices.size(); ++i)
        fan_start_[i + 1] = fan_start_[i] + int32_t(shvec_size(m_->vert_verts[crease_vertices[i]]));
    if (tri_mesh_tri_to_quad_sound(m_) != 0 || !guide_normals() || !count())
        return -1;
    if (!check_vertices())
        return -1;
    if (!collect_keys() || !select_quads() || !check_quads() || !build_patterns() || !place_layers())
        return -1;
    drop_guide_normals();
    place_corners();
    if (!clean_t_vertices() || !write_mesh(face_map))
    {
        if (face_map)
        {
            shvec_free(*face_map);
            *face_map = nullptr;
        }
        return -1;
    }
    return 0;
}
} // namespace

int32_t insert_layers_around_semisharp_creases(tri_mesh* mesh, int32_t** face_map)
{
    if (face_map)
        *face_map = nullptr;
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_QUAD_TABLES | CHECK_VERT_FACES | CHECK_EDGES, caller))
        return -1;
    return insert_layers_around_semisharp_creases_of_checked_mesh(mesh, face_map);
}

int32_t insert_layers_around_semisharp_creases_of_checked_mesh(tri_mesh* mesh, int32_t** face_map,
                                                               bool* tables_carried, bool tables_built)
{
    assert(tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_QUAD_TABLES | CHECK_VERT_FACES | CHECK_EDGES, caller));
    if (face_map)
        *face_map = nullptr;
    if (tables_carried)
        *tables_carried = false;
    if (shvec_size(mesh->creases) == 0)
    {
        if (face_map)
        {
            if (!(*face_map = static_cast<int32_t*>(shvec_new(uint64_t(mesh->numf), sizeof(int32_t)))))
                return -1;
            std::iota(*face_map, *face_map + mesh->numf, 0);
        }
        return 0;
    }
    layer_builder builder(mesh, tables_built);
    const int32_t result = builder.run(face_map);
    if (tables_carried)
        *tables_carried = result == 0 && builder.carried();
    return result;
}

double crease_layer_weight(double sharpness)
{
    return 1.0 / std::pow(sharpness + 1.0, 1.5);
}

void conic_end_directions(double plane[4], const double ends[6], const double normals[6], double directions[6])
{
    const point3 p0 = at(ends), p1 = at(ends + 3), chord = point3_sub(p1, p0);
    plane3 guide;
    conic_local_frame(&guide, p0, p1, at(normals), at(normals + 3));
    for (int i = 0; i < 2; ++i)
    {
        const point3 p = at(ends + 3 * i), n = at(normals + 3 * i);
        const plane3 end_plane{n, -point3_dot(n, p)};
        point3 a, b, d{0, 0, 0};
        if (plane_plane_intersect(&a, &b, 0, guide, end_plane) == 0)
            d = point3_normalize(point3_sub(b, a));
        if (point3_dot(chord, d) < 0)
            d = point3_scale(-1, d);
        directions[3 * i] = d.x;
        directions[3 * i + 1] = d.y;
        directions[3 * i + 2] = d.z;
    }
    plane[0] = guide.n.x;
    plane[1] = guide.n.y;
    plane[2] = guide.n.z;
    plane[3] = guide.d;
}

bool crease_guide_point(double out[3], const double ends[6], const double normals[6], double w)
{
    double plane[4], directions[6];
    conic_end_directions(plane, ends, normals, directions);
    double* frame = conic_segment_xform(ends, directions, normals, 0);
    if (!frame)
        return false;
    // In the frame (axes as rows, an orthonormal turn) the guide starts at
    // the origin; its ordinates are Hermite cubics along the end slopes.
    const auto local = [&](const double* v, double o[3])
    {
        for (int r = 0; r < 3; ++r)
            o[r] = frame[3 * r] * v[0] + frame[3 * r + 1] * v[1] + frame[3 * r + 2] * v[2];
    };
    const double chord[3] = {ends[3] - ends[0], ends[4] - ends[1], ends[5] - ends[2]};
    double e1[3], t0[3], t1[3];
    local(chord, e1);
    local(directions, t0);
    local(directions + 3, t1);
    double coeffs[8];
    for (int k = 1; k <= 2; ++k)
    {
        const double d0 = t0[k] / t0[0] * e1[0], d1 = t1[k] / t1[0] * e1[0];
        double* c = coeffs + 4 * (k - 1);
        c[0] = -2 * e1[k] + d0 + d1;
        c[1] = 3 * e1[k] - 2 * d0 - d1;
        c[2] = d0;
        c[3] = 0;
    }
    cedge seg{};
    seg.type = SEG_POLY;
    seg.p1[0] = e1[0];
    seg.p1[1] = e1[1];
    seg.p1[2] = e1[2];
    seg.n = 4;
    seg.data = coeffs;
    seg.xform = frame;
    double p[3];
    cedge_seg_point(p, &seg, w);
    const point3 placed = cedge_transform_point(&seg, p[0], p[1], p[2]);
    lib_free(frame);
    out[0] = placed.x;
    out[1] = placed.y;
    out[2] = placed.z;
    return std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]);
}
