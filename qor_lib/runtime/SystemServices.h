#pragma once

// Clock, sleeps, random seeds and machine facts. Safe on any thread.

#include <cstdint>

// Milliseconds of the monotonic clock from an arbitrary origin; only differences are meaningful.
uint64_t QorGetTickCount();

void SleepMilliseconds(uint32_t ms);

// Seeds the C library's generator with the time in seconds. Called once at start-up.
void InitRand();

uint64_t GetSystemMemorySizeMB();

// The application always runs natively.
inline bool RunningOnWine()
{
    return false;
}
