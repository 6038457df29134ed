/*
 * Answers whether mouse buttons, modifier keys and Escape are down at the moment of the call.
 * Buttons and modifiers come from Qt; Escape comes from the X11 key state where that is available,
 * and otherwise from an application-wide event filter that keeps an atomic flag.
 */
#include "runtime/InputState.h"

#include "runtime/Thread.h"
#include "runtime/X11KeyState.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QWidget>

#include <atomic>

namespace
{
Qt::KeyboardModifiers Modifiers(KeyStateSource_t source)
{
    // Source 0 gives the modifiers as of the events Qt has processed; other sources ask the window
    // system for the current state.
    return source == 0 ? QGuiApplication::keyboardModifiers() : QGuiApplication::queryKeyboardModifiers();
}

std::atomic<bool> s_EscapeDownByEvents{false};

// Follows Escape through the key events the application delivers.
class EscapeKeyTracker : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease)
        {
            auto* key = static_cast<QKeyEvent*>(event);
            // Auto-repeat can deliver releases while the key is still held, which would make the
            // flag flicker.
            if (key->key() == Qt::Key_Escape && !key->isAutoRepeat())
                s_EscapeDownByEvents = type == QEvent::KeyPress;
        }
        return QObject::eventFilter(watched, event);
    }
};

void InstallEscapeKeyTracker()
{
    static EscapeKeyTracker* tracker = nullptr;
    // Returning without setting `tracker` lets a later call on the main thread, once the
    // application exists, still install it.
    if (tracker || !IsMainThread() || !QCoreApplication::instance())
        return;
    tracker = new EscapeKeyTracker;
    tracker->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(tracker);
}
} // namespace

bool IsLButtonDown()
{
    return QGuiApplication::mouseButtons() & Qt::LeftButton;
}

bool IsRButtonDown()
{
    return QGuiApplication::mouseButtons() & Qt::RightButton;
}

bool IsMButtonDown()
{
    return QGuiApplication::mouseButtons() & Qt::MiddleButton;
}

bool IsShiftDown(KeyStateSource_t source)
{
    return Modifiers(source) & Qt::ShiftModifier;
}

bool IsAltDown(KeyStateSource_t source)
{
    return Modifiers(source) & Qt::AltModifier;
}

bool IsCtrlDown(KeyStateSource_t source)
{
    return Modifiers(source) & c_CtrlModifier;
}

bool IsCmdDown(KeyStateSource_t source)
{
    return Modifiers(source) & c_CmdModifier;
}

void InitEscapePressed()
{
    if (!IsX11KeyStateAvailable())
        InstallEscapeKeyTracker();
}

bool EscapePressed()
{
    if (IsX11KeyStateAvailable())
        return IsX11EscapeKeyDown();
    // A tracker installed only now has not seen an earlier key press, which is why
    // InitEscapePressed should run beforehand.
    InstallEscapeKeyTracker();
    return s_EscapeDownByEvents;
}

bool IsMouseCaptured()
{
    return QWidget::mouseGrabber() != nullptr;
}
