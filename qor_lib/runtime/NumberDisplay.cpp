/*
 * Holds one copy of the installed hooks and consults it at each request, using built-in values
 * where a hook is null.
 */
#include "runtime/NumberDisplay.h"

namespace
{
NumberDisplayHooks s_Hooks;
}

void SetNumberDisplayHooks(const NumberDisplayHooks& hooks)
{
    s_Hooks = hooks;
}

const NumberDisplayHooks& GetNumberDisplayHooks()
{
    return s_Hooks;
}

NumberDisplayDefaults GetNumberDisplayDefaults()
{
    return s_Hooks.defaults ? s_Hooks.defaults() : NumberDisplayDefaults();
}

bool IsFeetAndInchesDisplay()
{
    return s_Hooks.isFeetAndInchesDisplay && s_Hooks.isFeetAndInchesDisplay();
}
