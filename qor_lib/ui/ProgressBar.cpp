#include "ui/ProgressBar.h"

#include "ui/ElementRegistry.h"

#include <QString>
#include <QStringList>

namespace
{
[[maybe_unused]] const bool s_Registered =
    (RegisterElementConstructor(L"qor:ProgressBar", &RegisterElementHelper<ProgressBar>::Construct), true);
} // namespace

QOR_SCRIPTABLE_MEMBERS(ProgressBar, WebKitControl)
{
    table.Property(L"value", &ProgressBar::get_value, &ProgressBar::put_value);
}

ProgressBar::ProgressBar() = default;

ProgressBar::~ProgressBar() = default;

void ProgressBar::SetValue(int value)
{
    if (value < 0 || value > 100 || value == m_Value)
        return;
    m_Value = value;
    const QString text = QString::number(value) + QLatin1Char('%');
    QWebElement bar = FindElement(L"progressbar_bar");
    if (!bar.isNull())
        bar.setStyleProperty(QStringLiteral("width"), text);
    QWebElement label = FindElement(L"progressbar_text");
    if (!label.isNull())
        label.setPlainText(text);
    GetPropertyChangeEventSource().NotifyChanged(L"value");
}

QWebElement ProgressBar::FindElement(const std::wstring& cssClass)
{
    const QString wanted = QString::fromStdWString(cssClass);
    for (QWebElement child = GetWebElement().firstChild(); !child.isNull(); child = child.nextSibling())
        if (child.classes().contains(wanted))
            return child;
    return QWebElement();
}

QorVariant ProgressBar::get_value()
{
    return QorVariant(int32_t(m_Value));
}

void ProgressBar::put_value(QorVariant& value)
{
    SetValue(value.ToInt32());
}
