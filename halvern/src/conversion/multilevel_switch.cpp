#include "conversion/multilevel_switch.h"

#include "halvern.h"

#include <atomic>

namespace
{
// Set by the host while a conversion may already run on its worker thread.
std::atomic<int32_t> multilevel_switch{1};
} // namespace

void set_do_multilevel_subdivision(int32_t flag)
{
    multilevel_switch.store(flag, std::memory_order_relaxed);
}

int32_t do_multilevel_subdivision()
{
    return multilevel_switch.load(std::memory_order_relaxed);
}
