#include "ui/TrackpadGestures.h"

#include "runtime/InputState.h"
#include "ui/UIPanel.h"
#include "views/ViewSettings.h"

#include <QCursor>
#include <QNativeGestureEvent>
#include <QWebFrame>
#include <QWheelEvent>

namespace
{

// Linux reports no finger counts: a scroll with a phase is a two-finger scroll.
constexpr int c_ScrollTouches = 2;
int s_ScrollNumTouches = 0;

const char* const c_FireScript = R"JS(
(function (x, y, screenX, screenY, type, dx, dy, scale, angle, touches, ctrl, alt, shift, meta) {
    var target = document.elementFromPoint(x, y);
    while (target && target.nodeType !== 1) target = target.parentNode;
    if (!target) return false;
    var event = document.createEvent('MouseEvents');
    event.initMouseEvent('trackpadgesture', false, true, window, 0, screenX, screenY, x, y,
                         ctrl, alt, shift, meta, 0, null);
    Object.defineProperties(event, {
        gestureType: {value: type}, deltaX: {value: dx}, deltaY: {value: dy},
        scaleFactor: {value: scale}, angle: {value: angle}, numTouches: {value: touches}
    });
    target.dispatchEvent(event);
    return event.defaultPrevented;
})(%1)
)JS";

QString Bool(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

bool FireTrackpadGestureEvent(UIPanel* panel, const QString& gestureType, double deltaX, double deltaY,
                              double scaleFactor, double angle, int touchCount, Qt::KeyboardModifiers modifiers)
{
    if (!panel || !panel->page()->mainFrame())
        return false;
    const QPoint screen = QCursor::pos();
    const QPoint client = panel->mapFromGlobal(screen);
    // The roles of the keys as the page's scripts know them: ctrlKey the Control role, metaKey the Command role.
    const QString arguments =
        QStringList{QString::number(client.x()), QString::number(client.y()), QString::number(screen.x()),
                    QString::number(screen.y()), QLatin1Char('"') + gestureType + QLatin1Char('"'),
                    QString::number(deltaX, 'g', 17), QString::number(deltaY, 'g', 17),
                    QString::number(scaleFactor, 'g', 17), QString::number(angle, 'g', 17),
                    QString::number(touchCount), Bool(modifiers & c_CtrlModifier),
                    Bool(modifiers & Qt::AltModifier), Bool(modifiers & Qt::ShiftModifier),
                    Bool(modifiers & c_CmdModifier)}
            .join(QLatin1Char(','));
    return panel->page()->mainFrame()->evaluateJavaScript(QString::fromLatin1(c_FireScript).arg(arguments)).toBool();
}

bool ProcessScrollGestureEvent(UIPanel* panel, QWheelEvent* event)
{
    if (event->phase() == Qt::NoScrollPhase)
        return false;
    const int touches = c_ScrollTouches;
    if (event->phase() == Qt::ScrollBegin)
        s_ScrollNumTouches = touches;
    if (s_ScrollNumTouches < 2)
        return false;
    s_ScrollNumTouches = touches;
    const QPointF delta = event->pixelDelta().isNull() ? QPointF(event->angleDelta()) : QPointF(event->pixelDelta());
    if ((delta.x() == 0 && delta.y() == 0) || GetViewSettings().useTrackpadScrollAsMouseWheel)
        return false;
    return FireTrackpadGestureEvent(panel, QStringLiteral("Scroll"), delta.x(), delta.y(), 0, 0, s_ScrollNumTouches,
                                    event->modifiers());
}

void OnNativeGestureEvent(UIPanel* panel, QNativeGestureEvent* event)
{
    switch (event->gestureType())
    {
    case Qt::ZoomNativeGesture:
        FireTrackpadGestureEvent(panel, QStringLiteral("Zoom"), 0, 0, event->value(), 0, 2, event->modifiers());
        break;
    case Qt::RotateNativeGesture:
        FireTrackpadGestureEvent(panel, QStringLiteral("Rotate"), 0, 0, 0, event->value(), 2, event->modifiers());
        break;
    case Qt::SmartZoomNativeGesture:
        FireTrackpadGestureEvent(panel, QStringLiteral("SmartZoom"), 0, 0, 0, 0, 2, event->modifiers());
        break;
    default:
        break;
    }
}
