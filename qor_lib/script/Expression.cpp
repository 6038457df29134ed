/*
 * Evaluates typed numbers and points by running their text as JavaScript. ParseExpressionPoint
 * cuts its text into coordinates and passes each to ParseExpressionNumber, which takes off a
 * relative prefix, turns decimal separators into points and lets Evaluate compute the rest.
 * Evaluate builds a new context for each expression inside one VM that is kept, so the time limit
 * is set once while globals and changes to Math never carry over to the next expression.
 */
#include "script/Expression.h"

#include "runtime/NumberText.h"
#include "script/EngineStrings.h"
#include "script/QorObjClass.h"
#include "script/ValueConversion.h"
#include "script/Variant.h"

#include <JavaScriptCore/JavaScript.h>

#include <array>
#include <cmath>
#include <string_view>
#include <vector>

// The engine exports this; its declaring header is not installed.
extern "C"
{
    typedef bool (*JSShouldTerminateCallback)(JSContextRef context, void* data);
    void JSContextGroupSetExecutionTimeLimit(JSContextGroupRef group, double limit,
                                             JSShouldTerminateCallback callback, void* data);
}

namespace
{

// Typed expressions are short; one that runs longer is stopped rather than freezing the interface.
constexpr double c_ExpressionTimeLimitSeconds = 1.0;

// Trigonometry in degrees, and Pi and pi as names of PI.
constexpr const wchar_t* c_DegreePrologue =
    L"Math._tan   = Math.tan;   Math.tan   = function(x)   { return Math._tan( x * Math.PI / 180.0 ); };"
    L"Math._sin   = Math.sin;   Math.sin   = function(x)   { return Math._sin( x * Math.PI / 180.0 ); };"
    L"Math._cos   = Math.cos;   Math.cos   = function(x)   { return Math._cos( x * Math.PI / 180.0 ); };"
    L"Math._atan2 = Math.atan2; Math.atan2 = function(y,x) { return Math._atan2(y,x) * 180.0 / Math.PI; };"
    L"Math._atan  = Math.atan;  Math.atan  = function(x)   { return Math._atan(x) * 180.0 / Math.PI; };"
    L"Math._asin  = Math.asin;  Math.asin  = function(x)   { return Math._asin(x) * 180.0 / Math.PI; };"
    L"Math._acos  = Math.acos;  Math.acos  = function(x)   { return Math._acos(x) * 180.0 / Math.PI; };"
    L"Math.rad = function(x) { return x * Math.PI / 180.0 };"
    L"Math.deg = function(x) { return x * 180.0 / Math.PI };"
    L"Math.Pi = Math.PI; Math.pi = Math.PI;";

struct RelativePrefix
{
    std::wstring_view text;
    RelativeExpression_Type type;
};

// The first match wins, so "++" has to stand before "+": the other way round "++5" would report a
// prefix length of 1 instead of 2.
constexpr std::array<RelativePrefix, 5> c_RelativePrefixes{{
    {L"++", RelativeExpression_Add},
    {L"+", RelativeExpression_Add},
    {L"--", RelativeExpression_Subtract},
    {L"*", RelativeExpression_Multiply},
    {L"/", RelativeExpression_Divide},
}};

// The expressions' own VM: apart from the command scripts' VM, so that its time limit leaves the
// Escape stop of command scripts alone.
JSContextGroupRef ExpressionVM()
{
    // Made at the first expression and never released, since later contexts are created in it.
    static const JSContextGroupRef group = []
    {
        JSContextGroupRef created = JSContextGroupCreate();
        JSContextGroupSetExecutionTimeLimit(created, c_ExpressionTimeLimitSeconds, nullptr, nullptr);
        return created;
    }();
    return group;
}

// One global context for the length of one evaluation. The prologue relies on it being new: run
// twice in the same context, it would store the degree version of tan as Math._tan, and that
// function would then call itself without end.
class ExpressionContext
{
public:
    ExpressionContext() : m_Context(JSGlobalContextCreateInGroup(ExpressionVM(), nullptr)) {}
    ~ExpressionContext() { JSGlobalContextRelease(m_Context); }
    ExpressionContext(const ExpressionContext&) = delete;
    ExpressionContext& operator=(const ExpressionContext&) = delete;
    JSGlobalContextRef Get() const { return m_Context; }

private:
    JSGlobalContextRef m_Context;
};

// Native objects, wrapped engine objects of other VMs included, reach the expression only through
// a holder of this VM.
JSValueRef ExpressionValue(JSContextRef context, const QorVariant& value)
{
    if (QorScriptable* object = value.ToObject())
        return CreateQorScriptableJSObj(context, object);
    return ConvertFromVariant(context, value);
}

bool Evaluate(const std::wstring& expression, const ScriptGlobals* names, double& result)
{
    ExpressionContext context;
    if (names)
    {
        for (const auto& [name, value] : *names)
            SetGlobal(context.Get(), name, ExpressionValue(context.Get(), value));
    }
    JSStringHolder prologue((std::wstring(c_DegreePrologue)));
    JSEvaluateScript(context.Get(), prologue.Get(), nullptr, nullptr, 1, nullptr);

    // The with block lets "sin(30)" stand for Math.sin(30), and the value of its last statement
    // becomes the completion value. Names are looked up in Math before the globals, so a passed
    // name such as E gives way to Math.E.
    JSStringHolder script(L"with (Math) { " + expression + L" }");
    JSValueRef exception = nullptr;
    JSValueRef completion = JSEvaluateScript(context.Get(), script.Get(), nullptr, nullptr, 1, &exception);
    // Nothing is converted to a number here: empty text completes with undefined and "'5'" with a
    // string, and both are refused.
    if (exception || !completion || !JSValueIsNumber(context.Get(), completion))
        return false;
    result = JSValueToNumber(context.Get(), completion, nullptr);
    // The result is already written when this fails, as for "1/0", which gives Infinity; the
    // caller therefore passes a local and drops it on false.
    return std::isfinite(result);
}

bool IsAsciiDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

bool IsBlankText(const std::wstring& text)
{
    for (wchar_t c : text)
    {
        if (!IsBlank(c))
            return false;
    }
    return true;
}

// Splits at commas outside parentheses.  False for a comma at the start, an empty part or an
// unmatched ")"; true otherwise, parts then holding one piece when there is no such comma.
bool SplitAtOuterCommas(const std::wstring& text, std::vector<std::wstring>& parts)
{
    // ParseExpressionPoint has already turned away empty text, so there is a first character.
    if (text[0] == L',')
        return false;
    int depth = 0;
    std::wstring part;
    for (wchar_t c : text)
    {
        if (c == L'(')
        {
            ++depth;
        }
        else if (c == L')' && --depth < 0)
        {
            return false;
        }
        else if (c == L',' && depth == 0)
        {
            // Only a comma at depth 0 ends a part: "atan2(1,2), 3" gives "atan2(1,2)" and " 3".
            parts.push_back(part);
            part.clear();
            continue;
        }
        // Parentheses stay in the part. A matched ")" gets here too, its depth already lowered by
        // the condition above.
        part += c;
    }
    // An unclosed "(" is not refused here: "(1, 2" comes out as one part, and the caller's
    // fallback to parenthesis groups then rejects it.
    parts.push_back(part);
    for (const std::wstring& piece : parts)
    {
        if (IsBlankText(piece))
            return false;
    }
    return true;
}

// The texts inside each outermost pair of parentheses, the pairs separated only by blanks.
bool SplitParenthesisGroups(const std::wstring& text, std::vector<std::wstring>& groups)
{
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const wchar_t c = text[i];
        if (c == L'(')
        {
            // Only the outermost "(" sets the start, so inner pairs remain in the group:
            // "((1+2)*3) (4)" gives "(1+2)*3" and "4".
            if (depth++ == 0)
                start = i + 1;
        }
        else if (c == L')')
        {
            if (depth == 0)
                return false;
            if (--depth == 0)
            {
                std::wstring group = text.substr(start, i - start);
                if (IsBlankText(group))
                    return false;
                groups.push_back(group);
            }
        }
        else if (depth == 0 && !IsBlank(c))
        {
            return false;
        }
    }
    // False for a "(" left open. Blank text passes with no groups, which the caller's count check
    // refuses.
    return depth == 0;
}

} // namespace

RelativeExpression_Type GetRelativeExpressionType(const std::wstring& text, size_t* prefixLength)
{
    for (const RelativePrefix& prefix : c_RelativePrefixes)
    {
        // substr stops at the end of the text, so text shorter than the prefix, even empty text,
        // simply does not match.
        if (std::wstring_view(text).substr(0, prefix.text.size()) == prefix.text)
        {
            if (prefixLength)
                *prefixLength = prefix.text.size();
            return prefix.type;
        }
    }
    if (prefixLength)
        *prefixLength = 0;
    return RelativeExpression_None;
}

bool IsRelativeExpression(const std::wstring& text)
{
    return GetRelativeExpressionType(text, nullptr) != RelativeExpression_None;
}

// For a relative expression value is input as well as output: starting from 10, "--3" leaves 7 and
// "/4" leaves 2.5, while "-3" has no prefix and replaces it with -3.
bool ParseExpressionNumber(const std::wstring& text, double& value, const ScriptGlobals* names)
{
    size_t prefixLength = 0;
    const RelativeExpression_Type type = GetRelativeExpressionType(text, &prefixLength);
    std::wstring expression = text.substr(prefixLength);

    // 1,5 becomes 1.5, while the comma and blank between a function's arguments stay.
    if (g_DecimalPoint != L'.')
    {
        const std::wstring original = expression;
        // The bounds keep a neighbour on both sides of i, and writing i + 1 < size rather than
        // size - 1 avoids unsigned wraparound on empty text.
        for (size_t i = 1; i + 1 < original.size(); ++i)
        {
            if (original[i] == g_DecimalPoint && IsAsciiDigit(original[i - 1]) &&
                IsAsciiDigit(original[i + 1]))
                expression[i] = L'.';
        }
    }

    // Evaluated into a local, so that a failed expression leaves the caller's value as it was.
    double result = 0;
    if (!Evaluate(expression, names, result))
        return false;
    switch (type)
    {
    case RelativeExpression_None:
        value = result;
        break;
    case RelativeExpression_Add:
        value += result;
        break;
    case RelativeExpression_Subtract:
        value -= result;
        break;
    case RelativeExpression_Multiply:
        value *= result;
        break;
    case RelativeExpression_Divide:
        // Tested before dividing, so value stays finite and unchanged; a result of -0 compares
        // equal and is refused as well.
        if (result == 0)
            return false;
        value /= result;
        break;
    }
    return true;
}

bool ParseExpressionPoint(const std::wstring& text, double& x, double& y, double& z)
{
    if (text.empty())
        return false;
    std::vector<std::wstring> coordinates;
    // With another decimal point a comma may belong to a number, so only the form with parentheses
    // is accepted then.
    if (g_DecimalPoint == L'.')
    {
        if (!SplitAtOuterCommas(text, coordinates))
            return false;
        // "(1+1) (2) (3)" has no outer comma and arrives as one part. Clearing the list sends it
        // on to the parenthesis split, as it does with four or more parts.
        if (coordinates.size() != 2 && coordinates.size() != 3)
            coordinates.clear();
    }
    if (coordinates.empty() && !SplitParenthesisGroups(text, coordinates))
        return false;
    if (coordinates.size() != 2 && coordinates.size() != 3)
        return false;

    // From here the old point is lost even on failure: "1, 2, foo" returns false with x = 1, y = 2
    // and z = 0. Relative prefixes count from 0, so "+5" gives 5, and a point of two coordinates
    // keeps z at 0.
    x = y = z = 0;
    double* const targets[3] = {&x, &y, &z};
    for (size_t i = 0; i < coordinates.size(); ++i)
    {
        if (!ParseExpressionNumber(coordinates[i], *targets[i], nullptr))
            return false;
    }
    return true;
}
