#pragma once

// Scripting of the HTML pages from native code: their globals, their global
// functions, and their window as a scriptable object.  A page is named by its
// frame; a null frame, or one whose page is gone, does nothing and yields
// undefined (or false).  Page scripts reach native objects handed to them as
// objects whose members come from the native class tables.

#include <string>

class QWebFrame;
class QorScriptable;
class QorVariant;

void SetGlobal(QWebFrame* frame, const std::wstring& name, const QorVariant& value);
// An undefined global leaves the variant untouched.
void GetGlobal(QWebFrame* frame, const std::wstring& name, QorVariant& value);
// An absent global gives "undefined", 0 or false; each returns true.
bool GetGlobal(QWebFrame* frame, const std::wstring& name, std::wstring& value);
bool GetGlobal(QWebFrame* frame, const std::wstring& name, double& value);
bool GetGlobal(QWebFrame* frame, const std::wstring& name, int& value);
bool GetGlobal(QWebFrame* frame, const std::wstring& name, unsigned int& value);
bool GetGlobal(QWebFrame* frame, const std::wstring& name, bool& value);
bool HasGlobal(QWebFrame* frame, const std::wstring& name);
void DeleteGlobal(QWebFrame* frame, const std::wstring& name);

// Calls the page's global function with the window as this-object.  An error
// it throws is shown at once and gives undefined; a name that is no function
// gives undefined and calls nothing.
QorVariant CallScriptFunctionVar(QWebFrame* frame, const std::wstring& name, const QorVariant* args = nullptr,
                                 size_t count = 0);
QorVariant CallScriptFunctionVar(QWebFrame* frame, const std::wstring& name, const QorVariant& arg);

// The page's window as a scriptable object (count 0); null without a page.
QorScriptable* CreateQorScriptableWrapper(QWebFrame* frame);
