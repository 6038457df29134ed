#include "ui/UnitsLabel.h"

#include "database/DatabaseServices.h"
#include "runtime/Units.h"
#include "ui/ElementRegistry.h"

#include <algorithm>
#include <vector>

namespace
{

std::vector<UnitsLabel*>& Labels()
{
    static std::vector<UnitsLabel*> labels;
    return labels;
}

[[maybe_unused]] const bool s_Registered =
    (RegisterElementConstructor(L"qor:UnitsLabel", &RegisterElementHelper<UnitsLabel>::Construct),
     GetDatabaseServices().updateUnitsLabels = &UpdateUnitsLabels, true);

} // namespace

UnitsLabel::UnitsLabel()
{
    Labels().push_back(this);
}

UnitsLabel::~UnitsLabel()
{
    auto& labels = Labels();
    labels.erase(std::remove(labels.begin(), labels.end(), this), labels.end());
}

void UnitsLabel::OnContentReady()
{
    const QWebElement element = GetWebElement();
    if (!element.isNull())
        m_Display = element.styleProperty(QStringLiteral("display"), QWebElement::InlineStyle).toStdWString();
    SetLabel();
}

void UnitsLabel::SetLabel()
{
    QWebElement element = GetWebElement();
    if (element.isNull())
        return;
    std::wstring label;
    GetUnitSystemLabel(label);
    element.setPlainText(QString::fromStdWString(label));
    if (label.empty())
        element.setStyleProperty(QStringLiteral("display"), QStringLiteral("none"));
    else if (!m_Display.empty())
        element.setStyleProperty(QStringLiteral("display"), QString::fromStdWString(m_Display));
    else
        element.evaluateJavaScript(QStringLiteral("this.style.removeProperty('display')"));
}

void UpdateUnitsLabels()
{
    const std::vector<UnitsLabel*> labels = Labels();
    for (UnitsLabel* label : labels)
    {
        CRefPtr<WebKitControl> keep(label);
        label->SetLabel();
    }
}

void InsertUnitsLabel(WebKitControl& field)
{
    QWebElement element = field.GetWebElement();
    if (!element.isNull())
        element.appendOutside(QStringLiteral("<qor:UnitsLabel></qor:UnitsLabel>"));
}
