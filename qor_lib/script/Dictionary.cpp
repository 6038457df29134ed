#include "script/Dictionary.h"

DictionaryObject::DictionaryObject()
{
    m_Values.max_load_factor(1.0f);
}

void DictionaryObject::AddProperty(const std::wstring& name, const QorVariant& value)
{
    m_Values[LowerCaseScriptName(name)] = value;
}

void DictionaryObject::RemoveProperty(const std::wstring& name)
{
    m_Values.erase(LowerCaseScriptName(name));
}

bool DictionaryObject::HasProperty(const std::wstring& name)
{
    return m_Values.count(LowerCaseScriptName(name)) != 0;
}

bool DictionaryObject::GetProperty(const std::wstring& name, QorVariant& out)
{
    const auto found = m_Values.find(LowerCaseScriptName(name));
    if (found == m_Values.end())
        return false;
    out = found->second;
    return true;
}

bool DictionaryObject::PutProperty(const std::wstring& name, QorVariant& value)
{
    AddProperty(name, value);
    return true;
}
