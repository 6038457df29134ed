/*
 * Feeds hand-made key events through QApplication::sendEvent and reads the escape, mouse button
 * and capture queries in between. sendEvent delivers at once, so the state can be checked on the
 * next line without running an event loop.
 */
#include "runtime/InputState.h"

#include "ShellTestApp.h"

#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

TEST(InputState, EscapeFollowsKeyEventsWithoutAnXDisplay)
{
    EnsureTestApplication();
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "on X11 the physical key map is read";
    InitEscapePressed();
    QWidget target;
    EXPECT_FALSE(EscapePressed());

    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&target, &press);
    EXPECT_TRUE(EscapePressed());

    // The last argument marks the release as auto-repeat; a held key sends such releases between
    // its repeated presses.
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&target, &repeatRelease);
    EXPECT_TRUE(EscapePressed()) << "an auto-repeat release does not end the hold";

    // Releasing another key must not end the escape hold.
    QKeyEvent otherKey(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(&target, &otherKey);
    EXPECT_TRUE(EscapePressed());

    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&target, &release);
    EXPECT_FALSE(EscapePressed());
}

TEST(InputState, NoButtonsOrCaptureWithoutInput)
{
    EnsureTestApplication();
    EXPECT_FALSE(IsLButtonDown());
    EXPECT_FALSE(IsRButtonDown());
    EXPECT_FALSE(IsMButtonDown());
    EXPECT_FALSE(IsMouseCaptured());
    QWidget widget;
    // The widget is shown first because Qt lets only visible widgets grab the mouse.
    widget.show();
    widget.grabMouse();
    EXPECT_TRUE(IsMouseCaptured());
    widget.releaseMouse();
    EXPECT_FALSE(IsMouseCaptured());
}
