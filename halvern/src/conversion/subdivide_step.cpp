#include "conversion/subdivide_step.h"

#include "conversion/neighbour_prune.h"
#include "conversion/vertex_edge_index.h"
#include "mesh/face_order.h"
#include "mesh/mesh_check.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "mesh/vertex_lists.h"
#include "runtime/alloc.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <type_traits>

namespace
{

constexpr double infinite = std::numeric_limits<double>::infinity();

using vec3 = std::array<double, 3>;

vec3 point(const tri_mesh* m, int32_t v)
{
    return {m->verts[v][0], m->verts[v][1], m->verts[v][2]};
}

// The crease record of edge e, or null.
const tri_mesh_crease* crease_of(const tri_mesh* m, int32_t e)
{
    const uint64_t n = shvec_size(m->creases);
    if (n == 0 || e < 0)
        return nullptr;
    const tri_mesh_crease* begin = m->creases;
    const tri_mesh_crease* end = begin + n;
    const tri_mesh_crease* it =
        std::lower_bound(begin, end, e, [](const tri_mesh_crease& c, int32_t key) { return c.edge < key; });
    return it != end && it->edge == e ? it : nullptr;
}

// Whether n is a power of two, r then 1 / n, which is exact: x * r is x / n
// to the bit (both round the same quotient) at a fraction of a division's
// time.  The vertex rule divides every corner's share by its face count,
// most often 4, and the divider would otherwise set its pace.
bool exact_reciprocal(int32_t n, double& r)
{
    const auto u = uint32_t(n);
    if (n <= 0 || (u & (u - 1)) != 0)
        return false;
    r = std::bit_cast<double>(uint64_t(1023 - std::countr_zero(u)) << 52);
    return true;
}

bool face_deleted(const tri_mesh* m, int32_t f)
{
    return f >= 0 && m->face_flags[f] == FACE_DELETED;
}

// An edge with a side missing or deleted: it bounds the surface.
bool bounds_surface(const tri_mesh* m, int32_t e)
{
    const int32_t f0 = m->edge_faces[e][0], f1 = m->edge_faces[e][1];
    return f0 < 0 || f1 < 0 || face_deleted(m, f0) || face_deleted(m, f1);
}

// The faces of the old mesh in the order of the new numbering: quads,
// n-gons, plain triangles.
struct face_set
{
    int32_t nquad = 0, nngon = 0, nplain = 0;
    lib_array<int32_t> face_of;   // per triangle its face, -1 for deleted ones
    lib_array<int32_t> first_tri; // per face the triangle that stands for it
    lib_array<int32_t> plain;     // plain triangles, ascending

    int32_t count() const { return nquad + nngon + nplain; }
    // body(f, c, k) for every face f with its corner loop c of k corners:
    // k is a constant for quads and plain triangles, so that their loops
    // unroll.  False as soon as body is.
    template <class Body> bool each(const tri_mesh* m, Body body) const
    {
        for (int32_t f = 0; f < nquad; ++f)
            if (!body(f, m->quads[f], std::integral_constant<int32_t, 4>()))
                return false;
        for (int32_t f = nquad; f < nquad + nngon; ++f)
            if (!body(f, m->ngons[f - nquad], int32_t(shvec_size(m->ngons[f - nquad]))))
                return false;
        for (int32_t f = nquad + nngon; f < count(); ++f)
            if (!body(f, m->faces[plain[size_t(f - nquad - nngon)]], std::integral_constant<int32_t, 3>()))
                return false;
        return true;
    }
};

bool classify_faces(const tri_mesh* m, face_set& fs)
{
    fs.nquad = int32_t(hvec_size(m->quads));
    fs.nngon = m->ngons && m->ngon_tris ? int32_t(shvec_size(m->ngons)) : 0;
    if (!fs.face_of.resize(size_t(m->numf), -1) || !fs.first_tri.resize(size_t(fs.nquad + fs.nngon), -1))
        return false;
    // face_quads is sorted by triangle: a quad's first record is its lower triangle.
    for (int64_t r = 0; r < 2 * int64_t(fs.nquad); ++r)
    {
        const int32_t t = m->face_quads[r][0], q = m->face_quads[r][1];
        if (t < 0 || t >= m->numf || q < 0 || q >= fs.nquad)
            continue;
        fs.face_of[size_t(t)] = q;
        if (fs.first_tri[size_t(q)] < 0)
            fs.first_tri[size_t(q)] = t;
    }
    int64_t tngon = 0;
    for (int32_t g = 0; g < fs.nngon; ++g)
    {
        const int64_t k = int64_t(shvec_size(m->ngons[g]));
        if (k < 3 || !m->ngon_tris[g])
        {
            print_warning("subdivide_mesh_once(): n-gon %d has fewer than three vertices\n", g);
            return false;
        }
        for (int64_t i = 0; i < k - 2; ++i)
        {
            const int32_t t = m->ngon_tris[g][i];
            if (t >= 0 && t < m->numf)
                fs.face_of[size_t(t)] = fs.nquad + g;
        }
        fs.first_tri[size_t(fs.nquad + g)] = m->ngon_tris[g][0];
        tngon += k - 2;
    }
    const int64_t nplain = m->numf == 2 * fs.nquad ? 0 : m->numf - 2 * int64_t(fs.nquad) - tngon;
    for (int32_t t = 0; t < m->numf; ++t)
        if (fs.face_of[size_t(t)] < 0 && !face_deleted(m, t))
        {
            if (int64_t(fs.plain.size()) >= nplain)
            {
                print_warning("too many triangles\n");
                return false;
            }
            fs.face_of[size_t(t)] = fs.nquad + fs.nngon + int32_t(fs.plain.size());
            if (!fs.plain.push_back(t) || !fs.first_tri.push_back(t))
                return false;
        }
    fs.nplain = int32_t(fs.plain.size());
    return true;
}

// A face list must name the triangle that stands for every quad and n-gon
// it touches, otherwise its faces would be cut in two.
bool face_list_complete(const tri_mesh* m, const face_set& fs, const int32_t* faces)
{
    const uint64_t n = shvec_size(faces);
    lib_array<uint8_t> listed;
    if (!listed.resize(size_t(m->numf), 0))
        return false;
    for (uint64_t i = 0; i < n; ++i)
    {
        if (faces[i] < 0 || faces[i] >= m->numf)
        {
            print_warning("subdivide_mesh_once(): face %d of the face list is not in the mesh\n", faces[i]);
            return false;
        }
        listed[size_t(faces[i])] = 1;
    }
    for (uint64_t i = 0; i < n; ++i)
    {
        const int32_t f = fs.face_of[size_t(faces[i])];
        if (f >= 0 && !listed[size_t(fs.first_tri[size_t(f)])])
        {
            print_warning("subdivide_mesh_once(): the face list holds only part of a quad or n-gon\n");
            return false;
        }
    }
    return true;
}

// The edge of side i of face f (corner i to corner i + 1), for the k that
// face_set::each hands: plain triangles, the only faces whose corner count
// is the constant 3, name their edges themselves.
template <class Count>
int32_t side_edge(const tri_mesh* m, const face_set& fs, const vertex_edge_index& edges, int32_t f,
                  const int32_t* c, Count k, int32_t i)
{
    if constexpr (std::is_same_v<Count, std::integral_constant<int32_t, 3>>)
        return m->face_edges[fs.plain[size_t(f - fs.nquad - fs.nngon)]][i];
    else
        return edges.find(c[i], c[i + 1 == k ? 0 : i + 1]);
}

// The edges of a quad's four sides, read off its triangles' face_edges
// where they are (c0 c1 c2) and (c0 c2 c3), as the quad tables build them
// (the sides are then the sides 0 and 1 of the first, 1 and 2 of the
// second); false elsewhere, and for every other face, whose sides are
// looked up.
template <class Count>
bool quad_sides_of_triangles(const tri_mesh* m, int32_t f, const int32_t* c, Count, int32_t* sides)
{
    if constexpr (!std::is_same_v<Count, std::integral_constant<int32_t, 4>>)
        return false;
    else
    {
        if (!m->quad_tris || !m->face_edges)
            return false;
        const int32_t t0 = m->quad_tris[f][0], t1 = m->quad_tris[f][1];
        if (uint32_t(t0) >= uint32_t(m->numf) || uint32_t(t1) >= uint32_t(m->numf))
            return false;
        const int32_t *a = m->faces[t0], *b = m->faces[t1];
        if (a[0] != c[0] || a[1] != c[1] || a[2] != c[2] || b[0] != c[0] || b[1] != c[2] || b[2] != c[3])
            return false;
        sides[0] = m->face_edges[t0][0];
        sides[1] = m->face_edges[t0][1];
        sides[2] = m->face_edges[t1][1];
        sides[3] = m->face_edges[t1][2];
        return true;
    }
}

// Whether every face's corners are distinct: the sub-quads are then each
// their own and each face's sides distinct edges.
bool corners_distinct(const tri_mesh* m, const face_set& fs)
{
    lib_array<int32_t> loop;
    return fs.each(m,
                   [&](int32_t, const int32_t* c, auto k)
                   {
                       if (k <= 8)
                       {
                           // Short loops, the common ones, pair by pair.
                           for (int32_t i = 1; i < k; ++i)
                               for (int32_t j = 0; j < i; ++j)
                                   if (c[i] == c[j])
                                       return false;
                           return true;
                       }
                       if (!loop.resize(size_t(k)))
                           return false;
                       std::copy_n(c, int32_t(k), loop.begin());
                       std::sort(loop.begin(), loop.end());
                       return std::adjacent_find(loop.begin(), loop.end()) == loop.end();
                   });
}

// body(f, first, k) for every face f, whose k sub-quads start at first:
// for quads, the common faces, k is a constant 4, so that their loops
// unroll.  False as soon as body is.
template <class Body> bool each_face(const lib_array<int32_t>& quad_start, int32_t nface, Body body)
{
    // Through a local: the body's pointer stores would otherwise have the
    // array's pointer loaded again for every face.
    const int32_t* const start = quad_start.data();
    for (int32_t f = 0; f < nface; ++f)
    {
        const int32_t first = start[f], k = start[f + 1] - first;
        if (!(k == 4 ? body(f, first, std::integral_constant<int32_t, 4>()) : body(f, first, k)))
            return false;
    }
    return true;
}

// The sub-quads of each old vertex, the corner they start at: corner c's
// run holds sub-quad_of[start[c]] up to sub-quad_of[start[c + 1]], in
// creation order, so by ascending face, one sub-quad per corner of each
// face naming c.  The vertex rule reads a vertex's faces from its run, and
// the triangles are placed run by run.
//
// Where sorted_triangles put the triangles: corner c's run of 2m triangles
// (m sub-quads) starts at 2 start[c], the m triangles (c, F, E) first, then
// the m triangles (c, E, F), the first triangles of their quads.  Sorted,
// the quads follow their first triangles, so the quads of the earlier
// corners, start[c] of them, come first.
struct corner_runs
{
    lib_array<int32_t> start; // one more entry than there are old vertices
    lib_array<int32_t> sub_quad_of;

    // Before the sub-quads are made, which count their corners as they go:
    // corner c's count at start[c + 2], so that the build's fill cursors
    // are start's own entries.
    bool prepare(int32_t nv_old) { return start.resize(size_t(nv_old) + 2, 0); }
    void count(int32_t corner) { ++start[size_t(corner) + 2]; }

    // Once every sub-quad is made and counted.
    bool build(const lib_array<std::array<int32_t, 4>>& quads, int32_t nv_old)
    {
        const size_t nsub = quads.size();
        // Every sub-quad takes one place of sub_quad_of.
        if (!sub_quad_of.resize_for_overwrite(nsub))
            return false;
        // start[c + 1] becomes where c's run begins, and moves on to where
        // it ends, the next run's start, as the run fills.
        for (size_t v = 2; v < start.size(); ++v)
            start[v] += start[v - 1];
        int32_t* const fill = start.data() + 1;
        for (size_t j = 0; j < nsub; ++j)
            sub_quad_of[size_t(fill[quads[j][0]]++)] = int32_t(j);
        start.truncate(size_t(nv_old) + 1);
        return true;
    }
};

class step_builder
{
public:
    step_builder(tri_mesh* m, const face_set& fs, const vertex_edge_index& edges, const int32_t* corners)
        : m_(m), fs_(fs), edges_(edges), corner_list_(corners), face_base_(m->numv),
          edge_base_(int64_t(m->numv) + fs.count())
    {
    }

    // After sub_quads: the vertex rule finds each vertex's faces in its run.
    // distinct: every face's corners are distinct (corners_distinct).
    bool positions(double (*out)[3], const lib_array<std::array<int32_t, 4>>& quads, const corner_runs& runs,
                   bool distinct)
    {
        out_ = out;
        quads_ = &quads;
        runs_ = &runs;
        distinct_ = distinct;
        if (!index_creases())
            return false;
        face_points();
        edge_points();
        return vertex_points();
    }

    // Sub-quads of every face in face order, each starting at its smallest
    // vertex, the old corner (old vertices come before face and edge
    // points): (c, E_i, F, E_i-1).  quad_start has one more entry than
    // there are faces.  runs counts the sub-quads at each corner, uses
    // those whose side E_i is each old edge's point, one per face at it
    // (the next sub-quad of each such face has it as its E_i-1).
    bool sub_quads(lib_array<std::array<int32_t, 4>>& quads, lib_array<int32_t>& quad_start, corner_runs& runs,
                   lib_array<int32_t>& uses)
    {
        // One sub-quad per corner: reserved at once, the large table is
        // neither grown by copies nor spread over fresh pages twice.
        size_t corners = 4 * size_t(fs_.nquad) + 3 * size_t(fs_.nplain);
        for (int32_t g = 0; g < fs_.nngon; ++g)
            corners += shvec_size(m_->ngons[g]);
        if (!quads.resize_for_overwrite(corners) || !quad_start.resize_for_overwrite(size_t(fs_.count()) + 1) ||
            !uses.resize(size_t(m_->nume), 0))
            return false;
        int32_t* const used = uses.data();
        size_t at = 0;
        const bool made = fs_.each(m_,
                                   [&](int32_t f, const int32_t* c, auto k)
                                   {
                                       quad_start[size_t(f)] = int32_t(at);
                                       std::array<int32_t, 4>* q = &quads[at];
                                       int32_t sides[4];
                                       const bool read = quad_sides_of_triangles(m_, f, c, k, sides);
                                       for (int32_t i = 0; i < k; ++i)
                                       {
                                           const int32_t e = read ? sides[i] : side_edge(m_, fs_, edges_, f, c, k, i);
                                           // A side read off the triangles' rows is trusted no
                                           // further than the edge table reaches.
                                           if (uint32_t(e) >= uint32_t(m_->nume))
                                           {
                                               print_warning("subdivide_mesh_once(): a side of face %d is not in "
                                                             "the edge table\n",
                                                             f);
                                               return false;
                                           }
                                           q[i] = {c[i], int32_t(edge_base_ + e), face_base_ + f, 0};
                                           runs.count(c[i]);
                                           ++used[e];
                                       }
                                       for (int32_t i = 0; i < k; ++i)
                                           q[i][3] = q[i == 0 ? k - 1 : i - 1][1];
                                       at += size_t(k);
                                       return true;
                                   });
        quad_start[size_t(fs_.count())] = int32_t(at);
        return made;
    }

private:
    // Each edge's crease record as crease_of finds it, looked up by index:
    // the vertex rule asks for the creases of every edge at every vertex.
    bool index_creases()
    {
        if (!crease_at_.resize(size_t(m_->nume), nullptr))
            return false;
        for (uint64_t i = 0; i < shvec_size(m_->creases); ++i)
        {
            const int32_t e = m_->creases[i].edge;
            if (e >= 0 && e < m_->nume)
                crease_at_[size_t(e)] = crease_of(m_, e);
        }
        return true;
    }

    const tri_mesh_crease* crease(int32_t e) const { return crease_at_[size_t(e)]; }

    vec3 face_point(int32_t f) const
    {
        return {out_[face_base_ + f][0], out_[face_base_ + f][1], out_[face_base_ + f][2]};
    }

    // Where no face names a corner twice, each face point also goes, over
    // its corner's face count, into the corner's slot of out, which holds
    // the average of the corner's face points for the vertex rule once
    // every face is done: summed face by face, as the rule would read them.
    void face_points()
    {
        if (distinct_)
            std::fill_n(&out_[0][0], 3 * size_t(m_->numv), 0.0);
        const int32_t* const start = runs_->start.data();
        fs_.each(m_,
                 [&](int32_t f, const int32_t* c, auto k)
                 {
                     vec3 sum{};
                     for (int32_t i = 0; i < k; ++i)
                         for (int j = 0; j < 3; ++j)
                             sum[j] += m_->verts[c[i]][j];
                     vec3 fp;
                     for (int j = 0; j < 3; ++j)
                         out_[face_base_ + f][j] = fp[j] = sum[j] / int32_t(k);
                     if (distinct_)
                         for (int32_t i = 0; i < k; ++i)
                         {
                             const int32_t faces = start[c[i] + 1] - start[c[i]];
                             if (double r = 0; exact_reciprocal(faces, r))
                                 for (int j = 0; j < 3; ++j)
                                     out_[c[i]][j] += fp[j] * r;
                             else
                                 for (int j = 0; j < 3; ++j)
                                     out_[c[i]][j] += fp[j] / double(faces);
                         }
                     return true;
                 });
    }

    void edge_points()
    {
        for (int32_t e = 0; e < m_->nume; ++e)
        {
            const vec3 a = point(m_, m_->edges[e][0]), b = point(m_, m_->edges[e][1]);
            vec3 fsum{};
            int nfaces = 0;
            for (int side = 0; side < 2; ++side)
            {
                const int32_t t = m_->edge_faces[e][side];
                if (t < 0 || fs_.face_of[size_t(t)] < 0)
                    continue;
                const vec3 fp = face_point(fs_.face_of[size_t(t)]);
                for (int j = 0; j < 3; ++j)
                    fsum[j] += fp[j];
                ++nfaces;
            }
            const tri_mesh_crease* c = crease(e);
            const double s = c ? double(c->sharpness) : 0;
            // The rule chosen once per edge, most edges being smooth.
            double* p = out_[edge_base_ + e];
            if (nfaces < 2 || s >= 1)
                for (int j = 0; j < 3; ++j)
                    p[j] = 0.5 * (a[j] + b[j]);
            else if (s > 0)
                for (int j = 0; j < 3; ++j)
                {
                    const double mid = 0.5 * (a[j] + b[j]);
                    const double smooth = 0.25 * (a[j] + b[j] + fsum[j]);
                    p[j] = s * mid + (1 - s) * smooth;
                }
            else
                for (int j = 0; j < 3; ++j)
                    p[j] = 0.25 * (a[j] + b[j] + fsum[j]);
        }
    }

    // Coordinate by coordinate: a block copy of three doubles is a call.
    void set_point(int32_t v, const vec3& p)
    {
        out_[v][0] = p[0], out_[v][1] = p[1], out_[v][2] = p[2];
    }

    bool in_corner_list(int32_t v) const
    {
        return corner_list_ && std::binary_search(corner_list_, corner_list_ + shvec_size(corner_list_), v);
    }

    // Catmull-Clark position of v from its faces and edges.
    // The faces naming v, ascending, each once: v's run holds a sub-quad per
    // corner of them in face order, a face naming v twice giving two in a row.
    template <class Visit>
    size_t faces_at(int32_t v, Visit visit) const
    {
        size_t n = 0;
        int32_t last = -1;
        for (int32_t r = runs_->start[size_t(v)]; r < runs_->start[size_t(v) + 1]; ++r)
        {
            const int32_t f = (*quads_)[size_t(runs_->sub_quad_of[size_t(r)])][2] - face_base_;
            if (f != last)
                visit(f), ++n;
            last = f;
        }
        return n;
    }

    // ring: the sum of v + w over v's neighbours w joined to it by an edge,
    // in neighbour order.  faces: the average of v's face points where no
    // face names v twice (face_points), else unread.
    void smooth_point(int32_t v, const vec3& ring, const vec3& faces, vec3& s) const
    {
        // Where no face names v twice, its run holds one sub-quad per face.
        const size_t n = distinct_ ? size_t(runs_->start[size_t(v) + 1] - runs_->start[size_t(v)])
                                   : faces_at(v, [](int32_t) {});
        const vec3 p = point(m_, v);
        s = p;
        if (n == 0)
            return;
        vec3 q{};
        if (distinct_)
            q = faces;
        else
            faces_at(v,
                     [&](int32_t f)
                     {
                         const vec3 fp = face_point(f);
                         for (int j = 0; j < 3; ++j)
                             q[j] += fp[j] / double(n);
                     });
        const double dn = double(n);
        if (double r = 0; exact_reciprocal(int32_t(n), r))
            for (int j = 0; j < 3; ++j)
                s[j] = ((dn - 3) * p[j] + q[j] + ring[j] * r) * r;
        else
            for (int j = 0; j < 3; ++j)
                s[j] = ((dn - 3) * p[j] + q[j] + ring[j] / dn) / dn;
    }

    bool vertex_points()
    {
        for (int32_t v = 0; v < m_->numv; ++v)
        {
            const int32_t* nbrs = m_->vert_verts ? m_->vert_verts[v] : nullptr;
            const uint64_t nn = shvec_size(nbrs);
            const vec3 faces = distinct_ ? vec3{out_[v][0], out_[v][1], out_[v][2]} : vec3{};
            set_point(v, point(m_, v));
            if (nn == 0)
                continue;
            bool boundary = false;
            int creased = 0;
            // The smooth rule's sum over the neighbours is gathered on this
            // walk, which most vertices, the smooth ones, make only once.
            const vec3 p = point(m_, v);
            vec3 ring{};
            for (uint64_t i = 0; i < nn; ++i)
            {
                const int32_t e = edges_.find(v, nbrs[i]);
                if (e < 0)
                    continue;
                boundary |= m_->edge_faces[e][1] < 0;
                creased += crease(e) != nullptr;
                for (int j = 0; j < 3; ++j)
                    ring[j] += p[j] + m_->verts[nbrs[i]][j];
            }
            if (creased > 2 || (boundary && creased >= 1) || (boundary && nn == 2 && in_corner_list(v)))
                continue;
            vec3 s{};
            if (!boundary && creased != 2)
            {
                smooth_point(v, ring, faces, s);
                set_point(v, s);
                continue;
            }
            // Crease rule: the two sharp edges at v, looked up again on this
            // rarer walk.
            int32_t ends[2];
            double sharp[2];
            int found = 0;
            for (uint64_t i = 0; i < nn; ++i)
            {
                const int32_t e = edges_.find(v, nbrs[i]);
                if (e < 0)
                    continue;
                const tri_mesh_crease* c = crease(e);
                if (!bounds_surface(m_, e) && !c)
                    continue;
                if (found == 2)
                {
                    print_warning("more than two boundary edges attached to vertex %d\n", v);
                    return false;
                }
                ends[found] = nbrs[i];
                sharp[found++] = bounds_surface(m_, e) ? infinite : double(c->sharpness);
            }
            if (found < 2)
                continue;
            const double sigma = 0.5 * (sharp[0] + sharp[1]);
            vec3 crease{};
            for (int j = 0; j < 3; ++j)
                crease[j] = 0.75 * m_->verts[v][j] + 0.125 * (m_->verts[ends[0]][j] + m_->verts[ends[1]][j]);
            if (sigma < 1)
            {
                smooth_point(v, ring, faces, s);
                for (int j = 0; j < 3; ++j)
                    crease[j] = sigma > 0 ? s[j] + sigma * (crease[j] - s[j]) : s[j];
            }
            set_point(v, crease);
        }
        return true;
    }

    tri_mesh* m_;
    const face_set& fs_;
    const vertex_edge_index& edges_; // the old mesh's edges at each vertex
    const int32_t* corner_list_;
    double (*out_)[3] = nullptr;
    const lib_array<std::array<int32_t, 4>>* quads_ = nullptr;
    const corner_runs* runs_ = nullptr;
    bool distinct_ = false;
    int32_t face_base_;
    int64_t edge_base_;
    lib_array<const tri_mesh_crease*> crease_at_;
};

// The result's quad_tris and face_quads, written by sorted_triangles as it
// places each run of triangles, so in ascending order, not face by face
// over the whole table.  Each triangle lies in exactly one quad, so the
// face-to-quad table, sorted by face, holds triangle t's record at t.  They
// go on the mesh only once the structural build succeeds: until then the
// mesh stays as the general builds expect it.
class placed_quad_tables
{
public:
    placed_quad_tables() = default;
    placed_quad_tables(const placed_quad_tables&) = delete;
    placed_quad_tables& operator=(const placed_quad_tables&) = delete;
    ~placed_quad_tables()
    {
        lib_free(quad_tris);
        lib_free(face_quads);
    }

    bool allocate(size_t nsub)
    {
        quad_tris = static_cast<int32_t(*)[2]>(lib_malloc(nsub * sizeof(int32_t[2]) + 1));
        face_quads = static_cast<int32_t(*)[2]>(lib_malloc(nsub * sizeof(int32_t[2][2]) + 1));
        return quad_tris && face_quads;
    }

    void hand_to(tri_mesh* m)
    {
        lib_free(m->quad_tris);
        lib_free(m->face_quads);
        m->quad_tris = quad_tris, m->face_quads = face_quads;
        quad_tris = face_quads = nullptr;
    }

    int32_t (*quad_tris)[2] = nullptr;
    int32_t (*face_quads)[2] = nullptr;
};

// The new mesh's edge table straight from the sub-quad structure, the same
// tables tri_mesh_build_edges(out, 1) gives, without sorting its sides.
// Each sub-quad (c, E_i, F, E_i-1) of corner c of face f, split along c F,
// holds the sides c E_i, E_i F, F E_i-1 and E_i-1 c; the diagonals c F go.
// In key order the kept edges are, per old vertex v, (v, E_e) for the used
// old edges e at v, ascending, then per face f, (F_f, E_e) for its sides,
// ascending.  Valid only while no face names a corner twice (each sub-quad
// then is its own, and each face's sides are distinct edges).
class sub_quad_edges
{
public:
    // uses: per old edge, the sub-quads starting along it (sub_quads).
    sub_quad_edges(tri_mesh* out, const tri_mesh* old, const face_set& fs,
                   const lib_array<std::array<int32_t, 4>>& quads, const lib_array<int32_t>& quad_start,
                   const lib_array<int32_t>& uses)
        : out_(out), old_(old), fs_(fs), quads_(quads), quad_start_(quad_start), uses_(uses),
          face_base_(old->numv), edge_base_(old->numv + fs.count())
    {
    }

    // The result's quad_valences, from the same structure: an old corner
    // lies on the sub-quads of its run, a face point on its face's k, an
    // edge point on two for each use.  Null when memory runs out.
    int32_t* quad_valences(const corner_runs& runs) const
    {
        auto valence = static_cast<int32_t*>(lib_malloc(size_t(std::max(out_->numv, 1)) * sizeof(int32_t)));
        if (!valence)
            return nullptr;
        for (int32_t v = 0; v < old_->numv; ++v)
            valence[v] = runs.start[size_t(v) + 1] - runs.start[size_t(v)];
        for (int32_t f = 0; f < fs_.count(); ++f)
            valence[face_base_ + f] = quad_start_[size_t(f) + 1] - quad_start_[size_t(f)];
        for (int32_t e = 0; e < old_->nume; ++e)
            valence[edge_base_ + e] = 2 * uses_[size_t(e)];
        return valence;
    }

    // final_index: each new face's place by creation index; quad_place:
    // each sub-quad's place among the sorted quads, placed: the quad tables
    // (sorted_triangles), hung on the mesh once built.
    // adjacency: when given, a row per sorted quad, filled with the quad
    // across each side (-1 at the boundary) as quad_adjacency finds it.
    // Every side of a sub-quad, (c, E) or (E, F), lies on the sub-quads the
    // build links across it and on no other, so the adjacency is
    // side-exact (see quad_adjacency).  0 built, 1 when a vertex has more
    // neighbours than the table allows or an old edge lies on more than two
    // faces (the general build then says so), -1 when memory runs out.
    // face_lists: vert_faces too, as tri_mesh_build_vertex_faces gives it.
    int build(const lib_array<int32_t>& final_index, const lib_array<int32_t>& quad_place, const corner_runs& runs,
              placed_quad_tables& placed, int32_t (*adjacency)[4], bool face_lists)
    {
        const int32_t nold_e = old_->nume, nv_old = old_->numv, nface = fs_.count();
        const size_t nsub = quads_.size();
        // The tables are read through locals: the cursor stores below are
        // pointer stores, after which every array's pointer would be loaded
        // again from its record.
        const int32_t* const uses = uses_.data();
        const int32_t(*const old_edges)[2] = old_->edges;
        const std::array<int32_t, 4>* const quads = quads_.data();
        const int32_t* const final_at = final_index.data();
        const int32_t* const quad_at = quad_place.data();
        // The place of (v, E_e) at each end v of the used old edges, by the
        // end's slot in the old edge table: 2 e + 0 for edges[e][0], + 1 for
        // edges[e][1].  Only the used edges' entries are written, and only
        // they are read.
        lib_array<int32_t> at_end, vstart;
        if (!at_end.resize_for_overwrite(2 * size_t(nold_e)) || !vstart.resize(size_t(nv_old) + 1, 0))
            return -1;
        for (int32_t e = 0; e < nold_e; ++e)
            if (uses[e] > 0)
                ++vstart[size_t(old_edges[e][0]) + 1], ++vstart[size_t(old_edges[e][1]) + 1];
        for (size_t v = 1; v < vstart.size(); ++v)
            vstart[v] += vstart[v - 1];
        const int32_t part_b = vstart[size_t(nv_old)];
        const int32_t nume = part_b + int32_t(nsub);
        lib_array<int32_t> fill;
        if (!fill.assign(vstart.data(), size_t(nv_old)))
            return -1;
        out_->edges = static_cast<int32_t(*)[2]>(lib_malloc(size_t(std::max(nume, 1)) * sizeof(int32_t[2])));
        out_->edge_faces =
            static_cast<int32_t(*)[2]>(lib_malloc(size_t(std::max(nume, 1)) * sizeof(int32_t[2])));
        out_->face_edges =
            static_cast<int32_t(*)[3]>(lib_malloc(size_t(out_->numf) * sizeof(int32_t[3]) + 1));
        if (!out_->edges || !out_->edge_faces || !out_->face_edges)
            return -1;
        out_->nume = nume;
        if (const int rc = neighbour_lists(vstart, runs); rc != 0)
            return rc;
        // Per used old edge, where its edge point's list goes on with the
        // face points; the other lists are written at known places.
        lib_array<int32_t*> next_face;
        if (!next_face.resize_for_overwrite(size_t(nold_e)))
            return -1;
        int32_t** const cursor = next_face.data();
        const int32_t* const vstart_at = vstart.data();
        int32_t* const key_at_end = at_end.data();
        int32_t* const fill_at = fill.data();
        int32_t(*const edges)[2] = out_->edges;
        int32_t(*const edge_faces)[2] = out_->edge_faces;
        int32_t(*const face_edges)[3] = out_->face_edges;
        int32_t* const* const vert_verts = out_->vert_verts;
        // The edges (v, E_e), and with them the neighbour lists in key
        // order: an old vertex's keys follow its edges, ascending, so each
        // goes to its key's place in the vertex's block, and an edge point's
        // list starts with its two ends, the lower end's block first.
        for (int32_t e = 0; e < nold_e; ++e)
            if (uses[e] > 0)
            {
                const int32_t ep = int32_t(edge_base_ + e);
                for (int k = 0; k < 2; ++k)
                {
                    const int32_t v = old_edges[e][k], key = fill_at[v]++;
                    key_at_end[2 * size_t(e) + size_t(k)] = key;
                    edges[key][0] = v, edges[key][1] = ep;
                    vert_verts[v][key - vstart_at[v]] = ep;
                }
                const int32_t a = old_edges[e][0], b = old_edges[e][1];
                int32_t* const ends = vert_verts[ep];
                ends[0] = std::min(a, b), ends[1] = std::max(a, b);
                cursor[e] = ends + 2;
            }
        // edge_faces as tri_mesh_fill_edge_faces gives it: the lower face
        // first.  An edge at an old corner lies on one or two triangles,
        // which name it once each: side c E_i (0) of a sub-quad on its first
        // triangle (c, E_i, F), side E_i-1 c (3) on its second (c, F, E_i-1).
        // The second triangle to come names the quads across for both.
        for (int32_t e = 0; e < part_b; ++e)
            edge_faces[e][0] = edge_faces[e][1] = -1;
        // The side that reached each of these edges first, as its quad's
        // place times 4 plus the side: the second side links both quads.
        lib_array<uint32_t> first_side;
        if (adjacency && !first_side.resize_for_overwrite(size_t(part_b)))
            return -1;
        uint32_t* const first_at = first_side.data();
        const auto add_face = [&](int32_t e, int32_t t, int32_t place, int side)
        {
            int32_t* ef = edge_faces[e];
            if (ef[0] < 0)
            {
                ef[0] = t;
                if (adjacency)
                {
                    adjacency[place][side] = -1;
                    first_at[e] = uint32_t(place) * 4 + uint32_t(side);
                }
                return;
            }
            const int32_t other = ef[0];
            if (t < other)
                ef[1] = other, ef[0] = t;
            else
                ef[1] = t;
            if (adjacency)
            {
                const uint32_t other_side = first_at[e];
                const int32_t other_place = int32_t(other_side / 4);
                adjacency[place][side] = other_place;
                adjacency[other_place][other_side % 4] = place;
            }
        };
        // Per face, by side: its edge point, its key (F_f, E_e), the keys
        // (c, E_e) at its first and second corner; by sub-quad: the places
        // of its two triangles and its own, which its neighbours in the face
        // read too.  Longer faces than 16 sides use the long arrays.
        lib_array<int32_t> long_arrays;
        const auto face = [&](int32_t f, int32_t first, auto k)
        {
            int32_t short_arrays[8 * 16];
            int32_t* arrays = short_arrays;
            if (k > 16)
            {
                if (!long_arrays.resize_for_overwrite(8 * size_t(k)))
                    return false;
                arrays = long_arrays.data();
            }
            int32_t *side = arrays, *order = arrays + k, *key_of = arrays + 2 * k, *near_key = arrays + 3 * k,
                    *far_key = arrays + 4 * k, *p1_of = arrays + 5 * k, *p2_of = arrays + 6 * k,
                    *place_of = arrays + 7 * k;
            // Side i of the face is E_i of its i-th sub-quad, from corner i
            // to corner i + 1: both ends' keys are read at once, the first
            // by sub-quad i's first triangle, the second by sub-quad i + 1's
            // second.  Read into locals, since the tables written below
            // might otherwise be taken to change the sub-quads.
            for (int32_t i = 0; i < k; ++i)
            {
                const auto& q = quads[first + i];
                const int32_t ep = side[i] = q[1];
                const size_t e = size_t(ep - edge_base_);
                const size_t lower = q[0] == old_edges[e][0] ? 0 : 1;
                near_key[i] = key_at_end[2 * e + lower];
                far_key[i] = key_at_end[2 * e + (1 - lower)];
                const size_t j = size_t(first + i);
                p1_of[i] = final_at[2 * j], p2_of[i] = final_at[2 * j + 1], place_of[i] = quad_at[j];
            }
            // (F_f, E_e) of the face's sides, by the rank of the side among
            // them; the few sides of a quad or triangle sort in place.
            if (k > 16)
            {
                for (int32_t i = 0; i < k; ++i)
                    order[i] = i;
                std::sort(order, order + k, [&](int32_t x, int32_t y) { return side[x] < side[y]; });
            }
            else
                for (int32_t i = 0; i < k; ++i)
                {
                    int32_t r = i;
                    for (; r > 0 && side[order[r - 1]] > side[i]; --r)
                        order[r] = order[r - 1];
                    order[r] = i;
                }
            const int32_t fp = face_base_ + f;
            int32_t* fp_nbrs = vert_verts[fp];
            for (int32_t r = 0; r < k; ++r)
            {
                const int32_t i = order[r], key = part_b + first + r;
                key_of[i] = key;
                edges[key][0] = fp;
                edges[key][1] = fp_nbrs[r] = side[i];
            }
            // Sub-quad i: its first triangle (c, E_i, F) holds c E_i, E_i F
            // and the diagonal, its second (c, F, E_i-1) the diagonal,
            // F E_i-1 and E_i-1 c.  So side F E_i lies on the first triangle
            // of sub-quad i and the second of sub-quad i + 1.
            for (int32_t i = 0; i < k; ++i)
            {
                const int32_t next = i + 1 == k ? 0 : i + 1, prev = i == 0 ? k - 1 : i - 1;
                const int32_t p1 = p1_of[i], p2 = p2_of[i], place = place_of[i];
                int32_t* t1 = face_edges[p1];
                int32_t* t2 = face_edges[p2];
                t1[0] = near_key[i], t1[1] = key_of[i], t1[2] = nume;
                t2[0] = nume, t2[1] = key_of[prev], t2[2] = far_key[prev];
                add_face(t1[0], p1, place, 0), add_face(t2[2], p2, place, 3);
                const int32_t p_next = p2_of[next];
                edge_faces[key_of[i]][0] = std::min(p1, p_next);
                edge_faces[key_of[i]][1] = std::max(p1, p_next);
                if (adjacency)
                {
                    // Across E_i F and F E_i-1: the face's sub-quads i + 1 and i - 1.
                    adjacency[place][1] = place_of[next];
                    adjacency[place][2] = place_of[prev];
                }
                // An edge point's face points follow its ends, ascending.
                *cursor[side[i] - edge_base_]++ = fp;
            }
            return true;
        };
        if (!each_face(quad_start_, nface, face) ||
            (face_lists && !vertex_face_lists(runs, final_at, key_at_end)))
            return -1;
        placed.hand_to(out_);
        std::fill(out_->face_flags, out_->face_flags + out_->numf, FACE_IN_POLYGON);
        out_->flags = (out_->flags & ~uint32_t(TM_EDGES | TM_EDGE_LIST | TM_EDGE_LIST_AUX | TM_STALE_NBRS)) | TM_EDGES;
        return 0;
    }

private:
    // The lists of vert_faces, ascending, written in vertex order as the
    // block lays them out, from the finished tables.  An old corner lies on
    // its run of triangles.  A face point lies on both triangles of each of
    // its sub-quads, which lie in the runs of distinct corners, the
    // second (c, F, E_i-1) below the first.  An edge point lies on the
    // triangles of its two sides (c, E) at its ends, each such triangle
    // naming one of them, the lower end's run first: edge_faces already
    // holds each side's ascending.  False when memory runs out.
    bool vertex_face_lists(const corner_runs& runs, const int32_t* final_at, const int32_t* key_at_end)
    {
        const int32_t nv_old = old_->numv, nface = fs_.count();
        const int32_t fbase = face_base_, ebase = int32_t(edge_base_);
        lib_array<int32_t> count;
        if (!count.resize_for_overwrite(size_t(out_->numv)))
            return false;
        const int32_t* const start = runs.start.data();
        const int32_t* const quad_start = quad_start_.data();
        const int32_t* const uses = uses_.data();
        for (int32_t v = 0; v < nv_old; ++v)
            count[size_t(v)] = 2 * (start[v + 1] - start[v]);
        for (int32_t f = 0; f < nface; ++f)
            count[size_t(fbase + f)] = 2 * (quad_start[f + 1] - quad_start[f]);
        for (int32_t e = 0; e < old_->nume; ++e)
            count[size_t(ebase + e)] = 2 * uses[e];
        const int32_t(*const old_edges)[2] = old_->edges;
        const int32_t(*const edge_faces)[2] = out_->edge_faces;
        // A face's sub-quads as (lower, upper) pairs by the lower, a run
        // being ordered by its corner: quads by rank, faces of up to 16
        // sides by insertion; longer ones sort the whole list, in which no
        // pair's triangles have another between them.
        const auto face_list = [&](int32_t* list, int32_t q0, auto k)
        {
            if constexpr (std::is_same_v<decltype(k), std::integral_constant<int32_t, 4>>)
            {
                int32_t lower[4], upper[4], rank[4] = {0, 0, 0, 0};
                for (int32_t i = 0; i < 4; ++i)
                    lower[i] = final_at[2 * (q0 + i) + 1], upper[i] = final_at[2 * (q0 + i)];
                for (int32_t i = 1; i < 4; ++i)
                    for (int32_t j = 0; j < i; ++j)
                    {
                        const int32_t below = lower[j] < lower[i];
                        rank[i] += below, rank[j] += 1 - below;
                    }
                for (int32_t i = 0; i < 4; ++i)
                    list[2 * rank[i]] = lower[i], list[2 * rank[i] + 1] = upper[i];
            }
            else if (k <= 16)
                for (int32_t i = 0; i < k; ++i)
                {
                    const int32_t lower = final_at[2 * (q0 + i) + 1], upper = final_at[2 * (q0 + i)];
                    int32_t r = i;
                    for (; r > 0 && list[2 * r - 2] > lower; --r)
                        list[2 * r] = list[2 * r - 2], list[2 * r + 1] = list[2 * r - 1];
                    list[2 * r] = lower, list[2 * r + 1] = upper;
                }
            else
            {
                std::copy_n(final_at + 2 * q0, 2 * k, list);
                std::sort(list, list + 2 * k);
            }
        };
        const auto fill = [&](int32_t** lists, int32_t first, int32_t end)
        {
            for (int32_t v = first, last = std::min(end, fbase); v < last; ++v)
            {
                int32_t* const list = lists[v];
                const int32_t t0 = 2 * start[v], n = 2 * start[v + 1] - t0;
                // Four faces, the common case, in one unrolled run.
                if (n == 8)
                    for (int32_t i = 0; i < 8; ++i)
                        list[i] = t0 + i;
                else
                    for (int32_t i = 0; i < n; ++i)
                        list[i] = t0 + i;
            }
            for (int32_t v = std::max(first, fbase), last = std::min(end, ebase); v < last; ++v)
            {
                const int32_t q0 = quad_start[v - fbase], k = quad_start[v - fbase + 1] - q0;
                if (k == 4)
                    face_list(lists[v], q0, std::integral_constant<int32_t, 4>());
                else
                    face_list(lists[v], q0, k);
            }
            for (int32_t v = std::max(first, ebase); v < end; ++v)
            {
                const int32_t e = v - ebase;
                if (uses[e] == 0)
                    continue;
                const size_t lower_end = old_edges[e][0] < old_edges[e][1] ? 0 : 1;
                const int32_t* const near = edge_faces[key_at_end[2 * size_t(e) + lower_end]];
                const int32_t* const far = edge_faces[key_at_end[2 * size_t(e) + 1 - lower_end]];
                int32_t* list = lists[v];
                // An edge inside the surface has both sides at both ends.
                if (uses[e] == 2)
                {
                    list[0] = near[0], list[1] = near[1], list[2] = far[0], list[3] = far[1];
                    continue;
                }
                for (const int32_t t : {near[0], near[1], far[0], far[1]})
                    if (t >= 0)
                        *list++ = t;
            }
        };
        if (!(out_->vert_faces = vertex_lists_new_filled(out_->numv, count.data(), fill)))
            return false;
        out_->flags |= TM_VERT_FACES;
        return true;
    }

    // vert_verts as the table had it before its diagonals left, pruned:
    // larger neighbours ascending, then smaller ones ascending, without the
    // diagonals (old corner, face point).  Old vertex: its edge points; face
    // point: its edge points; edge point: its two ends, then its face
    // points.  The lists made to size here, which build fills.  The
    // neighbour limit counts the diagonals, as the general build does: 1
    // past it, -1 when memory runs out.
    int neighbour_lists(const lib_array<int32_t>& vstart, const corner_runs& runs)
    {
        const int32_t nv = out_->numv, nv_old = old_->numv, nface = fs_.count();
        lib_array<int32_t> count;
        if (!count.resize_for_overwrite(size_t(nv)))
            return -1;
        // Old vertex: its edge points and, before they leave, its diagonals,
        // one per sub-quad at it.  Face point: as many edge points and
        // diagonals as its face has sides.  Edge point: a face point per
        // sub-quad starting at its edge, and the two ends of a used edge.
        for (int32_t v = 0; v < nv_old; ++v)
        {
            count[size_t(v)] = vstart[size_t(v) + 1] - vstart[size_t(v)];
            if (count[size_t(v)] + runs.start[size_t(v) + 1] - runs.start[size_t(v)] > max_vertex_neighbours)
                return 1;
        }
        for (int32_t f = 0; f < nface; ++f)
        {
            count[size_t(face_base_ + f)] = quad_start_[size_t(f) + 1] - quad_start_[size_t(f)];
            if (2 * count[size_t(face_base_ + f)] > max_vertex_neighbours)
                return 1;
        }
        for (int32_t e = 0; e < old_->nume; ++e)
        {
            // A side (c, E) of an edge on three faces lies on three
            // sub-quads, which the links and edge_faces below, two per
            // side, cannot hold: the general build takes such a mesh.
            const int32_t uses = uses_[size_t(e)];
            if (uses > 2 || (count[size_t(edge_base_ + e)] = uses > 0 ? uses + 2 : 0) > max_vertex_neighbours)
                return 1;
        }
        return (out_->vert_verts = vertex_lists_new(nv, count.data())) ? 0 : -1;
    }

    tri_mesh* out_;
    const tri_mesh* old_;
    const face_set& fs_;
    const lib_array<std::array<int32_t, 4>>& quads_;
    const lib_array<int32_t>& quad_start_;
    const lib_array<int32_t>& uses_;
    int32_t face_base_;
    int64_t edge_base_;
};

// The crease list of the result: each old crease becomes its two halves,
// sharpness falling by one; halves at or below zero are dropped.
bool halve_creases(const tri_mesh* old_mesh, tri_mesh* result, int64_t edge_base)
{
    const uint64_t n = shvec_size(old_mesh->creases);
    lib_array<tri_mesh_crease> out;
    for (uint64_t i = 0; i < n; ++i)
    {
        const int32_t e = old_mesh->creases[i].edge;
        if (e < 0 || e >= old_mesh->nume)
            continue;
        const double s = old_mesh->creases[i].sharpness;
        const int32_t a = old_mesh->edges[e][0], b = old_mesh->edges[e][1];
        const int32_t mid = int32_t(edge_base + e);
        const double ca = crease_sharpness_at_vertex(old_mesh, a, b, a);
        const double cb = crease_sharpness_at_vertex(old_mesh, a, b, b);
        const double half[2] = {std::isinf(s) ? s : (ca + 3 * s) / 4 - 1,
                                std::isinf(s) ? s : (3 * s + cb) / 4 - 1};
        const int32_t edge[2] = {tri_mesh_find_edge(result, a, mid), tri_mesh_find_edge(result, mid, b)};
        for (int k = 0; k < 2; ++k)
            if (edge[k] >= 0 && half[k] > 0 && !out.push_back({edge[k], float(half[k])}))
                return false;
    }
    std::sort(out.begin(), out.end(),
              [](const tri_mesh_crease& x, const tri_mesh_crease& y) { return x.edge < y.edge; });
    shvec_free(result->creases);
    result->creases = static_cast<tri_mesh_crease*>(shvec_new(out.size(), sizeof(tri_mesh_crease)));
    if (!result->creases)
        return false;
    std::copy(out.begin(), out.end(), result->creases);
    return true;
}

// The sub-quads' triangles (q0, q1, q2) and (q0, q2, q3), creation index
// 2j and 2j + 1 for sub-quad j, in the mesh's canonical order: ascending by
// corners, equal ones by creation index.  Every triangle starts at its
// sub-quad's old corner, so the triangles of one corner form one run, and
// only each short run is sorted.  final_index: each creation index's place;
// quad_place: each sub-quad's place among the quads sorted by their first
// triangles, as which out_quads gets them.  placed: where distinct, its
// tables are filled as the triangles are placed, in ascending order.
// distinct: no face names a corner twice (corners_distinct).  Kept out of
// line: inlined into the step, it has the sub-quads' loop taken out of line
// instead, which costs more than this call.
[[gnu::noinline]] bool sorted_triangles(const lib_array<std::array<int32_t, 4>>& quads, const corner_runs& runs,
                                        int32_t nv_old, int32_t (*faces)[3], int32_t (*out_quads)[4],
                                        lib_array<int32_t>& final_index, lib_array<int32_t>& quad_place,
                                        placed_quad_tables& placed, bool distinct)
{
    // Every sub-quad gives final_index its two triangles' places.
    if (!final_index.resize_for_overwrite(2 * quads.size()) || !quad_place.resize_for_overwrite(quads.size()))
        return false;
    // The tables are read and written through locals: the compiler cannot
    // tell the stores into them from the records holding their pointers.
    const int32_t* const start = runs.start.data();
    const int32_t* const by_corner = runs.sub_quad_of.data();
    const std::array<int32_t, 4>* const sub_quads = quads.data();
    int32_t* const final_at = final_index.data();
    int32_t* const quad_at = quad_place.data();
    int32_t(*const quad_tris)[2] = placed.quad_tris;
    int32_t(*const face_quads)[2] = placed.face_quads;
    // A run holds first the triangles (c, F, E_i-1), then (c, E_i, F),
    // since face points come before edge points.  The first half is in
    // order already, faces being ascending, unless a face names c twice:
    // then it is sorted as (F, E_i-1, creation index) records.  The second
    // half goes by E_i and then by F and creation index, which within one
    // corner is the order of the sub-quads' creation, face by face: one
    // 64-bit key (E_i, sub-quad) per triangle.
    lib_array<std::array<int32_t, 3>> first_half;
    lib_array<uint64_t> second_half;
    // The order of std::array, the first corner deciding almost always.
    const auto less = [](const std::array<int32_t, 3>& x, const std::array<int32_t, 3>& y)
    { return x[0] != y[0] ? x[0] < y[0] : x[1] != y[1] ? x[1] < y[1] : x[2] < y[2]; };
    const auto sort = [](auto* begin, auto* end, auto before)
    {
        if (end - begin > 16)
            return std::sort(begin, end, before);
        for (auto* i = begin + 1; i < end; ++i)
            for (auto* k = i; k > begin && before(*k, *(k - 1)); --k)
                std::swap(*(k - 1), *k);
    };
    // in_order: a constant, so that each case has a loop of its own.
    const auto place_runs = [&](auto in_order)
    {
    for (int32_t c = 0; c < nv_old; ++c)
    {
        const int32_t first = start[c], m = start[c + 1] - first;
        const auto place = [&](int32_t i, int32_t x, int32_t y, int32_t index)
        {
            const int32_t at = 2 * first + i;
            faces[at][0] = c, faces[at][1] = x, faces[at][2] = y;
            final_at[index] = at;
        };
        if (!second_half.resize_for_overwrite(size_t(m)) ||
            (!in_order && !first_half.resize_for_overwrite(size_t(m))))
            return false;
        uint64_t* const second = second_half.data();
        for (int32_t i = 0; i < m; ++i)
        {
            const int32_t j = by_corner[first + i];
            const auto& q = sub_quads[j];
            if (in_order)
                place(i, q[2], q[3], 2 * j + 1);
            else
                first_half[size_t(i)] = {q[2], q[3], 2 * j + 1};
            second[i] = uint64_t(uint32_t(q[1])) << 32 | uint32_t(j);
        }
        if (!in_order)
        {
            sort(first_half.begin(), first_half.begin() + m, less);
            for (int32_t i = 0; i < m; ++i)
                place(i, first_half[size_t(i)][0], first_half[size_t(i)][1], first_half[size_t(i)][2]);
        }
        // Four, the common run, by a fixed network: the keys' order follows
        // the edges' numbers, which no branch predictor learns, and the
        // insertion sort's branches cost more than its few comparisons.
        // The keys are distinct (each names its sub-quad), so any sort gives
        // the same order.
        if (m == 4)
        {
            const auto order = [](uint64_t& a, uint64_t& b)
            {
                const uint64_t lo = std::min(a, b), hi = std::max(a, b);
                a = lo, b = hi;
            };
            order(second[0], second[1]), order(second[2], second[3]);
            order(second[0], second[2]), order(second[1], second[3]);
            order(second[1], second[2]);
        }
        else
            sort(second, second + m, std::less<uint64_t>());
        // Sorted, the quads follow their first triangles, the second half
        // of the run: the quads of the earlier corners, first of them, come
        // before.
        for (int32_t i = 0; i < m; ++i)
        {
            const int32_t j = int32_t(uint32_t(second[i]));
            const auto& q = sub_quads[j];
            place(m + i, q[1], q[2], 2 * j);
            quad_at[j] = first + i;
            if (in_order)
            {
                // Its second triangle lies in the run's first half, placed
                // already, below the first.
                const int32_t p1 = 2 * first + m + i, p2 = final_at[2 * j + 1];
                quad_tris[first + i][0] = p2, quad_tris[first + i][1] = p1;
                face_quads[p1][0] = p1, face_quads[p1][1] = first + i;
                face_quads[p2][0] = p2, face_quads[p2][1] = first + i;
            }
            // One 16-byte move: corner by corner, the stores could overlap q.
            std::memcpy(out_quads[first + i], q.data(), sizeof(int32_t[4]));
        }
    }
    return true;
    };
    return distinct ? place_runs(std::true_type()) : place_runs(std::false_type());
}

bool positions_finite(const tri_mesh* m)
{
    // x - x is 0 for every finite x and NaN for infinities and NaN, which
    // the sum keeps.
    double sum = 0;
    for (int32_t v = 0; v < m->numv; ++v)
        for (int k = 0; k < 3; ++k)
            sum += m->verts[v][k] - m->verts[v][k];
    return sum == 0;
}

// Whether every coordinate of m lies within 2^960 (NaN does not).  Every
// new position, and every sum on the way to it, is at most the largest old
// coordinate times a few times the old face and neighbour counts (under
// 2^34 in all): from such a mesh none can overflow, and the new positions
// need no check of their own.
bool positions_far_from_overflow(const tri_mesh* m)
{
    constexpr double bound = 0x1p960;
    bool within = true;
    for (int32_t v = 0; v < m->numv; ++v)
        for (int k = 0; k < 3; ++k)
            within &= std::fabs(m->verts[v][k]) <= bound;
    return within;
}

} // namespace

double crease_sharpness_at_vertex(const tri_mesh* mesh, int32_t a, int32_t b, int32_t v)
{
    const int32_t far = v == a ? b : a;
    const int32_t* nbrs = mesh->vert_verts ? mesh->vert_verts[v] : nullptr;
    bool boundary = false;
    double sum = 0;
    int count = 0;
    for (uint64_t i = 0; i < shvec_size(nbrs); ++i)
    {
        if (nbrs[i] == far)
            continue;
        const int32_t e = tri_mesh_find_edge(mesh, v, nbrs[i]);
        if (e < 0)
            continue;
        const tri_mesh_crease* c = crease_of(mesh, e);
        if (bounds_surface(mesh, e) || (c && std::isinf(c->sharpness)))
            boundary = true;
        else if (c)
            sum += c->sharpness, ++count;
    }
    if (!boundary)
        return count > 0 ? sum / count : -infinite;
    if (sum != 0)
        return sum / count;
    const tri_mesh_crease* own = crease_of(mesh, tri_mesh_find_edge(mesh, a, b));
    return own ? double(own->sharpness) : 0;
}

tri_mesh* subdivide_mesh_once(tri_mesh* mesh, const int32_t* faces, int32_t** out_faces,
                              const int32_t* corners, int32_t** face_map, bool normals)
{
    if (out_faces)
        *out_faces = nullptr;
    if (face_map)
        *face_map = nullptr;
    if (!tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_QUAD_TABLES | CHECK_VERT_FACES | CHECK_EDGES,
                        "subdivide_mesh_once"))
        return nullptr;
    tri_mesh* out = subdivide_mesh_once_of_checked_mesh(mesh, faces, out_faces, corners, face_map, normals);
    if (out && !normals)
        std::memset(out->normals, 0, sizeof(double[3]) * size_t(out->numv));
    return out;
}

tri_mesh* subdivide_mesh_once_of_checked_mesh(tri_mesh* mesh, const int32_t* faces, int32_t** out_faces,
                                              const int32_t* corners, int32_t** face_map, bool normals,
                                              int32_t (**adjacency)[4], int32_t** valences, bool* tables_built)
{
    assert(tri_mesh_check(mesh, CHECK_TRIANGLES | CHECK_QUAD_TABLES | CHECK_VERT_FACES | CHECK_EDGES,
                          "subdivide_mesh_once_of_checked_mesh"));
    if (valences)
        *valences = nullptr;
    if (tables_built)
        *tables_built = false;
    if (out_faces)
        *out_faces = nullptr;
    if (face_map)
        *face_map = nullptr;
    if (adjacency)
        *adjacency = nullptr;
    if (mesh->numf == 0 || mesh->numv == 0)
        return nullptr;
    if (!mesh->edges || !mesh->edge_faces || !mesh->face_edges || !mesh->vert_verts || !mesh->vert_faces)
    {
        print_warning("subdivide_mesh_once(): the mesh has no edge table or vertex lists\n");
        return nullptr;
    }
    tri_mesh_prune_neighbours(mesh);
    if (hvec_size(mesh->quads) > 0 && tri_mesh_tri_to_quad_sound(mesh) != 0)
        return nullptr;

    face_set fs;
    if (!classify_faces(mesh, fs) || (faces && out_faces && !face_list_complete(mesh, fs, faces)))
        return nullptr;
    const int64_t new_nv = int64_t(mesh->numv) + fs.count() + mesh->nume;
    tri_mesh* out = nullptr;
    int32_t(*quad_nbrs)[4] = nullptr;
    const auto fail = [&]
    {
        tri_mesh_destroy(out, TM_FREE_ALL);
        lib_free(quad_nbrs);
        if (out_faces)
        {
            shvec_free(*out_faces);
            *out_faces = nullptr;
        }
        if (face_map)
        {
            shvec_free(*face_map);
            *face_map = nullptr;
        }
        return nullptr;
    };
    // A face naming a corner twice gives sub-quads the step cannot vouch for,
    // so such a mesh goes through the checked builds.
    const bool structured = corners_distinct(mesh, fs);
    lib_array<std::array<int32_t, 4>> quads;
    lib_array<int32_t> quad_start, uses;
    corner_runs runs;
    {
        // The old mesh's edges at each vertex and the crease lookup serve
        // the sub-quads and the positions only; released after them, their
        // memory serves the tables that follow.
        vertex_edge_index edges;
        if (!edges.build(mesh))
            return nullptr;
        step_builder builder(mesh, fs, edges, corners);
        if (!runs.prepare(mesh->numv) || !builder.sub_quads(quads, quad_start, runs, uses) ||
            !runs.build(quads, mesh->numv))
            return nullptr;
        const int64_t new_nf = 2 * int64_t(quads.size());
        if (new_nv > std::numeric_limits<int32_t>::max() || new_nf > std::numeric_limits<int32_t>::max())
            return nullptr;
        out = tri_mesh_new(int32_t(new_nv), int32_t(new_nf));
        if (!out || !builder.positions(out->verts, quads, runs, structured))
            return fail();
    }
    sub_quad_edges direct(out, mesh, fs, quads, quad_start, uses);
    // Only the structural build takes the quad tables sorted_triangles
    // fills, and only where no face names a corner twice.
    placed_quad_tables placed;
    if (structured && !placed.allocate(quads.size()))
        return fail();
    // The structural build writes vert_faces too (without faces it leaves
    // the lists out).
    const bool lists_placed = structured && out->numf > 0;
    lib_array<int32_t> final_index, quad_place;
    // The mesh's quads are sorted; the sub-quads stay in creation order for
    // the edge table.
    if (!(out->quads = static_cast<int32_t(*)[4]>(hvec_new(quads.size(), sizeof(int32_t[4])))) ||
        !sorted_triangles(quads, runs, mesh->numv, out->faces, out->quads, final_index, quad_place, placed,
                          structured))
        return fail();
    // Every face is live as tri_mesh_new leaves it (FACE_LIVE is 0).

    if (faces && out_faces)
    {
        // The faces the list names by the triangle standing for them, each
        // giving two triangles per sub-quad: counted first, then written.
        const auto listed_face = [&](uint64_t i)
        {
            const int32_t f = fs.face_of[size_t(faces[i])];
            return f >= 0 && fs.first_tri[size_t(f)] == faces[i] ? f : -1;
        };
        uint64_t count = 0;
        for (uint64_t i = 0; i < shvec_size(faces); ++i)
            if (const int32_t f = listed_face(i); f >= 0)
                count += 2 * uint64_t(quad_start[size_t(f) + 1] - quad_start[size_t(f)]);
        if (!(*out_faces = static_cast<int32_t*>(shvec_new(count, sizeof(int32_t)))))
            return fail();
        int32_t* to = *out_faces;
        for (uint64_t i = 0; i < shvec_size(faces); ++i)
            if (const int32_t f = listed_face(i); f >= 0)
                for (int32_t t = 2 * quad_start[size_t(f)]; t < 2 * quad_start[size_t(f) + 1]; ++t)
                    *to++ = final_index[size_t(t)];
    }
    if (face_map && out->numf > 1)
    {
        if (!(*face_map = static_cast<int32_t*>(shvec_new(uint64_t(out->numf), sizeof(int32_t)))))
            return fail();
        int32_t* map = *face_map;
        each_face(quad_start, fs.count(),
                  [&](int32_t f, int32_t first, auto k)
                  {
                      const int32_t source = fs.first_tri[size_t(f)];
                      for (int32_t t = 0; t < 2 * k; ++t)
                          map[final_index[size_t(2 * first + t)]] = source;
                      return true;
                  });
    }

    // Sorted, the quads follow their first triangles, whose keys are their
    // first three corners: the sort runs only where two quads share those,
    // two sub-quads of one corner and one face, which only a face naming
    // that corner twice has.
    bool tie = false;
    for (size_t q = 1; !structured && q < quads.size(); ++q)
    {
        const int32_t *quad = out->quads[q], *last = out->quads[q - 1];
        tie |= quad[0] == last[0] && quad[1] == last[1] && quad[2] == last[2];
    }
    if (tie)
        sort_int_quads(out->quads, uint32_t(quads.size()));
    lib_free(out->colors);
    out->colors = nullptr;
    out->kind = 2;
    out->format = 1;
    // Where no face names a corner twice, every face of the new mesh is live
    // and names new vertices, so only the positions can fail the tables'
    // checks: averages of huge finite points may overflow.
    if (!positions_far_from_overflow(mesh) && !positions_finite(out))
    {
        print_warning("subdivide_mesh_once(): a new vertex position is not finite\n");
        return fail();
    }
    if (!lists_placed &&
        (structured ? tri_mesh_build_vertex_faces_sound(out) : tri_mesh_build_vertex_faces(out)) != 0)
        return fail();
    // Only the structural build vouches for its quads' triangles and sides.
    if (adjacency && structured &&
        !(quad_nbrs = static_cast<int32_t(*)[4]>(lib_malloc(quads.size() * sizeof(int32_t[4]) + 1))))
        return fail();
    const int built = structured ? direct.build(final_index, quad_place, runs, placed, quad_nbrs, lists_placed) : 1;
    if (built != 0)
    {
        lib_free(quad_nbrs);
        quad_nbrs = nullptr;
    }
    // Where the structural build gave up, the general builds make every
    // table, the vertex-face lists first.
    if (built < 0 || (built > 0 && lists_placed && tri_mesh_build_vertex_faces_sound(out) != 0) ||
        (built > 0 && (structured ? tri_mesh_build_edges_sound(out, 1) : tri_mesh_build_edges(out, 1)) == TOPO_FAILED) ||
        (normals && tri_mesh_compute_normals_sound(out, 0) != 0))
        return fail();
    if (!halve_creases(mesh, out, int64_t(mesh->numv) + fs.count()))
        return fail();
    // The valences go with the adjacency, under the same guarantee.
    int32_t* valence = valences && quad_nbrs ? direct.quad_valences(runs) : nullptr;
    if (valences && quad_nbrs && !valence)
        return fail();
    if (adjacency)
        *adjacency = quad_nbrs;
    if (valences)
        *valences = valence;
    if (tables_built)
        *tables_built = structured && built == 0;
    out->flags = (out->flags & ~uint32_t(TM_PLAIN | TM_REFINED)) | TM_REFINED;
    return out;
}
