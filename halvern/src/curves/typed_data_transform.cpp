#include "curves/typed_data_transform.h"

#include "curves/affine_map.h"
#include "curves/quadric_transform.h"
#include "curves/typed_data.h"
#include "runtime/alloc.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace
{
template <class T> T& field(void* payload, int offset)
{
    return *reinterpret_cast<T*>(static_cast<char*>(payload) + offset);
}

void move_point(double* p, const double m[12])
{
    const point3 r = affine_point(m, {p[0], p[1], p[2]});
    p[0] = r.x;
    p[1] = r.y;
    p[2] = r.z;
}

// The point (i, j) of an (n + 1) x (k + 1) net moved to (j, i).
template <class T> void transpose_into(T* out, const T* in, int n, int k)
{
    for (int j = 0; j <= k; ++j)
        for (int i = 0; i <= n; ++i)
            std::memcpy(&out[j + i * (k + 1)], &in[i + j * (n + 1)], sizeof(T));
}
} // namespace

bool affine_mirrors(const double m[12])
{
    const point3 x{m[0], m[1], m[2]}, y{m[3], m[4], m[5]}, z{m[6], m[7], m[8]};
    return point3_dot(point3_cross(x, y), z) < 0;
}

void affine_compose(double out[12], const double second[12], const double first[12])
{
    double r[12];
    for (int a = 0; a < 3; ++a)
    {
        const point3 image = affine_linear(second, {first[3 * a], first[3 * a + 1], first[3 * a + 2]});
        r[3 * a] = image.x;
        r[3 * a + 1] = image.y;
        r[3 * a + 2] = image.z;
    }
    const point3 o = affine_point(second, {first[9], first[10], first[11]});
    r[9] = o.x;
    r[10] = o.y;
    r[11] = o.z;
    std::memcpy(out, r, sizeof r);
}

bool linear_inverse(double out[9], const double l[9])
{
    // Columns of the matrix are the axis images; its inverse has as rows the
    // cross products of pairs of columns over the determinant.
    const point3 a{l[0], l[1], l[2]}, b{l[3], l[4], l[5]}, c{l[6], l[7], l[8]};
    const double det = point3_dot(point3_cross(a, b), c);
    if (det == 0 || !std::isfinite(1 / det))
        return false;
    const point3 rows[3] = {point3_cross(b, c), point3_cross(c, a), point3_cross(a, b)};
    for (int r = 0; r < 3; ++r)
    {
        const double v[3] = {rows[r].x / det, rows[r].y / det, rows[r].z / det};
        for (int col = 0; col < 3; ++col)
            out[3 * col + r] = v[col]; // entry (r, col)
    }
    return true;
}

void quadric_move(double q[10], const double m[12])
{
    // The moved quadric is q(L^-1 (z - t)); quadric_transform applies the
    // transpose of its axis-image argument.
    double inv[9], r[9];
    if (!linear_inverse(inv, m))
        return;
    for (int a = 0; a < 3; ++a)
        for (int i = 0; i < 3; ++i)
            r[3 * a + i] = inv[3 * i + a];
    quadric_transform(q, q + 6, q + 9, r, m[9], m[10], m[11]);
}

int iges_bspline_sfc_transform(iges_bspline_sfc* s, const double m[12])
{
    if (!s || !m || !s->ctrl)
        return 0;
    const size_t count = size_t(s->K1 + 1) * size_t(s->K2 + 1);
    double(*net)[4] = nullptr;
    const bool mirror = affine_mirrors(m);
    if (mirror)
    {
        net = static_cast<double(*)[4]>(lib_malloc(count * sizeof *net));
        if (!net)
            return -1;
    }
    for (size_t i = 0; i < count; ++i)
        move_point(s->ctrl[i], m);
    if (!mirror)
        return 0;
    transpose_into(net, s->ctrl, s->K1, s->K2);
    lib_free(s->ctrl);
    s->ctrl = net;
    std::swap(s->K1, s->K2);
    std::swap(s->M1, s->M2);
    std::swap(s->S, s->T);
    std::swap(s->PROP1, s->PROP2);
    std::swap(s->PROP4, s->PROP5);
    return 0;
}

int grid3_transform(void* payload, const double m[12])
{
    if (!payload || !m)
        return 0;
    auto grids = static_cast<double***>(payload);
    double** g[3] = {field<double**>(payload, 0), field<double**>(payload, 8), field<double**>(payload, 16)};
    const int32_t cols = field<int32_t>(payload, 24), rows = field<int32_t>(payload, 28);
    if (!g[0] || !g[1] || !g[2] || rows < 1 || cols < 1)
        return 0;
    const bool mirror = affine_mirrors(m);
    void** moved[3] = {nullptr, nullptr, nullptr};
    if (mirror)
        for (int k = 0; k < 3; ++k)
            if (!(moved[k] = alloc_2d(uint64_t(cols), uint64_t(rows), sizeof(double))))
            {
                for (int j = 0; j < k; ++j)
                    free_2d(moved[j]);
                return -1;
            }
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c)
        {
            const point3 p = affine_point(m, {g[0][r][c], g[1][r][c], g[2][r][c]});
            g[0][r][c] = p.x;
            g[1][r][c] = p.y;
            g[2][r][c] = p.z;
        }
    if (!mirror)
        return 0;
    for (int k = 0; k < 3; ++k)
    {
        auto out = reinterpret_cast<double**>(moved[k]);
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < cols; ++c)
                out[c][r] = g[k][r][c];
        free_2d(reinterpret_cast<void**>(g[k]));
        grids[k] = out;
    }
    field<int32_t>(payload, 24) = rows;
    field<int32_t>(payload, 28) = cols;
    return 0;
}

int typed_data_transform(uint32_t code, void* payload, const double m[12])
{
    if (!payload || !m)
        return 0;
    code &= 0xffff;
    auto d = static_cast<double*>(payload);
    switch (code)
    {
    case 2:
    {
        // The plane n.x + d = 0 of the moved points has the normal L^-T n,
        // which is L n for rotations.
        double inv[9];
        if (!linear_inverse(inv, m))
            return 0;
        const point3 n{inv[0] * d[0] + inv[1] * d[1] + inv[2] * d[2], inv[3] * d[0] + inv[4] * d[1] + inv[5] * d[2],
                       inv[6] * d[0] + inv[7] * d[1] + inv[8] * d[2]};
        d[0] = n.x;
        d[1] = n.y;
        d[2] = n.z;
        d[3] -= n.x * m[9] + n.y * m[10] + n.z * m[11];
        return 0;
    }
    case 3:
        move_point(d + 1, m);
        return 0;
    case 4:
    case 5:
        move_point(d + 1, m);
        move_point(d + 4, m);
        return 0;
    case 6:
        quadric_move(d, m);
        return 0;
    case 10:
    {
        auto s = field<iges_bspline_sfc*>(payload, 0);
        if (iges_bspline_sfc_transform(s, m) != 0)
            return -1;
        if (affine_mirrors(m))
            std::swap(field<void*>(payload, 8), field<void*>(payload, 16));
        return 0;
    }
    case 23:
        return typed_data_transform(uint32_t(field<int32_t>(payload, 0)), field<void*>(payload, 8), m);
    case 31:
        return grid3_transform(payload, m);
    default:
        break;
    }
    const int offset = typed_data_frame_offset(code);
    if (offset < 0)
        return 0;
    double* frame = &field<double>(payload, offset);
    affine_compose(frame, m, frame);
    return 0;
}
