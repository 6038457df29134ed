#pragma once

// The engine's execution time limit of a context group.  The engine exports it; its declaring
// header is not installed.

#include <JavaScriptCore/JavaScript.h>

extern "C"
{
    // Asked once the scripts of the group have run `limit` seconds; true stops them.  A null
    // callback stops them at once.
    typedef bool (*JSShouldTerminateCallback)(JSContextRef context, void* data);
    void JSContextGroupSetExecutionTimeLimit(JSContextGroupRef group, double limit,
                                             JSShouldTerminateCallback callback, void* data);
}
