#pragma once

// Text conversions between the library's wide text (one UTF-32 code point per wchar_t), UTF-16 and
// narrow code-page text, plus small text and number helpers used throughout the library.

#include <boost/tokenizer.hpp>

#include <locale.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// ---- UTF-16 <-> UTF-32 ----

// Number of UTF-16 units that `count` code points convert to.
size_t CountConvertToUTF16(const wchar_t* codePoints, size_t count);
// Writes the UTF-16 form into `units` (sized by CountConvertToUTF16) and returns the number of units.
size_t ConvertToUTF16(const wchar_t* codePoints, size_t count, uint16_t* units);
void ConvertToUTF16(const wchar_t* codePoints, size_t count, std::vector<uint16_t>& units);
void ConvertToUTF16(const std::wstring& text, std::vector<uint16_t>& units);

// Number of code points that `count` UTF-16 units convert to.
size_t CountConvertToUTF32(const uint16_t* units, size_t count);
// Writes the code points into `codePoints` (sized by CountConvertToUTF32) and returns their number.
size_t ConvertToUTF32(const uint16_t* units, size_t count, wchar_t* codePoints);
void ConvertToUTF32(const uint16_t* units, size_t count, std::vector<uint32_t>& codePoints);
void ConvertToUTF32(const uint16_t* units, size_t count, std::wstring& text);
void ConvertToUTF32(const std::vector<uint16_t>& units, std::wstring& text);

// ---- Narrow code-page text ----

// Code page of narrow text: QorCP_UTF8, or any other value for the user environment's locale.
using QorCP_t = int;
constexpr QorCP_t QorCP_UTF8 = 1;
constexpr QorCP_t QorCP_Environment = 0;

// The process-wide locale object of a code page, made on first use and kept until exit.
locale_t GetUnixLocale(QorCP_t codePage);

// Owner of a converted text that lives inline up to `InlineCount` elements (terminating zero included)
// and on the heap beyond.  A null source gives a null result; text that does not convert gives "".
template <typename Char> class QorConvertedText
{
public:
    static constexpr size_t InlineCount = 128;

    QorConvertedText() = default;
    QorConvertedText(const QorConvertedText&) = delete;
    QorConvertedText& operator=(const QorConvertedText&) = delete;

    const Char* Get() const { return m_text; }
    operator const Char*() const { return m_text; }

    // Room for `count` elements (terminating zero included): the inline buffer when it fits.
    Char* Allocate(size_t count)
    {
        m_heap.reset();
        if (count <= InlineCount)
        {
            m_text = m_inline;
        }
        else
        {
            m_heap = std::make_unique<Char[]>(count);
            m_text = m_heap.get();
        }
        return m_text;
    }

protected:
    void Clear()
    {
        m_heap.reset();
        m_text = nullptr;
    }

private:
    Char m_inline[InlineCount] = {};
    std::unique_ptr<Char[]> m_heap;
    Char* m_text = nullptr;
};

// Narrow text of a code page converted to wide text.
class QorCA2W : public QorConvertedText<wchar_t>
{
public:
    QorCA2W() = default;
    explicit QorCA2W(const char* narrow, QorCP_t codePage = QorCP_UTF8) { Init(narrow, codePage); }
    void Init(const char* narrow, QorCP_t codePage);
};

// Wide text converted to narrow text of a code page.
class QorCW2A : public QorConvertedText<char>
{
public:
    QorCW2A() = default;
    explicit QorCW2A(const wchar_t* wide, QorCP_t codePage = QorCP_UTF8) { Init(wide, codePage); }
    void Init(const wchar_t* wide, QorCP_t codePage);
};

// ---- Tokens, formats, HTML, clipboard ----

// Iterates the non-empty pieces of a text between any of a set of separator characters.
class TokenizerBase
{
    using Tokenizer =
        boost::tokenizer<boost::char_separator<wchar_t>, std::wstring::const_iterator, std::wstring>;

public:
    TokenizerBase(std::wstring text, const std::wstring& separators);
    TokenizerBase(const TokenizerBase&) = delete;
    TokenizerBase& operator=(const TokenizerBase&) = delete;

    Tokenizer::iterator begin() const { return m_tokenizer.begin(); }
    Tokenizer::iterator end() const { return m_tokenizer.end(); }

private:
    std::wstring m_text;
    std::wstring m_separators;
    Tokenizer m_tokenizer;
};

// Replaces `tokens` by the non-empty pieces of `text` between any of the separator characters.
void Tokenize(const std::wstring& text, const std::wstring& separators, std::vector<std::wstring>& tokens);

// Fills a Boost format text (positional directives allowed) with the arguments in order; any format
// error, too few or too many arguments gives an empty string.
std::wstring FormatString(const std::wstring& format, const std::vector<std::wstring>& args);
std::wstring FormatString(const wchar_t* format, const std::vector<const wchar_t*>& args);
// `count` wide C strings follow.
std::wstring FormatString(const wchar_t* format, int count, ...);

// Escapes the characters that HTML text and attribute values cannot carry verbatim.
std::wstring HTMLEntities(const std::wstring& text);

// Replaces the system clipboard's content by plain text (main thread only).
void WriteToClipboard(const std::string& utf8);
void WriteToClipboard(const std::wstring& text);

// ---- Numbers ----

// The value with its fraction rounded to `decimals` decimal digits (correctly rounded in decimal).
double RoundToXDecimalPoints(double value, unsigned decimals);
// The smallest power of two >= n for 1 <= n <= 2^31; 0 otherwise.
unsigned CeilingPowerOfTwo(unsigned n);
// The multiple of `step` nearest to `value` (an exact half step snaps up); 0 when step is 0.
double SnapValue(double value, double step);
// The neighbouring multiple of `step` that SnapValue does not choose; 0 when step is 0.
double SnapValueOpposite(double value, double step);
int GCD(int a, int b);
// Interpolates from one angle to another in degrees, always toward increasing angles.
double LerpAngle(double t, double from, double to);
