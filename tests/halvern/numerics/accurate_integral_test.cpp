// The doubling Gauss-Legendre integrator: when it stops, what it returns and
// what it says.
#include "numerics/accurate_integral.h"
#include "runtime/diag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
double cubic(const void*, double t)
{
    return 4 * t * t * t - 3 * t * t + 2;
}

// A constant per estimate: the k-th estimate over [0, 1] (16, 32, 64, ...
// calls) is levels[k], so the sequence of estimates is chosen freely.
struct scripted
{
    std::vector<double> levels;
    int calls = 0;
};

double scripted_value(const void* ctx, double)
{
    auto* s = static_cast<scripted*>(const_cast<void*>(ctx));
    int level = 0, used = 16;
    while (s->calls >= used)
        used += 16 << ++level;
    ++s->calls;
    return s->levels[size_t(std::min<int>(level, int(s->levels.size()) - 1))];
}

double scripted_fixed(const void* ctx, double t, double)
{
    return scripted_value(ctx, t);
}

// Estimates whose differences shrink tenfold each time, never below 1e-9.
scripted slowly_converging()
{
    scripted s;
    double v = 1;
    for (int k = 0; k <= 8; ++k)
        s.levels.push_back(v += std::pow(10.0, -1 - k));
    return s;
}
} // namespace

TEST(AccurateIntegral, CubicIsExactAtTwoPanels)
{
    double err = -1;
    int nsub = 0;
    const double v = accurate_integral(cubic, &err, nullptr, &nsub, 0, 1, 1e-15, 1e-15);
    EXPECT_NEAR(v, 2, 1e-15);
    EXPECT_EQ(nsub, 2);
    EXPECT_LT(err, 1e-15);
}

TEST(AccurateIntegral, GrowingErrorReturnsThePreviousEstimate)
{
    scripted s{{1, 1 + 1e-3, 1 + 1e-3 + 1e-5, 1 + 1e-3 + 1e-5 + 1e-4}};
    double err = 0;
    int nsub = 0;
    const double v = accurate_integral(scripted_value, &err, &s, &nsub, 0, 1, 1e-15, 1e-15);
    EXPECT_DOUBLE_EQ(v, 1 + 1e-3 + 1e-5);
    EXPECT_NEAR(err, 1e-5, 1e-7); // the relative error, the smaller one here
    EXPECT_EQ(nsub, 8);
}

TEST(AccurateIntegral, NoConvergenceRunsTo256PanelsAndSaysSo)
{
    const int saved = log_level;
    // Errors at rounding level: told only at a non-zero log level.
    for (int level : {0, 1})
    {
        set_log_level(level);
        scripted flat{{1}};
        testing::internal::CaptureStdout();
        int nsub = 0;
        const double v = accurate_integral(scripted_value, nullptr, &flat, &nsub, 0, 1, 0, 0);
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_NEAR(v, 1, 1e-14);
        EXPECT_EQ(nsub, 256);
        EXPECT_EQ(flat.calls, 8176);
        EXPECT_EQ(said.find("accurate_integral(): couldn't converge") != std::string::npos, level != 0);
    }
    set_log_level(0);
    // Larger errors are warnings, except inside the adaptors.
    scripted s = slowly_converging();
    testing::internal::CaptureStderr();
    double err = 0;
    accurate_integral(scripted_value, &err, &s, nullptr, 0, 1, 1e-12, 1e-12);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("accurate_integral(): couldn't converge, err="),
              std::string::npos);
    EXPECT_NEAR(err, 1e-9 / s.levels.back(), 1e-12);
    for (integrand_fn adaptor : {integrand_adaptor, integrand_adaptor2})
    {
        scripted quiet = slowly_converging();
        const integrand_adaptor_rec rec{scripted_fixed, &quiet, 0};
        testing::internal::CaptureStderr();
        accurate_integral(adaptor, nullptr, &rec, nullptr, 0, 1, 1e-12, 1e-12);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    set_log_level(saved);
}
