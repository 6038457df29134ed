/*
 * Turns numbers and lengths into display text. Text is first built with '.' and then localized
 * through g_DecimalPoint, which is kept in step with the user's locale at load and whenever that
 * locale is replaced. FormatCoordinate picks between plain decimals and feet and inches by the
 * display hook, and negative precisions take their defaults from the same hooks.
 */
#include "runtime/NumberText.h"

#include "runtime/NumberDisplay.h"
#include "runtime/StringUtils.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>

wchar_t g_DecimalPoint = L'.';

namespace
{

// A function-local static, so the locale exists as soon as GetIt's constructor asks for it during
// static initialization.
QLocale& UserLocale()
{
    static QLocale locale = QLocale::system();
    return locale;
}

void SetDecimalPointFrom(const QLocale& locale)
{
    g_DecimalPoint = L'.';
    const QString separator = locale.decimalPoint();
    // Only the first UTF-16 unit of the separator is kept; an empty separator leaves '.'.
    if (!separator.isEmpty())
        g_DecimalPoint = separator.at(0).unicode();
}

GetDecimalPointCharacter GetIt;

// A whole number written in decimal, without a separator and whatever its size.
std::wstring FormatWholeNumber(double value)
{
    return QString::number(value, 'f', 0).toStdWString();
}

} // namespace

// Entries are in lowest terms because FormatFeetInches compares them with a reduced fraction.
// ParseLengthPart searches the same table when reading and adds `value`.
const std::array<FractionChar, 7> FractionCharData{{
    {L'\u00BC', 1, 4, 0.25},
    {L'\u00BD', 1, 2, 0.5},
    {L'\u00BE', 3, 4, 0.75},
    {L'\u215B', 1, 8, 0.125},
    {L'\u215C', 3, 8, 0.375},
    {L'\u215D', 5, 8, 0.625},
    {L'\u215E', 7, 8, 0.875},
}};

GetDecimalPointCharacter::GetDecimalPointCharacter()
{
    SetDecimalPointFrom(UserLocale());
}

const QLocale& GetUserNumberLocale()
{
    return UserLocale();
}

void SetUserNumberLocale(const QLocale& locale)
{
    UserLocale() = locale;
    SetDecimalPointFrom(locale);
}

void LocalizeDecimalPoint(std::wstring& text)
{
    if (g_DecimalPoint != L'.')
        std::replace(text.begin(), text.end(), L'.', g_DecimalPoint);
}

std::wstring FormatNumber(double value, int decimals, const bool* showTrailingZeros)
{
    const NumberDisplayDefaults defaults = GetNumberDisplayDefaults();
    if (decimals < 0)
        decimals = defaults.decimals;
    const bool showZeros = showTrailingZeros ? *showTrailingZeros : defaults.showTrailingZeros;

    std::wstring text = QString::number(value, 'f', std::max(decimals, 0)).toStdWString();
    // Without the test for decimals, stripping zeros would turn "100" into "1". With two decimals
    // 3 becomes "3.00", then "3.", and the next step drops the point.
    if (decimals > 0 && !showZeros)
    {
        const size_t last = text.find_last_not_of(L'0');
        text.erase(last == std::wstring::npos ? 0 : last + 1);
    }
    if (!text.empty() && (text.back() == L'.' || text.back() == L','))
        text.pop_back();
    LocalizeDecimalPoint(text);
    // -0.001 at two decimals has been cut from "-0.00" to "-0" by now.
    if (text == L"-0")
        text = L"0";
    return text;
}

std::wstring FormatFeetInches(double value, UnitSystem_Type units, int precision)
{
    if (precision < 0)
        precision = GetNumberDisplayDefaults().fractionalPrecision;
    // Keeps the shift below within 0 to 31; a precision of 32 becomes 0, whole inches.
    precision %= 32;
    const int64_t denominator = int64_t(1) << precision;

    double inches = value * GetUnitSystemChangeScaleFactor(units, UnitSystem_Inches);
    inches = SnapValue(inches, 1.0 / static_cast<double>(denominator));
    // A value a hair under a whole inch would otherwise truncate to the inch below, leaving a
    // fraction that rounds to 1/1.
    if (std::abs(inches - std::round(inches)) < 1e-8)
        inches = std::round(inches);
    const double whole = std::trunc(inches);
    const double fraction = inches - whole;

    std::wstring text;
    double remaining = whole;
    if (std::abs(whole) >= 12)
    {
        text += FormatWholeNumber(std::trunc(whole / 12));
        text += c_FootSign;
        text += L' ';
        // The feet already carry the minus sign, so the inches after them are written without one:
        // -66 gives -5' 6".
        remaining = std::abs(std::fmod(whole, 12.0));
    }
    if (remaining != 0)
        text += FormatWholeNumber(remaining);

    const int64_t numerator =
        precision == 0 ? 0 : std::llround(std::abs(fraction) * static_cast<double>(denominator));
    if (numerator != 0)
    {
        // A whole part of zero prints no sign, so -0.5 gets its minus here.
        if (whole == 0 && fraction < 0)
            text += L'-';
        // 66.5 inches at precision 3 gives numerator 4 of 8, reduced to 1/2 and written as 5' 6½".
        // 5.1875 at precision 4 gives 3/16, which has no character, hence 5-3/16".
        const int64_t divisor = std::gcd(numerator, denominator);
        const int64_t reducedNumerator = numerator / divisor;
        const int64_t reducedDenominator = denominator / divisor;
        const auto special = std::find_if(FractionCharData.begin(), FractionCharData.end(),
                                          [&](const FractionChar& entry) {
                                              return entry.numerator == reducedNumerator &&
                                                     entry.denominator == reducedDenominator;
                                          });
        if (special != FractionCharData.end())
        {
            text += special->character;
        }
        else
        {
            if (remaining != 0)
                text += L'-';
            text += std::to_wstring(reducedNumerator) + L'/' + std::to_wstring(reducedDenominator);
        }
    }
    else if (remaining == 0)
    {
        text += L'0';
    }
    text += c_InchSign;
    return text;
}

std::wstring FormatCoordinate(double value, int decimals)
{
    if (IsFeetAndInchesDisplay())
        return FormatFeetInches(value, GetDocumentUnitSystem(), decimals);
    return FormatNumber(value, decimals, nullptr);
}
