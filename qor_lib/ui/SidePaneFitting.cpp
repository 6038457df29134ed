/*
 * Measures and adjusts the side pane's page, with SidePaneElement giving a null element for a null
 * or unloaded panel so that its callers have one case to test.
 */
#include "ui/SidePaneFitting.h"

#include "commands/CommandUILink.h"
#include "ui/UIPanel.h"

#include <QWebElement>

#include <algorithm>

namespace
{
// A command page gets a third of the pane, never less than the page's own minimum.
constexpr int c_ContextAreaShareDivisor = 3;
constexpr int c_ContextAreaFloor = 120;

QWebElement SidePaneElement(UIPanel* panel, const wchar_t* id)
{
    return panel && panel->IsLoaded() ? panel->FindElement(id) : QWebElement();
}
} // namespace

bool SidePaneHasScrollBar(UIPanel* panel)
{
    QWebElement body = SidePaneElement(panel, L"MiddleBody");
    return !body.isNull() && body.evaluateJavaScript(QStringLiteral("this.scrollHeight > this.clientHeight")).toBool();
}

bool SetSidePaneContextAreaMinHeight(UIPanel* panel, int height)
{
    QWebElement area = SidePaneElement(panel, L"ContextAreaContainer");
    if (area.isNull())
        return false;
    // A pane 600 high gives 200px; at 300 a third would be 100, so the floor of 120 applies.
    const QString minHeight =
        QStringLiteral("%1px").arg(std::max(height / c_ContextAreaShareDivisor, c_ContextAreaFloor));
    // An unchanged value is not written again, so true means that the page was touched.
    if (area.styleProperty(QStringLiteral("min-height"), QWebElement::InlineStyle) == minHeight)
        return false;
    area.setStyleProperty(QStringLiteral("min-height"), minHeight);
    return true;
}

void CompactCommandPalettes()
{
    if (const auto call = GetCommandUILink().callPaletteScriptFunction)
        call(L"CompactPaletteHeaders");
}
