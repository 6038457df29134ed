#include "script/NativeThrow.h"

#include "script/EngineStrings.h"
#include "script/Script.h"

#include <optional>

namespace
{

// Scripts run on the main thread only.
std::optional<ScriptErrorInfo> s_LastNativeError;

} // namespace

void ThrowNativeError(JSContextRef context, JSValueRef* exception, const std::wstring& text)
{
    if (!exception)
        return;
    // An error object made now takes its place from the script statement being run.
    JSObjectRef place = JSObjectMakeError(context, 0, nullptr, nullptr);
    ScriptErrorInfo info = GetScriptErrorInfo(context, place);
    info.message = text;
    s_LastNativeError = std::move(info);
    JSStringHolder string(text);
    *exception = JSValueMakeString(context, string.Get());
}

void FindNativeErrorPlace(const std::wstring& text, ScriptErrorInfo& info)
{
    if (!s_LastNativeError || s_LastNativeError->message != text)
        return;
    info.line = s_LastNativeError->line;
    info.source = s_LastNativeError->source;
}

void ForgetNativeError()
{
    s_LastNativeError.reset();
}
