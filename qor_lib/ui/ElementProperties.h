#pragma once

// Script properties of a page's elements, and the elements and windows behind
// page objects that native code holds.  A null element (or frame, or object)
// does nothing and gives false, undefined or null.  Reads and writes go
// through the element's script wrapper, so a custom element's script
// properties (accessors its shim defined) answer as they do to page scripts.

#include "script/RefCounted.h"

#include <QWebElement>

#include <string>
#include <vector>

class QWebFrame;
class QorScriptable;
class QorVariant;

bool HasProperty(const QWebElement& element, const std::wstring& name);

// Undefined when the element has no such property.
QorVariant GetElementProperty(const QWebElement& element, const std::wstring& name);
// False when the value is undefined.  The text form converts as page scripts
// do (String(value)); the number form fails on NaN.
bool GetElementProperty(const QWebElement& element, const std::wstring& name, QorVariant& value);
bool GetElementProperty(const QWebElement& element, const std::wstring& name, std::wstring& value);
bool GetElementProperty(const QWebElement& element, const std::wstring& name, bool& value);
bool GetElementProperty(const QWebElement& element, const std::wstring& name, double& value);

void SetElementProperty(const QWebElement& element, const std::wstring& name, const QorVariant& value);
void SetElementProperty(const QWebElement& element, const std::wstring& name, const std::wstring& value);
void SetElementProperty(const QWebElement& element, const std::wstring& name, bool value);

// Appends every element of that tag below the element (or in the frame's
// document), in document order; the tag in any letter case, "qor:" tags too.
void GetTags(const QWebElement& element, const std::wstring& tag, std::vector<QWebElement>& out);
void GetTags(QWebFrame* frame, const std::wstring& tag, std::vector<QWebElement>& out);

// The element, or the window of its frame, as a page object for native code.
CRefPtr<QorScriptable> GetJSObject(const QWebElement& element);
CRefPtr<QorScriptable> GetGlobalObject(const QWebElement& element);

// The element that a page expression in the frame gives; null when it gives
// no element of the frame's document.
QWebElement ElementFromScript(QWebFrame* frame, const QString& expression);

// The HTML element behind a page object; null for anything else.
QWebElement IsHTMLElement(QorScriptable* object);
// The frame whose window a page object is; null for anything else.
QWebFrame* IsDOMWindow(QorScriptable* object);
