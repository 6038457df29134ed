#pragma once

// Numbers and lengths as the user sees them: a chosen number of decimals with the user's decimal
// separator, and lengths in feet and inches with fractions of an inch.

#include "runtime/Units.h"

#include <array>
#include <string>

class QLocale;

// The user's decimal separator, read from the system locale when the library loads.
extern wchar_t g_DecimalPoint;

// Sets g_DecimalPoint from the user's locale; its one static instance runs at library load.
class GetDecimalPointCharacter
{
public:
    GetDecimalPointCharacter();
};

// The locale in which typed numbers are read first.
const QLocale& GetUserNumberLocale();
// Replaces the user's number locale together with g_DecimalPoint.  Start-up keeps the system's;
// tests pin a locale with a known separator.
void SetUserNumberLocale(const QLocale& locale);

// Inch fractions that have a character of their own, in search order.
struct FractionChar
{
    wchar_t character;
    int numerator;
    int denominator;
    double value;
};
extern const std::array<FractionChar, 7> FractionCharData;

inline constexpr wchar_t c_FootSign = L'\'';
inline constexpr wchar_t c_InchSign = L'"';

// Fixed notation with `decimals` decimals (negative: the interface default), trailing zeros removed
// unless asked for (null: the interface default), never "-0".
std::wstring FormatNumber(double value, int decimals, const bool* showTrailingZeros);
// A length given in `units` as feet and inches, snapped to 1/2^precision inch (negative: the
// interface default): 5' 6½" or 5-3/16".
std::wstring FormatFeetInches(double value, UnitSystem_Type units, int precision);
// A coordinate or distance in the document's display: feet and inches when the document shows them
// (with `decimals` as the fraction precision), else FormatNumber.
std::wstring FormatCoordinate(double value, int decimals);
// Replaces every '.' by the user's decimal separator.
void LocalizeDecimalPoint(std::wstring& text);
