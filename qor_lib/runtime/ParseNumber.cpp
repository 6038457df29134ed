/*
 * Reads typed text into numbers, lengths, coordinates and points. ParseNumber is the base;
 * ParseFeetAndInches adds foot and inch marks, ParseCoordinateNumber adds unit labels and converts
 * to the document's units, and the point and polar readers split the text and pass the pieces on.
 * Outputs are written only on success, except that ParseNumber for double sets its value to 0
 * first. The decimal separator in g_DecimalPoint decides how some texts are split, so it must
 * match the number locale.
 */
#include "runtime/ParseNumber.h"

#include "runtime/NumberText.h"
#include "runtime/StringUtils.h"

#include <QLocale>
#include <QString>

#include <boost/algorithm/string/trim.hpp>
#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr double c_RadiansPerDegree = 0.017453292519943295;
// Bounds the work in ParsePointFeetAndInches, which tries many runs of words for each coordinate.
constexpr size_t c_MaxPointWords = 30;

std::wstring Trimmed(const std::wstring& text)
{
    return boost::algorithm::trim_copy(text);
}

// lexical_cast must consume the whole text and does not skip blanks, hence the trim; "12abc" is
// refused.
template <typename T> bool LexicalCast(const std::wstring& text, T& value)
{
    const std::wstring trimmed = Trimmed(text);
    if (trimmed.empty())
        return false;
    try
    {
        value = boost::lexical_cast<T>(trimmed);
        return true;
    }
    catch (const boost::bad_lexical_cast&)
    {
        return false;
    }
}

bool IsAsciiDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

std::wstring JoinWords(const std::vector<std::wstring>& words, size_t count)
{
    std::wstring joined;
    for (size_t i = 0; i < count; ++i)
    {
        if (i)
            joined += L' ';
        joined += words[i];
    }
    return joined;
}

// "n/d", "w n/d" or the run-together "wn/d" (51/2 for 5 1/2) when d is a single digit.
bool ParseInchFraction(const std::wstring& text, double& value)
{
    std::vector<std::wstring> words;
    Tokenize(text, L" \t\r\n", words);
    if (words.empty() || words.size() > 2)
        return false;
    const std::wstring& fraction = words.back();
    const size_t slash = fraction.find(L'/');
    if (slash == 0 || slash + 1 >= fraction.size() || fraction.find(L'/', slash + 1) != std::wstring::npos)
        return false;
    std::wstring numeratorText = fraction.substr(0, slash);
    unsigned int denominator = 0;
    if (!ParseNumber(fraction.substr(slash + 1), denominator) || denominator == 0)
        return false;
    std::wstring wholeText = words.size() == 2 ? words[0] : std::wstring();
    // A one-digit denominator makes the last digit of a longer numerator the real numerator: 51/2
    // is 5 1/2 = 5.5 and 11/8 is 1 1/8 = 1.125. With 11/16 the denominator has two digits, so the
    // numerator stays 11. Typing "5 11/8" as two words skips the split and gives 6.375.
    if (words.size() == 1 && denominator <= 9 && numeratorText.size() >= 2)
    {
        wholeText = numeratorText.substr(0, numeratorText.size() - 1);
        numeratorText = numeratorText.substr(numeratorText.size() - 1);
    }
    unsigned int numerator = 0;
    unsigned int whole = 0;
    if (!ParseNumber(numeratorText, numerator) || (!wholeText.empty() && !ParseNumber(wholeText, whole)))
        return false;
    value = whole + static_cast<double>(numerator) / denominator;
    return true;
}

// The feet or the inches of a length.  True when the text read; `present` tells whether it held a
// value at all (an empty part is no value, not a failure).
bool ParseLengthPart(std::wstring text, double& value, bool& present)
{
    // Lets the form written by FormatFeetInches be read back: 5-3/16 becomes "5 3/16". The sign of
    // the whole length has been removed by the caller.
    std::replace(text.begin(), text.end(), L'-', L' ');
    text = Trimmed(text);
    present = !text.empty();
    if (!present)
        return true;
    // A part with a decimal separator is read as one number, without trying fractions.
    if (text.find(g_DecimalPoint) != std::wstring::npos)
        return ParseNumber(text, value);
    const auto special =
        std::find_if(FractionCharData.begin(), FractionCharData.end(),
                     [&](const FractionChar& entry) { return entry.character == text.back(); });
    if (special != FractionCharData.end())
    {
        // "6½" gives 6 + 0.5, and "½" alone leaves no whole text and counts as 0.5.
        const std::wstring wholeText = Trimmed(text.substr(0, text.size() - 1));
        double whole = 0;
        if (!wholeText.empty() && !ParseNumber(wholeText, whole))
            return false;
        value = whole + special->value;
        return true;
    }
    if (text.find(L'/') != std::wstring::npos)
        return ParseInchFraction(text, value);
    return ParseNumber(text, value);
}

} // namespace

bool ParseNumber(const std::wstring& text, double& value)
{
    value = 0;
    if (text.empty())
        return false;
    const QString qtext = QString::fromStdWString(text);
    bool ok = false;
    // The user's locale goes first. QString's own conversion follows for text the locale refuses,
    // and it expects '.' whatever the locale.
    double parsed = GetUserNumberLocale().toDouble(qtext, &ok);
    if (!ok)
        parsed = qtext.toDouble(&ok);
    // A typed infinity or NaN would end up in coordinates.
    if (!ok || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool ParseNumberNoLocale(const std::wstring& text, double& value)
{
    double parsed = 0;
    // lexical_cast accepts "inf" and "nan" for a double, so finiteness is tested separately.
    if (!LexicalCast(text, parsed) || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

bool ParseNumber(const std::wstring& text, int& value)
{
    return LexicalCast(text, value);
}

bool ParseNumber(const std::wstring& text, unsigned int& value)
{
    // The conversion itself would wrap "-1" around to the largest value.
    if (text.find(L'-') != std::wstring::npos)
        return false;
    return LexicalCast(text, value);
}

bool HasFootOrInchesMarks(const std::wstring& text)
{
    return text.find_first_of(L"'\"") != std::wstring::npos;
}

bool ParseFeetAndInches(const std::wstring& text, UnitSystem_Type units, double& value)
{
    std::wstring rest = Trimmed(text);
    if (rest.empty())
        return false;
    const auto feetSigns = std::count(rest.begin(), rest.end(), c_FootSign);
    const auto inchSigns = std::count(rest.begin(), rest.end(), c_InchSign);
    // At least one mark is required, so the search for the first mark below is certain to find
    // one.
    if (feetSigns > 1 || inchSigns > 1 || feetSigns + inchSigns == 0)
        return false;

    // The sign is taken off here and applied to the total, so -5' 6" is -66 inches; read as part
    // of the feet it would give -60 + 6 = -54.
    const bool negative = rest[0] == L'-';
    if (rest[0] == L'-' || rest[0] == L'+')
        rest.erase(0, 1);

    std::wstring feetText;
    std::wstring inchText;
    const size_t sign = rest.find_first_of(L"'\"");
    // With the foot mark first, the closing inch mark is optional: 5' 6 reads like 5' 6". Anything
    // after an inch mark is refused.
    if (rest[sign] == c_FootSign)
    {
        feetText = rest.substr(0, sign);
        inchText = rest.substr(sign + 1);
        const size_t inchSign = inchText.find(c_InchSign);
        if (inchSign != std::wstring::npos)
        {
            if (inchSign + 1 != inchText.size())
                return false;
            inchText.pop_back();
        }
    }
    else
    {
        // An inch mark that comes first must end the text, so inches before feet, as in 6" 5', are
        // refused.
        if (sign + 1 != rest.size())
            return false;
        inchText = rest.substr(0, sign);
    }

    double feet = 0;
    double inches = 0;
    bool hasFeet = false;
    bool hasInches = false;
    if (!ParseLengthPart(feetText, feet, hasFeet) || !ParseLengthPart(inchText, inches, hasInches))
        return false;
    // A lone mark has two empty parts, each accepted as absent, so it is refused here. With only
    // one part present the other counts as 0.
    if (!hasFeet && !hasInches)
        return false;
    const double length = (feet * 12 + inches) * GetUnitSystemChangeScaleFactor(UnitSystem_Inches, units);
    value = negative ? -length : length;
    return true;
}

bool ParseCoordinateNumber(const std::wstring& text, double& value)
{
    const UnitSystem_Type units = GetDocumentUnitSystem();
    double parsed = 0;
    // Without a document unit there is nothing to convert to, so marks and labels get no special
    // reading.
    if (units == UnitSystem_None)
    {
        if (!ParseNumber(text, parsed))
            return false;
        value = parsed;
        return true;
    }
    // A failed reading is not final; the text goes on to the label search.
    if (HasFootOrInchesMarks(text) && ParseFeetAndInches(text, units, parsed))
    {
        value = parsed;
        return true;
    }

    std::wstring number = Trimmed(text);
    size_t labelStart = number.size();
    // Walks back from the end to a digit, blank or decimal separator: "12mm" splits into "12" and
    // "mm". Stopping at 1 leaves at least one character for the number.
    while (labelStart > 1)
    {
        const wchar_t c = number[labelStart - 1];
        if (IsAsciiDigit(c) || c == L' ' || c == L'\t' || c == g_DecimalPoint)
            break;
        --labelStart;
    }
    double factor = 1;
    if (labelStart < number.size())
    {
        const UnitSystem_Type labelled = ParseUnitSystemLabel(number.substr(labelStart));
        // An unrecognised label stays in the text, so ParseNumber judges the whole of it.
        if (labelled != UnitSystem_None)
        {
            number.erase(labelStart);
            factor = GetUnitSystemChangeScaleFactor(labelled, units);
        }
    }
    if (!ParseNumber(number, parsed))
        return false;
    value = parsed * factor;
    return true;
}

bool ParsePointFeetAndInches(const std::wstring& text, UnitSystem_Type units, double& x, double& y, double& z)
{
    std::vector<std::wstring> coordinates;
    // One comma anywhere makes commas the only separators, so blanks within a length need no
    // special care.
    if (text.find(L',') != std::wstring::npos)
    {
        Tokenize(text, L",", coordinates);
    }
    else
    {
        std::vector<std::wstring> words;
        Tokenize(text, L" \t", words);
        if (words.size() > c_MaxPointWords)
            return false;
        while (!words.empty())
        {
            size_t taken = 1;
            // The longest run is tried first because 5' alone would already read as a length. In
            // 5' 6" 3' the run of three has two foot marks and fails, the run of two gives 66
            // inches, and 3' becomes the next coordinate. If no run reads, one word is taken, so
            // the loop advances.
            for (size_t run = words.size(); run > 1; --run)
            {
                double length = 0;
                if (ParseFeetAndInches(JoinWords(words, run), units, length))
                {
                    taken = run;
                    break;
                }
            }
            coordinates.push_back(JoinWords(words, taken));
            words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(taken));
        }
    }
    if (coordinates.size() != 2 && coordinates.size() != 3)
        return false;

    double values[3] = {0, 0, 0};
    for (size_t i = 0; i < coordinates.size(); ++i)
    {
        // The fallback lets a plain or labelled number stand beside a length, as in 5' 6", 3.
        if (!ParseFeetAndInches(coordinates[i], units, values[i]) &&
            !ParseCoordinateNumber(coordinates[i], values[i]))
            return false;
    }
    x = values[0];
    y = values[1];
    z = values[2];
    return true;
}

bool ParsePoint(const std::wstring& text, double& x, double& y, double& z)
{
    const UnitSystem_Type units = GetDocumentUnitSystem();
    // If the text cannot be read as a point of lengths, it is still tried word by word below.
    if (units != UnitSystem_None && HasFootOrInchesMarks(text) &&
        ParsePointFeetAndInches(text, units, x, y, z))
        return true;

    std::vector<std::wstring> tokens;
    // A comma separates coordinates only when '.' is the decimal separator. With a decimal comma,
    // "1,5 2,5" must stay two tokens and gives (1.5, 2.5, 0).
    Tokenize(text, g_DecimalPoint == L'.' ? L" \r\n\t," : L" \r\n\t", tokens);
    if (tokens.empty() || tokens.size() > 3)
        return false;
    double values[3] = {0, 0, 0};
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        if (!ParseCoordinateNumber(tokens[i], values[i]))
            return false;
    }
    // A single number is accepted only when it is 0, which stands for the origin.
    if (tokens.size() == 1 && values[0] != 0)
        return false;
    x = values[0];
    y = values[1];
    z = values[2];
    return true;
}

bool HasAngleSign(const std::wstring& text)
{
    return text.find(L'<') != std::wstring::npos;
}

bool ParsePolarCoordinate(const std::wstring& text, double& x, double& y)
{
    std::vector<std::wstring> pieces;
    Tokenize(text, L"<", pieces);
    double distance = 0;
    double angle = 0;
    // The distance may carry marks or a unit label, but the angle is a plain number in degrees.
    // "10<30" gives x = 8.66 and y = 5.
    if (pieces.size() != 2 || !ParseCoordinateNumber(pieces[0], distance) || !ParseNumber(pieces[1], angle))
        return false;
    x = distance * std::cos(angle * c_RadiansPerDegree);
    y = distance * std::sin(angle * c_RadiansPerDegree);
    return true;
}
