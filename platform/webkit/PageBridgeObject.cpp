#include "platform/webkit/PageBridgeObject.h"

#include "platform/webkit/PageScriptChannel.h"

QString PageBridgeObject::describe(double handle)
{
    return m_Host->Describe(handle);
}

QString PageBridgeObject::get(double handle, const QString& name)
{
    return m_Host->Get(handle, name);
}

QString PageBridgeObject::set(double handle, const QString& name, const QString& value)
{
    return m_Host->Set(handle, name, value);
}

QString PageBridgeObject::call(double handle, const QString& name, const QString& arguments)
{
    return m_Host->Call(handle, name, arguments);
}
