/*
 * Checks the printers, timers, random numbers and stored switches through their visible results:
 * captured streams, returned values and the switches themselves. The random sequence belongs to
 * the thread, while the switches are shared by the program, so the last test puts the color map
 * switch back.
 */
#include "runtime/diag.h"
#include "runtime/random.h"
#include "runtime/timer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace
{
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

TEST(Diagnostics, PrintersWriteExactlyTheFormattedText)
{
    CaptureStderr();
    const int written = print_warning("x=%d\n", 5);
    EXPECT_EQ(GetCapturedStderr(), "x=5\n");
    EXPECT_EQ(written, 4);

    CaptureStdout();
    EXPECT_EQ(print_info("%s: %d", "n", 12), 5);
    EXPECT_EQ(GetCapturedStdout(), "n: 12");
}

TEST(Diagnostics, WarningLineNamesFunctionLineAndSource)
{
    CaptureStderr();
    print_warning_line("f", 12, "bad");
    EXPECT_EQ(GetCapturedStderr(), "f(): bad, line 12 of halvern3d\n");

    // Far longer than an ordinary line, to show that a message of 3000 characters is not cut.
    const std::string long_message(3000, 'm');
    CaptureStderr();
    print_warning_line("g", 1, "%s", long_message.c_str());
    EXPECT_EQ(GetCapturedStderr(), "g(): " + long_message + ", line 1 of halvern3d\n");
}

TEST(Diagnostics, ElapsedTimeBorrowsFromTheSeconds)
{
    // 100000000 - 900000000 is negative, so one second is borrowed: 2 s - 0.8 s = 1.2 s.
    EXPECT_NEAR(timer_difference({10, 900000000}, {12, 100000000}), 1.2, 1e-9);
    EXPECT_NEAR(timer_difference({10, 100000000}, {12, 900000000}), 2.8, 1e-9);

    const timer_reading start = timer_now();
    CaptureStdout();
    // A null label returns the time and prints nothing.
    const double quiet = timer_elapsed(nullptr, start.sec, start.nsec);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_GE(quiet, 0.0);
    EXPECT_LT(quiet, 60.0);

    CaptureStdout();
    timer_elapsed("step", start.sec, start.nsec);
    EXPECT_EQ(GetCapturedStdout().rfind("step: time=", 0), 0u);
}

std::vector<double> first_draws(int n)
{
    std::vector<double> values;
    for (int i = 0; i < n; ++i)
        values.push_back(random_uniform(0, 1));
    return values;
}

TEST(Diagnostics, EveryThreadDrawsTheSameSequenceFromTheFixedStart)
{
    std::vector<double> a;
    std::vector<double> b;
    // Each new thread starts from the fixed state, whatever the main thread has drawn before.
    // Joining at once makes the values ready before they are compared.
    std::thread([&] { a = first_draws(1000); }).join();
    std::thread([&] { b = first_draws(1000); }).join();
    EXPECT_EQ(a, b);
    // xorshift64* from state 1: the first output is 0x47E4CE4B896CDD1D.
    EXPECT_DOUBLE_EQ(a[0], double(0x47E4CE4B896CDD1DULL) * 0x1p-64);
    for (double v : a)
    {
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, 1.0);
    }
}

TEST(Diagnostics, UniformValuesStayBelowTheUpperBound)
{
    EXPECT_EQ(random_uniform(2.5, 2.5), 2.5);
    // The largest generator output rounds to 2^64; the value must still stay below b.
    EXPECT_LT(random_uniform_from(UINT64_MAX, 0, 1), 1.0);
    EXPECT_LT(random_uniform_from(UINT64_MAX, 1, 2), 2.0);
    EXPECT_EQ(random_uniform_from(0, 1, 2), 1.0);
}

TEST(Diagnostics, SwitchesAreStored)
{
    set_log_level(2);
    EXPECT_EQ(log_level.load(), 2);
    set_log_level(0);
    EXPECT_EQ(log_level.load(), 0);
    // Relies on the initial value 1, so it holds only while no earlier code in the process has
    // changed the switch.
    EXPECT_EQ(color_map_floor_white.load(), 1);
    set_color_map_floor_white(0);
    EXPECT_EQ(color_map_floor_white.load(), 0);
    set_color_map_floor_white(1);
}
} // namespace
