#pragma once

// Pieces shared by the fitting library's sources.

#include <Standard_Failure.hxx>

#include <array>
#include <vector>

// Derivatives 0..2 of the degree + 1 nonzero basis functions at u: ders[k][j]
// belongs to control point first + j; returns first.
long BasisDerivatives(const std::vector<double>& knots, long degree, long controlCount, double u,
                      std::array<std::vector<double>, 3>& ders);

// Knots of the degree for interpolation, by averaging the parameters; each end
// is repeated once more for a derivative given there.
std::vector<double> AveragedKnots(const std::vector<double>& parameters, long degree, bool startDerivative,
                                  bool endDerivative);

// Whether the values strictly increase.
bool Increasing(const std::vector<double>& values);

// Runs a computation: 0 when it succeeds, 1 when it fails or OCCT throws.
template <class F>
int NLibGuard(F&& work)
{
    try
    {
        return work() ? 0 : 1;
    }
    catch (const Standard_Failure&)
    {
        return 1;
    }
}
