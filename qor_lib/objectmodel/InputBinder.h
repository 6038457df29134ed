#pragma once

// Keeps one input of a geometry factory equal to one script property of a control on the command's options
// page: whenever the control announces a change of that property (or an unnamed change), the binder reads
// the property, stores it into the input and recalculates the active factories.  Made by qor.ui's
// "bindUIToInput" and owned by the control's change source, so it goes with the control when the options
// page goes; it holds no reference to the control (which owns it) but one to the input.  Main thread only.

#include "script/PropertyChange.h"
#include "script/RefCounted.h"

#include <string>

class GeometryFactoryInputBase;
class WebKitControl;

class InputBinder : public PropertyChangeEventReceiver
{
public:
    InputBinder(WebKitControl& control, std::wstring property, GeometryFactoryInputBase* input);

    // A property that reads undefined (a misspelt name) or fails leaves the input and the factories alone.
    void OnChanged(const std::wstring& name) override;

private:
    WebKitControl& m_Control;
    std::wstring m_Property;
    CRefPtr<GeometryFactoryInputBase> m_Input;
};

// Binds the control's property to the input and copies its value into the input at once.
void BindControlToInput(WebKitControl& control, const std::wstring& property, GeometryFactoryInputBase* input);
