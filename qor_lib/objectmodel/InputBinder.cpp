#include "objectmodel/InputBinder.h"

#include "commands/GeometryFactory.h"
#include "commands/GeometryFactoryInput.h"
#include "script/Variant.h"
#include "ui/ElementProperties.h"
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
    // Read as page scripts read it, through the element, so that members the control takes from the field
    // it holds answer too; once the page is gone there is no element and nothing is read.
    const QorVariant value = GetElementProperty(m_Control.GetWebElement(), m_Property);
    if (value.IsUndefined() || value.IsException())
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
