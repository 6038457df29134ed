#include "ui/MouseState.h"

#include "ui/UIPanel.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWebFrame>
#include <QWebPage>

namespace
{

// Outside every view: the engine finds no element there.
const QPointF c_Outside(-1, -1);

// Page script that swallows, or stops swallowing, the mouse events of a frame
// and its child frames; events reach the window first, so nothing else hears them.
const char* const c_SwallowScript = R"JS(
(function (on) {
    var types = ['mousemove', 'mouseover', 'mouseout', 'mousedown', 'mouseup', 'click', 'dblclick'];
    function swallow(event) { event.stopImmediatePropagation(); event.preventDefault(); }
    types.forEach(function (type) {
        if (on) window.addEventListener(type, window.__qorSwallow = window.__qorSwallow || swallow, true);
        else if (window.__qorSwallow) window.removeEventListener(type, window.__qorSwallow, true);
    });
})(%1)
)JS";

void Swallow(QWebFrame* frame, bool on)
{
    frame->evaluateJavaScript(QString::fromLatin1(c_SwallowScript).arg(QLatin1String(on ? "true" : "false")));
    for (QWebFrame* child : frame->childFrames())
        Swallow(child, on);
}

void SendUnheard(QWebPage* page, QEvent::Type type, Qt::MouseButton button)
{
    Swallow(page->mainFrame(), true);
    QMouseEvent event(type, c_Outside, c_Outside, c_Outside, button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page, &event);
    Swallow(page->mainFrame(), false);
}

void ClearHovered(QWebPage* page)
{
    SendUnheard(page, QEvent::MouseMove, Qt::NoButton);
}

// A release ends the engine's press: its capture, the click it waits for, a
// drag, and the pressed (active) states.
void ClearActive(QWebPage* page)
{
    SendUnheard(page, QEvent::MouseButtonRelease, Qt::LeftButton);
}

} // namespace

void ClearHovered(QWebFrame* frame)
{
    if (frame)
        ClearHovered(frame->page());
}

void ClearActive(QWebFrame* frame)
{
    if (frame)
        ClearActive(frame->page());
}

void ClearHovered()
{
    for (UIPanel* panel : GetUIPanels())
        ClearHovered(panel->page());
}

void ClearActive()
{
    for (UIPanel* panel : GetUIPanels())
        ClearActive(panel->page());
}

void ClearMouseState(UIPanel* panel, bool clearStates)
{
    if (!panel)
        return;
    ClearActive(panel->page());
    if (clearStates)
        ClearHovered(panel->page());
}
