#include "script/Variant.h"

#include "runtime/ParseNumber.h"
#include "script/Scriptable.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace
{

const std::wstring s_EmptyText;

// Truncates toward zero; out of range or NaN gives the lowest 32-bit value.
int32_t TruncateToInt32(double value)
{
    const double truncated = std::trunc(value);
    if (!(truncated >= std::numeric_limits<int32_t>::min() &&
          truncated <= std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(truncated);
}

bool EqualsFalseIgnoringCase(const std::wstring& text)
{
    return LowerCaseScriptName(text) == L"false";
}

} // namespace

QorVariant::QorVariant(QorVariant&& other) noexcept
{
    *this = std::move(other);
}

void QorVariant::Clear()
{
    if (m_Kind == KindString || m_Kind == KindException)
        delete m_Text;
    else if (m_Kind == KindObject && m_Object)
        m_Object->Release();
    m_Kind = KindUndefined;
    m_Object = nullptr;
}

QorVariant& QorVariant::operator=(bool value)
{
    Clear();
    m_Kind = KindBool;
    m_Bool = value;
    return *this;
}

QorVariant& QorVariant::operator=(int32_t value)
{
    Clear();
    m_Kind = KindInt32;
    m_Int32 = value;
    return *this;
}

QorVariant& QorVariant::operator=(double value)
{
    Clear();
    m_Kind = KindDouble;
    m_Double = value;
    return *this;
}

void QorVariant::SetText(Kind kind, const wchar_t* text, size_t length)
{
    if (m_Kind == KindString || m_Kind == KindException)
    {
        m_Text->assign(text, length);
    }
    else
    {
        std::wstring* owned = new std::wstring(text, length);
        Clear();
        m_Text = owned;
    }
    m_Kind = kind;
}

QorVariant& QorVariant::operator=(const wchar_t* text)
{
    if (!text)
        text = L"";
    SetText(KindString, text, std::char_traits<wchar_t>::length(text));
    return *this;
}

QorVariant& QorVariant::operator=(const std::wstring& text)
{
    // The text may belong to this variant; assign copies it safely.
    SetText(KindString, text.data(), text.size());
    return *this;
}

void QorVariant::Exception(const std::wstring& text)
{
    SetText(KindException, text.data(), text.size());
}

QorVariant& QorVariant::operator=(QorScriptable* object)
{
    if (object)
        object->AddRef();
    Clear();
    m_Kind = KindObject;
    m_Object = object;
    return *this;
}

QorVariant& QorVariant::operator=(const QorVariant& other)
{
    if (this == &other)
        return *this;
    switch (other.m_Kind)
    {
    case KindBool:
        return *this = other.m_Bool;
    case KindInt32:
        return *this = other.m_Int32;
    case KindDouble:
        return *this = other.m_Double;
    case KindString:
    case KindException:
        SetText(other.m_Kind, other.m_Text->data(), other.m_Text->size());
        return *this;
    case KindObject:
        return *this = other.m_Object;
    case KindUndefined:
        break;
    }
    Clear();
    return *this;
}

QorVariant& QorVariant::operator=(QorVariant&& other) noexcept
{
    if (this == &other)
        return *this;
    Clear();
    switch (other.m_Kind)
    {
    case KindBool:
        m_Bool = other.m_Bool;
        break;
    case KindInt32:
        m_Int32 = other.m_Int32;
        break;
    case KindDouble:
        m_Double = other.m_Double;
        break;
    case KindString:
    case KindException:
        m_Text = other.m_Text;
        break;
    case KindObject:
    case KindUndefined:
        m_Object = other.m_Object;
        break;
    }
    m_Kind = other.m_Kind;
    other.m_Kind = KindUndefined;
    other.m_Object = nullptr;
    return *this;
}

const std::wstring& QorVariant::GetText() const
{
    return (m_Kind == KindString || m_Kind == KindException) ? *m_Text : s_EmptyText;
}

bool QorVariant::ToBool() const
{
    switch (m_Kind)
    {
    case KindBool:
        return m_Bool;
    case KindInt32:
        return m_Int32 != 0;
    case KindDouble:
        return !(m_Double == 0);
    case KindString:
        return !m_Text->empty() && !EqualsFalseIgnoringCase(*m_Text);
    case KindObject:
        return true;
    case KindUndefined:
    case KindException:
        return false;
    }
    return true;
}

int32_t QorVariant::ToInt32() const
{
    switch (m_Kind)
    {
    case KindBool:
        return m_Bool ? 1 : 0;
    case KindInt32:
        return m_Int32;
    case KindDouble:
        return TruncateToInt32(m_Double);
    case KindString:
    {
        double value = 0;
        return ParseNumberNoLocale(*m_Text, value) ? TruncateToInt32(value) : 0;
    }
    default:
        return 0;
    }
}

double QorVariant::ToDouble() const
{
    switch (m_Kind)
    {
    case KindBool:
        return m_Bool ? 1 : 0;
    case KindInt32:
        return m_Int32;
    case KindDouble:
        return m_Double;
    case KindString:
    {
        double value = 0;
        return ParseNumberNoLocale(*m_Text, value) ? value : 0;
    }
    default:
        return 0;
    }
}

std::wstring QorVariant::ToString() const
{
    switch (m_Kind)
    {
    case KindUndefined:
        return L"undefined";
    case KindBool:
        return m_Bool ? L"true" : L"false";
    case KindInt32:
        return std::to_wstring(m_Int32);
    case KindDouble:
    {
        char buffer[64];
        const int length = std::snprintf(buffer, sizeof buffer, "%.17g", m_Double);
        return std::wstring(buffer, buffer + length);
    }
    case KindObject:
        return L"object";
    case KindString:
    case KindException:
        return *m_Text;
    }
    return std::wstring();
}

QorScriptable* QorVariant::ToObject() const
{
    return m_Kind == KindObject ? m_Object : nullptr;
}
