/*
 * Enters an object in its context's tracking table while tracking is on, and removes it at
 * destruction unless it was detached.
 */
#include "platform/kernel/IwObject.h"

#include "platform/kernel/IwContext.h"

IwObject::IwObject(IwContext& context) : m_context(&context)
{
    if (context.IsTrackingIwObjects())
        context.AddTrackedIwObject(this);
}

IwObject::~IwObject()
{
    if (m_trackIndex >= 0 && m_context)
        m_context->RemoveTrackedIwObject(this);
}

void IwObject::DetachFromContext()
{
    m_context = nullptr;
    m_trackIndex = -1;
}
