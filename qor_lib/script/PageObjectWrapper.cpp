#include "script/PageObjectWrapper.h"

#include "runtime/Thread.h"
#include "script/PageObjectTable.h"
#include "script/Variant.h"

#include "platform/webkit/PageScriptChannel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{

QString Number(double value)
{
    return QString::number(value, 'g', 17);
}

QString Quote(const std::wstring& text)
{
    return QuoteForPageScript(QString::fromStdWString(text));
}

PageObjectTable* TableOf(PageScriptChannel& channel)
{
    return static_cast<PageObjectTable*>(channel.GetHost());
}

} // namespace

PageObjectWrapper::PageObjectWrapper(std::shared_ptr<PageScriptChannel> channel, double id)
    : m_Channel(std::move(channel)), m_Generation(m_Channel->GetGeneration()), m_Id(id)
{
}

PageObjectWrapper::~PageObjectWrapper()
{
    // The page lets the object go; pages live on the main thread.
    auto release = [channel = m_Channel, generation = m_Generation, id = m_Id]
    {
        if (channel->IsAlive() && channel->GetGeneration() == generation)
            channel->Evaluate(QStringLiteral("__qor.release(%1)").arg(Number(id)));
    };
    if (IsMainThread())
        release();
    else
        RunOnMainThreadImpl(true, release);
}

bool PageObjectWrapper::IsCurrent() const
{
    return m_Channel->IsAlive() && m_Channel->GetGeneration() == m_Generation;
}

bool PageObjectWrapper::Evaluate(const QString& script, QorVariant& out) const
{
    if (!IsCurrent())
        return false;
    return TableOf(*m_Channel)->DecodeText(m_Channel->Evaluate(script), out);
}

bool PageObjectWrapper::HasProperty(const std::wstring& name)
{
    return IsCurrent() &&
           m_Channel->Evaluate(QStringLiteral("__qor.has(%1, %2)").arg(Number(m_Id), Quote(name))) ==
               QLatin1String("true");
}

bool PageObjectWrapper::GetProperty(const std::wstring& name, QorVariant& out)
{
    return Evaluate(QStringLiteral("__qor.get(%1, %2)").arg(Number(m_Id), Quote(name)), out);
}

bool PageObjectWrapper::PutProperty(const std::wstring& name, QorVariant& value)
{
    if (!IsCurrent())
        return false;
    const QString encoded = QString::fromUtf8(
        QJsonDocument(TableOf(*m_Channel)->Encode(value).toObject()).toJson(QJsonDocument::Compact));
    QorVariant outcome;
    if (Evaluate(QStringLiteral("__qor.put(%1, %2, %3)")
                     .arg(Number(m_Id), Quote(name), Quote(encoded.toStdWString())),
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
    if (!IsCurrent())
        return result;
    QJsonArray list;
    for (size_t i = 0; i < argc; ++i)
        list.append(TableOf(*m_Channel)->Encode(args[i]));
    const QString encoded = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    Evaluate(QStringLiteral("__qor.call(%1, '', %2)").arg(Number(m_Id), Quote(encoded.toStdWString())),
             result);
    return result;
}

bool PageObjectWrapper::IsFunction() const
{
    return IsCurrent() && m_Channel->Evaluate(QStringLiteral("__qor.isFunction(%1)").arg(Number(m_Id))) ==
                              QLatin1String("true");
}

std::vector<std::wstring> PageObjectWrapper::GetPropertyNames() const
{
    std::vector<std::wstring> names;
    if (!IsCurrent())
        return names;
    const QJsonArray list =
        QJsonDocument::fromJson(
            m_Channel->Evaluate(QStringLiteral("__qor.names(%1)").arg(Number(m_Id))).toUtf8())
            .array();
    for (const QJsonValue& name : list)
        names.push_back(name.toString().toStdWString());
    return names;
}
