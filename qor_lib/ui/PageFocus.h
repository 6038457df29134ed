#pragma once

// The keyboard focus in the interface's pages: focusing elements and panels,
// the focused element, the panel and window that show a page, and the page's
// focus decorations (focus rings after keyboard use).  Null arguments do
// nothing and give null or false.

#include <QWebElement>

class QWebFrame;
class QWidget;
class UIPanel;

// Focuses the element (a text field gets back its earlier selection), then its panel.
void Focus(const QWebElement& element);
// Gives the panel that shows the page the focus (reason "other") and makes the
// frame the page's focused frame, the page focused and active.
void FocusWindow(const QWebElement& element);
void FocusWindow(QWebFrame* frame);

UIPanel* GetUIPanel(QWebFrame* frame);
UIPanel* GetUIPanel(const QWebElement& element);
QWidget* GetTopLevelWindow(const QWebElement& element);
// Brings the page's layout up to date and repaints its panel at once.
void UpdateWindow(const QWebElement& element);

// Focus decorations belong to the whole page: from now on the page's root
// element carries the attribute "qor-focus-decorations" (for style rules that
// show focus rings only after keyboard use), and the page is made focused and
// active.
void EnableFocusDecorations(QWebFrame* frame);
// The page is focused and active and shows focus decorations.
bool HasEnabledFocusDecorations(QWebFrame* frame);

// The focused element of the focused frame of the panel that has the
// application's focus; null when the focus is elsewhere or on no element.
QWebElement GetFocusedElement();
// That element when it edits text: a text field, a text area or editable content.
QWebElement GetFocusedTextEditElement();
