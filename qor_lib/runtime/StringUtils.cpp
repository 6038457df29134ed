/*
 * Converts text between UTF-16, wide and narrow strings, and adds helpers for tokens, formatting,
 * HTML, the clipboard and rounding. The UTF conversions treat a wide character as one whole code
 * point; those towards UTF-32 share one decoder, while those towards UTF-16 pair a counting
 * function with a writing one, and both must keep the same rules. Narrow text goes through the C
 * library instead, under a cached locale that is made current on the calling thread for the length
 * of the conversion.
 */
#include "runtime/StringUtils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include <boost/format.hpp>

#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <mutex>
#include <utility>

namespace
{
constexpr uint32_t c_MaxCodePoint = 0x10FFFF;

bool IsHighSurrogate(uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(uint32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Walks UTF-16 units and hands each decoded code point to `sink`; unpaired high surrogates are dropped.
template <typename Sink> void DecodeUTF16(const uint16_t* units, size_t count, Sink sink)
{
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t unit = units[i];
        // A low surrogate without a high one before it also takes this branch and is passed on
        // unchanged.
        if (!IsHighSurrogate(unit))
        {
            sink(unit);
        }
        else if (i + 1 < count && IsLowSurrogate(units[i + 1]))
        {
            // For D83D DE00: 3D x 400 is F400, plus 200 is F600, plus 10000 gives the code point
            // 1F600 (all hexadecimal).
            sink((unit - 0xD800) * 0x400 + (units[i + 1] - 0xDC00) + 0x10000);
            ++i;
        }
    }
}

// The locales stay alive until exit: converters on other threads may hold them until then.
class LocaleCache
{
public:
    ~LocaleCache()
    {
        for (auto& entry : m_locales)
            freelocale(entry.second);
    }

    locale_t Get(QorCP_t codePage)
    {
        const bool utf8 = codePage == QorCP_UTF8;
        // Held over the look-up and the creation, so two threads cannot both make the same locale
        // and leave one of them outside the map, never freed.
        std::lock_guard<std::mutex> guard(m_mutex);
        // The key is only whether the page is UTF-8: all other code pages share one entry.
        auto found = m_locales.find(utf8);
        if (found != m_locales.end())
            return found->second;
        locale_t loc = newlocale(LC_ALL_MASK, utf8 ? "C.UTF-8" : "", locale_t(0));
        // The fallback is a copy because the destructor frees each entry, and the global locale
        // itself must not be freed.
        if (loc == locale_t(0))
            loc = duplocale(LC_GLOBAL_LOCALE);
        m_locales.emplace(utf8, loc);
        return loc;
    }

private:
    std::mutex m_mutex;
    std::map<bool, locale_t> m_locales;
};

LocaleCache& Locales()
{
    static LocaleCache cache;
    return cache;
}

// Makes a locale current on this thread for the lifetime of the object (glibc has no mbsrtowcs_l).
class ScopedThreadLocale
{
public:
    // uselocale returns the locale it replaces, which the destructor puts back; other threads are
    // not affected.
    explicit ScopedThreadLocale(locale_t loc) : m_previous(uselocale(loc)) {}
    ~ScopedThreadLocale() { uselocale(m_previous); }
    ScopedThreadLocale(const ScopedThreadLocale&) = delete;
    ScopedThreadLocale& operator=(const ScopedThreadLocale&) = delete;

private:
    locale_t m_previous;
};
} // namespace

size_t CountConvertToUTF16(const wchar_t* codePoints, size_t count)
{
    size_t units = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t cp = static_cast<uint32_t>(codePoints[i]);
        // Values above the last code point count as nothing, and so do negative ones, which the
        // cast turns into large numbers. The writer below drops the same values; if the two
        // differed, it could run past the buffer sized from this count.
        if (cp <= 0xFFFF)
            units += 1;
        else if (cp <= c_MaxCodePoint)
            units += 2;
    }
    return units;
}

// The caller provides the room: the counted number of units, or at most two for each code point.
// No terminator is written.
size_t ConvertToUTF16(const wchar_t* codePoints, size_t count, uint16_t* units)
{
    uint16_t* out = units;
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t cp = static_cast<uint32_t>(codePoints[i]);
        // Above FFFF a pair is written. For 1F600 the high half is 7D + D7C0 = D83D and the low
        // half 200 | DC00 = DE00; D7C0 is D800 less the 40 that the offset of 10000 amounts to
        // after the shift.
        if (cp <= 0xFFFF)
        {
            *out++ = static_cast<uint16_t>(cp);
        }
        else if (cp <= c_MaxCodePoint)
        {
            *out++ = static_cast<uint16_t>((cp >> 10) + 0xD7C0);
            *out++ = static_cast<uint16_t>((cp & 0x3FF) | 0xDC00);
        }
    }
    return static_cast<size_t>(out - units);
}

void ConvertToUTF16(const wchar_t* codePoints, size_t count, std::vector<uint16_t>& units)
{
    units.resize(CountConvertToUTF16(codePoints, count));
    ConvertToUTF16(codePoints, count, units.data());
}

void ConvertToUTF16(const std::wstring& text, std::vector<uint16_t>& units)
{
    ConvertToUTF16(text.data(), text.size(), units);
}

size_t CountConvertToUTF32(const uint16_t* units, size_t count)
{
    size_t codePoints = 0;
    DecodeUTF16(units, count, [&](uint32_t) { ++codePoints; });
    return codePoints;
}

// Needs room for at most as many wide characters as there are units; no terminator is written.
size_t ConvertToUTF32(const uint16_t* units, size_t count, wchar_t* codePoints)
{
    wchar_t* out = codePoints;
    DecodeUTF16(units, count, [&](uint32_t cp) { *out++ = static_cast<wchar_t>(cp); });
    return static_cast<size_t>(out - codePoints);
}

void ConvertToUTF32(const uint16_t* units, size_t count, std::vector<uint32_t>& codePoints)
{
    codePoints.clear();
    // An upper bound, since a code point takes at least one unit, so the loop does not reallocate.
    codePoints.reserve(count);
    DecodeUTF16(units, count, [&](uint32_t cp) { codePoints.push_back(cp); });
}

void ConvertToUTF32(const uint16_t* units, size_t count, std::wstring& text)
{
    text.clear();
    text.reserve(count);
    DecodeUTF16(units, count, [&](uint32_t cp) { text.push_back(static_cast<wchar_t>(cp)); });
}

void ConvertToUTF32(const std::vector<uint16_t>& units, std::wstring& text)
{
    ConvertToUTF32(units.data(), units.size(), text);
}

locale_t GetUnixLocale(QorCP_t codePage)
{
    return Locales().Get(codePage);
}

namespace
{
// Converts between narrow and wide text under the code page's locale with
// mbsrtowcs or wcsrtombs: a counting pass, then the conversion into the room
// the result allocates. Text that does not convert gives "".
template <typename From, typename To>
void ConvertUnderLocale(const From* text, QorCP_t codePage, QorConvertedText<To>& result,
                        size_t (*convert)(To*, const From**, size_t, std::mbstate_t*))
{
    // Has to cover both passes: under different locales the count and the conversion could
    // disagree.
    ScopedThreadLocale scoped(GetUnixLocale(codePage));
    const From* source = text;
    std::mbstate_t state{};
    // With a null target the function only counts, without the terminator, and returns -1 cast to
    // size_t for text it cannot convert.
    size_t count = convert(nullptr, &source, 0, &state);
    if (count == static_cast<size_t>(-1))
        count = 0;
    To* target = result.Allocate(count + 1);
    // The second pass starts again from the beginning of the text with a fresh shift state.
    source = text;
    state = std::mbstate_t{};
    if (count > 0)
        convert(target, &source, count, &state);
    // The conversion is limited to the counted elements and stops before the terminator, so it is
    // written here; with a count of 0 it is the whole result.
    target[count] = To{};
}
} // namespace

void QorCA2W::Init(const char* narrow, QorCP_t codePage)
{
    // Cleared first, so null input does not leave the previous text behind.
    Clear();
    if (narrow)
        ConvertUnderLocale(narrow, codePage, *this, &std::mbsrtowcs);
}

void QorCW2A::Init(const wchar_t* wide, QorCP_t codePage)
{
    Clear();
    if (wide)
        ConvertUnderLocale(wide, codePage, *this, &std::wcsrtombs);
}

// The tokenizer works on iterators into the text, so it is built over the member and not over the
// parameter, which ends with the constructor. This separator drops empty tokens: "a,,b" cut at ","
// gives "a" and "b".
TokenizerBase::TokenizerBase(std::wstring text, const std::wstring& separators)
    : m_text(std::move(text)), m_separators(separators),
      m_tokenizer(m_text, boost::char_separator<wchar_t>(m_separators.c_str()))
{
}

void Tokenize(const std::wstring& text, const std::wstring& separators, std::vector<std::wstring>& tokens)
{
    TokenizerBase pieces(text, separators);
    tokens.assign(pieces.begin(), pieces.end());
}

// Placeholders are those of Boost.Format: "%1% of %2%" with "3" and "7" gives "3 of 7". Too few or
// too many arguments, like a malformed format, throw and end as an empty string.
std::wstring FormatString(const std::wstring& format, const std::vector<std::wstring>& args)
{
    try
    {
        boost::wformat formatter(format);
        for (const std::wstring& arg : args)
            formatter % arg;
        return formatter.str();
    }
    catch (const boost::io::format_error&)
    {
        return std::wstring();
    }
}

std::wstring FormatString(const wchar_t* format, const std::vector<const wchar_t*>& args)
{
    std::vector<std::wstring> texts;
    texts.reserve(args.size());
    // A null argument becomes empty text but keeps its place, so the later ones keep their
    // numbers.
    for (const wchar_t* arg : args)
        texts.emplace_back(arg ? arg : L"");
    return FormatString(std::wstring(format ? format : L""), texts);
}

std::wstring FormatString(const wchar_t* format, int count, ...)
{
    std::vector<const wchar_t*> args;
    va_list list;
    va_start(list, count);
    // Nothing checks the count against the call: the caller must pass at least that many
    // arguments, each a const wchar_t*.
    for (int i = 0; i < count; ++i)
        args.push_back(va_arg(list, const wchar_t*));
    va_end(list);
    return FormatString(format, args);
}

// Each character is looked at once, so the ampersands added here are not escaped again. Text that
// is already escaped is: "&lt;" becomes "&amp;lt;".
std::wstring HTMLEntities(const std::wstring& text)
{
    std::wstring result;
    result.reserve(text.size());
    for (wchar_t c : text)
    {
        switch (c)
        {
        case L'"':
            result += L"&quot;";
            break;
        case L'&':
            result += L"&amp;";
            break;
        case L'<':
            result += L"&lt;";
            break;
        case L'>':
            result += L"&gt;";
            break;
        case L'\'':
            // Escaped as well, so the text is also safe inside single-quoted attribute values.
            result += L"&#39;";
            break;
        default:
            result += c;
        }
    }
    return result;
}

namespace
{
void PutOnClipboard(const QString& text)
{
    // The clipboard needs a GUI application object; with none, or a console one, the call does
    // nothing.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear(QClipboard::Clipboard);
    clipboard->setText(text, QClipboard::Clipboard);
}
} // namespace

void WriteToClipboard(const std::string& utf8)
{
    PutOnClipboard(QString::fromStdString(utf8));
}

void WriteToClipboard(const std::wstring& text)
{
    PutOnClipboard(QString::fromStdWString(text));
}

// Rounds only the fraction and adds the integer part back. 2.346 to two decimals: the fraction
// gives the digits "35" with the point at 0, so 35 / 10^2 = 0.35 and the result is 2.35. A carry
// works too: 3.996 gives "100" with the point at 1, so 100 / 10^2 = 1 and the result is 4.
double RoundToXDecimalPoints(double value, unsigned decimals)
{
    double integerPart = 0.0;
    const double fraction = std::modf(value, &integerPart);
    // Whole numbers, infinities and NaN come back unchanged.
    if (fraction == 0.0 || !std::isfinite(fraction))
        return value;

    // fcvt_r rounds the exact binary value in decimal and, unlike fcvt, keeps no shared buffer.
    char digits[512];
    int decimalPoint = 0;
    int negative = 0;
    // The limit is tested first: it keeps the cast to int in range and the digits within the
    // buffer. If the conversion fails, the value is returned unrounded.
    if (decimals > 300 || fcvt_r(std::fabs(fraction), static_cast<int>(decimals), &decimalPoint, &negative,
                                 digits, sizeof digits) != 0)
        return value;

    // The digits d1..dn stand for 0.d1..dn x 10^decimalPoint.
    double rounded = 0.0;
    int digitCount = 0;
    for (const char* d = digits; *d; ++d, ++digitCount)
        rounded = rounded * 10.0 + (*d - '0');
    rounded /= std::pow(10.0, digitCount - decimalPoint);
    return integerPart + std::copysign(rounded, fraction);
}

unsigned CeilingPowerOfTwo(unsigned n)
{
    // Beyond 2^31 the next power does not fit in the type and std::bit_ceil would be undefined.
    // Otherwise 5 gives 8, and 8 stays 8.
    if (n == 0 || n > (1u << 31))
        return 0;
    return std::bit_ceil(n);
}

namespace
{
// The two multiples of a nonzero step around the value: the nearer first (the
// upper one on a tie), then the other.
std::pair<double, double> NeighbouringMultiples(double value, double step)
{
    // floor rounds down for negative values as well. With step 5, 7 lies between 5 and 10 and
    // gives 5 first; -7 lies between -10 and -5 and gives -5 first.
    const double lo = std::floor(value / step) * step;
    const double hi = lo + step;
    return std::fabs(value - lo) < std::fabs(hi - value) ? std::pair{lo, hi} : std::pair{hi, lo};
}
}

double SnapValue(double value, double step)
{
    // A zero step gives 0, not the value itself, and avoids the division by zero.
    return step == 0.0 ? 0.0 : NeighbouringMultiples(value, step).first;
}

// For a value already on a multiple this is the next one up: 10 with step 5 gives 15.
double SnapValueOpposite(double value, double step)
{
    return step == 0.0 ? 0.0 : NeighbouringMultiples(value, step).second;
}

int GCD(int a, int b)
{
    // Euclid's algorithm; if a is the smaller, the first round only swaps the two. 12 and 18 go to
    // 18, 12, then 12, 6, then 6, 0, which gives 6.
    while (b != 0)
    {
        // x % -1 is 0 but traps for INT_MIN.
        const int remainder = b == -1 ? 0 : a % b;
        a = b;
        b = remainder;
    }
    // The sign is not normalised: -4 and 0 give -4. Two zeros give 0.
    return a;
}

double LerpAngle(double t, double from, double to)
{
    from = std::fmod(from, 360.0);
    to = std::fmod(to, 360.0);
    // For angles of zero or more the way therefore runs upwards through 360, not along the shorter
    // arc: from 350 to 10 becomes 350 to 370, whose middle, 360, is returned as 0, while from 10
    // to 350 the middle is 180.
    if (to < from)
        to += 360.0;
    return std::fmod(from + (to - from) * t, 360.0);
}
