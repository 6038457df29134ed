#pragma once

// Clock, sleeps, random seeds and machine facts. Safe on any thread.

#include <cstdint>

// Milliseconds of the monotonic clock from an arbitrary origin; only differences are meaningful.
uint64_t QorGetTickCount();

void SleepMilliseconds(uint32_t ms);

// Seeds the C library's generator with the time in seconds. Called once at start-up.
void InitRand();

uint64_t GetSystemMemorySizeMB();

// Reads "MaxProcessMemoryUseGB" of section "Settings" (2 to 1000 gigabytes count as set). No limit is
// applied: a limit of the process's data memory in that range is smaller than the address space the
// script engine reserves at its first use, which then aborts. A set value is only logged. When the value
// is absent or out of range, makes sure the key exists, blank, so that users find it in the settings file.
// Called when the document is built.
void SetMaxProcessMemoryUse();

// The application always runs natively.
inline bool RunningOnWine()
{
    return false;
}
