#include "database/SaveOptionsParser.h"

#include "runtime/IniFormat.h"

#include <boost/algorithm/string/trim.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cwchar>

namespace
{
// The non-empty pieces of `text` between separators.
std::vector<std::wstring> SplitDroppingEmpty(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find(separator, start);
        if (end == std::wstring::npos)
            end = text.size();
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The whole text as an unsigned decimal integer, nothing else in it.
bool ParseUnsignedExact(const std::wstring& text, unsigned int& out)
{
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
        return false;
    unsigned long long value = 0;
    for (wchar_t c : text)
    {
        value = value * 10 + static_cast<unsigned>(c - L'0');
        if (value > UINT_MAX)
            return false;
    }
    out = static_cast<unsigned int>(value);
    return true;
}

bool ParseDouble(const std::wstring& text, double& out)
{
    if (text.empty())
        return false;
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    errno = 0;
    const double value = std::wcstod(begin, &end);
    if (end != begin + text.size() || errno == ERANGE || !std::isfinite(value))
        return false;
    out = value;
    return true;
}
} // namespace

SaveOptionsParser::SaveOptionsParser(const std::wstring& options)
{
    for (const std::wstring& entry : SplitDroppingEmpty(options, L';'))
    {
        const std::vector<std::wstring> parts = SplitDroppingEmpty(entry, L'=');
        if (parts.size() == 2)
            m_Options[parts[0]] = parts[1];
    }
}

void SaveOptionsParser::GetValue(const std::wstring& key, std::wstring& value) const
{
    if (auto it = m_Options.find(key); it != m_Options.end())
        value = it->second;
}

void SaveOptionsParser::GetValue(const std::wstring& key, bool& value) const
{
    bool parsed = false;
    if (auto it = m_Options.find(key); it != m_Options.end() && IsIniBoolValue(it->second, parsed))
        value = parsed;
}

void SaveOptionsParser::GetValue(const std::wstring& key, double& value) const
{
    double parsed = 0;
    if (auto it = m_Options.find(key);
        it != m_Options.end() && ParseDouble(boost::algorithm::trim_copy(it->second), parsed))
        value = parsed;
}

void SaveOptionsParser::GetValue(const std::wstring& key, unsigned int& value) const
{
    unsigned int parsed = 0;
    if (auto it = m_Options.find(key);
        it != m_Options.end() && ParseUnsignedExact(boost::algorithm::trim_copy(it->second), parsed))
        value = parsed;
}

void SaveOptionsParser::GetRGBValue(const std::wstring& key, unsigned int& rgb) const
{
    std::vector<unsigned int> parts;
    if (!GetCommaDelimitedValue(m_Options, key, parts) || parts.size() != 3)
        return;
    rgb = std::min(parts[0], 255u) * 65536 + std::min(parts[1], 255u) * 256 + std::min(parts[2], 255u);
}

bool GetCommaDelimitedValue(const std::map<std::wstring, std::wstring>& options, const std::wstring& key,
                            std::vector<unsigned int>& values)
{
    auto it = options.find(key);
    if (it == options.end() || it->second.empty())
        return false;
    std::vector<unsigned int> parsed;
    for (const std::wstring& part : SplitDroppingEmpty(it->second, L','))
    {
        unsigned int number = 0;
        if (!ParseUnsignedExact(part, number))
            return false;
        parsed.push_back(number);
    }
    values = std::move(parsed);
    return true;
}
