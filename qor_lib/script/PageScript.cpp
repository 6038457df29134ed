/*
 * Gives native code access to a page's globals by sending `__qor` calls over the script channel of
 * its frame. The entry points get the channel from ChannelOf, then use the channel's object table
 * to encode variants as JSON and to decode replies. The typed GetGlobal overloads build on the
 * variant one through ReadGlobal, and the one-argument CallScriptFunctionVar forwards to the
 * general one. Nothing is stored here between calls; state lives in the channel and its table.
 */
#include "script/PageScript.h"

#include "script/EscapeStop.h"

#include "script/PageObjectTable.h"
#include "script/PageObjectWrapper.h"
#include "script/Script.h"
#include "script/ScriptHooks.h"
#include "script/Variant.h"

#include "platform/webkit/PageScriptChannel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace
{

std::shared_ptr<PageScriptChannel> ChannelOf(QWebFrame* frame)
{
    std::shared_ptr<PageScriptChannel> channel = PageScriptChannel::ForFrame(frame, &PageObjectTable::Make);
    // Channels without a table are refused here, which is what lets TableOf dereference the result
    // of Of without a test.
    return channel && channel->IsAlive() && PageObjectTable::Of(*channel) ? channel : nullptr;
}

// Call this only with a channel that came from ChannelOf.
PageObjectTable& TableOf(PageScriptChannel& channel)
{
    return *PageObjectTable::Of(channel);
}

QString Quote(const QJsonDocument& document)
{
    return QuoteForPageScript(QString::fromUtf8(document.toJson(QJsonDocument::Compact)));
}

// Reads a global into a fresh variant: undefined when absent.
QorVariant ReadGlobal(QWebFrame* frame, const std::wstring& name)
{
    // The variant must start out fresh, because GetGlobal does not write to it when the global is
    // undefined or the page is gone.
    QorVariant value;
    GetGlobal(frame, name, value);
    return value;
}

} // namespace

void SetGlobal(QWebFrame* frame, const std::wstring& name, const QorVariant& value)
{
    std::shared_ptr<PageScriptChannel> channel = ChannelOf(frame);
    if (!channel)
        return;
    // A QJsonDocument is built from an object or an array, hence the encoded value is passed on as
    // an object.
    const QJsonDocument encoded(TableOf(*channel).Encode(value).toObject());
    channel->Evaluate(QStringLiteral("__qor.setGlobal(%1, %2)").arg(QuotedForPage(name), Quote(encoded)));
}

void GetGlobal(QWebFrame* frame, const std::wstring& name, QorVariant& value)
{
    if (std::shared_ptr<PageScriptChannel> channel = ChannelOf(frame))
        TableOf(*channel).DecodeText(
            channel->Call(QStringLiteral("__qor.getGlobal(%1)").arg(QuotedForPage(name))), value);
}

bool GetGlobal(QWebFrame* frame, const std::wstring& name, std::wstring& value)
{
    value = ReadGlobal(frame, name).ToString();
    return true;
}

bool GetGlobal(QWebFrame* frame, const std::wstring& name, double& value)
{
    value = ReadGlobal(frame, name).ToDouble();
    return true;
}

bool GetGlobal(QWebFrame* frame, const std::wstring& name, int& value)
{
    value = ReadGlobal(frame, name).ToInt32();
    return true;
}

bool GetGlobal(QWebFrame* frame, const std::wstring& name, unsigned int& value)
{
    // Negative numbers wrap in the cast: a global of -1 comes out as 4294967295.
    value = static_cast<unsigned int>(ReadGlobal(frame, name).ToInt32());
    return true;
}

bool GetGlobal(QWebFrame* frame, const std::wstring& name, bool& value)
{
    value = ReadGlobal(frame, name).ToBool();
    return true;
}

bool HasGlobal(QWebFrame* frame, const std::wstring& name)
{
    std::shared_ptr<PageScriptChannel> channel = ChannelOf(frame);
    return channel &&
           channel->Evaluate(QStringLiteral("__qor.hasGlobal(%1)").arg(QuotedForPage(name))) == QLatin1String("true");
}

void DeleteGlobal(QWebFrame* frame, const std::wstring& name)
{
    if (std::shared_ptr<PageScriptChannel> channel = ChannelOf(frame))
        channel->Evaluate(QStringLiteral("__qor.deleteGlobal(%1)").arg(QuotedForPage(name)));
}

QorVariant CallScriptFunctionVar(QWebFrame* frame, const std::wstring& name, const QorVariant* args,
                                 size_t count)
{
    QorVariant result;
    std::shared_ptr<PageScriptChannel> channel = ChannelOf(frame);
    if (!channel || name.empty())
        return result;
    PageObjectTable& table = TableOf(*channel);
    QJsonArray list;
    for (size_t i = 0; i < count; ++i)
        list.append(table.Encode(args[i]));
    // Filled by DecodeText with the message, line and source of a thrown error, which the display
    // below needs besides the exception value.
    ScriptErrorInfo error;
    table.DecodeText(
        channel->Call(
            QStringLiteral("__qor.callGlobal(%1, %2)").arg(QuotedForPage(name), Quote(QJsonDocument(list)))),
        result, &error);
    if (result.IsException())
    {
        // A page function stopped with Escape is the user's cancel, no error.
        if (!IsScriptCancelText(error.message))
            DisplayScriptError(error, std::wstring());
        // Cleared for a cancel and for a shown error alike, so callers cannot tell a failed
        // function from one that returned undefined.
        result.Clear();
    }
    return result;
}

QorVariant CallScriptFunctionVar(QWebFrame* frame, const std::wstring& name, const QorVariant& arg)
{
    return CallScriptFunctionVar(frame, name, &arg, 1);
}

QorScriptable* CreateQorScriptableWrapper(QWebFrame* frame)
{
    std::shared_ptr<PageScriptChannel> channel = ChannelOf(frame);
    if (!channel)
        return nullptr;
    const QJsonObject window =
        QJsonDocument::fromJson(channel->Evaluate(QStringLiteral("__qor.window()")).toUtf8()).object();
    // Only a reply whose "t" is "p" is accepted, and its "h" becomes the wrapper's id. A failed
    // evaluation parses to an empty object, where "t" reads as an empty string, and so ends in
    // null.
    if (window.value(QStringLiteral("t")).toString() != QLatin1String("p"))
        return nullptr;
    // The last argument makes the wrapper's IsCallable answer false.
    return new PageObjectWrapper(channel, window.value(QStringLiteral("h")).toDouble(), false);
}
