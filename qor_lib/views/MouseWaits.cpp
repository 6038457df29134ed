// Mouse interaction written as straight-line code: a handler grabs the mouse and asks what the mouse does
// next; the answer comes from a nested event loop while the rest of the interface keeps running.

#include "views/MouseWaits.h"

#include "runtime/EventLoop.h"
#include "runtime/InputState.h"
#include "runtime/NativeWindow.h"
#include "runtime/SystemServices.h"
#include "views/Viewport.h"

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimerEvent>

#include <algorithm>
#include <climits>

namespace
{
// Runs until one mouse answer, a timer, Escape or a lost grab ends it. Events are examined before
// they reach their receiver, and the one that gives the answer is marked handled.
class WaitForMouseEventLoop : public QorEventLoop
{
public:
    WaitForMouseEventLoop(Viewport* viewport, QPoint* pos, int timerId, std::unique_ptr<QMouseEvent>* eventCopy)
        : m_Viewport(viewport), m_Pos(pos), m_TimerId(timerId), m_EventCopy(eventCopy)
    {
    }

    // The result starts as cancelled, so a loop that ends without an answer reads as a cancel.
    MouseWait_Type Result() const { return m_Result; }

    void DoEventPreProcessing(QObject* receiver, QEvent* event, bool& handled) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress)
        {
            // Escape cancels from whichever widget has the keyboard.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                End(MouseWait_Cancelled, handled);
            return;
        }
        if (receiver != m_Viewport)
            return;
        // Once answered, later moves and timer ticks must not overwrite the result, position or
        // event copy.
        if (m_bExited && (type == QEvent::Timer || type == QEvent::MouseMove))
            return;
        if (m_bExited && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease))
        {
            // The wait has its answer; a button event the same dispatch brings after it goes to whoever
            // waits or handles next, in its order, instead of replacing the answer or going lost.
            QCoreApplication::postEvent(m_Viewport, new QMouseEvent(*static_cast<QMouseEvent*>(event)));
            // The posted copy stands in for this event; leaving the original unhandled would let
            // the same click act twice.
            handled = true;
            return;
        }
        if (type == QEvent::MouseButtonDblClick)
        {
            // The toolkit follows a second press with a double-click event: the press was the answer.
            handled = true;
            return;
        }
        const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                           type == QEvent::MouseMove;
        if (mouse)
        {
            auto* mouseEvent = static_cast<QMouseEvent*>(event);
            // The position is mapped from global coordinates into the viewport. It and the copy
            // are written for mouse events only, so after a timer or a cancel the caller must not
            // rely on them.
            if (m_Pos)
                *m_Pos = m_Viewport->mapFromGlobal(mouseEvent->globalPos());
            if (m_EventCopy)
                *m_EventCopy = std::make_unique<QMouseEvent>(*mouseEvent);
        }
        switch (type)
        {
        case QEvent::Timer:
            // Other timers of the viewport pass through without ending the wait.
            if (m_TimerId != 0 && static_cast<QTimerEvent*>(event)->timerId() == m_TimerId)
                End(MouseWait_Timer, handled);
            break;
        case QEvent::MouseButtonPress:
            if (const int r = ButtonResult(static_cast<QMouseEvent*>(event)->button(), 0); r >= 0)
                End(MouseWait_Type(r), handled);
            break;
        case QEvent::MouseButtonRelease:
            if (const int r = ButtonResult(static_cast<QMouseEvent*>(event)->button(), 1); r >= 0)
                End(MouseWait_Type(r), handled);
            break;
        case QEvent::MouseMove:
            End(MouseWait_Move, handled);
            break;
        default:
            break;
        }
    }

    // An answer already given is kept, even if the grab is lost while the same event is being
    // dispatched.
    void DoEventPostProcessing(int) override
    {
        // Switching to another application or losing the grab ends every wait.
        if (!m_bExited && (!IsActiveApp() || !IsMouseCaptured()))
        {
            m_Result = MouseWait_Cancelled;
            ExitEventLoop();
        }
    }

private:
    // Left, middle and right: the press result, or the release result one above it; -1 for other buttons.
    static int ButtonResult(Qt::MouseButton button, int release)
    {
        switch (button)
        {
        case Qt::LeftButton:
            return MouseWait_LButtonDown + release;
        case Qt::MiddleButton:
            return MouseWait_MButtonDown + release;
        case Qt::RightButton:
            return MouseWait_RButtonDown + release;
        default:
            return -1;
        }
    }

    void End(MouseWait_Type result, bool& handled)
    {
        m_Result = result;
        handled = true;
        ExitEventLoop();
    }

    Viewport* m_Viewport;
    QPoint* m_Pos;
    int m_TimerId;
    std::unique_ptr<QMouseEvent>* m_EventCopy;
    MouseWait_Type m_Result = MouseWait_Cancelled;
};
} // namespace

// The caller grabs the mouse first, since a wait without the grab ends as cancelled. The position
// and copy pointers may be null, and a timer id of 0 means no timer. The interface runs inside
// this call, so state read before it can have changed afterwards.
MouseWait_Type Viewport::WaitForMouseEvent(QPoint* pos, int timerId, std::unique_ptr<QMouseEvent>* eventCopy)
{
    WaitForMouseEventLoop loop(this, pos, timerId, eventCopy);
    loop.ExecEventLoop();
    return loop.Result();
}

// Tells a click from a drag: a release of the left, middle or right button ends it as released,
// and a move far enough from the start ends it as dragged. The grab is given back on each way out
// of the loop.
DragOrUp_Type Viewport::WaitForDragOrUp(const QPoint& start, unsigned threshold, unsigned minTimeMs, bool repostUp)
{
    const uint64_t t0 = QorGetTickCount();
    SetCapture();
    // A threshold of 0 means 15 pixels. The wide type keeps the squares below from overflowing.
    const long long r = threshold ? threshold : 15;
    DragOrUp_Type result = DragOrUp_Cancelled;
    for (;;)
    {
        QPoint pos;
        std::unique_ptr<QMouseEvent> copy;
        const MouseWait_Type wait = WaitForMouseEvent(&pos, 0, &copy);
        if (wait == MouseWait_LButtonUp || wait == MouseWait_MButtonUp || wait == MouseWait_RButtonUp)
        {
            result = DragOrUp_Released;
            // The release still gets its ordinary handling once the caller has returned.
            if (repostUp && copy)
                QCoreApplication::postEvent(this, new QMouseEvent(*copy));
            break;
        }
        if (wait == MouseWait_Move)
        {
            // Early moves are dropped, not remembered: a pointer that went far and then rests
            // becomes a drag only with the next move after the time is up.
            if (minTimeMs != 0 && QorGetTickCount() - t0 < minTimeMs)
                continue;
            const long long dx = pos.x() - start.x(), dy = pos.y() - start.y();
            // The distance must exceed the radius. With 15 pixels, an offset of (9, 12) gives 225
            // against 225 and is no drag yet, while (10, 12) gives 244 and is.
            if (dx * dx + dy * dy > r * r)
            {
                result = DragOrUp_Dragged;
                break;
            }
            continue;
        }
        if (wait == MouseWait_Cancelled)
            break;
    }
    ReleaseCapture();
    ClearViewControlsIfMouseOutsideViewPanel();
    return result;
}

DragOrUp_Type Viewport::WaitForDragOrUp(const QPoint& start, unsigned threshold)
{
    return WaitForDragOrUp(start, threshold, 0, false);
}

// With a start given, tracking begins at once; otherwise the first left press supplies it. True
// means the left button was released, and only then is the end point final, as it is also written
// during moves. A release without any move still succeeds.
bool Viewport::DragScreenRect(bool haveStart, bool centred, QPoint& start, QPoint& end, RectCallback callback,
                              void* data)
{
    SetCapture();
    bool result = false;
    bool started = haveStart;
    if (haveStart)
        m_DragRect = QRect(start, start);
    while (!started)
    {
        QPoint pos;
        const MouseWait_Type wait = WaitForMouseEvent(&pos, 0, nullptr);
        if (wait == MouseWait_Cancelled)
            break;
        if (wait != MouseWait_LButtonDown)
            continue;
        // The grab also delivers presses outside the widget; such a press gives up the selection.
        if (!rect().contains(pos))
            break;
        start = pos;
        m_DragRect = QRect(start, start);
        started = true;
    }
    if (started)
    {
        m_DragRectStyle = RubberBand_Solid;
        // No cursor position equals this, so the first move is never taken for a repeat.
        QPoint last(INT_MAX, INT_MAX);
        for (;;)
        {
            QPoint q;
            const MouseWait_Type wait = WaitForMouseEvent(&q, 0, nullptr);
            if (wait == MouseWait_Cancelled)
                break;
            if (wait == MouseWait_Move)
            {
                // The cursor itself: moves queued behind this one are stale already.
                q = mapFromGlobal(QCursor::pos());
                if (q == last)
                    continue;
            }
            else if (wait != MouseWait_LButtonUp)
                continue;
            // The moving corner never reaches the widget's last pixel column or row.
            q.setX(std::clamp(q.x(), 0, std::max(0, width() - 2)));
            // A height of 600 allows rows 0 to 598. The inner maximum keeps the upper bound from
            // falling below the lower one in a tiny widget, which std::clamp does not allow.
            q.setY(std::clamp(q.y(), 0, std::max(0, height() - 2)));
            end = q;
            if (centred)
            {
                // The start is the centre here: start (100, 100) and pointer (130, 80) give half
                // sizes (30, 20) and corners (70, 80) and (130, 120). The caller still receives
                // centre and pointer, not these corners. In the other case, dragging up or left
                // leaves the rectangle with a negative size.
                const QPoint half(std::abs(q.x() - start.x()), std::abs(q.y() - start.y()));
                m_DragRect = QRect(start - half, start + half);
            }
            else
                m_DragRect = QRect(start, q);
            if (wait == MouseWait_LButtonUp)
            {
                result = true;
                break;
            }
            // The rectangle is shown from the first move on, so a plain click never flashes one. A
            // callback takes the place of the repaint and must do its own drawing.
            m_DragRectVisible = true;
            if (callback)
                callback(this, start, q, data);
            else
                repaint();
            last = q;
        }
    }
    // Reached after a release and after a cancel alike, so the band does not stay on screen.
    if (m_DragRectVisible)
    {
        m_DragRectVisible = false;
        update();
    }
    ReleaseCapture();
    ClearViewControlsIfMouseOutsideViewPanel();
    return result;
}

bool Viewport::DragScreenRect(QPoint& start, QPoint& end, RectCallback callback, void* data)
{
    // The start must already be set by the caller, as no press is awaited.
    return DragScreenRect(true, false, start, end, callback, data);
}

void Viewport::SetCapture()
{
    // While grabbed, the viewport receives mouse events even when the pointer is outside it, which
    // the waits above depend on.
    grabMouse();
}

void Viewport::ReleaseCapture()
{
    releaseMouse();
}

bool Viewport::IsMouseInside(QPoint* pos) const
{
    // This asks for the cursor's present place, which can be ahead of the event being handled. The
    // position is written even when the answer is false.
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    if (pos)
        *pos = cursor;
    return cursor.x() >= 0 && cursor.x() < width() && cursor.y() >= 0 && cursor.y() < height();
}
