/*
 * Keeps an expander's header, symbol and body in the same state. A click or a script write reaches
 * ExpanderHeader::SetValue, which stores the state, passes it on through Update and then announces
 * it. Until OnAfterDocumentReady has run, Update is held back and only the stored value changes.
 */
#include "ui/Expander.h"

#include "ui/ButtonBase.h"
#include "ui/ElementRegistry.h"
#include "ui/SidePaneFitting.h"

#include <QString>

namespace
{
// The comma expression runs both registrations while the constant is initialised, and its last
// operand gives the value.
[[maybe_unused]] const bool s_Registered =
    (RegisterElementConstructor(L"qor:ExpanderSymbol", &RegisterElementHelper<ExpanderSymbol>::Construct),
     RegisterElementConstructor(L"qor:ExpanderHeader", &RegisterElementHelper<ExpanderHeader>::Construct), true);

bool HasTag(const QWebElement& element, const char* tag)
{
    return !element.isNull() && element.tagName().compare(QLatin1String(tag), Qt::CaseInsensitive) == 0;
}
} // namespace

QOR_SCRIPTABLE_MEMBERS(ExpanderSymbol, WebKitControl)
{
    table.Property(L"value", &ExpanderSymbol::get_value, &ExpanderSymbol::put_value);
}

ExpanderSymbol::ExpanderSymbol() = default;

ExpanderSymbol::~ExpanderSymbol() = default;

void ExpanderSymbol::SetValue(bool value)
{
    SetShownState(*this, m_Value, value, L"expanded", L"value");
}

QorVariant ExpanderSymbol::get_value()
{
    return QorVariant(m_Value);
}

void ExpanderSymbol::put_value(QorVariant& value)
{
    SetValue(value.ToBool());
}

QOR_SCRIPTABLE_MEMBERS(ExpanderHeader, WebKitControl)
{
    table.Property(L"value", &ExpanderHeader::get_value, &ExpanderHeader::put_value);
}

ExpanderHeader::ExpanderHeader() = default;

ExpanderHeader::~ExpanderHeader() = default;

void ExpanderHeader::SetValue(bool value)
{
    if (value == m_Value)
        return;
    // Stored before Update and the announcement, because Update reads m_Value and listeners may
    // ask for it.
    m_Value = value;
    if (m_Ready)
        Update();
    GetPropertyChangeEventSource().NotifyChanged(L"value");
}

void ExpanderHeader::Update()
{
    QWebElement symbol = FindExpanderSymbol();
    // Written as a script property, so that the symbol's own put_value takes it.
    if (!symbol.isNull())
        symbol.evaluateJavaScript(m_Value ? QStringLiteral("this.value = true") : QStringLiteral("this.value = false"));
    QWebElement body = FindExpanderBody();
    if (body.isNull())
        return;
    // Open, the body is as its style sheets make it, so that one they hide stays hidden.
    if (m_Value)
        body.evaluateJavaScript(QStringLiteral("this.style.removeProperty('display')"));
    else
        body.setStyleProperty(QStringLiteral("display"), QStringLiteral("none"));
}

QWebElement ExpanderHeader::FindExpanderSymbol()
{
    // The selector needs the colon escaped, or CSS would take what follows it for a pseudo-class.
    return GetWebElement().findFirst(QStringLiteral("qor\\:ExpanderSymbol"));
}

QWebElement ExpanderHeader::FindExpanderBody()
{
    const QWebElement next = GetWebElement().nextSibling();
    return HasTag(next, "qor:ExpanderBody") ? next : QWebElement();
}

QorVariant ExpanderHeader::get_value()
{
    return QorVariant(m_Value);
}

void ExpanderHeader::put_value(QorVariant& value)
{
    SetValue(value.ToBool());
}

void ExpanderHeader::OnAfterDocumentReady()
{
    // Update runs even if no value was ever set: with the initial false it hides the body.
    m_Ready = true;
    Update();
}

void ExpanderHeader::OnClick(const ElementMouseEvent&)
{
    // Listeners to the change may release the header, so a reference is held until the end.
    CRefPtr<WebKitControl> keep(this);
    SetValue(!m_Value);
    // Opening or closing a section changes the height of the side pane's palettes.
    CompactCommandPalettes();
}
