#pragma once

#include "script/RefCounted.h"
#include "script/Scriptable.h"

#include "platform/webkit/PageScriptChannel.h"

#include <QJsonObject>
#include <QJsonValue>

#include <map>
#include <memory>
#include <set>
#include <unordered_map>

class PageWatch;
class QorVariant;
struct ScriptErrorInfo;

// The native objects one page frame holds, and the conversion of values
// between the page's encoding and variants.  A native object has one handle
// in the page however often it crosses, counted once for every appearance
// the page still holds; the object is let go when the last appearance is
// collected, or when the page is replaced or its frame goes.  Native objects
// reach the page as objects of a class prototype made once per class; page
// objects reach native code as PageObjectWrapper.
class PageObjectTable : public PageObjectHost
{
public:
    explicit PageObjectTable(const std::shared_ptr<PageScriptChannel>& channel) : m_Channel(channel) {}
    ~PageObjectTable() override;

    static std::unique_ptr<PageObjectHost> Make(const std::shared_ptr<PageScriptChannel>& channel);
    // The table of a channel made with Make, else null.
    static PageObjectTable* Of(PageScriptChannel& channel);

    QString Get(double handle, const QString& key) override;
    QString Set(double handle, const QString& key, const QString& value) override;
    QString Call(double handle, const QString& key, const QString& arguments) override;
    QString Watch(double handle, const QString& name, const QString& callback) override;
    void Released(double handle) override;
    void PageCleared() override;

    QJsonValue Encode(const QorVariant& value);
    // False, out untouched, for undefined; a thrown error becomes an exception
    // value, and its message, line and source go to error when given.
    bool Decode(const QJsonValue& item, QorVariant& out, ScriptErrorInfo* error = nullptr);
    bool DecodeText(const QString& text, QorVariant& out, ScriptErrorInfo* error = nullptr);

    // The number of native objects the page holds now.
    size_t GetObjectCount() const { return m_Objects.size(); }

private:
    friend class PageWatch;

    struct Entry
    {
        CRefPtr<QorScriptable> object;
        int appearances = 0;
    };

    QorScriptable* Find(double handle) const;
    QJsonObject EncodeNative(QorScriptable* object);
    // The page's id of the object's class; its members go with the first use.
    int ClassOf(QorScriptable& object, QJsonObject& item);
    QString Reply(QorScriptable* target, const QorVariant& value);
    void DropWatches();

    std::weak_ptr<PageScriptChannel> m_Channel;
    std::map<double, Entry> m_Objects;
    std::unordered_map<QorScriptable*, double> m_Handles;
    std::map<std::pair<const QorScriptable::FuncData*, bool>, int> m_Classes;
    std::set<PageWatch*> m_Watches;
    double m_NextHandle = 1;
};

// Quotes text as a page script string literal.
QString QuotedForPage(const std::wstring& text);
