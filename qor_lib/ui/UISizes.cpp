#include "ui/UISizes.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <cmath>
#include <cwctype>
#include <limits>

namespace
{
float (*s_FontSizeReader)() = nullptr;
} // namespace

void SetUIFontSizeReader(float (*reader)())
{
    s_FontSizeReader = reader;
}

int GetDPI()
{
    return 96;
}

float GetDeviceScaleFactor()
{
    return qApp ? static_cast<float>(qApp->devicePixelRatio()) : 1.0f;
}

float GetDefaultFontSize()
{
    return 12;
}

float GetUIFontSizeInPixels()
{
    const float points = s_FontSizeReader ? s_FontSizeReader() : GetDefaultFontSize();
    return std::nearbyint(points * static_cast<float>(GetDPI()) / 72.0f);
}

float ConvertEmsToPixels(int& value)
{
    const float pixels = GetUIFontSizeInPixels() * static_cast<float>(value);
    value = static_cast<int>(std::lround(pixels));
    return pixels;
}

bool ParseDefaultSize(const std::wstring& text, int& value)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::iswspace(text[begin]))
        ++begin;
    while (end > begin && std::iswspace(text[end - 1]))
        --end;
    std::wstring number = text.substr(begin, end - begin);
    const bool ems = number.size() >= 3 && std::towlower(number[number.size() - 2]) == L'e' &&
                     std::towlower(number.back()) == L'm';
    if (ems)
        number.resize(number.size() - 2);
    if (number.empty())
        return false;
    long long parsed = 0;
    for (wchar_t c : number)
    {
        if (c < L'0' || c > L'9')
            return false;
        parsed = parsed * 10 + (c - L'0');
        if (parsed > std::numeric_limits<int>::max())
            return false;
    }
    value = static_cast<int>(parsed);
    if (ems)
        ConvertEmsToPixels(value);
    return true;
}

bool IsFontAvailable(const std::wstring& name)
{
    // The font database needs a GUI application (a command processor or a test may run a core one).
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QString wanted = QString::fromStdWString(name);
    for (const QString& family : QFontDatabase().families())
        if (family.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
