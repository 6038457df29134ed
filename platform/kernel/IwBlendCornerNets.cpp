#include "platform/kernel/IwBlendCornerNets.h"

#include <FEmTool_ProfileMatrix.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <math_Matrix.hxx>
#include <math_Vector.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>

IwCornerNets::IwCornerNets(int pieces, int rows, const IwCornerBasis& basis, const gp_Vec& offset)
    : m_count(pieces), m_rows(rows), m_basis(basis), m_size(basis.Count()), m_offset(offset)
{
    m_nets.assign(m_count, std::vector<gp_Vec>(m_size * m_size));
    m_fixed.assign(m_count, std::vector<int>(m_size * m_size, 0));
    m_ratios.assign(m_count, 1.0);
}

void IwCornerNets::Fix(int piece, int j, int k, const gp_Vec& pole)
{
    Pole(piece, j, k) = pole;
    m_fixed[Wrap(piece)][j * m_size + k] = 1;
}

// The system's unknowns, its factor and the terms that bring the fixed poles into its right-hand side.
struct IwCornerSystems::System
{
    int size = 0;
    std::vector<std::vector<int>> index; // [piece][pole]: the pole's unknown, -1 where it is fixed
    struct Known
    {
        int unknown, piece, pole;
        double q; // the right-hand side of the unknown takes q times the fixed pole away
    };
    std::vector<Known> known;
    std::vector<double> scale;
    Handle(FEmTool_ProfileMatrix) profile;
};

std::shared_ptr<const IwCornerSystems::System> IwCornerNets::MakeSystem() const
{
    auto system = std::make_shared<IwCornerSystems::System>();
    // Unknowns: the poles of cut i beyond the fixed rows (shared by pieces i and i + 1), the centre, and
    // the inner poles of each piece.
    const int last = m_size - 1, r = m_rows;
    const auto key = [&](int piece, int j, int k) -> std::optional<std::array<int, 3>>
    {
        piece = Wrap(piece);
        if (j < r || k < r)
            return std::nullopt;
        if (j == last && k == last)
            return std::array<int, 3>{-1, 0, 0};
        if (j == last)
            return std::array<int, 3>{-2, piece, k};
        if (k == last)
            return std::array<int, 3>{-2, Wrap(piece - 1), j};
        return std::array<int, 3>{piece, j, k};
    };
    // Each pole's unknown, -1 where it is fixed: each piece's inner poles first, piece by piece, then the
    // cuts and the centre, which two pieces or all share. An inner pole is coupled only with its own piece's
    // poles, so that in this order each row of the system reaches back no further than its piece's first
    // unknown, and only the few shared ones span the whole: a profile that its factor keeps.
    std::map<std::array<int, 3>, int> unknowns;
    std::vector<std::vector<int>>& index = system->index;
    index.assign(m_count, std::vector<int>(m_size * m_size, -1));
    for (const bool inner : {true, false})
        for (int i = 0; i < m_count; ++i)
            for (int j = 0; j <= last; ++j)
                for (int k = 0; k <= last; ++k)
                    if (const auto at = key(i, j, k); at && ((*at)[0] >= 0) == inner)
                        index[i][j * m_size + k] =
                            unknowns.try_emplace(*at, static_cast<int>(unknowns.size())).first->second;
    const int size = static_cast<int>(unknowns.size());
    // The normal equations, row by row from nought.
    std::vector<double> normal(static_cast<std::size_t>(size) * size, 0.0);
    const auto entry = [&](int a, int b) -> double& { return normal[static_cast<std::size_t>(a) * size + b]; };
    // The quadratic form's term between two poles, the first's unknown given (fa), the second (of the piece,
    // at its index) known where it is fixed (fb < 0).
    const auto couple = [&](int fa, int fb, int piece, int pole, double q)
    {
        if (fa < 0 || q == 0)
            return;
        if (fb >= 0)
            entry(fa, fb) += q;
        else
            system->known.push_back({fa, piece, pole, q});
    };
    // Fairing: the integral over each piece of the squared derivatives of the order one above the rows
    // given along the sides (sum over a + b = order of C(order, a) |d^order S / du^a dv^b|^2). A lower
    // order cannot hold the rows' higher derivatives: its least energy would meet them in a layer as
    // thin as the spans by the sides.
    // Two basis functions overlap, and their products' integrals are not nought, only within the degree of
    // each other.
    const int order = r, degree = m_basis.Degree();
    std::vector<std::vector<double>> gram; // [order][function * m_size + function]
    for (int a = 0; a <= order; ++a)
    {
        const math_Matrix g = m_basis.Gram(a);
        gram.emplace_back(m_size * m_size);
        for (int j = 0; j <= last; ++j)
            for (int jj = 0; jj <= last; ++jj)
                gram.back()[j * m_size + jj] = g(j + 1, jj + 1);
    }
    std::vector<double> binomial(order + 1, 1);
    for (int a = 1; a <= order; ++a)
        binomial[a] = binomial[a - 1] * (order - a + 1) / a;
    for (int i = 0; i < m_count; ++i)
        for (int j = 0; j <= last; ++j)
            for (int k = 0; k <= last; ++k)
            {
                const int fa = index[i][j * m_size + k];
                if (fa < 0)
                    continue;
                for (int jj = std::max(0, j - degree); jj <= std::min(last, j + degree); ++jj)
                    for (int kk = std::max(0, k - degree); kk <= std::min(last, k + degree); ++kk)
                    {
                        double q = 0;
                        for (int a = 0; a <= order; ++a)
                            q += binomial[a] * gram[a][j * m_size + jj] * gram[order - a][k * m_size + kk];
                        couple(fa, index[i][jj * m_size + kk], i, jj * m_size + kk, q);
                    }
            }
    // The bending's typical stiffness: the fine spans at the corners make some poles far stiffer than the
    // rest, and a penalty scaled to those would drown the fairing of the others in rounding.
    std::vector<double> stiffness;
    for (int f = 0; f < size; ++f)
        stiffness.push_back(entry(f, f));
    std::nth_element(stiffness.begin(), stiffness.begin() + stiffness.size() / 2, stiffness.end());
    const double bending = stiffness.empty() ? 1 : stiffness[stiffness.size() / 2];
    // Along cut i: the derivatives of pieces i and i + 1 across it add up to a multiple of its tangent,
    // none at the side (where the pieces continue each other) growing to 2 cos(2 pi / N) at the centre,
    // where the cuts' tangents then lie as an N-gon's spokes; piece i + 1's taken times the ratio at which
    // the pieces run across the cut, where one is set (SetCutRatio), so that they need not run at one speed
    // at the side. A penalty far above the bending holds it.
    const double spoke = 2 * std::cos(2 * M_PI / m_count), weight = 1e4 * bending;
    const std::vector<double> atEnd = m_basis.At(1, 1)[1];
    const double d1 = atEnd[last], d0 = atEnd[last - 1];
    for (int i = 0; i < m_count; ++i)
        for (const double t : m_basis.Samples(m_basis.Degree() + 1))
        {
            if (t == 0)
                continue;
            const double share = spoke * std::pow(t, r), ratio = 1 + (m_ratios[i] - 1) * (1 - t);
            const std::vector<std::vector<double>> b = m_basis.At(t, 1);
            // Each term's unknown (or -1), its pole and its coefficient.
            struct Term
            {
                int unknown, piece, pole;
                double coefficient;
            };
            std::vector<Term> terms;
            const auto term = [&](int piece, int j, int k, double coefficient)
            {
                piece = Wrap(piece);
                terms.push_back({index[piece][j * m_size + k], piece, j * m_size + k, coefficient});
            };
            for (int k = 0; k <= last; ++k)
            {
                if (b[0][k] == 0 && b[1][k] == 0)
                    continue;
                term(i, last, k, (1 + ratio) * d1 * b[0][k] - share * b[1][k]);
                term(i, last - 1, k, d0 * b[0][k]);
                term(i + 1, k, last - 1, ratio * d0 * b[0][k]);
            }
            for (const Term& ta : terms)
                for (const Term& tb : terms)
                    couple(ta.unknown, tb.unknown, tb.piece, tb.pole, weight * ta.coefficient * tb.coefficient);
        }
    // Solved with every unknown scaled to its stiffness, or the stiff poles by the corners would take
    // the precision of the rest. The form is positive definite once the rows are fixed: Cholesky over the
    // profile.
    system->size = size;
    system->scale.resize(size);
    for (int f = 0; f < size; ++f)
        system->scale[f] = entry(f, f) > 0 ? 1 / std::sqrt(entry(f, f)) : 1;
    TColStd_Array1OfInteger first(1, size);
    for (int a = 1; a <= size; ++a)
    {
        first(a) = a;
        for (int b = 1; b < a; ++b)
            if (entry(a - 1, b - 1) != 0)
            {
                first(a) = b;
                break;
            }
    }
    system->profile = new FEmTool_ProfileMatrix(first);
    for (int a = 1; a <= size; ++a)
        for (int b = first(a); b <= a; ++b)
            system->profile->ChangeValue(a, b) = entry(a - 1, b - 1) * system->scale[a - 1] * system->scale[b - 1];
    if (!system->profile->Decompose())
        return nullptr;
    return system;
}

bool IwCornerNets::Solve(IwCornerSystems& systems)
{
    const TColStd_Array1OfReal knots = m_basis.Knots();
    const IwCornerSystems::Key key{m_basis.Degree(), std::vector<double>(knots.begin(), knots.end()), m_count, m_rows,
                                   m_ratios};
    const std::shared_ptr<const IwCornerSystems::System> system = systems.Find(key, [&] { return MakeSystem(); });
    if (!system)
        return false;
    // Solved about the fixed poles' middle, for the precision of the rows that lie close together.
    gp_Vec origin;
    int fixed = 0;
    for (int i = 0; i < m_count; ++i)
        for (int a = 0; a < m_size * m_size; ++a)
            if (m_fixed[i][a] > 0)
            {
                origin += m_nets[i][a];
                ++fixed;
            }
    origin /= std::max(fixed, 1);
    for (std::vector<gp_Vec>& net : m_nets)
        for (gp_Vec& p : net)
            p -= origin;
    const int size = system->size;
    std::vector<math_Vector> rhs(3, math_Vector(1, size, 0.0));
    for (const IwCornerSystems::System::Known& known : system->known)
    {
        const gp_Vec& pole = m_nets[known.piece][known.pole];
        rhs[0](known.unknown + 1) -= known.q * pole.X();
        rhs[1](known.unknown + 1) -= known.q * pole.Y();
        rhs[2](known.unknown + 1) -= known.q * pole.Z();
    }
    for (int a = 1; a <= size; ++a)
        for (int c = 0; c < 3; ++c)
            rhs[c](a) *= system->scale[a - 1];
    std::vector<math_Vector> x(3, math_Vector(1, size));
    for (int c = 0; c < 3; ++c)
        system->profile->Solve(rhs[c], x[c]);
    for (int i = 0; i < m_count; ++i)
        for (int a = 0; a < m_size * m_size; ++a)
            if (const int unknown = system->index[i][a]; unknown >= 0)
                m_nets[i][a] = system->scale[unknown] * gp_Vec(x[0](unknown + 1), x[1](unknown + 1), x[2](unknown + 1));
    for (std::vector<gp_Vec>& net : m_nets)
        for (gp_Vec& p : net)
            p += origin;
    return true;
}

Handle(Geom_Surface) IwCornerNets::Surface(int piece) const
{
    TColgp_Array2OfPnt poles(1, m_size, 1, m_size);
    for (int j = 0; j < m_size; ++j)
        for (int k = 0; k < m_size; ++k)
            poles(j + 1, k + 1) = gp_Pnt((Pole(piece, j, k) + m_offset).XYZ());
    const int degree = m_basis.Degree();
    return new Geom_BSplineSurface(poles, m_basis.Knots(), m_basis.Knots(), m_basis.Multiplicities(),
                                   m_basis.Multiplicities(), degree, degree);
}

Handle(Geom_Curve) IwCornerNets::Cut(int piece) const
{
    TColgp_Array1OfPnt poles(1, m_size);
    for (int k = 0; k < m_size; ++k)
        poles(k + 1) = gp_Pnt((Pole(piece, m_size - 1, k) + m_offset).XYZ());
    return new Geom_BSplineCurve(poles, m_basis.Knots(), m_basis.Multiplicities(), m_basis.Degree());
}

std::vector<std::vector<gp_Vec>> IwCornerNets::Normals(int piece, const std::vector<double>& at) const
{
    std::vector<std::vector<std::vector<double>>> basis;
    // The degree + 1 functions not nought at each parameter: [first, first + degree].
    std::vector<int> first;
    for (const double t : at)
    {
        basis.push_back(m_basis.At(t, 1));
        int j = 0;
        while (j + 1 < m_size && basis.back()[0][j] == 0 && basis.back()[1][j] == 0)
            ++j;
        first.push_back(j);
    }
    const auto end = [&](std::size_t i) { return std::min(m_size, first[i] + m_basis.Degree() + 1); };
    std::vector<std::vector<gp_Vec>> normals(at.size(), std::vector<gp_Vec>(at.size()));
    // The surface is the sum of N_j(u) N_k(v) P_jk: along each v its poles summed by k first, with the
    // values and with the derivatives of the basis in v.
    std::vector<gp_Vec> byValue(m_size), bySlope(m_size);
    for (std::size_t iv = 0; iv < at.size(); ++iv)
    {
        const std::vector<double>&nv = basis[iv][0], &dv = basis[iv][1];
        for (int j = 0; j < m_size; ++j)
        {
            byValue[j] = bySlope[j] = gp_Vec();
            for (int k = first[iv]; k < end(iv); ++k)
                if (nv[k] != 0 || dv[k] != 0)
                {
                    byValue[j] += nv[k] * Pole(piece, j, k);
                    bySlope[j] += dv[k] * Pole(piece, j, k);
                }
        }
        for (std::size_t iu = 0; iu < at.size(); ++iu)
        {
            const std::vector<double>&nu = basis[iu][0], &du = basis[iu][1];
            gp_Vec su, sv;
            for (int j = first[iu]; j < end(iu); ++j)
                if (nu[j] != 0 || du[j] != 0)
                {
                    su += du[j] * byValue[j];
                    sv += nu[j] * bySlope[j];
                }
            normals[iv][iu] = su.Crossed(sv);
        }
    }
    return normals;
}

std::array<gp_Vec, 10> IwCornerNets::Derivatives(int piece, const std::vector<std::vector<double>>& nu,
                                                 const std::vector<std::vector<double>>& nv) const
{
    // The poles summed by k with the basis in v and its derivatives first: byV[b][j].
    // Only the degree + 1 functions of the span about each parameter are not nought there.
    const auto span = [&](const std::vector<std::vector<double>>& basis)
    {
        int first = 0;
        while (first + 1 < m_size && basis[0][first] == 0 && basis[1][first] == 0 && basis[2][first] == 0 &&
               basis[3][first] == 0)
            ++first;
        return std::pair<int, int>{first, std::min(m_size, first + m_basis.Degree() + 1)};
    };
    // Named, not bound: a lambda below reads them, and clang 14 does not let a lambda capture a structured binding.
    const std::pair<int, int> alongU = span(nu), alongV = span(nv);
    const int fromJ = alongU.first, toJ = alongU.second, fromK = alongV.first, toK = alongV.second;
    std::array<std::vector<gp_Vec>, 4> byV;
    for (std::vector<gp_Vec>& sums : byV)
        sums.assign(m_size, gp_Vec());
    for (int j = fromJ; j < toJ; ++j)
        for (int k = fromK; k < toK; ++k)
            for (int b = 0; b < 4; ++b)
                if (nv[b][k] != 0)
                    byV[b][j] += nv[b][k] * Pole(piece, j, k);
    const auto at = [&](int a, int b)
    {
        gp_Vec sum;
        for (int j = fromJ; j < toJ; ++j)
            if (nu[a][j] != 0)
                sum += nu[a][j] * byV[b][j];
        return sum;
    };
    return {at(0, 0) + m_offset, at(1, 0), at(0, 1), at(2, 0), at(1, 1), at(0, 2), at(3, 0), at(2, 1), at(1, 2),
            at(0, 3)};
}
