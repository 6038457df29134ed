#include "runtime/AddPoint.h"

#include "runtime/Thread.h"

#include <atomic>

namespace
{

std::atomic<AddPointHandler> s_Handler{nullptr};

} // namespace

void SetAddPointHandler(AddPointHandler handler)
{
    s_Handler.store(handler);
}

extern "C" bool AddPoint(const BasePoint3D<double>& position)
{
    const AddPointHandler handler = s_Handler.load();
    if (!handler)
    {
        return false;
    }
    if (IsMainThread())
    {
        handler(position);
        return true;
    }
    // The document belongs to the main thread.
    return RunOnMainThreadImpl(false, handler, position);
}
