#include "script/PageObjectTable.h"

#include "script/EngineStrings.h"
#include "script/JSObjectWrapper.h"
#include "script/PageObjectWrapper.h"
#include "script/Variant.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <set>

namespace
{

QString ToText(const QJsonValue& value)
{
    const QJsonDocument document =
        value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

QJsonObject Tagged(const char* tag)
{
    return QJsonObject{{QStringLiteral("t"), QString::fromLatin1(tag)}};
}

QJsonObject Thrown(const std::wstring& text)
{
    QJsonObject item = Tagged("e");
    item.insert(QStringLiteral("v"), QString::fromStdWString(text));
    return item;
}

QJsonObject PropertyEntry(const std::wstring& name, bool get, bool set)
{
    return QJsonObject{{QStringLiteral("name"), QString::fromStdWString(name)},
                       {QStringLiteral("get"), get},
                       {QStringLiteral("set"), set}};
}

// Engine and page functions are callable from the page; native objects are not.
bool IsCallable(QorScriptable* object)
{
    if (auto* engineObject = dynamic_cast<JSObjectWrapper*>(object))
        return engineObject->GetGlobalContext() &&
               JSObjectIsFunction(engineObject->GetGlobalContext(), engineObject->GetObject());
    if (auto* pageObject = dynamic_cast<PageObjectWrapper*>(object))
        return pageObject->IsFunction();
    return false;
}

// An object without a class table (an engine or page object of its own): every
// function-valued property is a method, every other one a read-write property.
void DescribeByValues(QorScriptable& object, const std::vector<std::wstring>& names, QJsonArray& methods,
                      QJsonArray& properties)
{
    for (const std::wstring& name : names)
    {
        QorVariant value;
        object.GetProperty(name, value);
        if (IsCallable(value.ToObject()))
            methods.append(QString::fromStdWString(name));
        else
            properties.append(PropertyEntry(name, true, true));
    }
}

std::vector<std::wstring> EngineObjectNames(JSObjectWrapper& wrapper)
{
    std::vector<std::wstring> names;
    if (!wrapper.GetGlobalContext())
        return names;
    JSPropertyNameArrayRef array = JSObjectCopyPropertyNames(wrapper.GetGlobalContext(), wrapper.GetObject());
    for (size_t i = 0, count = JSPropertyNameArrayGetCount(array); i < count; ++i)
        names.push_back(ConvertString(JSPropertyNameArrayGetNameAtIndex(array, i)));
    JSPropertyNameArrayRelease(array);
    return names;
}

} // namespace

std::unique_ptr<PageObjectHost> PageObjectTable::Make(const std::shared_ptr<PageScriptChannel>& channel)
{
    return std::make_unique<PageObjectTable>(channel);
}

QorScriptable* PageObjectTable::Find(double handle) const
{
    auto found = m_Objects.find(handle);
    return found == m_Objects.end() ? nullptr : found->second.Get();
}

QString PageObjectTable::Describe(double handle)
{
    QorScriptable* object = Find(handle);
    QJsonArray methods;
    QJsonArray properties;
    const bool callable = IsCallable(object);
    if (auto* engineObject = dynamic_cast<JSObjectWrapper*>(object))
        DescribeByValues(*engineObject, EngineObjectNames(*engineObject), methods, properties);
    else if (auto* pageObject = dynamic_cast<PageObjectWrapper*>(object))
        DescribeByValues(*pageObject, pageObject->GetPropertyNames(), methods, properties);
    else if (object)
    {
        const QorScriptable::FuncData& data = object->ScriptableGetFuncData();
        std::set<std::wstring> propertyKeys;
        for (const auto& entry : data.getters)
            propertyKeys.insert(entry.first);
        for (const auto& entry : data.setters)
            propertyKeys.insert(entry.first);
        for (const std::wstring& key : propertyKeys)
            properties.append(PropertyEntry(data.names.at(key), data.getters.count(key) != 0,
                                            data.setters.count(key) != 0));
        for (const auto& entry : data.methods)
        {
            if (!data.getters.count(entry.first))
                methods.append(QString::fromStdWString(data.names.at(entry.first)));
        }
    }
    return ToText(QJsonObject{{QStringLiteral("callable"), callable},
                              {QStringLiteral("methods"), methods},
                              {QStringLiteral("properties"), properties}});
}

QString PageObjectTable::EncodeResult(const QorVariant& value)
{
    return ToText(value.IsException() ? Thrown(value.GetText()) : Encode(value));
}

QString PageObjectTable::Get(double handle, const QString& name)
{
    QorScriptable* object = Find(handle);
    QorVariant value;
    if (!object || !object->GetProperty(name.toStdWString(), value))
        return ToText(Tagged("u"));
    return EncodeResult(value);
}

QString PageObjectTable::Set(double handle, const QString& name, const QString& text)
{
    QorScriptable* object = Find(handle);
    QorVariant value;
    // A write of undefined is not passed on.
    if (!object || !DecodeText(text, value))
        return ToText(Tagged("u"));
    if (object->PutProperty(name.toStdWString(), value) && value.IsException())
        return ToText(Thrown(value.GetText()));
    return ToText(Tagged("u"));
}

QString PageObjectTable::Call(double handle, const QString& name, const QString& arguments)
{
    CRefPtr<QorScriptable> object(Find(handle));
    if (!object)
        return ToText(Tagged("u"));
    const QJsonArray list = QJsonDocument::fromJson(arguments.toUtf8()).array();
    std::vector<QorVariant> args(static_cast<size_t>(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i)
        Decode(list.at(i), args[static_cast<size_t>(i)]);
    QorVariant result;
    if (name.isEmpty())
        result = object->CallFunctionObject(args.size(), args.data());
    else
        object->CallMethod(name.toStdWString(), args.size(), args.data(), result);
    return EncodeResult(result);
}

QJsonValue PageObjectTable::Encode(const QorVariant& value)
{
    QJsonObject item;
    switch (value.GetKind())
    {
    case QorVariant::KindUndefined:
        return Tagged("u");
    case QorVariant::KindBool:
        item = Tagged("v");
        item.insert(QStringLiteral("v"), value.ToBool());
        return item;
    case QorVariant::KindInt32:
    case QorVariant::KindDouble:
    {
        const double number = value.ToDouble();
        if (std::isfinite(number))
        {
            item = Tagged("v");
            item.insert(QStringLiteral("v"), number);
        }
        else
        {
            item = Tagged("d");
            item.insert(QStringLiteral("v"), std::isnan(number) ? QStringLiteral("NaN")
                                             : number > 0       ? QStringLiteral("Infinity")
                                                                : QStringLiteral("-Infinity"));
        }
        return item;
    }
    case QorVariant::KindString:
    case QorVariant::KindException:
        item = Tagged("v");
        item.insert(QStringLiteral("v"), QString::fromStdWString(value.GetText()));
        return item;
    case QorVariant::KindObject:
        break;
    }
    QorScriptable* object = value.ToObject();
    if (!object)
        return Tagged("n");
    auto* pageObject = dynamic_cast<PageObjectWrapper*>(object);
    if (pageObject && pageObject->IsCurrent() && pageObject->GetChannel() == m_Channel.lock().get())
    {
        item = Tagged("p");
        item.insert(QStringLiteral("h"), pageObject->GetId());
        return item;
    }
    const double handle = m_NextHandle++;
    m_Objects.emplace(handle, CRefPtr<QorScriptable>(object));
    item = Tagged("o");
    item.insert(QStringLiteral("h"), handle);
    return item;
}

bool PageObjectTable::Decode(const QJsonValue& encoded, QorVariant& out, PageScriptError* error)
{
    const QJsonObject item = encoded.toObject();
    const QString tag = item.value(QStringLiteral("t")).toString();
    const QJsonValue value = item.value(QStringLiteral("v"));
    if (tag == QLatin1String("n"))
    {
        out = static_cast<QorScriptable*>(nullptr);
    }
    else if (tag == QLatin1String("v"))
    {
        if (value.isBool())
            out = value.toBool();
        else if (value.isDouble())
            out = value.toDouble();
        else
            out = value.toString().toStdWString();
    }
    else if (tag == QLatin1String("d"))
    {
        out = value.toString() == QLatin1String("NaN")        ? std::nan("")
              : value.toString().startsWith(QLatin1Char('-')) ? -INFINITY
                                                              : INFINITY;
    }
    else if (tag == QLatin1String("o"))
    {
        out = Find(item.value(QStringLiteral("h")).toDouble());
    }
    else if (tag == QLatin1String("p"))
    {
        std::shared_ptr<PageScriptChannel> channel = m_Channel.lock();
        if (!channel)
            return false;
        out = new PageObjectWrapper(channel, item.value(QStringLiteral("h")).toDouble());
    }
    else if (tag == QLatin1String("e"))
    {
        out.Exception(value.toString().toStdWString());
        if (error)
        {
            error->message = out.GetText();
            error->line = item.value(QStringLiteral("line")).toInt(1);
            error->source = item.value(QStringLiteral("source")).toString().toStdWString();
        }
    }
    else
    {
        return false;
    }
    return true;
}

bool PageObjectTable::DecodeText(const QString& text, QorVariant& out, PageScriptError* error)
{
    return Decode(QJsonDocument::fromJson(text.toUtf8()).object(), out, error);
}
