#include "platform/kernel/occt/OcctDerivedForm.h"

#include <array>
#include <cstdint>

std::mutex& DerivedFormLock(const void* geometry)
{
    static std::array<std::mutex, 64> locks;
    // The low bits of an address say little: objects are aligned.
    return locks[(reinterpret_cast<std::uintptr_t>(geometry) >> 6) % locks.size()];
}
