#pragma once

// The clock that the interface's time rules read (the calculating dialog's
// second, the menu that does not reopen within 499 ms of closing): the tick
// count, unless a test installs its own.

#include <cstdint>

uint64_t GetUIClock();
// Null gives the tick count back.
void SetUIClock(uint64_t (*clock)());
