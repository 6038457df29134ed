#include "ui/InterfaceSizes.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <cmath>
#include <cwctype>

namespace
{
double (*s_FontSizeSource)() = nullptr;
}

int GetDPI()
{
    return 96;
}

double GetDefaultFontSize()
{
    return 12;
}

void SetUIFontSizeSource(double (*fontSizeInPoints)())
{
    s_FontSizeSource = fontSizeInPoints;
}

double GetUIFontSizeInPoints()
{
    return s_FontSizeSource ? s_FontSizeSource() : GetDefaultFontSize();
}

float GetUIFontSizeInPixels()
{
    return static_cast<float>(std::nearbyint(GetUIFontSizeInPoints() * GetDPI() / 72.0));
}

float ConvertEmsToPixels(double& value)
{
    const float pixels = static_cast<float>(GetUIFontSizeInPixels() * value);
    value = std::nearbyint(pixels);
    return pixels;
}

bool ParseDefaultSize(const std::wstring& text, size_t& value)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::iswspace(text[first]))
        ++first;
    while (last > first && std::iswspace(text[last - 1]))
        --last;
    std::wstring number = text.substr(first, last - first);
    bool ems = false;
    if (number.size() >= 3 && std::towlower(number[number.size() - 2]) == L'e' &&
        std::towlower(number.back()) == L'm')
    {
        ems = true;
        number.resize(number.size() - 2);
    }
    if (number.empty() || number.size() > 18)
        return false;
    size_t parsed = 0;
    for (const wchar_t ch : number)
    {
        if (ch < L'0' || ch > L'9')
            return false;
        parsed = parsed * 10 + static_cast<size_t>(ch - L'0');
    }
    if (ems)
    {
        double pixels = static_cast<double>(parsed);
        ConvertEmsToPixels(pixels);
        parsed = static_cast<size_t>(pixels);
    }
    value = parsed;
    return true;
}

float GetDeviceScaleFactor()
{
    return qApp ? static_cast<float>(qApp->devicePixelRatio()) : 1.0f;
}

bool IsFontAvailable(const std::wstring& name)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QString wanted = QString::fromStdWString(name);
    for (const QString& family : QFontDatabase().families())
        if (family.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
