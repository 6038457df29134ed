#pragma once

// Placing panel windows, dialogs and flyouts on screens, restoring their positions and making them paint at
// once. Main thread.

#include <QPoint>
#include <QRect>

#include <string>
#include <utility>

class QScreen;
class QWidget;

// The screen whose geometry overlaps rect the most; the primary screen when none overlaps.
QScreen* ScreenFromRect(const QRect& rect);

// Whether a window whose top-left corner goes to point keeps at least a 20-pixel grip on some screen's
// available area.
bool IsWindowCornerVisibleOnScreen(const QPoint& point);

// Centres the widget's frame on its parent's frame, or on the primary screen's available area.
void CenterWindow(QWidget* widget);

// The widget's saved geometry as text, two upper-case hexadecimal digits a byte.
std::wstring SaveWindowPosition(QWidget* widget);
// False, leaving the widget alone, for text that is empty, of odd length or not hexadecimal.
bool RestoreWindowPosition(QWidget* widget, const std::wstring& text);

// Draws the user's attention to the application; nothing when the window is already active.
void FlashIfMinimized(QWidget* widget);
// Performs the widget's pending repaint before returning.
void UpdateWindow(QWidget* widget);
// Lets the toolkit paint a top-level window the platform has not reported as shown yet.
void EnsureWindowMapped(QWidget* widget);

QRect MapFromWidgetToScreen(QWidget* widget, const QRect& rect);
QRect MapFromWidgetToTLW(QWidget* widget, const QRect& rect);
QRect GetWidgetRectInScreen(QWidget* widget);
QRect GetWidgetRectInTLW(QWidget* widget);

// The left and top content margins of the layout of the widget's parent; (0, 0) when there is none.
std::pair<int, int> GetWidgetLayoutContentMargins(QWidget* widget);
