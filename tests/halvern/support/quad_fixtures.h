// All-quad meshes on a lattice for the quad-topology and bigpatch tests:
// blocks, bands closed into cylinders and bands wound into a helix.  Quad
// (x, y) has the lattice corners (x, y), (x + 1, y), (x + 1, y + 1),
// (x, y + 1), y growing downwards.  The rotation r (0 to 3) numbers the
// vertices so that the quads' corner 0 is the lattice corner r steps round
// from the top-left, so a grid that grows from a seed sees the block turned
// by r quarter turns: the four orientations of every growth rule.
#pragma once

#include "support/mesh_fixtures.h"

#include "mesh/face_order.h"
#include "mesh/mesh_edges.h"
#include "runtime/hvec.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

enum class band
{
    block,    // plain W x H block
    cylinder, // x wraps round: quad (W - 1, y) meets quad (0, y)
    helix,    // quad (W - 1, y) meets quad (0, y + 1)
};

struct lattice_cell
{
    int x, y;
    bool operator==(const lattice_cell&) const = default;
};

struct quad_fixture
{
    mesh_ptr mesh;
    int w = 0, h = 0, r = 0;
    band kind = band::block;
    std::vector<lattice_cell> cell_of;              // per quad index
    std::map<std::pair<int, int>, int32_t> quad_at; // lattice cell -> quad index
    std::map<std::pair<int, int>, int32_t> vertex_at;

    int32_t quad(int x, int y) const { return quad_at.at({x, y}); }
    int32_t quad(lattice_cell c) const { return quad_at.at({c.x, c.y}); }
    int32_t vertex(int i, int j) const { return vertex_at.at(key(i, j)); }
    lattice_cell vertex_pos(int32_t v) const
    {
        for (const auto& [k, id] : vertex_at)
            if (id == v)
                return {k.first, k.second};
        return {-1, -1};
    }
    int32_t nquad() const { return int32_t(hvec_size(mesh->quads)); }

    // Grid directions in lattice steps: a step to the right and a step down.
    lattice_cell right() const
    {
        static const lattice_cell dirs[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        return dirs[r];
    }
    lattice_cell down() const
    {
        static const lattice_cell dirs[4] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
        return dirs[r];
    }

    // The cell of a block that lies in the given corner of the block as the
    // fixture's orientation shows it (bottom: the last row, right: the last column).
    lattice_cell corner_cell(bool bottom, bool right_side) const
    {
        lattice_cell c{w / 2, h / 2};
        const lattice_cell d = down(), rt = right();
        const auto inside = [&](lattice_cell p) { return p.x >= 0 && p.x < w && p.y >= 0 && p.y < h; };
        for (lattice_cell s = bottom ? d : lattice_cell{-d.x, -d.y}; inside({c.x + s.x, c.y + s.y});)
            c = {c.x + s.x, c.y + s.y};
        for (lattice_cell s = right_side ? rt : lattice_cell{-rt.x, -rt.y}; inside({c.x + s.x, c.y + s.y});)
            c = {c.x + s.x, c.y + s.y};
        return c;
    }

    std::pair<int, int> key(int i, int j) const
    {
        if (kind == band::cylinder)
            return {((i % w) + w) % w, j};
        if (kind == band::helix)
            return {((i % w) + w) % w, j + (i >= w ? 1 : 0)};
        return {i, j};
    }
    lattice_cell wrap(lattice_cell c) const
    {
        if (kind == band::block)
            return c;
        int x = c.x, y = c.y;
        while (x >= w)
            x -= w, y += kind == band::helix;
        while (x < 0)
            x += w, y -= kind == band::helix;
        return {x, y};
    }
    lattice_cell step(lattice_cell c, lattice_cell d, int k = 1) const
    {
        return wrap({c.x + k * d.x, c.y + k * d.y});
    }

    // The grid, in this fixture's orientation, of the lattice rectangle of
    // rows x cols cells whose top-left cell (in that orientation) is origin.
    std::vector<int32_t> grid(lattice_cell origin, int rows, int cols) const
    {
        std::vector<int32_t> g;
        for (int gr = 0; gr < rows; ++gr)
            for (int gc = 0; gc < cols; ++gc)
            {
                const lattice_cell c = step(step(origin, down(), gr), right(), gc);
                g.push_back(quad(c.x, c.y));
            }
        return g;
    }
};

// Regularity values: 4 everywhere but at the given vertices.
inline std::vector<int32_t> regular_values(const quad_fixture& f,
                                           std::initializer_list<std::pair<int32_t, int32_t>> irregular = {})
{
    std::vector<int32_t> v(size_t(f.mesh->numv), 4);
    for (const auto& [vertex, value] : irregular)
        v[size_t(vertex)] = value;
    return v;
}

inline quad_fixture make_quad_fixture(int w, int h, int r, band kind = band::block,
                                      const std::vector<lattice_cell>& missing = {})
{
    quad_fixture f;
    f.w = w;
    f.h = h;
    f.r = r;
    f.kind = kind;
    // Number the vertices so that the lattice corner r steps round from the
    // top-left is the smallest of every quad: the face sort starts each
    // quad there.
    std::vector<std::pair<int, int>> keys;
    for (int j = 0; j <= h + 1; ++j)
        for (int i = 0; i <= w; ++i)
            if (j <= h || kind == band::helix)
                keys.push_back(f.key(i, j));
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    const auto rank = [&](std::pair<int, int> k)
    {
        const int i = k.first, j = k.second;
        switch (r)
        {
        case 1:
            return std::pair{j, -i};
        case 2:
            return std::pair{-j, -i};
        case 3:
            return std::pair{-j, i};
        }
        return std::pair{j, i};
    };
    std::sort(keys.begin(), keys.end(), [&](auto a, auto b) { return rank(a) < rank(b); });
    std::vector<std::array<double, 3>> verts;
    for (size_t n = 0; n < keys.size(); ++n)
    {
        f.vertex_at[keys[n]] = int32_t(n);
        const double i = keys[n].first, j = keys[n].second;
        if (kind == band::block)
            verts.push_back({i, -j, 0});
        else
        {
            const double a = 2 * std::numbers::pi * i / w;
            verts.push_back({std::cos(a), std::sin(a), -(j + (kind == band::helix ? i / w : 0))});
        }
    }
    std::vector<std::array<int32_t, 3>> faces;
    std::vector<std::array<int32_t, 4>> quads;
    std::map<std::array<int32_t, 4>, lattice_cell> cell_of_corners;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (std::find(missing.begin(), missing.end(), lattice_cell{x, y}) != missing.end())
                continue;
            const std::array<int32_t, 4> q = {f.vertex(x, y), f.vertex(x + 1, y), f.vertex(x + 1, y + 1),
                                              f.vertex(x, y + 1)};
            quads.push_back(q);
            faces.push_back({q[0], q[1], q[2]});
            faces.push_back({q[2], q[3], q[0]});
            auto sorted = q;
            std::sort(sorted.begin(), sorted.end());
            cell_of_corners[sorted] = {x, y};
        }
    f.mesh = make_mesh(verts, faces);
    set_quads(f.mesh.get(), quads);
    tri_mesh_sort_faces(f.mesh.get(), nullptr);
    tri_mesh_build_edges(f.mesh.get(), 1);
    tri_mesh_tri_to_quad(f.mesh.get());
    tri_mesh_build_vertex_faces(f.mesh.get());
    for (int32_t q = 0; q < f.nquad(); ++q)
    {
        std::array<int32_t, 4> sorted;
        std::copy_n(f.mesh->quads[q], 4, sorted.begin());
        std::sort(sorted.begin(), sorted.end());
        const lattice_cell c = cell_of_corners.at(sorted);
        f.cell_of.push_back(c);
        f.quad_at[{c.x, c.y}] = q;
    }
    return f;
}

// What a grid covers, read back in lattice terms.
struct grid_cover
{
    bool consistent = false; // every cell sits where the fixture's orientation puts it
    lattice_cell origin{};   // lattice cell of grid cell (0, 0)
};

inline grid_cover cover_of(const quad_fixture& f, const int32_t* grid, int rows, int cols)
{
    grid_cover c;
    if (!grid || rows < 1 || cols < 1)
        return c;
    c.origin = f.cell_of[size_t(grid[0])];
    c.consistent = true;
    for (int gr = 0; gr < rows; ++gr)
        for (int gc = 0; gc < cols; ++gc)
            c.consistent = c.consistent && f.cell_of[size_t(grid[gr * cols + gc])] ==
                                               f.step(f.step(c.origin, f.down(), gr), f.right(), gc);
    return c;
}
