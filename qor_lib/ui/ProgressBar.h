#pragma once

// "qor:ProgressBar": a bar driven by a percentage.  Its template (progressbar.htm) gives it the parts it
// drives, a child of the class "progressbar_bar" whose width follows the value and one of the class
// "progressbar_text" that shows it; until the first change the template's own content shows.  Main
// thread only.

#include "ui/WebKitControl.h"

#include <string>

class ProgressBar : public WebKitControl
{
    QOR_SCRIPTABLE_CLASS(ProgressBar)
public:
    ProgressBar();
    ~ProgressBar() override;

    int GetValue() const { return m_Value; }
    // Values outside 0..100 are ignored; a change is announced as "value".
    void SetValue(int value);
    // The first direct child element that has the CSS class (letter case counts); null when none has.
    QWebElement FindElement(const std::wstring& cssClass);

    QorVariant get_value();
    void put_value(QorVariant& value);

private:
    int m_Value = 0;
};
