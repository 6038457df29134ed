#pragma once

// Kernel curves that one scope owns and deletes when it ends, for calls that
// append new curves to a vector.

#include "platform/kernel/IwBSplineCurve.h"

#include <vector>

struct OwnedCurves
{
    std::vector<IwBSplineCurve*> curves;

    OwnedCurves() = default;
    OwnedCurves(const OwnedCurves&) = delete;
    OwnedCurves& operator=(const OwnedCurves&) = delete;
    ~OwnedCurves()
    {
        for (IwBSplineCurve* curve : curves)
            delete curve;
    }
};
