#pragma once

// The control nets of the pieces of one corner patch of blends (IwBlendCornerPatches.cpp), in order around
// its centre: piece i has its corner at (0, 0), side i's first half along v = 0 and side i-1's second half,
// run back, along u = 0; its cut u = 1 is the cut v = 1 of piece i + 1. The rows along the sides are given;
// the rest is solved for all pieces at once.

#include "platform/kernel/IwBlendCornerBasis.h"

#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <gp_Vec.hxx>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

// The factored systems of the nets' solves, shared by the corners of one fill: a system depends only on the
// basis, the pieces' count, the rows given and the cut ratios, not on the poles, and the corners of a solid
// mostly agree in all of these. Safe to share between threads.
class IwCornerSystems
{
public:
    struct System;
    using Key = std::tuple<int, std::vector<double>, int, int, std::vector<double>>;
    // The system of the key, made by `make` where none is kept yet (null when it cannot be solved).
    template <class Make> std::shared_ptr<const System> Find(const Key& key, const Make& make)
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (const auto found = m_systems.find(key); found != m_systems.end())
                return found->second;
        }
        // Made outside the lock: two threads making the same one at once only waste a little work.
        std::shared_ptr<const System> made = make();
        std::lock_guard<std::mutex> guard(m_lock);
        return m_systems.try_emplace(key, std::move(made)).first->second;
    }

private:
    std::mutex m_lock;
    std::map<Key, std::shared_ptr<const System>> m_systems;
};

class IwCornerNets
{
public:
    // The poles are kept about `offset`, which the surfaces and cuts made get back: the rows by the fine spans
    // lie within a few rounding steps of each other, and their differences, which give the derivatives
    // across, would lose what absolute coordinates far from the origin round away.
    IwCornerNets(int pieces, int rows, const IwCornerBasis& basis, const gp_Vec& offset);

    gp_Vec& Pole(int piece, int j, int k) { return m_nets[Wrap(piece)][j * m_size + k]; }
    const gp_Vec& Pole(int piece, int j, int k) const { return m_nets[Wrap(piece)][j * m_size + k]; }

    // Sets a pole of the rows along the sides, which the solve keeps.
    void Fix(int piece, int j, int k, const gp_Vec& pole);

    // Piece i runs across cut i at the side `ratio` times as fast as piece i + 1 does (1 unless set): there
    // the derivatives across keep that ratio, growing to equal ones at the centre.
    void SetCutRatio(int piece, double ratio) { m_ratios[Wrap(piece)] = ratio; }

    // Solves the free poles: the cuts G1, the nets fair. False when the system cannot be solved. The system
    // is taken from `systems` where another corner made it already.
    bool Solve(IwCornerSystems& systems);

    Handle(Geom_Surface) Surface(int piece) const;
    // Cut i, from the middle of side i to the centre.
    Handle(Geom_Curve) Cut(int piece) const;

    // The piece's normals (not unit, as its surface's first derivatives give them) on the grid of the
    // parameters, [v][u]: from the basis evaluated once per parameter, where a surface evaluation would
    // locate and convert a span at every point.
    std::vector<std::vector<gp_Vec>> Normals(int piece, const std::vector<double>& at) const;

    // The piece's position and derivatives up to the third, in the order p, u, v, uu, uv, vv, uuu, uuv, uvv,
    // vvv, at the parameters where the basis (IwCornerBasis::At up to the third order) gives `nu` and `nv`:
    // parameters that many points share take the basis once.
    std::array<gp_Vec, 10> Derivatives(int piece, const std::vector<std::vector<double>>& nu,
                                       const std::vector<std::vector<double>>& nv) const;

private:
    std::shared_ptr<const IwCornerSystems::System> MakeSystem() const;
    int Wrap(int piece) const { return ((piece % m_count) + m_count) % m_count; }

    int m_count, m_rows;
    const IwCornerBasis& m_basis;
    int m_size;
    std::vector<std::vector<gp_Vec>> m_nets;
    std::vector<std::vector<int>> m_fixed;
    std::vector<double> m_ratios;
    gp_Vec m_offset;
};
