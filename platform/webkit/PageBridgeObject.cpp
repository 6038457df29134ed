#include "platform/webkit/PageBridgeObject.h"

#include "platform/webkit/PageScriptChannel.h"

QString PageBridgeObject::get(double handle, const QString& key)
{
    m_Channel->FlushReleases();
    return m_Channel->GetHost()->Get(handle, key);
}

QString PageBridgeObject::set(double handle, const QString& key, const QString& value)
{
    m_Channel->FlushReleases();
    return m_Channel->GetHost()->Set(handle, key, value);
}

QString PageBridgeObject::call(double handle, const QString& key, const QString& arguments)
{
    m_Channel->FlushReleases();
    return m_Channel->GetHost()->Call(handle, key, arguments);
}

QString PageBridgeObject::watch(double handle, const QString& name, const QString& callback)
{
    m_Channel->FlushReleases();
    return m_Channel->GetHost()->Watch(handle, name, callback);
}
