#pragma once

// A property bag: named values that native code builds for scripts.  Names can be any text and
// match without regard to the case of ASCII letters; a name made of digits is an ordinary name.

#include "script/Scriptable.h"
#include "script/Variant.h"

#include <string>
#include <unordered_map>
#include <vector>

class DictionaryObject : public QorScriptableBase
{
public:
    DictionaryObject();

    // Stores a copy under the name, replacing any value there.
    void AddProperty(const std::wstring& name, const QorVariant& value);
    void RemoveProperty(const std::wstring& name);
    // The names as first added, for listings that show names (pages build their view of the bag from them).
    std::vector<std::wstring> GetPropertyNames() const;

    bool HasProperty(const std::wstring& name) override;
    // False, reported as not handled, for a name that is not stored.
    bool GetProperty(const std::wstring& name, QorVariant& out) override;
    // Scripts may add names.
    bool PutProperty(const std::wstring& name, QorVariant& value) override;

private:
    std::unordered_map<std::wstring, QorVariant> m_Values;
    std::unordered_map<std::wstring, std::wstring> m_Names;
};
