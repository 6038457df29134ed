/*
 * Keeps one map from tag name to constructor, which registrations fill and CreateElement searches,
 * both through TagKey so that their keys agree.
 */
#include "ui/ElementRegistry.h"

#include "ui/WebKitControl.h"

#include <QString>

#include <unordered_map>

namespace
{

// Made on first use, so that registrations from static initialisers work in any order.
std::unordered_map<std::wstring, ElementConstructor>& GetElementConstructorMap()
{
    static std::unordered_map<std::wstring, ElementConstructor> s_ElementConstructorMap;
    return s_ElementConstructorMap;
}

std::wstring TagKey(const std::wstring& tag)
{
    return QString::fromStdWString(tag).toLower().toStdWString();
}

} // namespace

void RegisterElementConstructor(const wchar_t* tag, ElementConstructor constructor)
{
    // emplace leaves an existing entry alone: "qor:Button" and "QOR:BUTTON" share the key
    // "qor:button", and the first one registered counts.
    if (tag && constructor)
        GetElementConstructorMap().emplace(TagKey(tag), constructor);
}

CRefPtr<WebKitControl> CreateElement(const std::wstring& tag)
{
    const auto& map = GetElementConstructorMap();
    const auto found = map.find(TagKey(tag));
    WebKitControl* element = found != map.end() ? found->second() : nullptr;
    return CRefPtr<WebKitControl>(element ? element : new WebKitControl);
}
