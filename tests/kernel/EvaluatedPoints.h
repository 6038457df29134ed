#pragma once

// Points of curves and surfaces at parameters, for the kernel tests; an evaluation that fails fails the
// test.

#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwSurface.h"

#include <gtest/gtest.h>

inline IwPoint3d At(const IwCurve& curve, double t)
{
    IwPoint3d p;
    EXPECT_EQ(curve.EvaluatePoint(t, p), IW_SUCCESS);
    return p;
}

inline IwPoint3d At(const IwSurface& surface, double u, double v)
{
    IwPoint3d p;
    EXPECT_EQ(surface.EvaluatePoint({u, v}, p), IW_SUCCESS);
    return p;
}
