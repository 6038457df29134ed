#include "script/Scriptable.h"

#include "script/MethodArgs.h"
#include "script/Variant.h"

std::recursive_mutex g_ScriptableFuncDataMutex;

const QorScriptable::FuncData QorScriptable::s_EmptyFuncData;

QorScriptable::FuncData::FuncData()
{
    getters.max_load_factor(1.0f);
    names.max_load_factor(1.0f);
    setters.max_load_factor(1.0f);
    methods.max_load_factor(1.0f);
}

void QorScriptable::FuncData::Clear()
{
    getters.clear();
    setters.clear();
    methods.clear();
    names.clear();
}

void QorScriptable::FuncData::InsertFrom(const FuncData& base)
{
    getters.insert(base.getters.begin(), base.getters.end());
    setters.insert(base.setters.begin(), base.setters.end());
    methods.insert(base.methods.begin(), base.methods.end());
    names.insert(base.names.begin(), base.names.end());
}

std::wstring LowerCaseScriptName(std::wstring_view name)
{
    std::wstring lower(name);
    for (wchar_t& c : lower)
    {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return lower;
}

bool IsIndex(const std::wstring& name, uint32_t& index)
{
    if (name.empty())
        return false;
    uint64_t value = 0;
    for (wchar_t c : name)
    {
        if (c < L'0' || c > L'9')
            return false;
        value = value * 10 + static_cast<uint64_t>(c - L'0');
        if (value > UINT32_MAX)
            return false;
    }
    index = static_cast<uint32_t>(value);
    return true;
}

const QorScriptable::FuncData& QorScriptable::ScriptableGetFuncData()
{
    return s_EmptyFuncData;
}

bool QorScriptable::HasProperty(const std::wstring& name)
{
    const std::wstring key = LowerCaseScriptName(name);
    const FuncData& data = ScriptableGetFuncData();
    if (data.getters.count(key) || data.setters.count(key) || data.methods.count(key))
        return true;
    uint32_t index = 0;
    return IsIndex(name, index) && HasIndexedProperty(index);
}

bool QorScriptable::GetProperty(const std::wstring& name, QorVariant& out)
{
    const std::wstring key = LowerCaseScriptName(name);
    const FuncData& data = ScriptableGetFuncData();
    if (auto getter = data.getters.find(key); getter != data.getters.end())
    {
        out = (this->*getter->second)();
        return true;
    }
    if (auto method = data.methods.find(key); method != data.methods.end())
    {
        out = MakeFunctionObject(method->second);
        return true;
    }
    uint32_t index = 0;
    return IsIndex(name, index) && GetIndexedProperty(index, out);
}

bool QorScriptable::PutProperty(const std::wstring& name, QorVariant& value)
{
    const FuncData& data = ScriptableGetFuncData();
    if (auto setter = data.setters.find(LowerCaseScriptName(name)); setter != data.setters.end())
    {
        (this->*setter->second)(value);
        return true;
    }
    uint32_t index = 0;
    return IsIndex(name, index) && PutIndexedProperty(index, value);
}

bool QorScriptable::CallMethod(const std::wstring& name, size_t argc, const QorVariant* args,
                               QorVariant& result)
{
    const FuncData& data = ScriptableGetFuncData();
    auto method = data.methods.find(LowerCaseScriptName(name));
    if (method == data.methods.end())
        return false;
    ScriptCallDepthScope depth(*this);
    MethodArgs methodArgs(argc, args);
    result = (this->*method->second)(methodArgs);
    return true;
}

bool QorScriptable::HasIndexedProperty(uint32_t)
{
    return false;
}

bool QorScriptable::GetIndexedProperty(uint32_t, QorVariant&)
{
    return false;
}

bool QorScriptable::PutIndexedProperty(uint32_t, QorVariant&)
{
    return false;
}

QorVariant QorScriptable::CallFunctionObject(size_t, const QorVariant*)
{
    return QorVariant();
}

QorScriptable* QorScriptable::MakeFunctionObject(Method method)
{
    // A method read as a value: keeps its owner alive while it is referenced.
    class ScriptableFunctionObject : public QorScriptableBase
    {
    public:
        ScriptableFunctionObject(QorScriptable* owner, Method method) : m_Owner(owner), m_Method(method) {}

        QorVariant CallFunctionObject(size_t argc, const QorVariant* args) override
        {
            ScriptCallDepthScope depth(*this);
            MethodArgs methodArgs(argc, args);
            return (m_Owner.Get()->*m_Method)(methodArgs);
        }
        bool IsCallable() override { return true; }

    private:
        CRefPtr<QorScriptable> m_Owner;
        Method m_Method;
    };
    return new ScriptableFunctionObject(this, method);
}
