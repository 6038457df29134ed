#pragma once

#include <QObject>
#include <QString>

class PageObjectHost;

// The object page scripts see as "__qorBridge"; the shim calls it.
class PageBridgeObject : public QObject
{
    Q_OBJECT
public:
    explicit PageBridgeObject(PageObjectHost* host) : m_Host(host) {}

    Q_INVOKABLE QString describe(double handle);
    Q_INVOKABLE QString get(double handle, const QString& name);
    Q_INVOKABLE QString set(double handle, const QString& name, const QString& value);
    Q_INVOKABLE QString call(double handle, const QString& name, const QString& arguments);

private:
    PageObjectHost* m_Host;
};
