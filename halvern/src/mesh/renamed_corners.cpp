#include "mesh/renamed_corners.h"

#include "mesh/edge_key_word.h"
#include "mesh/face_order.h"
#include "mesh/mesh_edges.h"
#include "mesh/renamed_order.h"
#include "mesh/tri_mesh.h"
#include "mesh/vertex_lists.h"
#include "runtime/alloc.h"
#include "runtime/branchless_search.h"
#include "runtime/lib_array.h"
#include "runtime/sort.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{
using key = std::array<int32_t, 2>;

key side_key(int32_t a, int32_t b)
{
    return {std::min(a, b), std::max(a, b)};
}

uint64_t key_word(const key& k)
{
    return edge_key_word(k.data());
}

bool word_before(const key& a, const key& b)
{
    return key_word(a) < key_word(b);
}

bool same_key(const key& a, const key& b)
{
    return key_word(a) == key_word(b);
}

// The first of n ascending table keys not below k.
const int32_t (*lower_bound_of(const int32_t (*keys)[2], int64_t n, const key& k))[2]
{
    const uint64_t target = key_word(k);
    return branchless_lower_bound(keys, n,
                                  [target](const int32_t* x) { return edge_key_word(x) < target; });
}

// The carry round the face sort: the edges no renamed vertex ends, the
// renamed sides' keys merged in, and the map through which the sort
// renumbers each face's row of face_edges as it moves and turns it; after
// the sort, the sides at renamed vertices are looked up.  A side whose edge
// cannot be told gets -1, which the check after the sort refuses.  False,
// the tables left for the full build, where there is no table to carry or
// it does not fit; memory running out is told by out_of_memory.
class renamed_table
{
public:
    // before: the rows and keys read where the mesh has none of its own.
    renamed_table(tri_mesh* m, const tables_before_renaming& before)
        : m_(m), rows_(m->face_edges ? m->face_edges : before.rows), edges_(m->edges ? m->edges : before.edges)
    {
    }

    bool carry(const int32_t* faces, size_t nfaces, const int32_t* vertices, size_t nvertices, int32_t old_numv)
    {
        const int32_t numv = m_->numv, old_ne = m_->nume;
        if (!(m_->flags & TM_EDGES) || !edges_ || !rows_ || old_ne <= 0 || old_numv > numv ||
            !renamed_.resize(size_t(numv), 0))
            return false;
        std::fill(renamed_.begin() + old_numv, renamed_.end(), 1);
        for (size_t i = 0; i < nvertices; ++i)
            if (vertices[i] >= 0 && vertices[i] < numv)
                renamed_[size_t(vertices[i])] = 1;
        return sides_at_renamed(faces, nfaces) && merge();
    }

    // The rows renumbered through the edge map as the face sort moves
    // them (after a carry that went through).
    row_renumbering renumbering() const { return {rows_, edge_map_.data(), uint32_t(edge_map_.size() - 1)}; }

    // After the sort: the listed faces' sides whose old edge ended at a
    // renamed vertex are looked up.  Only a listed face has such a side in
    // a sound table; where another face's row names such an edge, its side
    // keeps the mark, which the check after the sort refuses.  Listed faces
    // are in range (sides_at_renamed); one listed twice finds its sides
    // already looked up.
    // In a sound table each such side is at a renamed vertex, so its key is
    // one of the added ones, whose places the merge noted: the few added
    // keys are searched instead of the whole table.  Where the keys ascend
    // strictly, as the check after the sort demands, the added key's place
    // is the only one holding it; any other side is looked up in the table.
    // The faces are visited in their new order, so that the tables are read
    // ascending rather than fan by fan across the whole mesh.  False when
    // memory runs out.
    bool look_up(const int32_t* faces, size_t nfaces, const int32_t* face_map) const
    {
        lib_array<int32_t> placed;
        if (!placed.resize_for_overwrite(nfaces))
            return false;
        for (size_t i = 0; i < nfaces; ++i)
            placed[i] = face_map[faces[i]];
        if (int_sort(placed.data(), int32_t(placed.size())) != 0)
            return false;
        for (const int32_t f : placed)
        {
            const int32_t* v = m_->faces[f];
            int32_t* r = m_->face_edges[f];
            for (int k = 0; k < 3; ++k)
                if (r[k] == looked_up)
                {
                    const int32_t a = v[k], b = v[k == 2 ? 0 : k + 1];
                    const int32_t added = find_added(a, b);
                    r[k] = added >= 0 ? added : find(a, b);
                }
        }
        return true;
    }

    bool out_of_memory() const { return out_of_memory_; }

private:
    bool at_renamed(int32_t a, int32_t b) const { return renamed_[size_t(a)] || renamed_[size_t(b)]; }

    // Whether old edge e has an end among the vertices of the mesh that is
    // renamed.
    bool old_edge_at_renamed(int32_t e) const
    {
        const int32_t lo = edges_[e][0], hi = edges_[e][1];
        return uint32_t(lo) < uint32_t(m_->numv) && uint32_t(hi) < uint32_t(m_->numv) && at_renamed(lo, hi);
    }

    // Keys of the listed faces' sides at renamed vertices, sorted and
    // repeat-free; a side that was its quad's diagonal stays one.  The old
    // edges those sides' rows name are the ones the renaming ends: every
    // edge of a sound table is a side's, every face at a renamed vertex is
    // listed and its rows still name the edges of its sides before the
    // renaming.  Each must end at a renamed vertex; false, the carry
    // declined, where one does not.
    // An old edge's sides mostly come again (from its other face, and from
    // a face listed at two vertices) with the key its first gave: those
    // repeats are left out before the sorts.
    bool sides_at_renamed(const int32_t* faces, size_t nfaces)
    {
        lib_array<uint8_t> seen;
        lib_array<key> first_key;
        if (!added_.reserve(3 * nfaces) || !dropped_.reserve(3 * nfaces) || !seen.resize(size_t(m_->nume), 0) ||
            !first_key.resize_for_overwrite(size_t(m_->nume)))
            return out_of_memory_ = true, false;
        for (size_t i = 0; i < nfaces; ++i)
        {
            const int32_t f = faces[i];
            if (f < 0 || f >= m_->numf)
                return false;
            for (int k = 0; k < 3; ++k)
            {
                const int32_t a = m_->faces[f][k], b = m_->faces[f][(k + 1) % 3];
                if (a < 0 || b < 0 || a >= m_->numv || b >= m_->numv)
                    return false;
                const int32_t e = rows_[f][k];
                if (e == m_->nume || !at_renamed(a, b))
                    continue;
                if (uint32_t(e) >= uint32_t(m_->nume) || !old_edge_at_renamed(e))
                    return false;
                const key side = side_key(a, b);
                if (!seen[size_t(e)])
                {
                    seen[size_t(e)] = 1;
                    first_key[size_t(e)] = side;
                    dropped_.push_back(e);
                }
                else if (same_key(first_key[size_t(e)], side))
                    continue;
                added_.push_back(side);
            }
        }
        // The keys' ends are vertices of the mesh (checked above), so their
        // order is that of the words with the lower end in the low half,
        // compared unsigned: radix sorts, which take no branch on the keys.
        static_assert(sizeof(key) == sizeof(uint64_t));
        if (!added_.empty()) // an empty array has no block to copy through
        {
            lib_array<uint64_t> words;
            if (!words.resize_for_overwrite(added_.size()))
                return out_of_memory_ = true, false;
            std::memcpy(words.data(), added_.data(), added_.size() * sizeof(key));
            if (radix_sort_records(words.data(), int32_t(words.size())) != 0)
                return out_of_memory_ = true, false;
            std::memcpy(added_.data(), words.data(), added_.size() * sizeof(key));
            added_.truncate(size_t(std::unique(added_.begin(), added_.end(), same_key) - added_.begin()));
        }
        if (int_sort(dropped_.data(), int32_t(dropped_.size())) != 0) // dropped: each once
            return out_of_memory_ = true, false;
        return true;
    }

    // The kept edges keep their order, the added keys go between them:
    // edge_map_[e] = the new index of old edge e (looked_up when it ends at
    // a renamed vertex), edge_map_[old nume] = the new nume, and -1 after it
    // for an entry beyond the table.  The kept edges come in runs between
    // the dropped ones, each copied as a block except where an added key
    // goes into it: before the first kept edge not below it, as a walk
    // over the kept edges in order would place it (the runs ascend in a
    // table the check after the sort accepts).
    bool merge()
    {
        const int32_t old_ne = m_->nume;
        if (!edge_map_.resize_for_overwrite(size_t(old_ne) + 2) || !added_at_.resize_for_overwrite(added_.size()))
            return out_of_memory_ = true, false;
        // Room for every old edge and added key; the edges dropped leave a
        // little of it unused.
        auto* edges = static_cast<int32_t(*)[2]>(lib_malloc((size_t(old_ne) + added_.size()) * sizeof(int32_t[2])));
        if (!edges)
            return out_of_memory_ = true, false;
        const int32_t(*const old)[2] = edges_;
        int32_t* const map = edge_map_.data();
        int32_t out = 0;
        size_t j = 0;
        const auto add = [&]
        {
            edges[out][0] = added_[j][0], edges[out][1] = added_[j][1];
            added_at_[j] = out;
            ++out, ++j;
        };
        // The first kept edge from `from` on not below k (to where none is):
        // walked, not searched, as the copy reads the run in order anyway,
        // while a search of a run in a table this large waits on a miss at
        // every halving.
        const auto first_not_below = [old](int32_t from, int32_t to, const key& k)
        {
            const uint64_t target = key_word(k);
            while (from < to && edge_key_word(old[from]) < target)
                ++from;
            return from;
        };
        const auto copy = [&](int32_t from, int32_t to)
        {
            std::memcpy(edges[out], old[from], size_t(to - from) * sizeof(int32_t[2]));
            for (int32_t e = from; e < to; ++e)
                map[e] = out++;
        };
        int32_t e = 0;
        for (size_t d = 0; d <= dropped_.size(); ++d)
        {
            const int32_t stop = d < dropped_.size() ? dropped_[d] : old_ne;
            while (e < stop)
            {
                const int32_t k = j < added_.size() ? first_not_below(e, stop, added_[j]) : stop;
                copy(e, k);
                e = k;
                if (k == stop)
                    break;
                add();
            }
            if (stop < old_ne)
                map[stop] = looked_up;
            e = stop + 1;
        }
        while (j < added_.size())
            add();
        map[old_ne] = out;
        map[old_ne + 1] = -1;
        lib_free(m_->edges);
        m_->edges = edges;
        m_->nume = out;
        return true;
    }

    // The merged table's index of side (a, b)'s key where it is an added
    // one, else -1.
    int32_t find_added(int32_t a, int32_t b) const
    {
        const key k = side_key(a, b);
        const key* first = added_.data();
        const key* it =
            branchless_lower_bound(first, int64_t(added_.size()), [&k](const key& x) { return word_before(x, k); });
        return it != first + added_.size() && same_key(*it, k) ? added_at_[size_t(it - first)] : -1;
    }

    int32_t find(int32_t a, int32_t b) const
    {
        const key k = side_key(a, b);
        const int32_t(*first)[2] = m_->edges;
        const auto it = lower_bound_of(first, m_->nume, k);
        return it != first + m_->nume && (*it)[0] == k[0] && (*it)[1] == k[1] ? int32_t(it - first) : -1;
    }

    // The map's mark for an old edge whose sides are looked up again.
    static constexpr int32_t looked_up = -2;

    tri_mesh* m_;
    const int32_t (*rows_)[3];
    const int32_t (*edges_)[2]; // the keys before the renaming
    lib_array<uint8_t> renamed_;
    lib_array<key> added_;
    lib_array<int32_t> added_at_; // each added key's index in the merged table
    lib_array<int32_t> dropped_; // the old edges at renamed vertices, ascending
    lib_array<int32_t> edge_map_;
    bool out_of_memory_ = false;
};

} // namespace

bool tri_mesh_sort_renamed(tri_mesh* mesh, const int32_t* faces, size_t nfaces, const int32_t* vertices,
                           size_t nvertices, int32_t old_numv, bool vertex_lists, bool* carried,
                           const tables_before_renaming& before)
{
    if (carried)
        *carried = false;
    renamed_table table(mesh, before);
    const bool kept = table.carry(faces, nfaces, vertices, nvertices, old_numv);
    if (table.out_of_memory())
        return false;
    // The sort moves and turns the rows with their faces.
    lib_array<int32_t> face_map;
    bool merged = false;
    const row_renumbering rows = table.renumbering();
    if (!face_map.resize_for_overwrite(size_t(mesh->numf)) ||
        tri_mesh_sort_renamed_faces(mesh, old_numv, face_map.data(), &merged, kept ? &rows : nullptr,
                                    before.quad_tris) != 0)
        return false;
    if (kept && !table.look_up(faces, nfaces, face_map.data()))
        return false;
    // The sort checked the faces it has just reordered.
    if (vertex_lists && tri_mesh_build_vertex_faces_sound(mesh) != 0)
        return false;
    if (!vertex_lists)
    {
        vertex_lists_free(mesh->vert_faces);
        mesh->vert_faces = nullptr;
        mesh->flags &= ~uint32_t(TM_VERT_FACES);
    }
    // The merge found every corner in range: the carried build's entry
    // check would pass.
    if (kept)
        return merged ? tri_mesh_build_carried_edges_pruned_sound(mesh, vertex_lists, carried)
                      : tri_mesh_build_carried_edges_pruned(mesh, vertex_lists, carried);
    return tri_mesh_build_edges_pruned(mesh) != TOPO_FAILED;
}
