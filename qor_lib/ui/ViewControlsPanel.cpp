// The view-controls overlay of each viewport is an HTML panel: the viewports
// reach it through their links (views/ViewLinks.h), installed when the
// library loads.

#include "ui/MouseState.h"
#include "ui/UIPanel.h"

#include "views/Viewport.h"
#include "views/ViewLinks.h"
#include "views/ViewportOM.h"

#include <QPointer>
#include <QWebElement>
#include <QWebFrame>

namespace
{

QWidget* CreateViewControlsPanel(QorScriptable* window, Viewport* viewport)
{
    UIPanel* panel = UIPanel::Create(window, DockFill, false, QSize(-1, -1));
    panel->SetHorizontalScrollbar(false);
    panel->SetVerticalScrollbar(false);
    panel->SetOwnerManagesScrollbars(true);
    QPointer<Viewport> owner(viewport);
    panel->AddFinishedLoadingCallback(
        [owner](UIPanel* loaded)
        {
            if (owner)
                owner->OnUIPanelFinishedLoading(loaded);
        });
    // The page finds its viewport through this global.
    panel->SetPageGlobal(L"qorViewport", QorVariant(viewport->GetScriptObject()));
    panel->load(L"qor://ui/ViewControls.htm");
    return panel;
}

bool IsPanelFinishedLoading(QWidget* widget)
{
    UIPanel* panel = IsUIPanel(widget);
    return panel && panel->IsLoaded();
}

QSize CalculatePanelSize(QWidget* widget)
{
    UIPanel* panel = IsUIPanel(widget);
    return panel ? panel->CalculateSize(true, true, 0, 0) : QSize();
}

// The page's own switch "opacity" (the custom property "--opacity" of its body).
int PanelBodyOpacity(QWidget* widget)
{
    UIPanel* panel = IsUIPanel(widget);
    if (!panel)
        return -1;
    bool ok = false;
    const int opacity = panel->page()
                            ->mainFrame()
                            ->evaluateJavaScript(QStringLiteral(
                                "document.body ? getComputedStyle(document.body).getPropertyValue('--opacity') : ''"))
                            .toString()
                            .trimmed()
                            .toInt(&ok);
    return ok ? opacity : -1;
}

// The navigation that runs shows its button pressed (its class "active").
void SetPanelButtonState(QWidget* widget, const wchar_t* id, bool active)
{
    UIPanel* panel = IsUIPanel(widget);
    QWebElement button = panel ? panel->FindElement(id) : QWebElement();
    if (button.isNull())
        return;
    if (active)
        button.addClass(QStringLiteral("active"));
    else
        button.removeClass(QStringLiteral("active"));
}

[[maybe_unused]] const bool s_Installed = []
{
    ViewLinks& links = GetViewLinks();
    links.createViewControlsPanel = &CreateViewControlsPanel;
    links.isPanelFinishedLoading = &IsPanelFinishedLoading;
    links.calculatePanelSize = &CalculatePanelSize;
    links.panelBodyOpacity = &PanelBodyOpacity;
    links.setPanelButtonState = &SetPanelButtonState;
    links.clearMouseState = [](QWidget* widget)
    {
        if (UIPanel* panel = IsUIPanel(widget))
            ClearMouseState(panel, false);
    };
    return true;
}();

} // namespace
