#include "objectmodel/InputBinder.h"

#include "commands/GeometryFactory.h"
#include "commands/GeometryFactoryInput.h"
#include "script/Variant.h"
#include "ui/WebKitControl.h"

#include <boost/algorithm/string/predicate.hpp>

InputBinder::InputBinder(WebKitControl& control, std::wstring property, GeometryFactoryInputBase* input)
    : PropertyChangeEventReceiver(true), m_Control(control), m_Property(std::move(property)), m_Input(input)
{
}

void InputBinder::OnChanged(const std::wstring& name)
{
    if (!m_Input || (!name.empty() && !boost::algorithm::iequals(name, m_Property)))
        return;
    // Once its page is gone the control no longer speaks for the page.
    if (!m_Control.GetHost())
        return;
    QorVariant value;
    if (!m_Control.GetProperty(m_Property, value) || value.IsUndefined() || value.IsException())
        return;
    // Setting the input and recalculating may end the command and so this binder: the input stays alive.
    CRefPtr<GeometryFactoryInputBase> input(m_Input);
    input->SetValue(value);
    UpdateActiveFactories();
}

void BindControlToInput(WebKitControl& control, const std::wstring& property, GeometryFactoryInputBase* input)
{
    auto* binder = new InputBinder(control, property, input);
    control.GetPropertyChangeEventSource().Connect(binder);
    binder->OnChanged(property);
}
