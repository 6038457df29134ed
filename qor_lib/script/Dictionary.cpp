#include "script/Dictionary.h"

DictionaryObject::DictionaryObject()
{
    m_Values.max_load_factor(1.0f);
}

void DictionaryObject::AddProperty(const std::wstring& name, const QorVariant& value)
{
    const std::wstring key = LowerCaseScriptName(name);
    m_Values[key] = value;
    m_Names.emplace(key, name);
}

void DictionaryObject::RemoveProperty(const std::wstring& name)
{
    const std::wstring key = LowerCaseScriptName(name);
    m_Values.erase(key);
    m_Names.erase(key);
}

std::vector<std::wstring> DictionaryObject::GetPropertyNames() const
{
    std::vector<std::wstring> names;
    names.reserve(m_Names.size());
    for (const auto& [key, name] : m_Names)
        names.push_back(name);
    return names;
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
