#pragma once

// The kernel context of the kernel tests: one for the test program, made on first use.

#include "platform/kernel/IwContext.h"

inline IwContext& Context()
{
    static IwContext context(nullptr, 1000, 200, 200, 200);
    return context;
}
