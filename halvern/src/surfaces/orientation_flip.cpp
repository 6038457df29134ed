#include "surfaces/orientation_flip.h"

#include "curves/cedge.h"
#include "curves/cedge_arclength.h"
#include "curves/cedge_ends.h"
#include "curves/cedge_reverse.h"
#include "curves/cedge_transform.h"
#include "curves/typed_data.h"
#include "numerics/bipoly.h"
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"
#include "surfaces/curve_surfaces.h"
#include "surfaces/lofted_surface.h"
#include "surfaces/patch_grid.h"
#include "surfaces/surface_frame.h"
#include "surfaces/ubspline_surface.h"

#include <cstring>
#include <utility>

namespace
{
// How a flip moved the parameters: u -> range - u, v -> range - v, or
// (u, v) -> (v, u).
enum class param_move
{
    none,
    reverse_u,
    reverse_v,
    exchange,
};

struct flip_result
{
    param_move move = param_move::none;
    double range = 0;
};

// The map of the parameter plane, as a 12-value affine map.
void plane_map(const flip_result& f, double m[12])
{
    static const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    std::memcpy(m, identity, sizeof identity);
    switch (f.move)
    {
    case param_move::reverse_u:
        m[0] = -1;
        m[9] = f.range;
        break;
    case param_move::reverse_v:
        m[4] = -1;
        m[10] = f.range;
        break;
    case param_move::exchange:
        m[0] = m[4] = 0;
        m[1] = m[3] = 1;
        break;
    case param_move::none:
        break;
    }
}

void move_points(const flip_result& f, double (*uv)[2])
{
    const uint64_t n = hvec_size(uv);
    for (uint64_t i = 0; i < n; ++i)
        switch (f.move)
        {
        case param_move::reverse_u:
            uv[i][0] = f.range - uv[i][0];
            break;
        case param_move::reverse_v:
            uv[i][1] = f.range - uv[i][1];
            break;
        case param_move::exchange:
            std::swap(uv[i][0], uv[i][1]);
            break;
        case param_move::none:
            return;
        }
}

// Moves the segments of the cedge that lie on holder (every segment for a
// null holder).
int move_segments(const flip_result& f, cedge* head, const void* holder)
{
    double m[12];
    plane_map(f, m);
    int rc = 0;
    for (int32_t i = 0; i <= head->last; ++i)
        if ((!holder || head[i].sfcdata == holder) && cedge_translate_points(head, i, m) != 0)
            rc = -1;
    return rc;
}

// A coefficient grid with u and v exchanged: (m, n) becomes (n, m) and the
// value of v^t u^(m-k) moves to v^(m-k) u^(n-(n-t)).  Null for a grid whose
// size disagrees with its degrees, or when memory runs out.
double* grid_exchanged(const double* g)
{
    const int m = bipoly_degree_u(g), n = bipoly_degree_v(g);
    if (m < 0 || n < 0 || hvec_size(g) != uint64_t(m + 1) * uint64_t(n + 1))
        return nullptr;
    double* out = bipoly_new(n, m);
    if (!out)
        return nullptr;
    for (int t = 0; t <= n; ++t)
        for (int k = 0; k <= m; ++k)
            out[(m - k) * (n + 1) + (n - t)] = g[t * (m + 1) + k];
    return out;
}

// Every grid of a patch exchanged, all made before any is replaced.
bool exchange_patch_grids(double** grids)
{
    const uint64_t n = hvec_size(grids);
    lib_array<double*> fresh;
    if (!fresh.resize(n, nullptr))
        return false;
    for (uint64_t i = 0; i < n; ++i)
        if (grids[i] && !(fresh[i] = grid_exchanged(grids[i])))
        {
            for (double* g : fresh)
                hvec_free(g);
            return false;
        }
    for (uint64_t i = 0; i < n; ++i)
        if (grids[i])
        {
            hvec_free(grids[i]);
            grids[i] = fresh[i];
        }
    return true;
}

// The three control nets transposed, and the row and column roles (counts
// and periodicity) exchanged.
bool transpose_nets(ubspline_body* b)
{
    double** fresh[3] = {};
    for (int c = 0; c < 3; ++c)
    {
        if (!b->net[c])
            continue;
        if (b->ncols < 1 || b->nrows < 1 ||
            !(fresh[c] = reinterpret_cast<double**>(alloc_2d(uint64_t(b->ncols), uint64_t(b->nrows), sizeof(double)))))
        {
            for (double** f : fresh)
                free_2d(reinterpret_cast<void**>(f));
            return false;
        }
        for (int32_t k = 0; k < b->nrows; ++k)
            for (int32_t l = 0; l < b->ncols; ++l)
                fresh[c][l][k] = b->net[c][k][l];
    }
    for (int c = 0; c < 3; ++c)
        if (b->net[c])
        {
            free_2d(reinterpret_cast<void**>(b->net[c]));
            b->net[c] = fresh[c];
        }
    std::swap(b->ncols, b->nrows);
    std::swap(b->periodic_u, b->periodic_v);
    return true;
}

// Reverses the curves; when one fails, those already reversed are turned
// back, so that all or none are reversed.
bool reverse_all(cedge* const* curves, int n)
{
    for (int i = 0; i < n; ++i)
        if (curves[i] && cedge_reverse(curves[i]) != 0)
        {
            while (--i >= 0)
                if (curves[i])
                    cedge_reverse(curves[i]);
            return false;
        }
    return true;
}

// The distinct holders the segments of the curves (not INTERSECTION ones)
// lie on.
bool holders_of(cedge* const* curves, int n, lib_array<sfcdata*>& out)
{
    for (int c = 0; c < n; ++c)
        for (int32_t i = 0; curves[c] && i <= curves[c]->last; ++i)
        {
            const cedge& seg = curves[c][i];
            auto s = static_cast<sfcdata*>(seg.sfcdata);
            if (!s || !s->payload || seg.type == SEG_INTERSECTION)
                continue;
            bool seen = false;
            for (const sfcdata* h : out)
                seen = seen || h == s;
            if (!seen && !out.push_back(s))
                return false;
        }
    return true;
}

int flip_record(uint32_t code, void* p, flip_result* f);

// The surfaces a loft's strips lie on, each distinct one flipped once (two
// strips may share one), with its per-end points and the strip segments on
// it.  The strips keep their holders, which now hold the flipped records.
bool flip_strip_surfaces(cedge* const strips[2])
{
    lib_array<sfcdata*> holders;
    lib_array<flip_result> moves;
    if (!holders_of(strips, 2, holders) || !moves.resize(holders.size()))
        return false;
    for (size_t k = 0; k < holders.size(); ++k)
        if (flip_record(holders[k]->code, holders[k]->payload, &moves[k]) != 0)
        {
            // Records already flipped are flipped back: a second flip restores.
            while (k-- > 0)
                flip_record(holders[k]->code, holders[k]->payload, &moves[k]);
            return false;
        }
    for (size_t k = 0; k < holders.size(); ++k)
    {
        move_points(moves[k], holders[k]->vertex_uv);
        for (int c = 0; c < 2; ++c)
            if (strips[c])
                move_segments(moves[k], strips[c], holders[k]);
    }
    return true;
}

// Lofts (30, 32): the strips' surfaces flipped, then strips and path
// reversed, u -> 1 - u; the section cache no longer holds.
bool flip_loft(lofted_body* b)
{
    if (!flip_strip_surfaces(b->ss))
        return false;
    cedge* const curves[3] = {b->ss[0], b->ss[1], b->path};
    if (!reverse_all(curves, 3))
    {
        flip_strip_surfaces(b->ss);
        return false;
    }
    lofted_cache_clear(b);
    return true;
}

template <class T> T& field(void* payload, size_t offset)
{
    return *reinterpret_cast<T*>(static_cast<char*>(payload) + offset);
}

// Swept surfaces (34): the path reversed and the carried shape moved from
// its old start to its new one.
bool flip_swept(void* p)
{
    cedge* shape = field<cedge*>(p, 0);
    cedge* path = field<cedge*>(p, 8);
    if (!path)
        return true;
    const point3 S = cedge_start_point(path), E = cedge_end_point(path);
    if (cedge_reverse(path) != 0)
        return false;
    const double shift[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, E.x - S.x, E.y - S.y, E.z - S.z};
    if (shape && cedge_transform(shape, shift) != 0)
    {
        cedge_reverse(path);
        return false;
    }
    return true;
}

int flip_record(uint32_t code, void* p, flip_result* f)
{
    *f = {};
    bool ok = true;
    switch (code & 0xffff)
    {
    case SFC_EXTRUSION: {
        auto b = static_cast<extrusion_body*>(p);
        if (!b->curve)
            return 0;
        const double L = cedge_arclength(b->curve);
        if (cedge_reverse(b->curve) != 0)
            return -1;
        // The curve runs along v when the roles are exchanged.
        *f = {b->swap == 1 ? param_move::reverse_v : param_move::reverse_u, L};
        return 0;
    }
    case SFC_COEFF_PATCH:
    case SFC_RATIONAL_PATCH:
    case SFC_COEFF_PATCH_B:
        if (!exchange_patch_grids(field<double**>(p, 0)))
            return -1;
        if ((code & 0xffff) == SFC_COEFF_PATCH_B)
        {
            // The parameter ranges (u0, u1) and (v0, v1) trade places.
            auto box = reinterpret_cast<double*>(static_cast<char*>(p) + typed_data_size(SFC_COEFF_PATCH_B)) - 4;
            std::swap(box[0], box[2]);
            std::swap(box[1], box[3]);
        }
        *f = {param_move::exchange, 0};
        return 0;
    case SFC_RULED: {
        auto b = static_cast<ruled_body*>(p);
        cedge* const curves[2] = {b->curve1, b->curve2};
        ok = reverse_all(curves, 2);
        *f = {param_move::reverse_u, 1};
        break;
    }
    case SFC_PATCH_GRID: {
        auto b = static_cast<patch_grid_body*>(p);
        b->swap = b->swap ? 0 : 1;
        *f = {param_move::exchange, 0};
        return 0;
    }
    case SFC_C2_LOFTED:
    case SFC_C1_LOFTED:
        ok = flip_loft(static_cast<lofted_body*>(p));
        *f = {param_move::reverse_u, 1};
        break;
    case SFC_UBSPLINE:
        ok = transpose_nets(static_cast<ubspline_body*>(p));
        *f = {param_move::exchange, 0};
        break;
    case SFC_SWEPT:
        ok = flip_swept(p);
        *f = {param_move::reverse_u, 1};
        break;
    default:
        return 0;
    }
    if (!ok)
    {
        *f = {};
        return -1;
    }
    return 0;
}
} // namespace

int sfcdata_flip_orientation(uint32_t code, void* payload, double (*uv)[2], cedge* const* curves, int32_t count)
{
    flip_result f;
    if (!payload || flip_record(code, payload, &f) != 0)
        return payload ? -1 : 0;
    if (f.move == param_move::none)
        return 0;
    move_points(f, uv);
    int rc = 0;
    for (int32_t i = 0; curves && i < count; ++i)
        if (curves[i] && move_segments(f, curves[i], nullptr) != 0)
            rc = -1;
    for (int32_t i = 0; curves && i < count; ++i)
        if (curves[i])
            cedge_replace_shared_sfcdata(curves[i], code, payload);
    return rc;
}

void cedge_replace_shared_sfcdata(cedge* head, uint32_t code, const void* payload)
{
    if (!head || head->sfcdata_shared || cedge_has_intersection(head) || cedge_has_distinct_sfcdata(head))
        return;
    sfcdata* old = nullptr;
    for (int32_t i = 0; i <= head->last && !old; ++i)
        old = static_cast<sfcdata*>(head[i].sfcdata);
    if (!old || old->payload == payload)
        return;
    const uint32_t word = (code & 0xffff) | (uint32_t(old->version) << 16);
    sfcdata* fresh = typed_data_new(word);
    if (!fresh)
        return;
    if (payload && typed_data_copy(code & 0xffff, &fresh->payload, payload) != 0)
    {
        sfcdata_free(fresh);
        return;
    }
    sfcdata_free(old);
    for (int32_t i = 0; i <= head->last; ++i)
        head[i].sfcdata = fresh;
}
