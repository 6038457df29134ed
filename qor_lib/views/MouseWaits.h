#pragma once

// How one nested mouse wait of a viewport ended (Viewport::WaitForMouseEvent).

#include <cstdint>

enum MouseWait_Type : int32_t
{
    MouseWait_LButtonDown = 0,
    MouseWait_LButtonUp = 1,
    MouseWait_MButtonDown = 2,
    MouseWait_MButtonUp = 3,
    MouseWait_RButtonDown = 4,
    MouseWait_RButtonUp = 5,
    MouseWait_Move = 6,
    // Escape, the application became inactive, or nobody holds the mouse grab any more.
    MouseWait_Cancelled = 7,
    // The timer given to the wait fired.
    MouseWait_Timer = 8,
};
