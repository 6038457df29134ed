#pragma once

// Pairs of curves in the situations that make closest-point and intersection solvers stumble: crossing,
// tangent, overlapping, touching at ends, parallel and nearly parallel, skew, and free-form.

#include "CurveTestCurves.h"
#include "kernel/KernelConstruction.h"

#include <memory>
#include <string>

struct CurvePairCase
{
    std::string name;
    std::unique_ptr<IwBSplineCurve> a, b;
};

inline std::vector<CurvePairCase> MakeCurvePairCases()
{
    std::vector<CurvePairCase> cases;
    const auto add = [&](const char* name, IwBSplineCurve* a, IwBSplineCurve* b) {
        cases.push_back({name, std::unique_ptr<IwBSplineCurve>(a), std::unique_ptr<IwBSplineCurve>(b)});
    };
    add("crossing", NewLine({0, 0, 0}, {4, 4, 0}, 3), NewLine({0, 4, 0}, {4, 0, 0}, 3));
    add("tangent", MakeCircle(2), NewLine({-3, 2, 0}, {3, 2, 0}, 3));
    add("overlapping", NewLine({0, 0, 0}, {4, 0, 0}, 3), NewLine({2, 0, 0}, {6, 0, 0}, 3));
    add("touching at ends", NewLine({0, 0, 0}, {1, 0, 0}, 3), NewArc(c_WorldPlane, 1, 0, 90, 3));
    add("parallel", NewLine({0, 0, 0}, {4, 0, 0}, 3), NewLine({1, 1, 0}, {5, 1, 0}, 3));
    add("nearly parallel", NewLine({0, 0, 0}, {4, 0, 0}, 3), NewLine({0, 1, 0}, {4, 1.001, 0}, 3));
    add("skew", NewLine({0, 0, 0}, {4, 0, 0}, 3), NewLine({2, -2, 1}, {2, 2, 1}, 3));
    add("circle and ellipse", MakeCircle(2), NewEllipse(c_WorldPlane, 3, 1, 3));
    add("wiggles", MakeWiggle(3, 6), MakeSpline(3, {0, 0, 0, 0, 1, 2, 2, 2, 2},
                                                {{0, 3, 0.5}, {2, -3, 0.5}, {4, 3, 0.5}, {6, -3, 0.5}, {8, 3, 0.5}}));
    add("apart", MakeWiggle(3, 4), NewLine({0, 5, 0}, {6, 6, 1}, 3));
    return cases;
}
