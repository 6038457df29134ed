#include "ui/NumericInputs.h"

#include "runtime/NumberDisplay.h"
#include "runtime/NumberText.h"
#include "runtime/ParseNumber.h"
#include "script/Expression.h"
#include "ui/ElementRegistry.h"
#include "ui/PersistentCommandOptions.h"
#include "ui/UnitsLabel.h"

#include <cmath>
#include <cwctype>
#include <map>

namespace
{

[[maybe_unused]] const bool s_Registered =
    (RegisterElementConstructor(L"qor:NumericInput", &RegisterElementHelper<NumericInput>::Construct),
     RegisterElementConstructor(L"qor:DistanceInput", &RegisterElementHelper<DistanceInput>::Construct),
     RegisterElementConstructor(L"qor:IntegerInput", &RegisterElementHelper<IntegerInput>::Construct),
     RegisterElementConstructor(L"qor:UnsignedIntegerInput", &RegisterElementHelper<UnsignedIntegerInput>::Construct),
     true);

constexpr int c_MaxRememberedDecimals = 7;

std::map<std::wstring, int>& RememberedDecimals()
{
    static std::map<std::wstring, int> decimals;
    return decimals;
}

// The digits after the decimal point, as typed; 0 without a decimal point followed by a digit.
int CountTypedDecimals(const std::wstring& text)
{
    const size_t point = text.find(g_DecimalPoint);
    if (point == std::wstring::npos)
        return 0;
    int count = 0;
    for (size_t i = point + 1; i < text.size() && std::iswdigit(text[i]); ++i)
        ++count;
    return std::min(count, c_MaxRememberedDecimals);
}

// The integer that the value is, within 1e-10, when a 32-bit integer holds it.
bool ToWholeNumber(double value, int32_t& whole)
{
    const double rounded = std::round(value);
    if (!(std::fabs(rounded - value) < 1e-10) || rounded < std::numeric_limits<int32_t>::min() ||
        rounded > std::numeric_limits<int32_t>::max())
        return false;
    whole = static_cast<int32_t>(rounded);
    return true;
}

} // namespace

int GetRememberedDecimals(const std::wstring& optionKey)
{
    const auto found = RememberedDecimals().find(optionKey + L"decimals");
    return found == RememberedDecimals().end() ? 0 : found->second;
}

QOR_SCRIPTABLE_MEMBERS(NumericInput, TextInputBase)
{
    table.Property(L"value", &NumericInput::get_value, &NumericInput::put_value);
    table.Property(L"numericValue", &NumericInput::get_value, &NumericInput::put_value);
}

bool NumericInput::GetSimpleValue(const std::wstring& text, double& value)
{
    if (IsRelativeExpression(text))
    {
        value = 0;
        return false;
    }
    return IsCoordinate() ? ParseCoordinateNumber(text, value) : ParseNumber(text, value);
}

bool NumericInput::GetExpressionValue(const std::wstring& text, double& value)
{
    value = HasStoredValue() ? m_Value : 0;
    return ParseExpressionNumber(text, value, nullptr);
}

void NumericInput::Store(double value)
{
    m_HasValue = true;
    m_Value = value;
}

QorVariant NumericInput::get_value()
{
    if (HasStoredValue())
        return QorVariant(m_Value);
    double value = 0;
    if (GetSimpleValue(GetText(), value))
        return QorVariant(value);
    return QorVariant();
}

// A text given as a value (a launch parameter) is read as typed text is: a number, else an expression in
// a bare context; anything else is no value.
bool NumericInput::GetAssignedValue(const QorVariant& value, double& number)
{
    if (value.IsUndefined())
        return false;
    if (value.GetKind() != QorVariant::KindString)
    {
        number = value.ToDouble();
        return true;
    }
    return GetSimpleValue(value.GetText(), number) || GetExpressionValue(value.GetText(), number);
}

void NumericInput::put_value(QorVariant& value)
{
    double assigned = 0;
    if (!GetAssignedValue(value, assigned))
        return;
    double old = 0;
    const bool hadOld = HasStoredValue() ? (old = m_Value, true) : GetSimpleValue(GetText(), old);
    Store(assigned);
    SetText(assigned, false);
    // A NaN differs from everything, itself too.
    if (!hadOld || !(assigned == old))
    {
        GetPropertyChangeEventSource().NotifyChanged(L"value");
        GetPropertyChangeEventSource().NotifyChanged(L"numericValue");
    }
}

void NumericInput::SetText(double value, bool force)
{
    int places = -1;
    if (GetStyleIntegerProperty(L"decimalPlaces", places) && places >= 0)
    {
        TextInputBase::SetText(FormatNumber(value, places, nullptr), force);
        return;
    }
    int decimals = -1;
    std::wstring key;
    if (!(IsCoordinate() && IsFeetAndInchesDisplay()) && GetCommandOptionKey(*this, key))
    {
        const int remembered = GetRememberedDecimals(key);
        if (remembered > GetNumberDisplayDefaults().decimals)
            decimals = remembered;
    }
    TextInputBase::SetText(IsCoordinate() ? FormatCoordinate(value, decimals) : FormatNumber(value, decimals, nullptr),
                           force);
}

void NumericInput::RememberDecimals(const std::wstring& text)
{
    std::wstring key;
    if (HasFootOrInchesMarks(text) || !GetCommandOptionKey(*this, key))
        return;
    if (const int decimals = CountTypedDecimals(text); decimals > 0)
        RememberedDecimals()[key + L"decimals"] = decimals;
}

void NumericInput::Commit()
{
    CRefPtr<WebKitControl> keep(this);
    const std::wstring text = GetText();
    double value = 0;
    if (GetSimpleValue(text, value))
    {
        m_HasValue = false;
        m_Value = c_NoValue;
        RememberDecimals(text);
        OnValueUpdate(value);
        return;
    }
    if (!GetExpressionValue(text, value))
    {
        if (!text.empty())
            return;
        value = 0;
    }
    Store(value);
    SetText(value, true);
    UpdateAndPause([this, value] { OnValueUpdate(value); });
}

void NumericInput::OnValueUpdate(double)
{
    FireCommandUIEvent();
    GetPropertyChangeEventSource().NotifyChanged(L"value");
    GetPropertyChangeEventSource().NotifyChanged(L"numericValue");
    FireOnValueChange();
}

void DistanceInput::OnAfterDocumentReady()
{
    NumericInput::OnAfterDocumentReady();
    bool noLabel = false;
    if (!GetStyleBooleanProperty(L"noautounitslabel", noLabel) || !noLabel)
        InsertUnitsLabel(*this);
}

QOR_SCRIPTABLE_MEMBERS(IntegerInput, TextInputBase)
{
    table.Property(L"value", &IntegerInput::get_value, &IntegerInput::put_value);
    table.Property(L"integerValue", &IntegerInput::get_value, &IntegerInput::put_value);
}

bool IntegerInput::Parse(const std::wstring& text, int32_t& value)
{
    if (IsRelativeExpression(text))
        return false;
    if (!IsUnsigned())
        return ParseNumber(text, value);
    unsigned int parsed = 0;
    if (!ParseNumber(text, parsed) || parsed > static_cast<unsigned>(std::numeric_limits<int32_t>::max()))
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

QorVariant IntegerInput::get_value()
{
    int32_t value = 0;
    return Parse(GetText(), value) ? QorVariant(value) : QorVariant();
}

void IntegerInput::put_value(QorVariant& value)
{
    int32_t assigned = 0;
    if (value.GetKind() == QorVariant::KindString)
    {
        // Read as typed text is; a text that gives no whole number is no value.
        double result = m_Value;
        if (!Parse(value.GetText(), assigned) &&
            !(ParseExpressionNumber(value.GetText(), result, nullptr) && ToWholeNumber(result, assigned)))
            return;
    }
    else
        assigned = value.ToInt32();
    if (assigned < 0 && IsUnsigned())
        return;
    int32_t old = 0;
    const bool hadOld = Parse(GetText(), old);
    SetText(std::to_wstring(assigned), false);
    m_Value = assigned;
    if (!hadOld || old != assigned)
    {
        GetPropertyChangeEventSource().NotifyChanged(L"value");
        GetPropertyChangeEventSource().NotifyChanged(L"integerValue");
    }
}

void IntegerInput::Commit()
{
    CRefPtr<WebKitControl> keep(this);
    const std::wstring text = GetText();
    int32_t parsed = 0;
    if (Parse(text, parsed))
    {
        m_Value = parsed;
        OnValueUpdate();
        return;
    }
    double result = m_Value;
    if (!ParseExpressionNumber(text, result, nullptr))
        return;
    const double rounded = std::round(result);
    if (!(std::fabs(rounded - result) < 1e-10))
    {
        // Shown with enough decimals that the user sees why it is no whole number.
        const bool noTrailingZeros = false;
        std::wstring shown;
        for (const int decimals : {-1, 4, 8, 12, 16})
        {
            shown = FormatNumber(result, decimals, &noTrailingZeros);
            if (shown.find(g_DecimalPoint) != std::wstring::npos)
                break;
        }
        SetText(shown, true);
        UpdateAndPause(nullptr);
        return;
    }
    int32_t whole = 0;
    if (!ToWholeNumber(result, whole))
        return;
    SetText(std::to_wstring(whole), true);
    if (whole < 0 && IsUnsigned())
    {
        UpdateAndPause(nullptr);
        return;
    }
    m_Value = whole;
    UpdateAndPause([this] { OnValueUpdate(); });
}

void IntegerInput::OnValueUpdate()
{
    FireCommandUIEvent();
    GetPropertyChangeEventSource().NotifyChanged(L"value");
    GetPropertyChangeEventSource().NotifyChanged(L"integerValue");
    FireOnValueChange();
}

void IntegerInput::InitializeFlyout()
{
    SetGlobalOnFlyout(L"NoDecimalPoint", QorVariant(true));
    if (IsUnsigned())
        SetGlobalOnFlyout(L"NoMinus", QorVariant(true));
    TextInputBase::InitializeFlyout();
}
