// A closed triangulated unit sphere (a cube's faces split into n x n squares
// and projected onto the sphere) and the Hausdorff distance between a
// triangle mesh and the unit sphere, for the decimation tests and benchmark.
#pragma once

#include "runtime/alloc.h"
#include "runtime/bbox_tree.h"
#include "runtime/hvec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

// Builds a test sphere as bare vertex and index arrays, and measures how far such a mesh lies from
// the unit sphere about the origin. The builder welds points shared between cube faces, so the
// surface closes without seams. The distance function works in both directions and returns the
// larger result. On the way from sphere to mesh, a tree over face centroids narrows the search to
// a few faces, and an exact point-to-triangle projection then settles the distance.
struct plain_mesh
{
    std::vector<std::array<double, 3>> verts;
    std::vector<std::array<int32_t, 3>> faces;
};

// 12 n^2 outward-oriented triangles.
inline plain_mesh make_cube_sphere(int32_t n)
{
    plain_mesh m;
    // Maps a lattice point to its vertex index, so that squares and cube faces meeting at a point
    // share one vertex. For n = 1 the 24 face corners become 8 vertices.
    std::unordered_map<int64_t, int32_t> index;
    const int64_t side = n + 1;
    const auto vertex = [&](int32_t i, int32_t j, int32_t k)
    {
        // The coordinates act as digits in base n + 1; none exceeds n, so different points get
        // different keys. With n = 2, point (2, 1, 0) gives (2 * 3 + 1) * 3 + 0 = 21.
        const int64_t key = (int64_t(i) * side + j) * side + k;
        auto [it, inserted] = index.emplace(key, int32_t(m.verts.size()));
        if (inserted)
        {
            // A lattice point on the cube's surface has at least one coordinate at -1 or 1, so r
            // is at least 1 and the division cannot be by zero.
            const double x = 2.0 * i / n - 1, y = 2.0 * j / n - 1, z = 2.0 * k / n - 1;
            const double r = std::sqrt(x * x + y * y + z * z);
            m.verts.push_back({x / r, y / r, z / r});
        }
        return it->second;
    };
    // Per cube face: the lattice point of (a, b) with u x v outward.
    struct face_frame
    {
        int32_t origin[3];
        int32_t u[3];
        int32_t v[3];
    };
    const face_frame frames[6] = {
        {{n, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, n, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, n}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const face_frame& fr : frames)
    {
        const auto at = [&](int32_t a, int32_t b)
        {
            int32_t p[3];
            for (int c = 0; c < 3; ++c)
                p[c] = fr.origin[c] + a * fr.u[c] + b * fr.v[c];
            return vertex(p[0], p[1], p[2]);
        };
        for (int32_t b = 0; b < n; ++b)
            for (int32_t a = 0; a < n; ++a)
            {
                const int32_t p00 = at(a, b), p10 = at(a + 1, b), p11 = at(a + 1, b + 1), p01 = at(a, b + 1);
                // Both triangles keep the turning sense of u and v, which makes them face outward,
                // and they share the diagonal p00-p11.
                m.faces.push_back({p00, p10, p11});
                m.faces.push_back({p11, p01, p00});
            }
    }
    return m;
}

// The point of triangle (a, b, c) nearest to p.
inline std::array<double, 3> closest_on_triangle(const double* p, const double* a, const double* b,
                                                 const double* c)
{
    const auto sub = [](const double* x, const double* y) {
        return std::array<double, 3>{x[0] - y[0], x[1] - y[1], x[2] - y[2]};
    };
    const auto dot = [](const std::array<double, 3>& x, const std::array<double, 3>& y)
    { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
    const auto comb = [&](double u, double v, double w)
    {
        return std::array<double, 3>{u * a[0] + v * b[0] + w * c[0], u * a[1] + v * b[1] + w * c[1],
                                     u * a[2] + v * b[2] + w * c[2]};
    };
    const auto ab = sub(b, a), ac = sub(c, a), ap = sub(p, a);
    // The dot products d1 to d6 place p relative to the corners and sides. Corner regions are
    // tested before the sides next to them, and the interior is what remains.
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return comb(1, 0, 0);
    const auto bp = sub(p, b);
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return comb(0, 1, 0);
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
    {
        // d1 - d3 is the squared length of ab, so v is the fraction of the way from a to b. For a
        // = (0, 0, 0), b = (2, 0, 0), c = (0, 2, 0) and p = (1, -1, 0), d1 = 2 and d3 = -2 give v
        // = 0.5, the point (1, 0, 0).
        const double v = d1 / (d1 - d3);
        return comb(1 - v, v, 0);
    }
    const auto cp = sub(p, c);
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return comb(0, 0, 1);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
    {
        const double w = d2 / (d2 - d6);
        return comb(1 - w, 0, w);
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
    {
        const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return comb(0, 1 - w, w);
    }
    // Here p projects inside the triangle; va, vb and vc are its unscaled barycentric weights, and
    // their sum is the squared length of ab x ac.
    const double den = 1 / (va + vb + vc);
    const double v = vb * den, w = vc * den;
    return comb(1 - v - w, v, w);
}

// Both one-sided distances between the mesh and the unit sphere, sampled:
// mesh to sphere over points of every face, sphere to mesh from points of
// the sphere to the faces whose centroids are nearest.
inline double sphere_hausdorff(const plain_mesh& m, int32_t sphere_samples = 20000)
{
    double worst = 0;
    for (const auto& f : m.faces)
        for (int s = 0; s <= 6; ++s)
        {
            // The corners, the centroid and the side midpoints.
            static const double w[7][3] = {{1, 0, 0},   {0, 1, 0},   {0, 0, 1},  {1 / 3., 1 / 3., 1 / 3.},
                                           {.5, .5, 0}, {0, .5, .5}, {.5, 0, .5}};
            double p[3];
            for (int c = 0; c < 3; ++c)
                p[c] = w[s][0] * m.verts[f[0]][c] + w[s][1] * m.verts[f[1]][c] + w[s][2] * m.verts[f[2]][c];
            // A point's distance to the unit sphere is how far its length is from 1. The midpoint
            // between (1, 0, 0) and (0, 1, 0) has length 0.7071 and so counts 0.2929.
            worst = std::max(worst, std::fabs(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) - 1));
        }
    const int32_t nf = int32_t(m.faces.size());
    auto centroids = static_cast<double(*)[3]>(lib_malloc(size_t(nf) * sizeof(double[3])));
    for (int32_t i = 0; i < nf; ++i)
        for (int c = 0; c < 3; ++c)
            centroids[i][c] =
                (m.verts[m.faces[i][0]][c] + m.verts[m.faces[i][1]][c] + m.verts[m.faces[i][2]][c]) / 3;
    // Centroid i belongs to face i, so the indices the tree returns can be used directly on
    // m.faces.
    bbox_tree* tree = bbox_tree_create(centroids, nf);
    // Fibonacci points on the sphere.
    const double golden = M_PI * (3 - std::sqrt(5.0));
    for (int32_t i = 0; i < sphere_samples; ++i)
    {
        // The half step keeps z strictly between -1 and 1, away from the poles: with 20000 samples
        // it runs from 0.99995 to -0.99995.
        const double z = 1 - 2 * (i + 0.5) / sphere_samples, r = std::sqrt(1 - z * z);
        const double p[3] = {r * std::cos(golden * i), r * std::sin(golden * i), z};
        int32_t* near = bbox_tree_k_nearest(16, tree, p[0], p[1], p[2]);
        double best = INFINITY;
        // Only the listed faces are tried, so best can exceed the true distance to the mesh but,
        // rounding aside, not fall below it. An empty list leaves it infinite, which then becomes
        // the result.
        for (uint64_t k = 0; k < shvec_size(near); ++k)
        {
            const auto& f = m.faces[size_t(near[k])];
            const auto q =
                closest_on_triangle(p, m.verts[f[0]].data(), m.verts[f[1]].data(), m.verts[f[2]].data());
            best = std::min(best, std::hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]));
        }
        shvec_free(near);
        worst = std::max(worst, best);
    }
    bbox_tree_destroy(tree);
    return worst;
}
