#pragma once

// Whether the web content under a point scrolls vertically, so that a wheel turned there belongs to the page
// rather than to what lies behind it.  Main thread only.

class QPoint;
class QWidget;

// The widget as a web view, or null when it is none.
QWidget* FindWebView(QWidget* widget);

// True when, at the point (web-view coordinates), the user meets an enabled vertical scroll bar, a list box
// that can scroll, or an element, a document or a hosted frame (or one of their ancestors) whose content is
// taller than its box and may scroll.
bool IsScrollableContentAt(QWidget* webView, const QPoint& point);
