#pragma once

// The number fields of option pages: "qor:NumericInput", "qor:DistanceInput"
// (a length in the document's units, with a units label after it),
// "qor:IntegerInput" and "qor:UnsignedIntegerInput".  A plainly typed number
// is taken as typed; anything else is evaluated as an expression in a bare
// context (never as page or command script), with the relative forms "+5",
// "--2", "*3" and "/4" applied to the current value, and the field then shows
// the result.  The decimals last typed into an option are remembered for the
// process, so that its values show as precisely as the user typed them.
// Main thread only.

#include "ui/TextInputBase.h"

#include <cstdint>
#include <limits>

class NumericInput : public TextInputBase
{
    QOR_SCRIPTABLE_CLASS(NumericInput)
public:
    NumericInput() = default;

    virtual void OnValueUpdate(double value);
    virtual bool IsCoordinate() { return false; }
    void Commit() override;
    // Shows the value with the field's decimals.
    void SetText(double value, bool force);
    using TextInputBase::SetText;

    QorVariant get_value();
    void put_value(QorVariant& value);

protected:
    bool HasStoredValue() const { return m_HasValue && m_Value != c_NoValue; }

private:
    static constexpr double c_NoValue = std::numeric_limits<double>::max();
    // A number typed as such (no relative form); lengths for coordinate fields.
    bool GetSimpleValue(const std::wstring& text, double& value);
    bool GetExpressionValue(const std::wstring& text, double& value);
    bool GetAssignedValue(const QorVariant& value, double& number);
    void RememberDecimals(const std::wstring& text);
    void Store(double value);

    bool m_HasValue = false;
    double m_Value = c_NoValue;
};

class DistanceInput : public NumericInput
{
public:
    bool IsCoordinate() override { return true; }

protected:
    void OnAfterDocumentReady() override;
};

class IntegerInput : public TextInputBase
{
    QOR_SCRIPTABLE_CLASS(IntegerInput)
public:
    virtual bool IsUnsigned() { return false; }
    void Commit() override;
    void InitializeFlyout() override;

    QorVariant get_value();
    void put_value(QorVariant& value);

private:
    bool Parse(const std::wstring& text, int32_t& value);
    void OnValueUpdate();

    int32_t m_Value = 0;
};

class UnsignedIntegerInput : public IntegerInput
{
public:
    bool IsUnsigned() override { return true; }
};

// The decimals remembered for a command option (1 to 7), 0 when none are.
int GetRememberedDecimals(const std::wstring& optionKey);
