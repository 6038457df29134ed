#include "platform/webkit/PageScriptChannel.h"

#include "platform/webkit/PageBridgeObject.h"
#include "platform/webkit/PageScriptLimits.h"
#include "platform/webkit/PageShim.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QTimer>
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

// A thrown error in the shim's encoding.
QString Failure(const QString& text)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("t"), QStringLiteral("e")},
                                                       {QStringLiteral("v"), text},
                                                       {QStringLiteral("line"), 1},
                                                       {QStringLiteral("source"), QString()}})
                                 .toJson(QJsonDocument::Compact));
}

QString StackExhausted()
{
    return Failure(QStringLiteral("Maximum call stack size exceeded"));
}

} // namespace

// Owned by the page's collector; its deletion gives one appearance of a handle back.
class PageReleaseToken : public QObject
{
public:
    PageReleaseToken(std::weak_ptr<PageScriptChannel> channel, int generation, double handle)
        : m_Channel(std::move(channel)), m_Generation(generation), m_Handle(handle)
    {
    }
    ~PageReleaseToken() override
    {
        if (std::shared_ptr<PageScriptChannel> channel = m_Channel.lock())
            channel->QueueRelease(m_Generation, m_Handle);
    }

private:
    std::weak_ptr<PageScriptChannel> m_Channel;
    int m_Generation;
    double m_Handle;
};

struct PageScriptChannel::Private
{
    QPointer<QWebFrame> frame;
    std::unique_ptr<PageBridgeObject> bridge;
    QMetaObject::Connection cleared;
    QMetaObject::Connection destroyed;
    // Handles whose tokens the collector deleted, and the context of the
    // event that hands them on.
    std::vector<double> released;
    QObject flushContext;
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
    channel->m_Private->bridge = std::make_unique<PageBridgeObject>(channel.get());
    PageScriptChannel* raw = channel.get();
    channel->m_Private->cleared = QObject::connect(frame, &QWebFrame::javaScriptWindowObjectCleared,
                                                   [raw]
                                                   {
                                                       raw->ClearPage();
                                                       raw->InstallInPage();
                                                   });
    // The frame's handles go with it, so that nothing the page held outlives it.
    channel->m_Private->destroyed = QObject::connect(frame, &QObject::destroyed,
                                                     [frame, raw]
                                                     {
                                                         raw->ClearPage();
                                                         Channels().erase(frame);
                                                     });
    Channels()[frame] = channel;
    channel->InstallInPage();
    return channel;
}

void PageScriptChannel::ClearPage()
{
    ++m_Generation;
    m_Private->released.clear();
    m_Host->PageCleared();
}

void PageScriptChannel::InstallInPage()
{
    QWebFrame* frame = m_Private->frame;
    if (!frame)
        return;
    frame->addToJavaScriptWindowObject(QStringLiteral("__qorBridge"), m_Private->bridge.get(),
                                       QWebFrame::QtOwnership);
    frame->evaluateJavaScript(QString::fromUtf8(c_PageShimScript));
    if (m_Installed)
        m_Installed();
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
    if (!frame || PageStackNearlyExhausted())
        return QString();
    return frame->evaluateJavaScript(script).toString();
}

QString PageScriptChannel::Call(const QString& script) const
{
    QWebFrame* frame = m_Private->frame;
    if (!frame)
        return QString();
    if (PageStackNearlyExhausted())
        return StackExhausted();
    const QVariant result = frame->evaluateJavaScript(script);
    if (result.userType() == QMetaType::QString)
        return result.toString();
    // The shim answers every call with text, its own errors included; no
    // answer means the engine ended the script at its time limit, or the page
    // broke the shim.
    if (!m_Private->frame)
        return QString();
    return Failure(QStringLiteral("The page script ended without an answer: it ran longer than %1 ms or "
                                  "broke the page's script bridge")
                       .arg(GetPageScriptTimeLimit()));
}

QString PageScriptChannel::AddReleaseToken(double handle)
{
    const QString name = QStringLiteral("__qorToken%1").arg(++m_NextToken);
    if (QWebFrame* frame = m_Private->frame)
        frame->addToJavaScriptWindowObject(name, new PageReleaseToken(weak_from_this(), m_Generation, handle),
                                           QWebFrame::ScriptOwnership);
    return name;
}

void PageScriptChannel::QueueRelease(int generation, double handle)
{
    if (generation != m_Generation)
        return;
    if (m_Private->released.empty())
    {
        std::weak_ptr<PageScriptChannel> channel = weak_from_this();
        QTimer::singleShot(0, &m_Private->flushContext,
                           [channel]
                           {
                               if (std::shared_ptr<PageScriptChannel> alive = channel.lock())
                                   alive->FlushReleases();
                           });
    }
    m_Private->released.push_back(handle);
}

void PageScriptChannel::FlushReleases()
{
    // Releasing a native object may run page script that lets further objects go.
    while (!m_Private->released.empty())
    {
        std::vector<double> released;
        released.swap(m_Private->released);
        for (double handle : released)
            m_Host->Released(handle);
    }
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
