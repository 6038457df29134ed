/*
 * Lets page scripts use native objects: an object sent to the page gets a number, its handle, by
 * which the page reads, writes, calls and watches it. Values cross as small JSON objects whose "t"
 * tells the kind; Encode writes them, Decode reads them, and Reply packs the outcome of Get, Set
 * and Call. m_Objects holds the references and m_Handles finds the handle of an object already
 * sent, so the two must change together. m_Classes notes which member lists have been sent.
 * PageCleared empties all three.
 */
#include "script/PageObjectTable.h"

#include "script/Dictionary.h"
#include "script/EscapeStop.h"

#include "script/EngineMembers.h"
#include "script/EngineStrings.h"
#include "script/JSObjectWrapper.h"
#include "script/MethodArgs.h"
#include "script/PageObjectWrapper.h"
#include "script/PageWatch.h"
#include "script/Script.h"
#include "script/Variant.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <set>

namespace
{

QString ToText(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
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

QString Text(const std::wstring& text)
{
    return QString::fromStdWString(text);
}

// The number of indexed items: indices from 0 up, found in a number of steps
// that grows with the logarithm of the count.
double IndexCount(QorScriptable& object)
{
    // The search is right only if the indices have no gaps. With 5 items, indices 1 and 3 exist
    // and 7 does not, so low is 4 and high 8; then index 5 is missing and index 4 is there, which
    // leaves low at 5.
    if (!object.HasIndexedProperty(0))
        return 0;
    uint64_t low = 1;  // object has index low - 1
    uint64_t high = 2; // object lacks index high - 1, once found
    // The bounds have 64 bits because high can double to 4294967296, which would wrap to 0 in 32
    // bits.
    while (high <= UINT32_MAX && object.HasIndexedProperty(static_cast<uint32_t>(high - 1)))
    {
        low = high;
        high *= 2;
    }
    high = std::min<uint64_t>(high, uint64_t(UINT32_MAX) + 1);
    while (high - low > 1)
    {
        const uint64_t middle = low + (high - low) / 2;
        if (object.HasIndexedProperty(static_cast<uint32_t>(middle - 1)))
            low = middle;
        else
            high = middle;
    }
    return static_cast<double>(low);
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

// Script objects of a command script or of another page, and property bags, have no class: the
// page sees the names they have now, functions as methods.
QJsonArray OwnNames(QorScriptable& object)
{
    std::vector<std::wstring> names;
    if (auto* engineObject = dynamic_cast<JSObjectWrapper*>(&object))
        names = EngineObjectNames(*engineObject);
    else if (auto* pageObject = dynamic_cast<PageObjectWrapper*>(&object))
        names = pageObject->GetPropertyNames();
    else if (auto* bag = dynamic_cast<DictionaryObject*>(&object))
        names = bag->GetPropertyNames();
    QJsonArray list;
    for (const std::wstring& name : names)
    {
        // A new variant for each name, so that a failed read does not take over the kind of the
        // value before it.
        QorVariant value;
        object.GetProperty(name, value);
        const bool isMethod = value.ToObject() && value.ToObject()->IsCallable();
        list.append(QJsonArray{Text(name), isMethod});
    }
    return list;
}

} // namespace

PageObjectTable::~PageObjectTable()
{
    DropWatches();
}

std::unique_ptr<PageObjectHost> PageObjectTable::Make(const std::shared_ptr<PageScriptChannel>& channel)
{
    return std::make_unique<PageObjectTable>(channel);
}

PageObjectTable* PageObjectTable::Of(PageScriptChannel& channel)
{
    return dynamic_cast<PageObjectTable*>(channel.GetHost());
}

void PageObjectTable::DropWatches()
{
    // The loop runs over a copy, so that m_Watches may change while watches are disconnected or
    // deleted.
    const std::set<PageWatch*> watches = m_Watches;
    for (PageWatch* watch : watches)
    {
        if (PropertyChangeEventSource* source = watch->GetSource())
            source->Disconnect(watch, false);
        else
            delete watch;
    }
}

void PageObjectTable::PageCleared()
{
    DropWatches();
    // Objects let go may call into the page; the table is already empty then.
    std::map<double, Entry> objects;
    objects.swap(m_Objects);
    // m_NextHandle is not set back, so a late Released for an old handle finds nothing instead of
    // hitting a new object.
    m_Handles.clear();
    m_Classes.clear();
}

void PageObjectTable::Released(double handle)
{
    // Each EncodeNative counts one appearance, so an object sent three times stays until the third
    // release. An unknown handle is ignored.
    auto found = m_Objects.find(handle);
    if (found == m_Objects.end() || --found->second.appearances > 0)
        return;
    // Held in a local until both maps have lost the entry, because dropping the last reference may
    // run code that comes back to this table.
    CRefPtr<QorScriptable> object = std::move(found->second.object);
    m_Handles.erase(object.Get());
    m_Objects.erase(found);
}

QorScriptable* PageObjectTable::Find(double handle) const
{
    auto found = m_Objects.find(handle);
    return found == m_Objects.end() ? nullptr : found->second.object.Get();
}

int PageObjectTable::ClassOf(QorScriptable& object, QJsonObject& item)
{
    const QorScriptable::FuncData& data = object.ScriptableGetFuncData();
    const bool callable = object.IsCallable();
    // Whether the object is callable is part of the key, since it is part of the description sent
    // below.
    int& id = m_Classes[{&data, callable}];
    if (id != 0)
        return id;
    // The lookup has already added the new entry, so the first id is 1, and 0 can stand for a
    // class not sent yet.
    id = static_cast<int>(m_Classes.size());
    QJsonArray properties;
    QJsonArray methods;
    for (const auto& [key, declared] : data.names)
    {
        const bool getter = data.getters.count(key) != 0;
        const bool setter = data.setters.count(key) != 0;
        for (const std::wstring& spelling : MemberNameSpellings(declared))
        {
            if (getter || setter)
                properties.append(QJsonArray{Text(spelling), Text(key), getter, setter});
            else
                methods.append(QJsonArray{Text(spelling), Text(key)});
        }
    }
    item.insert(QStringLiteral("d"), QJsonObject{{QStringLiteral("f"), callable},
                                                 {QStringLiteral("p"), properties},
                                                 {QStringLiteral("m"), methods}});
    return id;
}

QJsonObject PageObjectTable::EncodeNative(QorScriptable* object)
{
    // For a known object emplace changes nothing and returns the old entry, so an object keeps one
    // handle while it is in the table. Only a new object uses up m_NextHandle.
    auto [known, added] = m_Handles.emplace(object, m_NextHandle);
    if (added)
        m_Objects[m_NextHandle++].object = object;
    const double handle = known->second;
    ++m_Objects[handle].appearances;

    QJsonObject item = Tagged("o");
    item.insert(QStringLiteral("h"), handle);
    if (std::shared_ptr<PageScriptChannel> channel = m_Channel.lock())
        item.insert(QStringLiteral("k"), channel->AddReleaseToken(handle));
    // Objects that share the empty table have no class to describe, so their names go with every
    // item instead of once per class.
    if (&object->ScriptableGetFuncData() == &QorScriptable::s_EmptyFuncData)
    {
        item.insert(QStringLiteral("f"), object->IsCallable());
        item.insert(QStringLiteral("m"), OwnNames(*object));
        return item;
    }
    // The first time a class is met, ClassOf also puts its full description into item as "d";
    // later items carry only the id.
    item.insert(QStringLiteral("c"), ClassOf(*object, item));
    if (object->HasDynamicMembers())
    {
        item.insert(QStringLiteral("n"), IndexCount(*object));
        QJsonArray properties;
        // Under the spellings the table's members have, so that names reach them without regard to case.
        for (const std::wstring& name : object->GetDynamicPropertyNames())
            for (const std::wstring& spelling : MemberNameSpellings(name))
                properties.append(QJsonArray{Text(spelling), false});
        if (!properties.isEmpty())
            item.insert(QStringLiteral("m"), properties);
    }
    return item;
}

QString PageObjectTable::Reply(QorScriptable* target, const QorVariant& value)
{
    // An error goes out under the tag "e"; Encode would send its text as an ordinary string.
    QJsonObject item = value.IsException() ? Thrown(value.GetText()) : Encode(value).toObject();
    // Items added or removed by the call: the page's class learns the new count.
    if (target && target->HasDynamicMembers())
    {
        // Looked up after Encode, which may itself have sent this class for the first time. A
        // class not sent yet has no id to report a count for.
        auto known = m_Classes.find({&target->ScriptableGetFuncData(), target->IsCallable()});
        if (known != m_Classes.end())
            item.insert(QStringLiteral("x"), QJsonArray{known->second, IndexCount(*target)});
    }
    return ToText(item);
}

QString PageObjectTable::Get(double handle, const QString& key)
{
    // The reference keeps the object alive while its getter runs, even if that releases the
    // handle.
    CRefPtr<QorScriptable> object(Find(handle));
    QorVariant value;
    const std::wstring name = key.toStdWString();
    uint32_t index = 0;
    // An index past the end reads as undefined, as in command scripts.
    if (!object || (IsIndex(name, index) && !object->HasIndexedProperty(index)) ||
        !object->GetProperty(name, value))
        return Reply(object, QorVariant());
    return Reply(object, value);
}

QString PageObjectTable::Set(double handle, const QString& key, const QString& text)
{
    CRefPtr<QorScriptable> object(Find(handle));
    // PutProperty may replace value with an error, as QorList::PutIndexedProperty does for a bad
    // index. Only such an error is sent back; a good write replies undefined.
    QorVariant value;
    // A write of undefined is not passed on.
    if (!object || !DecodeText(text, value) || !object->PutProperty(key.toStdWString(), value) ||
        !value.IsException())
        return Reply(object, QorVariant());
    return Reply(object, value);
}

QString PageObjectTable::Call(double handle, const QString& key, const QString& arguments)
{
    // A page loop that calls native code stops on Escape as command scripts do.
    if (PageScriptInterrupted())
        return ToText(Thrown(pwzScriptInterruptedException));
    CRefPtr<QorScriptable> object(Find(handle));
    if (!object)
        return ToText(Tagged("u"));
    const QJsonArray list = QJsonDocument::fromJson(arguments.toUtf8()).array();
    std::vector<QorVariant> args(static_cast<size_t>(list.size()));
    // An argument that Decode refuses, such as undefined, leaves its place as constructed, so the
    // later ones keep their positions.
    for (qsizetype i = 0; i < list.size(); ++i)
        Decode(list.at(i), args[static_cast<size_t>(i)]);
    QorVariant result;
    // An empty key calls the object itself as a function.
    if (key.isEmpty())
        result = object->CallFunctionObject(args.size(), args.data());
    else
        object->CallMethod(key.toStdWString(), args.size(), args.data(), result);
    return Reply(object, result);
}

QString PageObjectTable::Watch(double handle, const QString& name, const QString& callback)
{
    QorScriptable* object = Find(handle);
    QorVariant function;
    // All checks come before the PageWatch is made, so a bad handle or callback leaves no watch
    // behind.
    if (!object || !DecodeText(callback, function) || !function.ToObject())
        return ToText(Thrown(ThrowInvalidArgument().GetText()));
    object->GetPropertyChangeEventSource().Connect(new PageWatch(*this, name.toStdWString(), function.ToObject()));
    return ToText(Tagged("u"));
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
        // JSON has no NaN or infinity, so these go as words under "d" and Decode turns them back.
        // Both number kinds go as doubles, which hold every 32-bit integer exactly.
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
        item.insert(QStringLiteral("v"), Text(value.GetText()));
        return item;
    case QorVariant::KindObject:
        break;
    }
    QorScriptable* object = value.ToObject();
    if (!object)
        return Tagged("n");
    auto* pageObject = dynamic_cast<PageObjectWrapper*>(object);
    // An object that came from this same page goes back under its own id. One from another
    // channel, or no longer current, is sent as a native object with a handle.
    if (pageObject && pageObject->IsCurrent() && pageObject->GetChannel() == m_Channel.lock())
    {
        item = Tagged("p");
        item.insert(QStringLiteral("h"), pageObject->GetId());
        return item;
    }
    return EncodeNative(object);
}

// Returns false, with out unchanged, for an unknown tag, undefined included, and for a page object
// whose channel is gone. A thrown error counts as success: out then holds the exception, so
// callers must test for it.
bool PageObjectTable::Decode(const QJsonValue& encoded, QorVariant& out, ScriptErrorInfo* error)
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
        // A handle that is no longer in the table gives a null object, not a failure.
        out = Find(item.value(QStringLiteral("h")).toDouble());
    }
    else if (tag == QLatin1String("p"))
    {
        std::shared_ptr<PageScriptChannel> channel = m_Channel.lock();
        if (!channel)
            return false;
        out = new PageObjectWrapper(channel, item.value(QStringLiteral("h")).toDouble(),
                                    item.value(QStringLiteral("f")).toBool());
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

bool PageObjectTable::DecodeText(const QString& text, QorVariant& out, ScriptErrorInfo* error)
{
    // Text that does not parse becomes an empty object, whose missing tag makes Decode return
    // false.
    return Decode(QJsonDocument::fromJson(text.toUtf8()).object(), out, error);
}

QString QuotedForPage(const std::wstring& text)
{
    return QuoteForPageScript(QString::fromStdWString(text));
}
