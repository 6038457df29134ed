#include "views/WheelRouting.h"

#include "platform/webkit/ScrollableContent.h"
#include "views/ActiveViewport.h"
#include "views/ViewLinks.h"
#include "views/ViewSettings.h"
#include "views/Viewport.h"

#include <QApplication>
#include <QCursor>
#include <QWheelEvent>

namespace
{
// Finds whether scrollable web content lies under the cursor; unless testOnly, the web view receives the
// event.
bool DispatchMouseWheelToScrollableControl(QWheelEvent* event, bool testOnly)
{
    const QPoint cursor = QCursor::pos();
    QWidget* widget = QApplication::widgetAt(cursor);
    QWidget* view = FindWebView(widget);
    if (!view || !IsScrollableContentAt(view, view->mapFromGlobal(cursor)))
        return false;
    if (!testOnly)
    {
        // The event may have been sent to another widget: the view gets it at its own coordinates.
        QWheelEvent forwarded(view->mapFromGlobal(cursor), cursor, event->pixelDelta(), event->angleDelta(),
                              event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                              event->source());
        QCoreApplication::sendEvent(view, &forwarded);
    }
    return true;
}

// Linux reports no finger counts: a trackpad scroll is a two-finger gesture.
constexpr int c_TrackpadScrollTouches = 2;
} // namespace

bool DispatchMouseWheel(QWidget*, QWheelEvent* event)
{
    // Handing the event to a web view brings it back here through the view's own wheel handler.
    static bool s_InDispatchMouseWheel = false;
    static int s_ScrollNumTouches = 0;
    if (s_InDispatchMouseWheel)
        return false;
    s_InDispatchMouseWheel = true;
    struct Guard
    {
        ~Guard() { s_InDispatchMouseWheel = false; }
    } guard;

    if (DispatchMouseWheelToScrollableControl(event, false))
        return true;
    event->accept();
    const ViewLinks& links = GetViewLinks();
    if (links.isFlyoutOpen && links.isFlyoutOpen())
        return true;

    Viewport* viewport = GetViewportUnderMouse();
    const bool gesture = IsTrackpadScroll(event);
    if (gesture)
    {
        const int touches = c_TrackpadScrollTouches;
        if (event->phase() == Qt::ScrollBegin)
            s_ScrollNumTouches = touches;
        if (!viewport)
            return true;
        if ((touches == 2 || touches == 3) && (s_ScrollNumTouches == 2 || s_ScrollNumTouches == 3))
            s_ScrollNumTouches = touches;
        if (s_ScrollNumTouches >= 2 && !GetViewSettings().useTrackpadScrollAsMouseWheel)
            return viewport->OnScrollGestureEvent(event, s_ScrollNumTouches);
    }
    else if (!viewport)
    {
        viewport = GetActiveViewport();
        if (!viewport)
            return true;
    }
    if (viewport->isVisible() && viewport->window()->windowHandle() && viewport->window()->isEnabled())
        viewport->DoMouseWheel(event);
    return true;
}

bool IsMouseOverScrollableControl()
{
    return DispatchMouseWheelToScrollableControl(nullptr, true);
}

bool IsTrackpadScroll(const QWheelEvent* event)
{
    return event->phase() != Qt::NoScrollPhase || !event->pixelDelta().isNull();
}
