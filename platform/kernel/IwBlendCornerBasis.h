#pragma once

// The B-spline basis of the corner pieces of blends (IwBlendCornerPatches.cpp), the same in both of a
// piece's directions: clamped on [0, 1], its knots graded toward 0, the piece's corner on the patch's
// boundary. Two blends meeting there can disagree in their third-order terms (fourth-order in G3), which
// no surface smooth at that corner matches along both; the fine spans there keep the rows that must
// settle the disagreement to a short stretch of each side, beyond which the piece follows each blend's
// own derivatives.

#include <math_Matrix.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>

#include <vector>

class IwCornerBasis
{
public:
    // Of the degree, its shortest span at 0 `finest` long, each next one twice as long up to half of [0, 1];
    // about each of the `fine` parameters the spans are as short again, doubling away from it up to half
    // the span it lies in (where a piece's side passes from one blend to another, whose derivatives along
    // differ there in higher orders: longer spans would spread what they cannot follow along the side).
    // Spans longer than `coarsest` are cut evenly to no longer.
    IwCornerBasis(int degree, double finest, const std::vector<double>& fine = {}, double coarsest = 0.5);

    int Degree() const { return m_degree; }
    int Count() const { return m_count; }

    // The basis functions' values (order 0) and derivatives up to the order at t: [order][function].
    std::vector<std::vector<double>> At(double t, int order) const;

    // The integrals over [0, 1] of the products of the basis functions' derivatives of the order.
    math_Matrix Gram(int order) const;

    // Parameters spread over every knot span, `perSpan` inside each, with 0 and 1: where the rows are fitted
    // and the pieces checked, dense where the spans are short.
    std::vector<double> Samples(int perSpan) const;

    // The distinct knots with their multiplicities, for a surface or curve of this basis.
    TColStd_Array1OfReal Knots() const;
    TColStd_Array1OfInteger Multiplicities() const;

private:
    int m_degree, m_count;
    std::vector<double> m_knots;  // distinct, from 0 to 1
    TColStd_Array1OfReal m_flat; // every knot as often as its multiplicity
};
