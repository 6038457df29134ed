#include "commands/CommandUIContainer.h"

#include "commands/CommandManager.h"
#include "runtime/DialogServices.h"
#include "runtime/EventLoop.h"
#include "runtime/Log.h"
#include "script/PageLayoutWatch.h"
#include "script/PageScript.h"
#include "script/Variant.h"

#include "platform/webkit/ContentHeight.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPointer>
#include <QWebFrame>
#include <QWebPage>

namespace
{
const char* const c_FrameMarker = "qor_command_frame";

const std::pair<const char*, const char*> c_InputUpgrades[] = {
    {"textinput", "qor:TextInput"},
    {"numericinput", "qor:NumericInput"},
    {"coordinatenumericinput", "qor:DistanceInput"},
    {"integerinput", "qor:IntegerInput"},
    {"unsignedintegerinput", "qor:UnsignedIntegerInput"},
};

class PushUIEventLoop : public QorEventLoop
{
public:
    explicit PushUIEventLoop(std::function<bool()> finished) : m_Finished(std::move(finished)) {}
    void DoEventPostProcessing(int) override
    {
        if (!m_bExited && m_Finished())
            ExitEventLoop();
    }

private:
    std::function<bool()> m_Finished;
};

// The frame's height follows its page's content, measured by its elements: the document's size is never
// less than the frame's, so a frame once tall would keep its height.
void FitFrameToPage(QWebElement& owner, QWebFrame& frame)
{
    const int height = frame.evaluateJavaScript(QString::fromLatin1(c_ContentHeightScript)).toInt();
    owner.setStyleProperty("height", QString::number(height) + "px");
}
} // namespace

QString QuotedJson(const QString& text)
{
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

QString JsonOf(const QorVariant& value)
{
    switch (value.GetKind())
    {
    case QorVariant::KindBool:
        return value.ToBool() ? "true" : "false";
    case QorVariant::KindInt32:
    case QorVariant::KindDouble:
        return QString::number(value.ToDouble(), 'g', 17);
    case QorVariant::KindString:
        return QuotedJson(QString::fromStdWString(value.ToString()));
    default:
        return "undefined";
    }
}

QorVariant VariantOf(const QVariant& value)
{
    switch (value.type())
    {
    case QVariant::Bool:
        return QorVariant(value.toBool());
    case QVariant::Int:
    case QVariant::Double:
    case QVariant::LongLong:
        return QorVariant(value.toDouble());
    case QVariant::String:
        return QorVariant(value.toString().toStdWString());
    default:
        return QorVariant();
    }
}

void SetDisplay(QWebElement& element, const QString& display)
{
    if (display.isEmpty())
        element.setStyleProperty("display", "");
    else
        element.setStyleProperty("display", display);
}

QWebFrame* GetDocFrameContainedFrame(const QWebElement& element)
{
    if (element.isNull() || element.tagName().compare("iframe", Qt::CaseInsensitive) != 0)
        return nullptr;
    QWebFrame* owner = element.webFrame();
    if (!owner)
        return nullptr;
    for (QWebFrame* child : owner->childFrames())
        if (child->ownerElement() == element)
            return child;
    return nullptr;
}

void UpgradePageElements(QWebFrame* frame)
{
    if (!frame)
        return;
    QWebElement document = frame->documentElement();
    for (QWebElement input : document.findAll("input").toList())
    {
        const char* tag = nullptr;
        for (const QString& cls : input.classes())
        {
            for (const auto& [name, replacement] : c_InputUpgrades)
                if (!tag && cls.compare(name, Qt::CaseInsensitive) == 0)
                    tag = replacement;
            if (tag)
                break;
        }
        const QString html = input.toOuterXml();
        if (tag && html.size() >= 7 && html.left(7).toLower() == "<input ")
        {
            input.setOuterXml("<" + QString(tag) + html.mid(6));
        }
    }
    for (QWebElement option : document.findAll("qor\\:Option").toList())
    {
        for (QWebElement sibling = option.previousSibling(); !sibling.isNull(); sibling = sibling.previousSibling())
        {
            if (sibling.tagName().compare("select", Qt::CaseInsensitive) == 0)
            {
                sibling.appendInside(option.takeFromDocument());
                break;
            }
        }
    }
    for (QWebElement select : document.findAll("select").toList())
    {
        const QString html = select.toOuterXml();
        const QString lower = html.toLower();
        if (html.size() >= 10 && lower.startsWith("<select ") && lower.endsWith("</select>"))
            select.setOuterXml("<qor:Select" + html.mid(7, html.size() - 7 - 9) + "</qor:Select>");
    }
}

CommandUIContainer::CommandUIContainer(const QWebElement& containerElement)
    : m_Element(containerElement), m_Receiver(new QObject)
{
    QWebFrame* frame = m_Element.webFrame();
    if (!frame || !frame->page())
        return;
    QObject::connect(frame->page(), &QWebPage::frameCreated, m_Receiver.get(),
                     [this](QWebFrame* created)
                     {
                         QObject::connect(created, &QWebFrame::loadFinished, m_Receiver.get(),
                                          [this, created](bool ok) { OnFrameLoaded(created, ok); });
                     });
}

CommandUIContainer::~CommandUIContainer()
{
    m_Receiver.reset();
    ClearLoadingDoc();
    ClearUI();
}

void CommandUIContainer::LoadUI(const std::wstring& url)
{
    ClearLoadingDoc();
    if (url.empty() || m_Element.isNull())
        return;
    m_LoadingUrl = QString::fromStdWString(url);
    m_LoadingFinished = false;
    m_InsertingFrame = true;
    m_Element.prependInside(QString("<iframe class=\"CommandUIContainer\" scrolling=\"no\" frameborder=\"0\" %1=\"1\" "
                                    "style=\"display:none;width:100%\"></iframe>")
                                .arg(c_FrameMarker));
    m_InsertingFrame = false;
    m_Loading = m_Element.firstChild();
    // Set last: this starts the load.
    m_Loading.setAttribute("src", m_LoadingUrl);
}

void CommandUIContainer::OnFrameLoaded(QWebFrame* frame, bool ok)
{
    if (m_Loading.isNull() || frame->ownerElement() != m_Loading)
        return;
    // The empty document a frame starts with is not the page; a failure is always the page's.
    if (ok && frame->requestedUrl() != QUrl(m_LoadingUrl) && frame->url() != QUrl(m_LoadingUrl))
        return;
    m_LoadingFinished = true;
    if (!ok)
    {
        QorNSLog(L"Command page " + m_LoadingUrl.toStdWString() + L" failed to load");
        ShowMessageBox(L"Error", L"The page " + m_LoadingUrl.toStdWString() + L" could not be loaded.",
                       c_MessageBoxOK | c_MessageBoxWarning);
    }
}

bool CommandUIContainer::IsFinishedLoading() const
{
    if (m_InsertingFrame)
        return false;
    return m_Loading.isNull() || m_LoadingFinished;
}

void CommandUIContainer::FinishLoading()
{
    if (m_Loading.isNull())
        return;
    QWebFrame* frame = GetDocFrameContainedFrame(m_Loading);
    UpgradePageElements(frame);
    if (frame)
    {
        // The page's observer makes the replaced boxes and fields the system's elements once a script
        // of the page ends: before Initialize, or the values it sets are lost to the elements' own.
        frame->evaluateJavaScript(QString());
        CallScriptFunctionVar(frame, L"Initialize");
    }
    SetDisplay(m_Loading, "block");
    SetDisplay(m_Element, "block");
    // The frame does not scroll, so it is as tall as its page, also when the page grows or shrinks
    // (options shown and hidden, a wider pane); else the engine's default frame height cuts the page off.
    if (frame)
    {
        auto fit = [owner = m_Loading, frame = QPointer<QWebFrame>(frame)]() mutable
        {
            if (frame)
                FitFrameToPage(owner, *frame);
        };
        fit();
        QObject::connect(frame, &QWebFrame::contentsSizeChanged, m_Receiver.get(), fit);
        InstallPageLayoutWatch(frame, fit);
    }
    m_Stack.push_back(m_Loading);
    m_Loading = QWebElement();
}

void CommandUIContainer::ClearLoadingDoc()
{
    if (m_Loading.isNull())
        return;
    m_Loading.removeFromDocument();
    m_Loading = QWebElement();
    m_LoadingFinished = false;
}

void CommandUIContainer::ClearUI()
{
    for (QWebElement& frame : m_Stack)
        frame.removeFromDocument();
    m_Stack.clear();
    if (!m_Element.isNull())
        SetDisplay(m_Element, "none");
    if (!IsACommandRunning())
        if (const auto panel = GetCommandUILink().showPropertiesPanel)
            panel(true);
}

void CommandUIContainer::PersistControls()
{
    if (const auto persist = GetCommandUILink().persistCommandControls)
        persist();
    for (const QWebElement& page : m_Stack)
        if (QWebFrame* frame = GetDocFrameContainedFrame(page))
            CallScriptFunctionVar(frame, L"Shutdown");
}

QWebFrame* CommandUIContainer::GetTopFrame() const
{
    return m_Stack.empty() ? nullptr : GetDocFrameContainedFrame(m_Stack.back());
}

QWebElement CommandUIContainer::FindElement(const std::wstring& id) const
{
    QWebFrame* frame = GetTopFrame();
    if (!frame || id.empty())
        return {};
    // Ids are any text ("Memory warning" has a space): matched as an attribute value, not as a "#" selector.
    QString quoted = QString::fromStdWString(id);
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return frame->documentElement().findFirst(QLatin1String("[id=\"") + quoted + QLatin1String("\"]"));
}

bool CommandUIContainer::IsElementDisplayed(const std::wstring& id) const
{
    QWebElement element = FindElement(id);
    return !element.isNull() && element.evaluateJavaScript("this.getClientRects().length > 0").toBool();
}

bool CommandUIContainer::GetElementProperty(const std::wstring& id, const std::wstring& name, QorVariant& value)
{
    QWebElement element = FindElement(id);
    if (element.isNull())
        return false;
    value = VariantOf(element.evaluateJavaScript("this[" + QuotedJson(QString::fromStdWString(name)) + "]"));
    return true;
}

void CommandUIContainer::SetElementProperty(const std::wstring& id, const std::wstring& name, const QorVariant& value)
{
    QWebElement element = FindElement(id);
    if (!element.isNull())
        element.evaluateJavaScript("this[" + QuotedJson(QString::fromStdWString(name)) + "] = " + JsonOf(value));
}

void CommandUIContainer::SetElementDisplay(const std::wstring& id, const std::wstring& display)
{
    QWebElement element = FindElement(id);
    if (!element.isNull())
        SetDisplay(element, QString::fromStdWString(display));
}

void CommandUIContainer::PushUI(const std::wstring& url)
{
    LoadUI(url);
    PushUIEventLoop loop(
        [this]
        {
            if (GetCommandUIContainer() != this)
                return true;
            if (!IsFinishedLoading())
                return false;
            PushUIFinishedLoading();
            return true;
        });
    if (!IsFinishedLoading())
        loop.ExecEventLoop();
    else
        PushUIFinishedLoading();
}

void CommandUIContainer::PushUIFinishedLoading()
{
    if (m_Loading.isNull())
        return;
    const bool wasEmpty = m_Stack.empty();
    if (!wasEmpty)
        SetDisplay(m_Stack.back(), "none");
    FinishLoading();
    const CommandUILink& link = GetCommandUILink();
    if (link.showPropertiesPanel)
        link.showPropertiesPanel(false);
    if (wasEmpty && !IsACommandRunning() && link.callPaletteScriptFunction)
    {
        link.callPaletteScriptFunction(L"SaveCommandPaletteState");
        link.callPaletteScriptFunction(L"CompactPaletteHeaders");
    }
}

void CommandUIContainer::PopUI()
{
    if (m_Stack.empty())
        return;
    if (QWebFrame* frame = GetDocFrameContainedFrame(m_Stack.back()))
        CallScriptFunctionVar(frame, L"Shutdown");
    m_Stack.back().removeFromDocument();
    m_Stack.pop_back();
    if (!m_Stack.empty())
    {
        SetDisplay(m_Stack.back(), "block");
        return;
    }
    SetDisplay(m_Element, "none");
    const CommandUILink& link = GetCommandUILink();
    if (link.showPropertiesPanel)
        link.showPropertiesPanel(true);
    if (!IsACommandRunning() && link.callPaletteScriptFunction)
        link.callPaletteScriptFunction(L"RestoreCommandPaletteState");
}
