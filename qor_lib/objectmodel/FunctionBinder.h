#pragma once

// Calls a script function whenever the object it is connected to reports a change of one property (or of
// any property, an unnamed change).  Made by qor.ui's "bindPropertyChangeFunc" and owned by the object's
// change source, so it goes with the object.  Main thread only.

#include "script/PropertyChange.h"
#include "script/RefCounted.h"
#include "script/Scriptable.h"

#include <string>

class FuncBinder : public PropertyChangeEventReceiver
{
public:
    FuncBinder(std::wstring property, QorScriptable* function);

    // Errors of the function are the script engine's: the binder neither reports nor retries.
    void OnChanged(const std::wstring& name) override;

private:
    std::wstring m_Property;
    CRefPtr<QorScriptable> m_Function;
};
