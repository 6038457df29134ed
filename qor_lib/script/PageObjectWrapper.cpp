/*
 * Forwards property reads, writes and calls on a page object to the page, as `__qor` script text
 * built around the object's id. Each operation first resolves the weak channel through
 * CurrentChannel, so an object of a replaced page yields false, undefined or an empty list without
 * running script. Arguments cross as JSON encoded by the page's PageObjectTable, and values come
 * back through its decoder. Destruction gives the id back to the page.
 */
#include "script/PageObjectWrapper.h"

#include "runtime/Thread.h"
#include "script/PageObjectTable.h"
#include "script/Variant.h"

#include "platform/webkit/PageScriptChannel.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace
{

QString Number(double value)
{
    // Seventeen significant digits carry a double through text unchanged. With the default of six,
    // the id 1234567 would reach the page as 1.23457e+06.
    return QString::number(value, 'g', 17);
}

} // namespace

// The channel must not be null: its generation is read here and ties the id to the page loaded at
// this moment.
PageObjectWrapper::PageObjectWrapper(const std::shared_ptr<PageScriptChannel>& channel, double id,
                                     bool function)
    : m_Channel(channel), m_Generation(channel->GetGeneration()), m_Id(id), m_Function(function)
{
}

PageObjectWrapper::~PageObjectWrapper()
{
    // The page lets the object go; pages live on the main thread.
    auto release = [channel = m_Channel, generation = m_Generation, id = m_Id]
    {
        // The lambda works on copies of the channel, generation and id and never on the wrapper,
        // so it can still run once the wrapper is gone.
        std::shared_ptr<PageScriptChannel> alive = channel.lock();
        if (alive && alive->IsAlive() && alive->GetGeneration() == generation)
            alive->Evaluate(QStringLiteral("__qor.release(%1)").arg(Number(id)));
    };
    if (IsMainThread())
        release();
    else
        RunOnMainThreadImpl(true, release);
}

std::shared_ptr<PageScriptChannel> PageObjectWrapper::CurrentChannel() const
{
    std::shared_ptr<PageScriptChannel> channel = m_Channel.lock();
    // A changed generation means the page was replaced, so the id no longer names anything this
    // wrapper may use.
    if (!channel || !channel->IsAlive() || channel->GetGeneration() != m_Generation)
        return nullptr;
    return channel;
}

bool PageObjectWrapper::IsCurrent() const
{
    return CurrentChannel() != nullptr;
}

// False covers a lost page as well as an undefined result, and out then keeps its old value. An
// error thrown by the page is decoded into out as an exception.
bool PageObjectWrapper::Evaluate(const QString& script, QorVariant& out) const
{
    std::shared_ptr<PageScriptChannel> channel = CurrentChannel();
    PageObjectTable* table = channel ? PageObjectTable::Of(*channel) : nullptr;
    return table && table->DecodeText(channel->Call(script), out);
}

bool PageObjectWrapper::HasProperty(const std::wstring& name)
{
    std::shared_ptr<PageScriptChannel> channel = CurrentChannel();
    return channel &&
           channel->Evaluate(QStringLiteral("__qor.has(%1, %2)").arg(Number(m_Id), QuotedForPage(name))) ==
               QLatin1String("true");
}

bool PageObjectWrapper::GetProperty(const std::wstring& name, QorVariant& out)
{
    return Evaluate(QStringLiteral("__qor.get(%1, %2)").arg(Number(m_Id), QuotedForPage(name)), out);
}

// The result only tells whether the page could be reached. A setter that throws still gives true,
// and its exception replaces value, so callers have to test value afterwards.
bool PageObjectWrapper::PutProperty(const std::wstring& name, QorVariant& value)
{
    std::shared_ptr<PageScriptChannel> channel = CurrentChannel();
    PageObjectTable* table = channel ? PageObjectTable::Of(*channel) : nullptr;
    if (!table)
        return false;
    const QString encoded =
        QString::fromUtf8(QJsonDocument(table->Encode(value).toObject()).toJson(QJsonDocument::Compact));
    QorVariant outcome;
    if (Evaluate(QStringLiteral("__qor.put(%1, %2, %3)")
                     .arg(Number(m_Id), QuotedForPage(name), QuoteForPageScript(encoded)),
                 outcome) &&
        outcome.IsException())
        value = outcome;
    return true;
}

bool PageObjectWrapper::CallMethod(const std::wstring& name, size_t argc, const QorVariant* args,
                                   QorVariant& result)
{
    QorVariant function;
    if (!GetProperty(name, function) || !function.ToObject())
        return false;
    result = function.ToObject()->CallFunctionObject(argc, args);
    return true;
}

QorVariant PageObjectWrapper::CallFunctionObject(size_t argc, const QorVariant* args)
{
    QorVariant result;
    std::shared_ptr<PageScriptChannel> channel = CurrentChannel();
    PageObjectTable* table = channel ? PageObjectTable::Of(*channel) : nullptr;
    if (!table)
        return result;
    QJsonArray list;
    for (size_t i = 0; i < argc; ++i)
        list.append(table->Encode(args[i]));
    const QString encoded = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    // The outcome of Evaluate needs no test: when it is false, result is still the undefined
    // variant to be returned.
    Evaluate(QStringLiteral("__qor.call(%1, '', %2)").arg(Number(m_Id), QuoteForPageScript(encoded)), result);
    return result;
}

std::vector<std::wstring> PageObjectWrapper::GetPropertyNames() const
{
    std::vector<std::wstring> names;
    std::shared_ptr<PageScriptChannel> channel = CurrentChannel();
    if (!channel)
        return names;
    // A reply that is not a JSON array parses to an empty one, so a failed evaluation gives no
    // names.
    const QJsonArray list =
        QJsonDocument::fromJson(channel->Evaluate(QStringLiteral("__qor.names(%1)").arg(Number(m_Id))).toUtf8())
            .array();
    for (const QJsonValue& name : list)
        names.push_back(name.toString().toStdWString());
    return names;
}
