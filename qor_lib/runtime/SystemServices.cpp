#include "runtime/SystemServices.h"

#include "runtime/Log.h"
#include "runtime/Settings.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <unistd.h>

uint64_t QorGetTickCount()
{
    // The coarse clock is read without asking the hardware: scripts read the
    // tick at every native call, and milliseconds need no finer source.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
}

void SleepMilliseconds(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void InitRand()
{
    // The toolkit's own generator (QRandomGenerator) seeds itself from the system.
    srand(unsigned(time(nullptr)));
}

uint64_t GetSystemMemorySizeMB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return (uint64_t(pages) * uint64_t(pageSize)) >> 20;
}

void SetMaxProcessMemoryUse()
{
    const std::wstring section = L"Settings";
    const std::wstring key = L"MaxProcessMemoryUseGB";
    double gigabytes = 0;
    if (!Settings.GetValue(section, key, gigabytes) || gigabytes < 2 || gigabytes > 1000)
    {
        Settings.AddBlankKeyIfNotPresent(section, key);
        return;
    }
    // A data limit of this size would abort the script engine, which reserves tens of gigabytes of address
    // space when it starts.
    QOR_LOG("MaxProcessMemoryUseGB is " << gigabytes << "; no memory limit is applied");
}
