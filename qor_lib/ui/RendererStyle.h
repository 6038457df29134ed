#pragma once

// Colours and corner radii of an element as the page draws it, read from its
// computed style.  Each is false for an element that is not drawn (it has no
// box: it, or a parent, is not displayed).

#include <QWebElement>

#include <string>

// Any colour property of the computed style as 0xAARRGGBB (transparent is 0).
bool GetRendererColor(const QWebElement& element, const std::wstring& property, unsigned& color);
bool GetRendererBackgroundColor(const QWebElement& element, unsigned& color);
// The colour of the top border.
bool GetRendererBorderColor(const QWebElement& element, unsigned& color);
// The horizontal radius of the top-left corner, as drawn for the element's
// computed size: radii that do not fit the box are scaled down together.
// False when the element has no rounded corner.
bool GetRendererBorderRadius(const QWebElement& element, int& radius);
