#include "script/EngineCalls.h"

#include "script/NativeThrow.h"
#include "script/ValueConversion.h"

EngineArguments::EngineArguments(JSContextRef context, size_t count, const JSValueRef values[])
    : m_Count(count)
{
    QorVariant* args = m_Inline.data();
    if (count > m_Inline.size())
    {
        m_Heap = std::make_unique<QorVariant[]>(count);
        args = m_Heap.get();
    }
    for (size_t i = 0; i < count; ++i)
        ConvertToVariant(context, values[i], args[i]);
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
