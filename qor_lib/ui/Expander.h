#pragma once

// A collapsible section: a header "qor:ExpanderHeader" holding a plus/minus symbol "qor:ExpanderSymbol",
// followed by its body "qor:ExpanderBody" (a plain element).  A click on the header opens or closes the
// body; the symbol shows the state through its CSS class "expanded", which the style sheet draws as a
// minus (open) or a plus (closed).  Before its document is ready a header only keeps the state it is given
// (by a binding or a command's remembered options); from then on the symbol and the body follow it.  Main
// thread only.

#include "ui/WebKitControl.h"

class ExpanderSymbol : public WebKitControl
{
    QOR_SCRIPTABLE_CLASS(ExpanderSymbol)
public:
    ExpanderSymbol();
    ~ExpanderSymbol() override;

    bool GetValue() const { return m_Value; }
    // True: expanded.  A change is announced as "value".
    void SetValue(bool value);

    QorVariant get_value();
    void put_value(QorVariant& value);

private:
    bool m_Value = false;
};

class ExpanderHeader : public WebKitControl
{
    QOR_SCRIPTABLE_CLASS(ExpanderHeader)
public:
    ExpanderHeader();
    ~ExpanderHeader() override;

    bool GetValue() const { return m_Value; }
    // True: expanded.  A change is announced as "value".
    void SetValue(bool value);
    // The symbol takes the header's state; the body shows (as its style sheets say) or is hidden.
    void Update();
    // The first "qor:ExpanderSymbol" inside the header; null when none is.
    QWebElement FindExpanderSymbol();
    // The header's next sibling element when it is a "qor:ExpanderBody"; later siblings are not searched.
    QWebElement FindExpanderBody();

    QorVariant get_value();
    void put_value(QorVariant& value);

protected:
    void OnAfterDocumentReady() override;
    void OnClick(const ElementMouseEvent& event) override;

private:
    bool m_Value = false;
    bool m_Ready = false;
};
