#pragma once

// The option strings that scripts hand to save, export and clipboard-drawing commands:
// "key=value;key=value". Empty entries are ignored; an entry counts only when splitting it at "=" and
// dropping empty parts leaves exactly a key and a value (so "a==b" is a=b, while "=b", "a=", "a" and
// "a=b=c" are ignored). Keys are case-sensitive, nothing is trimmed, the last entry of a key wins. The keys
// belong to the writers that read them.

#include <map>
#include <string>
#include <vector>

class SaveOptionsParser
{
public:
    explicit SaveOptionsParser(const std::wstring& options);

    // Each GetValue leaves `value` as the caller set it when the key is absent or its value does not read
    // as the asked type.
    void GetValue(const std::wstring& key, std::wstring& value) const;
    // The settings store's boolean words ("y", "yes", "1", "true", "n", "no", "0", "false", ...).
    void GetValue(const std::wstring& key, bool& value) const;
    // A decimal number, surrounding white space allowed.
    void GetValue(const std::wstring& key, double& value) const;
    // An unsigned decimal integer, surrounding white space allowed.
    void GetValue(const std::wstring& key, unsigned int& value) const;
    // "r,g,b" as red * 65536 + green * 256 + blue, each part limited to 255.
    void GetRGBValue(const std::wstring& key, unsigned int& rgb) const;

    const std::map<std::wstring, std::wstring>& GetMap() const { return m_Options; }

private:
    std::map<std::wstring, std::wstring> m_Options;
};

// The key's value split at "," (empty parts dropped), each part an unsigned decimal integer with nothing
// else in it. False, leaving `values` alone, when the key is absent, its value empty or any part unreadable.
bool GetCommaDelimitedValue(const std::map<std::wstring, std::wstring>& options, const std::wstring& key,
                            std::vector<unsigned int>& values);
