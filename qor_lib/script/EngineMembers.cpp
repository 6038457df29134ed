#include "script/EngineMembers.h"

#include "script/Engine.h"
#include "script/EngineCalls.h"
#include "script/EngineStrings.h"
#include "script/EscapeStop.h"
#include "script/MethodArgs.h"
#include "script/NativeThrow.h"
#include "script/QorObjClass.h"
#include "script/ValueConversion.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>

namespace
{

enum class MemberKind
{
    Method,
    Getter,
    Setter,
};

struct MemberFunction
{
    MemberKind kind;
    std::wstring key;
    // The entry last found for this name, and the table it came from: most
    // calls of one name are made on objects of one class.
    const QorScriptable::FuncData* lastTable = nullptr;
    QorScriptable::Getter getter = nullptr;
    QorScriptable::Method method = nullptr;

    // Finds the entry in the object's table; false when the table lacks it.
    bool Resolve(const QorScriptable::FuncData& table)
    {
        if (&table == lastTable)
            return getter || method;
        lastTable = &table;
        getter = nullptr;
        method = nullptr;
        if (kind == MemberKind::Getter)
        {
            if (auto found = table.getters.find(key); found != table.getters.end())
                getter = found->second;
        }
        else if (kind == MemberKind::Method)
        {
            if (auto found = table.methods.find(key); found != table.methods.end())
                method = found->second;
        }
        return getter || method;
    }
};

// An immediate value, the same in every context.
JSValueRef Undefined(JSContextRef context)
{
    static const JSValueRef undefined = JSValueMakeUndefined(context);
    return undefined;
}

// The member each shared function stands for.  Plain engine functions are
// called faster than objects of a callable class, but carry no private data.
std::unordered_map<JSObjectRef, MemberFunction>& Members()
{
    static std::unordered_map<JSObjectRef, MemberFunction> members;
    return members;
}

// The member of a shared function; scripts call one member many times in a
// row, so the last one found is kept (map entries never move).
MemberFunction* FindMember(JSObjectRef function)
{
    static JSObjectRef lastFunction = nullptr;
    static MemberFunction* lastMember = nullptr;
    if (function != lastFunction)
    {
        auto found = Members().find(function);
        if (found == Members().end())
            return nullptr;
        lastFunction = function;
        lastMember = &found->second;
    }
    return lastMember;
}

// What a member gives back, passed to the engine; methods without a result
// are the most common calls and give undefined.
JSValueRef ResultToEngine(JSContextRef context, const QorVariant& result, JSValueRef* exception)
{
    if (result.IsUndefined())
        return Undefined(context);
    JSValueRef value = ReturnToEngine(context, result, exception);
    return value ? value : Undefined(context);
}

JSValueRef CallMethod(JSContextRef context, MemberFunction& member, QorScriptable& native,
                      size_t argumentCount, const JSValueRef arguments[], JSValueRef* exception)
{
    EngineArguments args(context, argumentCount, arguments);
    MethodArgs methodArgs(args.GetCount(), args.GetArgs());
    ScriptCallDepthScope depth(native);
    return ResultToEngine(context, (native.*member.method)(methodArgs), exception);
}

JSValueRef CallMember(JSContextRef context, JSObjectRef function, JSObjectRef thisObject,
                      size_t argumentCount, const JSValueRef arguments[], JSValueRef* exception)
{
    MemberFunction* member = FindMember(function);
    if (!member)
        return Undefined(context);
    if (member->kind == MemberKind::Method && ScriptInterrupted(context, exception))
        return Undefined(context);
    // A member read off its object and called on something else does nothing.
    const NativeMembers members = NativeMembersOf(thisObject);
    QorScriptable* native = members.object;
    if (!native)
        return Undefined(context);
    switch (member->kind)
    {
    case MemberKind::Method:
        if (!member->Resolve(*members.table))
            return Undefined(context);
        return CallMethod(context, *member, *native, argumentCount, arguments, exception);
    case MemberKind::Getter:
        if (!member->Resolve(*members.table))
            return Undefined(context);
        return ResultToEngine(context, (native->*member->getter)(), exception);
    case MemberKind::Setter:
    {
        // A write of undefined is not passed on.
        QorVariant value;
        if (argumentCount > 0 && ConvertToVariant(context, arguments[0], value) &&
            native->PutProperty(member->key, value) && value.IsException())
            ThrowNativeError(context, exception, value.GetText());
        return Undefined(context);
    }
    }
    return Undefined(context);
}

// Members and prototypes belong to no script's context: they outlive every run
// of their VM.  Scripts run on the main thread only; like the class tables,
// they live until the library unloads.
JSGlobalContextRef MemberContext(JSContextGroupRef group)
{
    static std::map<JSContextGroupRef, JSGlobalContextRef> contexts;
    JSGlobalContextRef& context = contexts[group];
    if (!context)
        context = JSGlobalContextCreateInGroup(group, nullptr);
    return context;
}

JSObjectRef MemberFunctionFor(JSContextGroupRef group, MemberKind kind, const std::wstring& key)
{
    static std::map<std::tuple<JSContextGroupRef, MemberKind, std::wstring>, JSObjectRef> functions;
    JSObjectRef& function = functions[{group, kind, key}];
    if (!function)
    {
        JSContextRef context = MemberContext(group);
        JSStringHolder name(key);
        function = JSObjectMakeFunctionWithCallback(context, name.Get(), &CallMember);
        JSValueProtect(context, function);
        Members().emplace(function, MemberFunction{kind, key});
    }
    return function;
}

void DefineAccessor(JSContextRef context, JSObjectRef prototype, const std::wstring& name, JSObjectRef getter,
                    JSObjectRef setter)
{
    JSObjectRef define = [context]
    {
        JSStringHolder body(std::wstring(
            L"Object.defineProperty(o, n, {get: g || undefined, set: s || undefined, configurable: true});"));
        JSStringHolder params[] = {JSStringHolder(std::wstring(L"o")), JSStringHolder(std::wstring(L"n")),
                                   JSStringHolder(std::wstring(L"g")), JSStringHolder(std::wstring(L"s"))};
        const JSStringRef names[] = {params[0].Get(), params[1].Get(), params[2].Get(), params[3].Get()};
        return JSObjectMakeFunction(context, nullptr, 4, names, body.Get(), nullptr, 1, nullptr);
    }();
    JSStringHolder text(name);
    const JSValueRef args[] = {prototype, JSValueMakeString(context, text.Get()),
                               getter ? JSValueRef(getter) : JSValueMakeNull(context),
                               setter ? JSValueRef(setter) : JSValueMakeNull(context)};
    JSObjectCallAsFunction(context, define, nullptr, 4, args, nullptr);
}

JSObjectRef BuildPrototype(JSContextGroupRef group, const QorScriptable::FuncData& data)
{
    JSContextRef context = MemberContext(group);
    JSObjectRef prototype = JSObjectMake(context, nullptr, nullptr);
    JSValueProtect(context, prototype);
    for (const auto& [key, declared] : data.names)
    {
        const bool getter = data.getters.count(key) != 0;
        const bool setter = data.setters.count(key) != 0;
        for (const std::wstring& spelling : MemberNameSpellings(declared))
        {
            if (getter || setter)
            {
                DefineAccessor(context, prototype, spelling,
                               getter ? MemberFunctionFor(group, MemberKind::Getter, key) : nullptr,
                               setter ? MemberFunctionFor(group, MemberKind::Setter, key) : nullptr);
            }
            else
            {
                JSStringHolder name(spelling);
                JSObjectSetProperty(context, prototype, name.Get(), GetMethodFunction(context, key),
                                    kJSPropertyAttributeDontEnum, nullptr);
            }
        }
    }
    return prototype;
}

} // namespace

std::vector<std::wstring> MemberNameSpellings(const std::wstring& declared)
{
    std::wstring lower = LowerCaseScriptName(declared);
    std::wstring upper = declared;
    for (wchar_t& c : upper)
    {
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    std::wstring flipped = declared;
    if (!flipped.empty())
        flipped[0] = flipped[0] == lower[0] ? upper[0] : lower[0];
    std::vector<std::wstring> spellings{declared, lower, upper, flipped};
    std::sort(spellings.begin(), spellings.end());
    spellings.erase(std::unique(spellings.begin(), spellings.end()), spellings.end());
    return spellings;
}

JSObjectRef GetMethodFunction(JSContextRef context, const std::wstring& key)
{
    return MemberFunctionFor(JSContextGetGroup(context), MemberKind::Method, key);
}

JSObjectRef GetClassPrototype(JSContextRef context, const QorScriptable::FuncData& data)
{
    static std::map<std::pair<JSContextGroupRef, const QorScriptable::FuncData*>, JSObjectRef> prototypes;
    const JSContextGroupRef group = JSContextGetGroup(context);
    JSObjectRef& prototype = prototypes[{group, &data}];
    if (!prototype)
        prototype = BuildPrototype(group, data);
    return prototype;
}
