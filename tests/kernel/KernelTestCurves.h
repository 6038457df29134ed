#pragma once

// Curves shared by the kernel tests.

#include "platform/kernel/IwBSplineCurve.h"
#include "kernel/KernelContext.h"

#include <gtest/gtest.h>

#include <memory>

// A non-rational cubic with an uneven knot.
inline std::unique_ptr<IwBSplineCurve> TestSpline()
{
    IwBSplineCurve* curve = nullptr;
    EXPECT_EQ(IwBSplineCurve::CreateFromData(*GetIwContext(), 3, 3, {0, 0, 0, 0, 0.4, 1, 1, 1, 1},
                                             {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 0.5, 0}, {4, 0, 0}}, {},
                                             curve),
              IW_SUCCESS);
    return std::unique_ptr<IwBSplineCurve>(curve);
}
