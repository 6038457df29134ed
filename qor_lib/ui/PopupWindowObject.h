#pragma once

// The window script object of a top-level window, as popups drive it: its
// modal loop, the value the page ends the dialog with, and the close and move
// notices.  The object model makes one (WindowOM) for every top-level widget
// through the document's window-object factory; until it is installed windows
// have none, and popups run no modal loop.

#include "script/Variant.h"

class QWidget;
class QorScriptable;

class IPopupWindowObject
{
public:
    // The object as page scripts see it ("qorWindow").
    virtual QorScriptable* GetScriptable() = 0;
    // Runs the window in a nested loop until the dialog ends; the value it
    // ended with (the integer -1 for a second run of a loop already running).
    virtual QorVariant DoModal() = 0;
    // Once per dialog: keeps the value, closes the window and ends its loop.
    virtual void EndDialog(const QorVariant& value) = 0;
    // The integer -1 until the dialog ends.
    virtual QorVariant GetDialogReturnValue() = 0;
    virtual bool IsModalLoopRunning() const = 0;
    virtual bool HasDialogEnded() const = 0;
    // The window closed: a running modal loop ends with -1.
    virtual void OnWindowClosed() = 0;
    virtual void OnWindowPositionChanged() = 0;

protected:
    ~IPopupWindowObject() = default;
};

// The window object of a top-level widget of the application; null for
// other widgets and while the object model makes none.
IPopupWindowObject* GetPopupWindowObject(QWidget* widget);
