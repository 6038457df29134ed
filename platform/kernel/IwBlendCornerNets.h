#pragma once

// The control nets of the pieces of one corner patch of blends (IwBlendCornerPatches.cpp), in order around
// its centre: piece i has its corner at (0, 0), side i's first half along v = 0 and side i-1's second half,
// run back, along u = 0; its cut u = 1 is the cut v = 1 of piece i + 1. The rows along the sides are given;
// the rest is solved for all pieces at once.

#include "platform/kernel/IwBlendCornerBasis.h"

#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <gp_Vec.hxx>

#include <vector>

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

    // Solves the free poles: the cuts G1, the nets fair. False when the system cannot be solved.
    bool Solve();

    Handle(Geom_Surface) Surface(int piece) const;
    // Cut i, from the middle of side i to the centre.
    Handle(Geom_Curve) Cut(int piece) const;

    // The piece's normals (not unit, as its surface's first derivatives give them) on the grid of the
    // parameters, [v][u]: from the basis evaluated once per parameter, where a surface evaluation would
    // locate and convert a span at every point.
    std::vector<std::vector<gp_Vec>> Normals(int piece, const std::vector<double>& at) const;

private:
    int Wrap(int piece) const { return ((piece % m_count) + m_count) % m_count; }

    int m_count, m_rows;
    const IwCornerBasis& m_basis;
    int m_size;
    std::vector<std::vector<gp_Vec>> m_nets;
    std::vector<std::vector<int>> m_fixed;
    std::vector<double> m_ratios;
    gp_Vec m_offset;
};
