#pragma once

#include "script/RefCounted.h"
#include "script/Scriptable.h"

#include "platform/webkit/PageScriptChannel.h"

#include <QJsonValue>

#include <map>
#include <memory>

class QorVariant;

// A thrown page error as it came back through the bridge.
struct PageScriptError
{
    std::wstring message;
    int32_t line = 1;
    std::wstring source;
};

// The native objects one page frame holds, by handle, and the conversion of
// values between the page's encoding and variants.  Native objects reach the
// page as objects built from their class tables; page objects reach native
// code as PageObjectWrapper.
class PageObjectTable : public PageObjectHost
{
public:
    explicit PageObjectTable(const std::shared_ptr<PageScriptChannel>& channel) : m_Channel(channel) {}

    static std::unique_ptr<PageObjectHost> Make(const std::shared_ptr<PageScriptChannel>& channel);

    QString Describe(double handle) override;
    QString Get(double handle, const QString& name) override;
    QString Set(double handle, const QString& name, const QString& value) override;
    QString Call(double handle, const QString& name, const QString& arguments) override;
    void PageCleared() override { m_Objects.clear(); }

    QJsonValue Encode(const QorVariant& value);
    // False, out untouched, for undefined; a thrown error becomes an exception
    // value, and its line and source go to error when given.
    bool Decode(const QJsonValue& item, QorVariant& out, PageScriptError* error = nullptr);
    bool DecodeText(const QString& text, QorVariant& out, PageScriptError* error = nullptr);

private:
    QorScriptable* Find(double handle) const;
    QString EncodeResult(const QorVariant& value);

    std::weak_ptr<PageScriptChannel> m_Channel;
    std::map<double, CRefPtr<QorScriptable>> m_Objects;
    double m_NextHandle = 1;
};
