#include "ui/UIClock.h"

#include "runtime/SystemServices.h"

namespace
{
uint64_t (*s_Clock)() = nullptr;
}

uint64_t GetUIClock()
{
    return s_Clock ? s_Clock() : QorGetTickCount();
}

void SetUIClock(uint64_t (*clock)())
{
    s_Clock = clock;
}
