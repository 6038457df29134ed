#include "script/EngineCalls.h"

#include "script/NativeThrow.h"
#include "script/ValueConversion.h"

#include <new>

void EngineArguments::Convert(JSContextRef context, const JSValueRef values[])
{
    if (m_Count > c_InlineCount)
    {
        m_Heap = std::make_unique<QorVariant[]>(m_Count);
        m_Args = m_Heap.get();
    }
    else
    {
        m_Args = reinterpret_cast<QorVariant*>(m_Inline);
        for (size_t i = 0; i < m_Count; ++i)
            new (&m_Args[i]) QorVariant();
    }
    for (size_t i = 0; i < m_Count; ++i)
        ConvertToVariant(context, values[i], m_Args[i]);
}

void EngineArguments::Destroy()
{
    if (m_Heap)
        return;
    for (size_t i = 0; i < m_Count; ++i)
        m_Args[i].~QorVariant();
}

JSValueRef ReturnToEngine(JSContextRef context, const QorVariant& result, JSValueRef* exception)
{
    if (result.IsException())
    {
        ThrowNativeError(context, exception, result.GetText());
        return nullptr;
    }
    return ConvertFromVariant(context, result);
}
