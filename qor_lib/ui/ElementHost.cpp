#include "ui/ElementHost.h"

#include "script/MethodArgs.h"
#include "script/PageObjectTable.h"
#include "script/PageScript.h"
#include "script/Variant.h"
#include "ui/ElementRegistry.h"
#include "ui/WebKitControl.h"

#include "platform/webkit/ElementShim.h"
#include "platform/webkit/PageScriptChannel.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace
{

WebKitControl::Attributes ParseAttributes(const std::wstring& json)
{
    WebKitControl::Attributes attributes;
    const QJsonObject object = QJsonDocument::fromJson(QString::fromStdWString(json).toUtf8()).object();
    for (auto it = object.begin(); it != object.end(); ++it)
        attributes.emplace(it.key().toStdWString(), it.value().toString().toStdWString());
    return attributes;
}

} // namespace

QOR_SCRIPTABLE_MEMBERS(ElementHost, QorScriptableBase)
{
    table.Method(L"create", &ElementHost::create);
    table.Method(L"takeTemplate", &ElementHost::takeTemplate);
    table.Method(L"finished", &ElementHost::finished);
    table.Method(L"attach", &ElementHost::attach);
    table.Method(L"documentReady", &ElementHost::documentReady);
    table.Method(L"mouse", &ElementHost::mouse);
    table.Method(L"removed", &ElementHost::removed);
    table.Method(L"inserted", &ElementHost::inserted);
}

ElementHost::ElementHost(const std::shared_ptr<PageScriptChannel>& channel) : m_Channel(channel) {}

ElementHost::~ElementHost() = default;

void ElementHost::InstallInPage(QWebFrame* frame)
{
    std::shared_ptr<PageScriptChannel> channel = PageScriptChannel::ForFrame(frame, &PageObjectTable::Make);
    if (!channel)
        return;
    CRefPtr<ElementHost> host(new ElementHost(channel));
    SetGlobal(frame, L"__qorElements", QorVariant(host.Get()));
    channel->Evaluate(QString::fromLatin1(c_ElementShimScript));
}

QWebFrame* ElementHost::GetFrame() const
{
    const std::shared_ptr<PageScriptChannel> channel = m_Channel.lock();
    return channel && channel->IsAlive() ? channel->GetFrame() : nullptr;
}

QorVariant ElementHost::CallHelper(const wchar_t* name, size_t count, const QorVariant* args)
{
    QorVariant result;
    if (m_Helpers)
        m_Helpers->CallMethod(name, count, args, result);
    return result;
}

WebKitControl* ElementHost::ControlArg(MethodArgs& args, size_t index)
{
    QorScriptable* object = nullptr;
    if (!args.GetArg(index, object))
        return nullptr;
    auto* control = dynamic_cast<WebKitControl*>(object);
    return control && control->GetHost() == this ? control : nullptr;
}

QorVariant ElementHost::create(MethodArgs& args)
{
    QorScriptable* element = nullptr;
    std::wstring tag;
    std::wstring attributes;
    std::wstring content;
    if (!args.GetArg(0, element) || !element || !args.GetArg(1, tag) || !args.GetArg(2, attributes) ||
        !args.GetArg(3, content))
        return ThrowInvalidArgument();
    CRefPtr<WebKitControl> control = CreateElement(tag);
    control->Attach(this, element, tag, ParseAttributes(attributes), content);
    return QorVariant(control.Get());
}

QorVariant ElementHost::takeTemplate(MethodArgs& args)
{
    WebKitControl* control = ControlArg(args, 0);
    return control ? QorVariant(control->TakeExpandedTemplate()) : ThrowInvalidArgument(0);
}

QorVariant ElementHost::finished(MethodArgs& args)
{
    CRefPtr<WebKitControl> control(ControlArg(args, 0));
    if (!control)
        return ThrowInvalidArgument(0);
    control->FinishParsing();
    if (m_DocumentReady)
        HandleDynamicOnDocumentReady(control.Get());
    else
        m_WaitingForReady.push_back(control);
    return QorVariant();
}

QorVariant ElementHost::attach(MethodArgs& args)
{
    QorScriptable* helpers = nullptr;
    if (m_Helpers || !args.GetArg(0, helpers) || !helpers)
        return ThrowInvalidArgument(0);
    m_Helpers = helpers;
    return QorVariant();
}

QorVariant ElementHost::documentReady(MethodArgs&)
{
    if (m_DocumentReady)
        return QorVariant();
    m_DocumentReady = true;
    std::vector<CRefPtr<WebKitControl>> elements;
    elements.swap(m_WaitingForReady);
    for (const CRefPtr<WebKitControl>& element : elements)
        element->OnDocumentReady();
    return QorVariant();
}

QorVariant ElementHost::mouse(MethodArgs& args)
{
    WebKitControl* control = ControlArg(args, 0);
    std::wstring type;
    bool inside = false;
    if (!control || !args.GetArg(1, type))
        return ThrowInvalidArgument();
    args.GetArg(2, inside);
    CRefPtr<WebKitControl> keep(control);
    control->HandleMouseEvent(type, inside);
    return QorVariant();
}

QorVariant ElementHost::removed(MethodArgs& args)
{
    if (WebKitControl* control = ControlArg(args, 0))
        control->RemovedFromDocument();
    return QorVariant();
}

QorVariant ElementHost::inserted(MethodArgs& args)
{
    if (WebKitControl* control = ControlArg(args, 0))
        control->InsertedIntoDocument();
    return QorVariant();
}
