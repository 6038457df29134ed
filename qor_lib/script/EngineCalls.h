#pragma once

#include "script/Variant.h"

#include <JavaScriptCore/JavaScript.h>

#include <memory>

// The arguments of one call from a script into native code, converted to
// variants (an undefined argument stays undefined).  Short lists live on the
// stack: calls are frequent and most take few arguments.
class EngineArguments
{
public:
    // Calls without arguments, the most common ones, cost nothing here.
    EngineArguments(JSContextRef context, size_t count, const JSValueRef values[]) : m_Count(count)
    {
        if (count)
            Convert(context, values);
    }
    ~EngineArguments()
    {
        if (m_Count)
            Destroy();
    }
    EngineArguments(const EngineArguments&) = delete;
    EngineArguments& operator=(const EngineArguments&) = delete;

    size_t GetCount() const { return m_Count; }
    const QorVariant* GetArgs() const { return m_Args; }

private:
    static constexpr size_t c_InlineCount = 6;

    void Convert(JSContextRef context, const JSValueRef values[]);
    void Destroy();

    size_t m_Count;
    QorVariant* m_Args = nullptr;
    // Only the variants of the arguments given are made.
    alignas(QorVariant) unsigned char m_Inline[c_InlineCount * sizeof(QorVariant)];
    std::unique_ptr<QorVariant[]> m_Heap;
};

// The value a native call or read gives back to the engine: an exception value
// is thrown in the script (the slot then holds it) and gives no value.
JSValueRef ReturnToEngine(JSContextRef context, const QorVariant& result, JSValueRef* exception);
