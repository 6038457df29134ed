#include "objectmodel/FunctionBinder.h"

#include "script/Variant.h"

#include <boost/algorithm/string/predicate.hpp>

FuncBinder::FuncBinder(std::wstring property, QorScriptable* function)
    : PropertyChangeEventReceiver(true), m_Property(std::move(property)), m_Function(function)
{
}

void FuncBinder::OnChanged(const std::wstring& name)
{
    if (!name.empty() && !boost::algorithm::iequals(name, m_Property))
        return;
    // The call may disconnect this binder and so delete it: the function stays alive for the call.
    CRefPtr<QorScriptable> function(m_Function);
    if (function)
        function->CallFunctionObject(0, nullptr);
}
