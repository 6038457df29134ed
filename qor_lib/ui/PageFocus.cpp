#include "ui/PageFocus.h"

#include "runtime/WindowPlacement.h"
#include "ui/ElementProperties.h"
#include "ui/UIPanel.h"

#include <QApplication>
#include <QFocusEvent>
#include <QWebFrame>
#include <QWebPage>

namespace
{

const char* const c_DecorationsAttribute = "qor-focus-decorations";

// The page takes the focus as it does when its view gets it: its focus
// controller becomes focused and active.
void SetPageFocused(QWebPage* page)
{
    QFocusEvent event(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(page, &event);
}

} // namespace

void Focus(const QWebElement& element)
{
    if (element.isNull())
        return;
    QWebElement& focused = const_cast<QWebElement&>(element);
    focused.setFocus();
    // The engine leaves the caret where it was when a script focuses a text
    // field: the field's own selection is put back in place.
    focused.evaluateJavaScript(QStringLiteral(
        "this === document.activeElement && typeof this.setSelectionRange === 'function' &&"
        " this.setSelectionRange(this.selectionStart, this.selectionEnd, this.selectionDirection)"));
    FocusWindow(element);
}

void FocusWindow(const QWebElement& element)
{
    FocusWindow(element.webFrame());
}

void FocusWindow(QWebFrame* frame)
{
    if (!frame)
        return;
    if (UIPanel* panel = GetUIPanel(frame))
        panel->setFocus(Qt::OtherFocusReason);
    frame->setFocus();
    SetPageFocused(frame->page());
}

UIPanel* GetUIPanel(QWebFrame* frame)
{
    return frame ? IsUIPanel(frame->page()->view()) : nullptr;
}

UIPanel* GetUIPanel(const QWebElement& element)
{
    return GetUIPanel(element.webFrame());
}

QWidget* GetTopLevelWindow(const QWebElement& element)
{
    UIPanel* panel = GetUIPanel(element);
    return panel ? panel->window() : nullptr;
}

void UpdateWindow(const QWebElement& element)
{
    QWebFrame* frame = element.webFrame();
    if (!frame)
        return;
    // Reading a layout value brings the layout up to date.
    frame->evaluateJavaScript(QStringLiteral("document.documentElement && document.documentElement.offsetHeight"));
    if (UIPanel* panel = GetUIPanel(frame))
        UpdateWindow(panel);
}

void EnableFocusDecorations(QWebFrame* frame)
{
    if (!frame)
        return;
    QWebElement root = frame->page()->mainFrame()->documentElement();
    if (!root.isNull())
        root.setAttribute(QLatin1String(c_DecorationsAttribute), QStringLiteral(""));
    SetPageFocused(frame->page());
}

bool HasEnabledFocusDecorations(QWebFrame* frame)
{
    if (!frame)
        return false;
    QWebFrame* main = frame->page()->mainFrame();
    const QWebElement root = main->documentElement();
    return !root.isNull() && root.hasAttribute(QLatin1String(c_DecorationsAttribute)) &&
           main->evaluateJavaScript(QStringLiteral("document.hasFocus()")).toBool();
}

QWebElement GetFocusedElement()
{
    UIPanel* panel = IsUIPanel(QApplication::focusWidget());
    if (!panel)
        return QWebElement();
    // The document's active element is its body when nothing in it has the focus.
    return ElementFromScript(panel->page()->currentFrame(),
                             QStringLiteral("document.activeElement !== document.body && document.activeElement"));
}

QWebElement GetFocusedTextEditElement()
{
    QWebElement element = GetFocusedElement();
    const bool editsText =
        !element.isNull() &&
        element
            .evaluateJavaScript(QStringLiteral(
                "this.isContentEditable || this.tagName === 'TEXTAREA' || this.tagName === 'INPUT' &&"
                " /^(text|search|password|email|url|tel|number)$/.test(this.type)"))
            .toBool();
    return editsText ? element : QWebElement();
}
