#pragma once

// The rules that a page's style sheets give a CSS class, read by native code
// that takes colours and sizes from the page's styles (menu launchers,
// flyout frames).  The system's own properties are custom properties in the
// style sheets ("arrow-color" is written "--arrow-color").

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QWebFrame;

// A rule's declarations, name and value, in the order the rule gives them.
using CssProperties = std::vector<std::pair<std::wstring, std::wstring>>;

// The declarations of the first rule whose selector is "." and the class name,
// among the page's own style sheets (in @media rules that apply too), else in
// its user style sheet; false when there is none.
bool GetCSSClass(QWebFrame* frame, const std::wstring& className, CssProperties& properties);

// A property's value in a set: the custom property "--name" first, then "name";
// empty when neither is there.
std::wstring GetCssPropertyValue(const CssProperties& properties, const std::wstring& name);

// That class rule's property parsed as a colour into 0xRRGGBB; false, leaving
// the colour alone, when the class, the property or the parse fails.
bool GetCSSClassColorProperty(QWebFrame* frame, const std::wstring& className, const std::wstring& property,
                              unsigned& color);
