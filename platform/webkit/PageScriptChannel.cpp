#include "platform/webkit/PageScriptChannel.h"

#include "platform/webkit/PageBridgeObject.h"
#include "platform/webkit/PageShim.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QPointer>
#include <QWebFrame>

#include <map>

namespace
{

// A frame keeps its channel until the frame goes.
std::map<QWebFrame*, std::shared_ptr<PageScriptChannel>>& Channels()
{
    static std::map<QWebFrame*, std::shared_ptr<PageScriptChannel>> channels;
    return channels;
}

} // namespace

struct PageScriptChannel::Private
{
    QPointer<QWebFrame> frame;
    std::unique_ptr<PageBridgeObject> bridge;
    QMetaObject::Connection cleared;
    QMetaObject::Connection destroyed;
};

PageScriptChannel::PageScriptChannel() : m_Private(std::make_unique<Private>()) {}

PageScriptChannel::~PageScriptChannel()
{
    QObject::disconnect(m_Private->cleared);
    QObject::disconnect(m_Private->destroyed);
}

std::shared_ptr<PageScriptChannel> PageScriptChannel::ForFrame(QWebFrame* frame, HostFactory makeHost)
{
    if (!frame)
        return nullptr;
    if (auto existing = Channels().find(frame); existing != Channels().end())
        return existing->second;
    std::shared_ptr<PageScriptChannel> channel(new PageScriptChannel);
    channel->m_Private->frame = frame;
    channel->m_Host = makeHost(channel);
    channel->m_Private->bridge = std::make_unique<PageBridgeObject>(channel->m_Host.get());
    PageScriptChannel* raw = channel.get();
    channel->m_Private->cleared = QObject::connect(frame, &QWebFrame::javaScriptWindowObjectCleared,
                                                   [raw]
                                                   {
                                                       ++raw->m_Generation;
                                                       raw->m_Host->PageCleared();
                                                       raw->InstallInPage();
                                                   });
    channel->m_Private->destroyed =
        QObject::connect(frame, &QObject::destroyed, [frame] { Channels().erase(frame); });
    Channels()[frame] = channel;
    channel->InstallInPage();
    return channel;
}

void PageScriptChannel::InstallInPage()
{
    QWebFrame* frame = m_Private->frame;
    if (!frame)
        return;
    frame->addToJavaScriptWindowObject(QStringLiteral("__qorBridge"), m_Private->bridge.get(),
                                       QWebFrame::QtOwnership);
    frame->evaluateJavaScript(QString::fromUtf8(c_PageShimScript));
}

bool PageScriptChannel::IsAlive() const
{
    return !m_Private->frame.isNull();
}

QWebFrame* PageScriptChannel::GetFrame() const
{
    return m_Private->frame;
}

QString PageScriptChannel::Evaluate(const QString& script) const
{
    QWebFrame* frame = m_Private->frame;
    if (!frame)
        return QString();
    return frame->evaluateJavaScript(script).toString();
}

QString QuoteForPageScript(const QString& text)
{
    // A JSON string, with the two line separators that older script syntax
    // does not allow inside string literals escaped.
    QString quoted =
        QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{text}).toJson(QJsonDocument::Compact));
    quoted = quoted.mid(1, quoted.size() - 2);
    quoted.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    quoted.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return quoted;
}
