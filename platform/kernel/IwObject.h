#pragma once

#include "platform/kernel/IwBase.h"

class IwContext;

// The base of every kernel object. An object belongs to one context, whose
// thread alone may use it; hand-over between threads rewrites the context.
class IwObject
{
public:
    explicit IwObject(IwContext& context);
    IwObject(const IwObject&) = delete;
    IwObject& operator=(const IwObject&) = delete;
    virtual ~IwObject();

    // The object's context; null only after the context ended before the
    // object was handed over.
    IwContext* GetContext() const { return m_context; }
    void SetContext(IwContext& context) { m_context = &context; }

    // Position in the context's tracking table, -1 when not tracked.
    long GetTrackIndex() const { return m_trackIndex; }
    void SetTrackIndex(long index) { m_trackIndex = index; }
    // Called by a context that ends while still tracking the object.
    void DetachFromContext();

    virtual long GetType() const { return IW_TYPE_OBJECT; }
    virtual bool IsKindOf(long type) const { return type == IW_TYPE_OBJECT; }

    // Drops data the object caches for speed; called when it changes thread.
    virtual void DropCaches() {}

private:
    IwContext* m_context;
    long m_trackIndex = -1;
};
