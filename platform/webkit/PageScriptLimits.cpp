#include "platform/webkit/PageScriptLimits.h"

#include <QByteArray>
#include <QtGlobal>

#include <pthread.h>

#include <algorithm>
#include <cstddef>

namespace
{

// Longer than any page work a user would wait for, short enough that a page
// stuck in a loop gives the program back.
constexpr int c_DefaultTimeLimit = 10000;
// The engine's own stack budget per thread; our entries stop well before it.
constexpr size_t c_EngineStackBudget = 4u << 20;
constexpr size_t c_Reserve = 1u << 20;

const char* const c_WatchdogVariable = "JSC_watchdog";

// The engine reads its watchdog setting from the environment when it starts;
// the default goes in before anything can start it.
[[maybe_unused]] const bool s_DefaultInstalled = []
{
    if (!qEnvironmentVariableIsSet(c_WatchdogVariable))
        qputenv(c_WatchdogVariable, QByteArray::number(c_DefaultTimeLimit));
    return true;
}();

// The stack bounds of the calling thread: its highest address and its size.
struct StackBounds
{
    const char* top = nullptr;
    size_t size = 0;
};

StackBounds CurrentStackBounds()
{
    StackBounds bounds;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return bounds;
    void* low = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attributes, &low, &size) == 0)
    {
        bounds.top = static_cast<const char*>(low) + size;
        bounds.size = size;
    }
    pthread_attr_destroy(&attributes);
    return bounds;
}

} // namespace

int GetPageScriptTimeLimit()
{
    bool ok = false;
    const int limit = qEnvironmentVariableIntValue(c_WatchdogVariable, &ok);
    return ok && limit > 0 ? limit : 0;
}

void SetPageScriptTimeLimit(int milliseconds)
{
    qputenv(c_WatchdogVariable, QByteArray::number(std::max(milliseconds, 1)));
}

bool PageStackNearlyExhausted()
{
    // Pages live on the main thread: its bounds are read once.
    static const StackBounds bounds = CurrentStackBounds();
    if (!bounds.top)
        return false;
    const char here = 0;
    const size_t used = static_cast<size_t>(bounds.top - &here);
    const size_t budget = std::min(c_EngineStackBudget, bounds.size);
    return used + c_Reserve > budget;
}
