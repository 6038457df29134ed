#pragma once

#include <QObject>
#include <QString>

class PageScriptChannel;

// The object page scripts see as "__qorBridge"; the shim calls it.  Every
// call first gives back the handles the page has let go since the last one.
class PageBridgeObject : public QObject
{
    Q_OBJECT
public:
    explicit PageBridgeObject(PageScriptChannel* channel) : m_Channel(channel) {}

    Q_INVOKABLE QString get(double handle, const QString& key);
    Q_INVOKABLE QString set(double handle, const QString& key, const QString& value);
    Q_INVOKABLE QString call(double handle, const QString& key, const QString& arguments);
    Q_INVOKABLE QString watch(double handle, const QString& name, const QString& callback);

private:
    PageScriptChannel* m_Channel;
};
