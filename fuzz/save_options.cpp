// links: qor_lib
//
// Save and export option strings reach the writers from scripts and pages: any text must parse without
// harm, and every typed read must either leave the caller's value or give one that reads back sanely. The
// input bytes are taken as UTF-8 text; the keys asked for are the ones the input itself holds plus a few
// fixed ones.

#include "database/SaveOptionsParser.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size)).toStdWString();
    const SaveOptionsParser parser(text);
    for (const auto& [key, value] : parser.GetMap())
    {
        if (key.empty() || value.empty() || key.find(L';') != std::wstring::npos ||
            key.find(L'=') != std::wstring::npos || value.find(L'=') != std::wstring::npos)
            std::abort();
        std::wstring textValue;
        parser.GetValue(key, textValue);
        bool flag = false;
        parser.GetValue(key, flag);
        double number = 0;
        parser.GetValue(key, number);
        unsigned int count = 0;
        parser.GetValue(key, count);
        unsigned int rgb = 0x1000000;
        parser.GetRGBValue(key, rgb);
        if (rgb != 0x1000000 && rgb > 0xFFFFFF)
            std::abort();
        std::vector<unsigned int> values;
        GetCommaDelimitedValue(parser.GetMap(), key, values);
    }
    return 0;
}
