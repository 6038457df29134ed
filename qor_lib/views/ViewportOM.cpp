#include "views/ViewportOM.h"

#include "script/Variant.h"
#include "views/Viewport.h"

QOR_SCRIPTABLE_MEMBERS(ViewportOM, QorScriptableBase)
{
    table.Getter(L"name", &ViewportOM::get_name);
}

ViewportOM::ViewportOM(Viewport* viewport) : m_Viewport(viewport)
{
}

Viewport* ViewportOM::GetViewport() const
{
    return m_Viewport.data();
}

QorVariant ViewportOM::get_name()
{
    return GetName(m_Viewport.data());
}

void ViewportOM::ProjectionChanged()
{
    GetPropertyChangeEventSource().NotifyChanged(L"projection");
    GetPropertyChangeEventSource().NotifyChanged(L"fieldOfViewAngle");
}
