/*
 * Cuts quads out of a mesh, arranges a region's quads in rows and columns, and reads corners,
 * boundaries and limit points. The grid code rests on one step: find the side two quads share,
 * then count on round the quad from there, modulo 4. convert_quads_to_tmesh gives a region and its
 * vertex map, quad_grid_of_region lays the region's quads out as a grid, and remap_quad_grid uses
 * the map to turn the grid into the full mesh's quad numbers. The corner and boundary functions
 * need a grid numbered for the mesh they are given.
 */
#include "conversion/quad_region.h"

#include "conversion/quad_topology.h"
#include "mesh/face_order.h"
#include "mesh/face_subset.h"
#include "mesh/mesh_edges.h"
#include "mesh/tri_mesh.h"
#include "runtime/diag.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{

// Puts a in the low half and b in the high half; the unsigned casts keep a negative index from
// spreading its sign into the other half.
uint64_t edge_key(int32_t a, int32_t b)
{
    return uint64_t(uint32_t(a)) | uint64_t(uint32_t(b)) << 32;
}

int32_t nquads(const tri_mesh* m)
{
    return int32_t(hvec_size(m->quads));
}

// The quad on the other side of side s of quad q, or -1.
int32_t quad_across_side(const tri_mesh* m, int32_t q, int32_t s)
{
    const int32_t* c = m->quads[q];
    const int64_t pair = edge_quads(m, edge_key(c[s & 3], c[(s + 1) & 3]), nquads(m));
    const int32_t lo = int32_t(pair), hi = int32_t(uint64_t(pair) >> 32);
    if (pair < 0 || hi < 0)
        return -1;
    const int32_t other = lo == q ? hi : lo;
    return other == q ? -1 : other;
}

// The side of a, counted in a's own corners, that b also has; callers take a negative result as no
// common side.
int32_t shared(const tri_mesh* m, int32_t a, int32_t b)
{
    return quad_shared_side(m->quads[a], m->quads[b]);
}

// The mask lets callers add to a side without wrapping it: side 3 plus 2 is corner 1.
int32_t corner(const tri_mesh* m, int32_t q, int32_t k)
{
    return m->quads[q][k & 3];
}

bool deleted(const tri_mesh* m, int32_t f)
{
    return f < 0 || m->face_flags[f] == FACE_DELETED;
}

int32_t first_neighbour(const tri_mesh* m, int32_t v)
{
    for (uint64_t i = 0; i < shvec_size(m->vert_verts[v]); ++i)
        if (tri_mesh_find_edge(m, v, m->vert_verts[v][i]) >= 0)
            return m->vert_verts[v][i];
    return -1;
}

// Position of v among the quad's corners, or -1.
int32_t position_of(const tri_mesh* m, int32_t q, int32_t v)
{
    for (int k = 0; k < 4; ++k)
        if (m->quads[q][k] == v)
            return k;
    return -1;
}

// The start quad and side of row 0, by kind.
bool grid_start(const tri_mesh* m, int32_t* kind, int32_t* q, int32_t* side)
{
    int32_t boundary = -1;
    for (int32_t e = 0; e < m->nume && boundary < 0; ++e)
        if (deleted(m, m->edge_faces[e][0]) || deleted(m, m->edge_faces[e][1]))
            boundary = e;
    if (boundary < 0)
    {
        *kind = REGION_CLOSED;
        *q = 0;
        *side = 0;
        return true;
    }
    int32_t c = -1;
    // A vertex with only two edge neighbours is a corner of an open grid; a region that has a
    // boundary but no such vertex is taken as a ring.
    for (int32_t v = 0; v < m->numv && c < 0; ++v)
        if (vertex_edge_neighbours(m, v) == 2)
            c = v;
    *kind = c < 0 ? REGION_RING : REGION_OPEN;
    const int32_t a = c < 0 ? m->edges[boundary][0] : c;
    const int32_t b = c < 0 ? m->edges[boundary][1] : first_neighbour(m, c);
    const int64_t pair = edge_quads(m, edge_key(a, b), nquads(m));
    *q = int32_t(pair);
    if (*q < 0)
        return false;
    // The corner at position p touches sides p - 1 and p, so row 0 leaves by side p + 1, away from
    // it. With p = 3 that is side 0.
    if (c >= 0)
    {
        *side = (position_of(m, *q, c) + 1) & 3;
        return true;
    }
    for (int k = 0; k < 4; ++k)
    {
        // The side after the boundary edge has one end on the boundary, so row 0 runs along the
        // boundary and round the ring.
        const int32_t x = corner(m, *q, k), y = corner(m, *q, k + 1);
        if ((x == a && y == b) || (x == b && y == a))
        {
            *side = (k + 1) & 3;
            return true;
        }
    }
    return false;
}

} // namespace

// The caller owns the new mesh and, when used is given, the vertex map; *used stays null on
// failure. Quad indices outside the mesh are skipped, but a quad listed twice is an error, seen by
// its triangles turning up twice.
tri_mesh* convert_quads_to_tmesh(tri_mesh* mesh, const int32_t* quads, int32_t count, int32_t** used)
{
    if (used)
        *used = nullptr;
    if (!mesh || count < 0 || (count > 0 && !quads) || !mesh->quad_tris)
        return nullptr;
    auto tris = static_cast<int32_t*>(shvec_new(uint64_t(2 * count), sizeof(int32_t)));
    if (!tris)
        return nullptr;
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        if (quads[i] < 0 || quads[i] >= nquads(mesh))
            continue;
        for (int k = 0; k < 2; ++k)
            if (mesh->quad_tris[quads[i]][k] >= 0)
                tris[n++] = mesh->quad_tris[quads[i]][k];
    }
    std::sort(tris, tris + n);
    if (std::adjacent_find(tris, tris + n) != tris + n)
    {
        print_warning("convert_quads_to_tmesh(): error in quad array 1\n");
        shvec_free(tris);
        return nullptr;
    }
    shvec_set_size(tris, uint64_t(n));
    int32_t* map = used ? static_cast<int32_t*>(shvec_new(uint64_t(mesh->numv), sizeof(int32_t))) : nullptr;
    tri_mesh* out = used && !map ? nullptr : tri_mesh_extract_faces(mesh, tris, map);
    shvec_free(tris);
    if (!out)
    {
        shvec_free(map);
        return nullptr;
    }
    if (used)
    {
        shvec_set_size(map, uint64_t(out->numv));
        *used = map;
    }
    return out;
}

// Walks straight on from q0 through the given side until there is no next quad or the row closes
// on q0, which is not entered again. Returns the length with a new shvec in *row, or -1 with *row
// null.
int32_t quad_row_from(const tri_mesh* mesh, int32_t q0, int32_t side, int32_t** row)
{
    *row = nullptr;
    if (!mesh || q0 < 0 || q0 >= nquads(mesh))
        return -1;
    lib_array<int32_t> r;
    if (!r.push_back(q0))
        return -1;
    for (int32_t prev = q0, cur = quad_across_side(mesh, q0, side); cur >= 0 && cur != q0;)
    {
        if (!r.push_back(cur))
            return -1;
        const int32_t a = shared(mesh, cur, prev);
        prev = cur;
        // Leaves by the side opposite the one it came in by: in by side 3, out by 5 & 3 = 1.
        cur = a < 0 ? -1 : quad_across_side(mesh, cur, a + 2);
    }
    if (!(*row = static_cast<int32_t*>(shvec_new(r.size(), sizeof(int32_t)))))
        return -1;
    std::copy(r.begin(), r.end(), *row);
    return int32_t(r.size());
}

// Row 0 fixes the number of columns, and each further row starts beside the first quad of the row
// before. The result is a new shvec of rows * cols quads that the caller owns, or null.
int32_t* quad_grid_of_region(const tri_mesh* region, int32_t* kind, int32_t* nrows, int32_t* ncols)
{
    *kind = *nrows = *ncols = -1;
    const int32_t n = region ? nquads(region) : 0;
    if (n == 0 || !region->edges || !region->vert_verts || !region->face_quads)
        return nullptr;
    int32_t q = -1, side = 0;
    if (!grid_start(region, kind, &q, &side))
        return nullptr;
    int32_t* row = nullptr;
    const int32_t cols = quad_row_from(region, q, side, &row);
    // The division need not be exact: 12 quads with a first row of 5 give 2 rows, and the test
    // rows * cols == n below refuses them.
    const int32_t rows = cols > 0 ? n / cols : 0;
    int32_t* grid = rows > 0 ? static_cast<int32_t*>(shvec_new(uint64_t(rows) * uint64_t(cols), sizeof(int32_t))) : nullptr;
    lib_array<uint8_t> seen;
    bool ok = grid && rows * cols == n && seen.resize(size_t(n), 0);
    if (ok)
        std::copy(row, row + cols, grid);
    shvec_free(row);
    for (int32_t r = 1; ok && r < rows; ++r)
    {
        const int32_t* prev = grid + int64_t(r - 1) * cols;
        int32_t start = -1, start_side = 0;
        if (cols >= 2)
        {
            // With prev[1] across side 1 of prev[0], the next row lies across side 2. In the new
            // quad, the side after the one shared with prev[0] leads the same way as the row
            // before, so the columns stay aligned.
            start = quad_across_side(region, prev[0], shared(region, prev[0], prev[1]) + 1);
            start_side = start >= 0 ? shared(region, start, prev[0]) + 1 : 0;
        }
        else if (r == 1)
        {
            // The second quad of a single column fixes its direction, so the first side with a
            // quad will do; later quads go on opposite the one before.
            for (int s = 0; s < 4 && start < 0; ++s)
                start = quad_across_side(region, prev[0], s);
        }
        else
            start = quad_across_side(region, prev[0], shared(region, prev[0], grid[r - 2]) + 2);
        if (start < 0)
        {
            ok = false;
            break;
        }
        if (cols == 1)
        {
            grid[r] = start;
            continue;
        }
        const int32_t len = quad_row_from(region, start, start_side, &row);
        ok = len == cols;
        if (ok)
            std::copy(row, row + cols, grid + int64_t(r) * cols);
        shvec_free(row);
    }
    for (int32_t i = 0; ok && i < rows * cols; ++i)
    {
        // With rows * cols equal to the number of quads, no repeats means that each quad of the
        // region is placed exactly once.
        ok = !seen[size_t(grid[i])];
        seen[size_t(grid[i])] = 1;
    }
    if (!ok)
    {
        print_warning("quad_grid_of_region(): the quads do not form rows of equal length\n");
        shvec_free(grid);
        *kind = *nrows = *ncols = -1;
        return nullptr;
    }
    *nrows = rows;
    *ncols = cols;
    return grid;
}

void remap_quad_grid(int32_t* grid, int32_t count, const tri_mesh* region, const tri_mesh* full,
                     const int32_t* vertex_map)
{
    const uint64_t nfull = hvec_size(full->quads);
    for (int32_t i = 0; i < count; ++i)
    {
        if (grid[i] < 0 || grid[i] >= nquads(region))
        {
            grid[i] = -1;
            continue;
        }
        int32_t key[4];
        for (int k = 0; k < 4; ++k)
            key[k] = vertex_map[region->quads[grid[i]][k]];
        // The two meshes may start the same quad at different corners, so the key is brought to
        // its canonical rotation before comparing. The binary search needs full->quads sorted by
        // compare_int_quads; a quad not found there becomes -1.
        rotate_canonical(key, 4);
        const auto* begin = full->quads;
        const auto* end = begin + nfull;
        const auto* it = std::lower_bound(begin, end, key, [](const int32_t* a, const int32_t* b)
                                          { return compare_int_quads(a, b) < 0; });
        grid[i] = it != end && compare_int_quads(*it, key) == 0 ? int32_t(it - begin) : -1;
    }
}

// Gives the grid's corner vertices in order round it: (0, 0), (0, ncols), (nrows, ncols), (nrows,
// 0). A single quad gives its own corners as stored.
int32_t get_corner_vi(const tri_mesh* mesh, const int32_t* grid, int32_t nrows, int32_t ncols, int32_t corners[4])
{
    if (nrows < 1 || ncols < 1 || !grid)
    {
        print_warning("get_corner_vi(): nrow=%d, ncol=%d\n", nrows, ncols);
        return -1;
    }
    const int64_t last = int64_t(nrows) * ncols - 1;
    if (last == 0)
    {
        std::memcpy(corners, mesh->quads[grid[0]], sizeof(int32_t[4]));
        return 0;
    }
    if (ncols == 1)
    {
        const int32_t s0 = shared(mesh, grid[0], grid[1]), s1 = shared(mesh, grid[last], grid[last - 1]);
        if (s0 < 0 || s1 < 0)
            return -1;
        corners[0] = corner(mesh, grid[0], s0 + 2);
        corners[1] = corner(mesh, grid[0], s0 + 3);
        corners[2] = corner(mesh, grid[last], s1 + 2);
        corners[3] = corner(mesh, grid[last], s1 + 3);
        return 0;
    }
    const int64_t first_of_last = last - (ncols - 1);
    // In the first quad, a neighbour across side 1 puts the outer corner at 1 + 3 = 4, which wraps
    // to 0; in the last quad of row 0, a neighbour across side 3 puts it at 3 + 2 = 5, which wraps
    // to 1.
    const int32_t s[4] = {shared(mesh, grid[0], grid[1]), shared(mesh, grid[ncols - 1], grid[ncols - 2]),
                          shared(mesh, grid[last], grid[last - 1]),
                          shared(mesh, grid[first_of_last], grid[first_of_last + 1])};
    if (*std::min_element(s, s + 4) < 0)
        return -1;
    corners[0] = corner(mesh, grid[0], s[0] + 3);
    corners[1] = corner(mesh, grid[ncols - 1], s[1] + 2);
    corners[2] = corner(mesh, grid[last], s[2] + 3);
    corners[3] = corner(mesh, grid[first_of_last], s[3] + 2);
    return 0;
}

namespace
{
// The boundary of a grid's (nrows + 1) x (ncols + 1) vertex grid, written
// straight into its list: vertex (i, j) goes to its place in the loop (an
// open region) or in the two rows (a ring); vertices inside are dropped.
// Every vertex of the grid is set once.
class boundary_list
{
public:
    boundary_list(int32_t nrows, int32_t ncols, int32_t kind, int32_t* list)
        : nrows_(nrows), ncols_(ncols), open_(kind == REGION_OPEN), list_(list)
    {
        std::fill_n(list_, boundary_length(nrows, ncols, kind), -1);
    }

    static uint64_t boundary_length(int32_t nrows, int32_t ncols, int32_t kind)
    {
        return kind == REGION_OPEN ? 2 * (uint64_t(nrows) + uint64_t(ncols)) : 2 * uint64_t(ncols);
    }
    void set(int32_t i, int32_t j, int32_t v)
    {
        // For 2 rows and 3 columns the loop has 10 places: row 0 takes 0 to 3, vertex (1, 3) takes
        // 4, the last row runs back from 5 to 8, and (1, 0) takes 9. In a ring, column ncols is
        // column 0 again and is dropped.
        const int64_t at = open_ ? (i == 0 ? j
                                    : i == nrows_ ? int64_t(ncols_) + nrows_ + (ncols_ - j)
                                    : j == ncols_ ? int64_t(ncols_) + i
                                    : j == 0      ? 2 * (int64_t(ncols_) + nrows_) - i
                                                  : -1)
                                 : (j == ncols_ ? -1 : i == 0 ? j : i == nrows_ ? int64_t(ncols_) + j : -1);
        if (at >= 0)
            list_[at] = v;
    }

private:
    int32_t nrows_, ncols_;
    bool open_;
    int32_t* list_;
};

// A closed region has no boundary, so its kind does not fit here.
bool grid_fits(const int32_t* grid, int32_t nrows, int32_t ncols, int32_t kind)
{
    return grid && nrows >= 1 && ncols >= 1 && (kind == REGION_OPEN || kind == REGION_RING);
}

// The boundary of a fitting grid into list (boundary_length entries).  With
// every_quad, each quad must share a side with its row neighbour (its
// column neighbour in a one-column grid); without it only the quads of the
// first and last rows and columns are read.  False for an unfit grid.
bool grid_boundary(const tri_mesh* mesh, const int32_t* grid, int32_t nrows, int32_t ncols, int32_t kind,
                   bool every_quad, int32_t* list)
{
    boundary_list rim(nrows, ncols, kind, list);
    const auto quad = [&](int32_t i, int32_t j) { return grid[int64_t(i) * ncols + j]; };
    for (int32_t i = 0; i < nrows; ++i)
    {
        int32_t k_last = 0; // corner position of the last quad's lower-left corner
        if (ncols == 1)
        {
            const int32_t q = quad(i, 0);
            int32_t k = 0;
            if (nrows > 1)
            {
                const int32_t s = i + 1 < nrows ? shared(mesh, q, quad(i + 1, 0)) : shared(mesh, q, quad(i - 1, 0));
                if (s < 0)
                    return false;
                // The lower-left corner stands two on from the side facing the next row, or at the
                // start of the side facing the row before.
                k = i + 1 < nrows ? s + 2 : s;
            }
            rim.set(i, 0, corner(mesh, q, k));
            rim.set(i, 1, corner(mesh, q, k + 1));
            if (i + 1 == nrows)
            {
                rim.set(nrows, 0, corner(mesh, q, k + 3));
                rim.set(nrows, 1, corner(mesh, q, k + 2));
            }
            continue;
        }
        // A row inside the rim reaches it only at its first and last quad.
        const bool whole_row = every_quad || i == 0 || i + 1 == nrows;
        for (int32_t j = 0; j < ncols; j = whole_row || j + 1 == ncols ? j + 1 : ncols - 1)
        {
            const int32_t q = quad(i, j);
            const int32_t s = j + 1 < ncols ? shared(mesh, q, quad(i, j + 1)) : shared(mesh, q, quad(i, j - 1));
            if (s < 0)
                return false;
            const int32_t k = j + 1 < ncols ? s + 3 : s + 1;
            rim.set(i, j, corner(mesh, q, k));
            if (i + 1 == nrows)
                rim.set(nrows, j, corner(mesh, q, k + 3));
            k_last = k;
        }
        // Quads set only their own lower-left vertex, so the last quad closes the row on the
        // right; the last row also sets the vertices on its far side.
        rim.set(i, ncols, corner(mesh, quad(i, ncols - 1), k_last + 1));
        if (i + 1 == nrows)
            rim.set(nrows, ncols, corner(mesh, quad(i, ncols - 1), k_last + 2));
    }
    return true;
}

// grid_boundary as a new shvec; null for an unfit grid or no memory.
int32_t* grid_boundary_list(const tri_mesh* mesh, const int32_t* grid, int32_t nrows, int32_t ncols, int32_t kind,
                            bool every_quad)
{
    if (!grid_fits(grid, nrows, ncols, kind))
        return nullptr;
    auto list = static_cast<int32_t*>(shvec_new(boundary_list::boundary_length(nrows, ncols, kind), sizeof(int32_t)));
    if (list && !grid_boundary(mesh, grid, nrows, ncols, kind, every_quad, list))
    {
        shvec_free(list);
        return nullptr;
    }
    return list;
}
} // namespace

int32_t* bigpatch_boundary_vertices(const tri_mesh* mesh, const int32_t* grid, int32_t nrows, int32_t ncols,
                                    int32_t kind)
{
    return grid_boundary_list(mesh, grid, nrows, ncols, kind, true);
}

int32_t* bigpatch_boundary_of_sound_grid(const tri_mesh* mesh, const int32_t* grid, int32_t nrows, int32_t ncols)
{
    return grid_boundary_list(mesh, grid, nrows, ncols, REGION_OPEN, false);
}

bool bigpatch_boundary_of_sound_grid_into(const tri_mesh* mesh, const int32_t* grid, int32_t nrows, int32_t ncols,
                                          lib_array<int32_t>& loop)
{
    if (!grid_fits(grid, nrows, ncols, REGION_OPEN) ||
        !loop.resize_for_overwrite(size_t(boundary_list::boundary_length(nrows, ncols, REGION_OPEN))))
        return false;
    return grid_boundary(mesh, grid, nrows, ncols, REGION_OPEN, false, loop.data());
}

const int32_t* find_quad_of_directed_edge(const tri_mesh* mesh, int32_t a, int32_t b, int32_t* position)
{
    const int32_t q = quad_of_directed_edge_beside(mesh, -1, a, b, position);
    return q < 0 ? nullptr : mesh->quads[q];
}

// Two quads with the same sense of rotation run along their common edge in opposite directions, so
// the direction from a to b picks one of them.
int32_t quad_of_directed_edge_beside(const tri_mesh* mesh, int32_t beside, int32_t a, int32_t b,
                                     int32_t* position)
{
    const int64_t pair = quad_side_edge_quads(mesh, beside, a, b, nquads(mesh));
    if (pair < 0)
        return -1;
    for (int32_t q : {int32_t(pair), int32_t(uint64_t(pair) >> 32)})
        for (int k = 0; k < 4; ++k)
            if (corner(mesh, q, k) == a && corner(mesh, q, k + 1) == b)
            {
                *position = k;
                return q;
            }
    return -1;
}

int32_t vertex_limit_point(double out[3], const tri_mesh* mesh, int32_t v, int32_t n, const int32_t* quads)
{
    if (n < 1 || shvec_size(quads) != uint64_t(n))
        return -1;
    double diag[3] = {}, edge[3] = {};
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t k = position_of(mesh, quads[i], v);
        if (k < 0)
            return -1;
        for (int j = 0; j < 3; ++j)
        {
            // Corner k + 2 is opposite v, and k + 3 is one of v's two neighbours in the quad:
            // taking one per quad counts each once when the quads go all the way round v.
            diag[j] += mesh->verts[corner(mesh, quads[i], k + 2)][j];
            edge[j] += mesh->verts[corner(mesh, quads[i], k + 3)][j];
        }
    }
    const double dn = n;
    // The weights add up to 1. With n = 4 they are 16/36 for v, 4/36 for each edge neighbour and
    // 1/36 for each opposite corner; with n = 3 each opposite corner gets 1/96 more, at the
    // expense of v.
    const double e = 1 / (dn * (dn + 5)) + (n == 3 ? 1.0 / 96 : 0), d = 4 / (dn * (dn + 5));
    for (int j = 0; j < 3; ++j)
        out[j] = (1 - dn * e - dn * d) * mesh->verts[v][j] + e * diag[j] + d * edge[j];
    return 0;
}
