#include "ui/UIUpdateBatch.h"

#include "commands/CommandUIContainer.h"
#include "runtime/DialogServices.h"
#include "ui/PageFocus.h"
#include "ui/SidePaneFitting.h"
#include "views/ViewLinks.h"

#include <QWidget>

#include <cstdint>
#include <vector>

namespace
{

struct UIActionInfo
{
    enum Action : int32_t
    {
        Show = 0,
        Hide = 1,
    };
    int32_t action;
    std::wstring id;
};

std::vector<UIActionInfo>& Batch()
{
    static std::vector<UIActionInfo> batch;
    return batch;
}

// The display that shows an element of that kind as its style sheet would.
QString ShownDisplay(const QWebElement& element)
{
    const QString tag = element.tagName().toLower();
    if (tag == QLatin1String("table"))
        return QStringLiteral("table");
    if (tag == QLatin1String("tr"))
        return QStringLiteral("table-row");
    if (tag == QLatin1String("td"))
        return QStringLiteral("table-cell");
    if (tag == QLatin1String("span"))
        return QStringLiteral("inline");
    if (tag == QLatin1String("qor:checkbutton"))
        return QString();
    return QStringLiteral("block");
}

void Hide(QWebElement& element)
{
    // The focus leaves an element before it disappears, so that keys do not go to a hidden field.
    const QWebElement focused = GetFocusedElement();
    if (!focused.isNull() && (focused == element || element.findAll(QStringLiteral("*")).toList().contains(focused)))
        if (QWidget* main = GetMainWindowWidget())
            main->setFocus(Qt::OtherFocusReason);
    element.setStyleProperty(QStringLiteral("display"), QStringLiteral("none"));
}

void Show(QWebElement& element)
{
    const QString display = ShownDisplay(element);
    if (display.isEmpty())
        element.evaluateJavaScript(QStringLiteral("this.style.removeProperty('display')"));
    else
        element.setStyleProperty(QStringLiteral("display"), display);
}

} // namespace

void BeginUIUpdate()
{
    Batch().clear();
}

void ShowUI(const std::wstring& id)
{
    Batch().push_back({UIActionInfo::Show, id});
}

void HideUI(const std::wstring& id)
{
    Batch().push_back({UIActionInfo::Hide, id});
}

void EndUIUpdate()
{
    std::vector<UIActionInfo> batch;
    batch.swap(Batch());
    if (batch.empty())
        return;
    auto* container = dynamic_cast<CommandUIContainer*>(GetCommandUIContainer());
    bool shown = false;
    for (const UIActionInfo& request : batch)
    {
        QWebElement element = container ? container->FindElement(request.id) : QWebElement();
        if (element.isNull())
            continue;
        if (request.action == UIActionInfo::Hide)
            Hide(element);
        else
        {
            Show(element);
            shown = true;
        }
    }
    if (shown)
        CompactCommandPalettes();
}

namespace
{
// The viewports' own prompts (the zoom area, the construction-plane command)
// take part in the batch through their links.
[[maybe_unused]] const bool s_Installed = []
{
    ViewLinks& links = GetViewLinks();
    links.beginUIUpdate = &BeginUIUpdate;
    links.showUI = &ShowUI;
    links.hideUI = &HideUI;
    links.endUIUpdate = &EndUIUpdate;
    return true;
}();
} // namespace
