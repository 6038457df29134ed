/*
 * Connects custom elements in a page to native controllers, which the page names by integer ids.
 * InstallInPage puts one host into the page's script and runs two shim scripts; the registered
 * methods are then the page's way in, with batches passed as JSON text. An element is created,
 * then finished, and gets its ready call from documentReady or, when that has already run,
 * straight from finished. ControlOf goes the other way, from a DOM element to its controller.
 */
#include "ui/ElementHost.h"

#include "script/MethodArgs.h"
#include "script/PageObjectTable.h"
#include "script/PageScript.h"
#include "script/PropertyChange.h"
#include "script/Variant.h"
#include "ui/ElementRegistry.h"
#include "ui/UIPanelLinks.h"
#include "ui/WebKitControl.h"

#include "platform/webkit/BindingShim.h"
#include "platform/webkit/ElementShim.h"
#include "platform/webkit/PageScriptChannel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebElement>
#include <QWebFrame>

#include <algorithm>
#include <set>
#include <utility>

namespace
{

// A page function that hears of the changes of one property of a custom
// element's controller; owned by the controller's change source, which drops
// it when the element leaves the document.
class ElementWatch : public PropertyChangeEventReceiver
{
public:
    ElementWatch(const std::wstring& name, QorScriptable* callback)
        : PropertyChangeEventReceiver(true), m_Name(name), m_Callback(callback)
    {
    }
    void OnChanged(const std::wstring& name) override
    {
        // An empty name counts as a change of whichever property is watched. The callback gets no
        // arguments, so the page has to read the new value itself.
        if (name.empty() || QString::fromStdWString(name).compare(QString::fromStdWString(m_Name), Qt::CaseInsensitive) == 0)
            m_Callback->CallFunctionObject(0, nullptr);
    }

private:
    std::wstring m_Name;
    CRefPtr<QorScriptable> m_Callback;
};

// Every host alive, so that native code can find the controller behind an element of any page.
std::vector<ElementHost*>& LiveHosts()
{
    // Hosts stand in order of construction; ControlOf relies on that when it searches from the
    // back.
    static std::vector<ElementHost*> hosts;
    return hosts;
}

QJsonArray ParseList(const std::wstring& json)
{
    // Text that does not parse, or whose top level is not an array, gives an empty list: create
    // then answers "[]", and finished and displayed do nothing.
    return QJsonDocument::fromJson(QString::fromStdWString(json).toUtf8()).array();
}

WebKitControl::Attributes ParseAttributes(const QJsonObject& object)
{
    WebKitControl::Attributes attributes;
    for (auto it = object.begin(); it != object.end(); ++it)
        attributes.emplace(it.key().toStdWString(), it.value().toString().toStdWString());
    return attributes;
}

} // namespace

QOR_SCRIPTABLE_MEMBERS(ElementHost, QorScriptableBase)
{
    table.Method(L"create", &ElementHost::create);
    table.Method(L"finished", &ElementHost::finished);
    table.Method(L"attach", &ElementHost::attach);
    table.Method(L"documentReady", &ElementHost::documentReady);
    table.Method(L"get", &ElementHost::get);
    table.Method(L"set", &ElementHost::set);
    table.Method(L"invoke", &ElementHost::invoke);
    table.Method(L"mouse", &ElementHost::mouse);
    table.Method(L"removed", &ElementHost::removed);
    table.Method(L"inserted", &ElementHost::inserted);
    table.Method(L"displayed", &ElementHost::displayed);
    table.Method(L"attributeChanged", &ElementHost::attributeChanged);
    table.Method(L"watch", &ElementHost::watch);
    table.Method(L"focus", &ElementHost::focus);
}

ElementHost::ElementHost(const std::shared_ptr<PageScriptChannel>& channel) : m_Channel(channel)
{
    LiveHosts().push_back(this);
}

ElementHost::~ElementHost()
{
    std::vector<ElementHost*>& hosts = LiveHosts();
    hosts.erase(std::remove(hosts.begin(), hosts.end(), this), hosts.end());
    // Controllers are reference counted and can outlive the host that Attach gave them, so each
    // one is told that the host is going.
    for (const auto& [id, control] : m_Controls)
        control->DetachFromHost();
}

void ElementHost::InstallInPage(QWebFrame* frame)
{
    std::shared_ptr<PageScriptChannel> channel = PageScriptChannel::ForFrame(frame, &PageObjectTable::Make);
    if (!channel)
        return;
    // The local reference keeps the host alive until the page's globals hold it. Both globals name
    // the same object, and each is set before its script runs.
    CRefPtr<ElementHost> host(new ElementHost(channel));
    SetGlobal(frame, L"__qorElements", QorVariant(host.Get()));
    channel->Evaluate(QString::fromLatin1(c_ElementShimScript));
    SetGlobal(frame, L"__qorBindingHost", QorVariant(host.Get()));
    channel->Evaluate(QString::fromLatin1(c_BindingShimScript));
}

// Null once the channel is gone or no longer alive, so callers must test the result. The host
// holds the channel weakly and does not prolong its life.
QWebFrame* ElementHost::GetFrame() const
{
    const std::shared_ptr<PageScriptChannel> channel = m_Channel.lock();
    return channel && channel->IsAlive() ? channel->GetFrame() : nullptr;
}

WebKitControl* ElementHost::ControlOf(const QWebElement& element)
{
    QWebFrame* frame = element.isNull() ? nullptr : element.webFrame();
    if (!frame)
        return nullptr;
    bool ok = false;
    // The copy is needed because evaluateJavaScript is not const. An element without an id yields
    // 0, which the next test rejects.
    const int id = QWebElement(element).evaluateJavaScript(QStringLiteral("this.__qorId || 0")).toInt(&ok);
    if (!ok || id <= 0)
        return nullptr;
    // A frame that loaded another page may still have the host of the one before until it is collected:
    // the newest host of the frame is its page's.
    const std::vector<ElementHost*>& hosts = LiveHosts();
    for (auto host = hosts.rbegin(); host != hosts.rend(); ++host)
        if ((*host)->GetFrame() == frame)
        {
            // The search stops at this host even when it does not know the id. Ids are unique
            // within one host only, so id 7 in an older host of the same frame may belong to a
            // different element.
            const auto found = (*host)->m_Controls.find(id);
            return found != (*host)->m_Controls.end() ? found->second.Get() : nullptr;
        }
    return nullptr;
}

QorVariant ElementHost::CallHelper(const wchar_t* name, size_t count, const QorVariant* args)
{
    QorVariant result;
    if (m_Helpers)
        m_Helpers->CallMethod(name, count, args, result);
    return result;
}

// Null means that the first argument is missing or that no controller has that id. The methods
// that set, invoke, watch or pass on mouse and focus events turn this into an error; get and the
// removed, inserted and attributeChanged notices ignore it.
WebKitControl* ElementHost::ControlArg(MethodArgs& args)
{
    int id = 0;
    if (!args.GetArg(0, id))
        return nullptr;
    const auto found = m_Controls.find(id);
    return found == m_Controls.end() ? nullptr : found->second.Get();
}

// Controllers that share one FuncData object, compared by address, share a key. The member list
// goes into made only the first time: the first class gets 1 with its members, a second element of
// it gets 1 alone, and the next class gets 2. The page therefore has to remember the list for each
// key.
int ElementHost::ClassOf(WebKitControl& control, QJsonObject& made)
{
    const QorScriptable::FuncData& data = control.ScriptableGetFuncData();
    const auto known = m_Classes.find(&data);
    if (known != m_Classes.end())
        return known->second;
    const int key = static_cast<int>(m_Classes.size()) + 1;
    m_Classes.emplace(&data, key);
    QJsonArray members;
    for (const auto& [lowered, name] : data.names)
        members.append(QJsonArray{QString::fromStdWString(name), data.methods.count(lowered) != 0});
    made.insert(QStringLiteral("members"), members);
    return key;
}

QorVariant ElementHost::create(MethodArgs& args)
{
    std::wstring text;
    if (!args.GetArg(0, text))
        return ThrowInvalidArgument(0);
    // Every entry is checked before any controller is made: a bad batch makes none.
    const QJsonArray list = ParseList(text);
    std::set<int> ids;
    for (const QJsonValue& entry : list)
    {
        const QJsonArray item = entry.toArray();
        const int id = item.at(0).toInt();
        // An index past the end reads as an undefined value, so short entries can be read before
        // their size is checked. The set catches an id repeated within the batch: with ids 3 and 3
        // the second entry fails, although m_Controls holds neither yet.
        if (item.size() != 4 || id <= 0 || m_Controls.count(id) != 0 || !ids.insert(id).second ||
            !item.at(1).isString() || !item.at(2).isObject() || !item.at(3).isString())
            return ThrowInvalidArgument(0);
    }
    QJsonArray madeList;
    for (const QJsonValue& entry : list)
    {
        const QJsonArray item = entry.toArray();
        const int id = item.at(0).toInt();
        const std::wstring tag = item.at(1).toString().toStdWString();
        CRefPtr<WebKitControl> control = CreateElement(tag);
        control->Attach(this, id, tag, ParseAttributes(item.at(2).toObject()), item.at(3).toString().toStdWString());
        m_Controls.emplace(id, control);
        QJsonObject made;
        made.insert(QStringLiteral("cls"), ClassOf(*control, made));
        made.insert(QStringLiteral("template"), QString::fromStdWString(control->TakeExpandedTemplate()));
        if (control->SupportsFocus())
            made.insert(QStringLiteral("focusable"), true);
        madeList.append(made);
    }
    return QorVariant(QString::fromUtf8(QJsonDocument(madeList).toJson(QJsonDocument::Compact)).toStdWString());
}

QorVariant ElementHost::finished(MethodArgs& args)
{
    std::wstring text;
    if (!args.GetArg(0, text))
        return ThrowInvalidArgument(0);
    const QJsonArray list = ParseList(text);
    // All entries are resolved before the first controller is finished, so a bad entry stops the
    // batch before it changes anything. The references in the list keep the controllers alive
    // meanwhile.
    std::vector<std::pair<CRefPtr<WebKitControl>, bool>> controls;
    for (const QJsonValue& entry : list)
    {
        const QJsonArray item = entry.toArray();
        const auto found = m_Controls.find(item.at(0).toInt());
        if (item.size() != 2 || found == m_Controls.end() || !item.at(1).isBool())
            return ThrowInvalidArgument(0);
        controls.emplace_back(found->second, item.at(1).toBool());
    }
    for (const auto& [control, hasOnInit] : controls)
    {
        control->FinishParsing(hasOnInit);
        // The waiting list is emptied only once, by documentReady, so an element finished after
        // that is handled here at once.
        if (m_DocumentReady)
            HandleDynamicOnDocumentReady(control.Get());
        else
            m_WaitingForReady.push_back(control);
    }
    return QorVariant();
}

QorVariant ElementHost::attach(MethodArgs& args)
{
    QorScriptable* helpers = nullptr;
    // Helpers can be given only once; a second attach is refused like a missing object.
    if (m_Helpers || !args.GetArg(0, helpers) || !helpers)
        return ThrowInvalidArgument(0);
    m_Helpers = helpers;
    return QorVariant();
}

QorVariant ElementHost::documentReady(MethodArgs&)
{
    if (m_DocumentReady)
        return QorVariant();
    // The flag goes up before any handler runs, so an element finished from within one takes the
    // dynamic path and does not join a list that nobody empties again.
    m_DocumentReady = true;
    // The interface font is in place before the elements' "init" handlers measure anything.
    if (QWebFrame* frame = GetFrame(); frame && GetUIPanelLinks().updateFont)
    {
        QWebElement body = frame->findFirstElement(QStringLiteral("body"));
        if (!body.isNull())
            GetUIPanelLinks().updateFont(body);
    }
    std::vector<CRefPtr<WebKitControl>> elements;
    // The swap gives the loop its own list, which calls made by the handlers cannot change.
    // Elements are told in the order they were finished.
    elements.swap(m_WaitingForReady);
    for (const CRefPtr<WebKitControl>& element : elements)
        element->OnDocumentReady();
    return QorVariant();
}

QorVariant ElementHost::get(MethodArgs& args)
{
    CRefPtr<WebKitControl> control(ControlArg(args));
    std::wstring name;
    QorVariant value;
    if (control && args.GetArg(1, name))
        control->GetProperty(name, value);
    return value;
}

QorVariant ElementHost::set(MethodArgs& args)
{
    CRefPtr<WebKitControl> control(ControlArg(args));
    std::wstring name;
    QorVariant value;
    if (!control || !args.GetArg(1, name))
        return ThrowInvalidArgument();
    args.GetArg(2, value);
    control->PutProperty(name, value);
    // A setter that refused the value turned it into the error to throw.
    return value.IsException() ? value : QorVariant();
}

QorVariant ElementHost::invoke(MethodArgs& args)
{
    CRefPtr<WebKitControl> control(ControlArg(args));
    std::wstring name;
    QorVariant result;
    if (!control || !args.GetArg(1, name))
        return ThrowInvalidArgument();
    // The id and the name are left out of what is passed on: invoke(4, "show", 1, 2) calls with a
    // count of 2 and the arguments 1 and 2. The subtraction cannot wrap because both were read
    // above.
    control->CallMethod(name, args.GetCount() - 2, args.GetArgs() + 2, result);
    return result;
}

QorVariant ElementHost::mouse(MethodArgs& args)
{
    WebKitControl* control = ControlArg(args);
    std::wstring type;
    bool inside = false;
    if (!control || !args.GetArg(1, type))
        return ThrowInvalidArgument();
    args.GetArg(2, inside);
    ElementMouseEvent event;
    int x = 0;
    int y = 0;
    args.GetArg(3, event.button);
    args.GetArg(4, x);
    args.GetArg(5, y);
    event.screenPos = QPoint(x, y);
    // The extra reference keeps the controller alive until its handler returns, whatever the
    // handler releases.
    CRefPtr<WebKitControl> keep(control);
    control->HandleMouseEvent(type, inside, event);
    return QorVariant();
}

QorVariant ElementHost::focus(MethodArgs& args)
{
    WebKitControl* control = ControlArg(args);
    bool focused = false;
    if (!control || !args.GetArg(1, focused))
        return ThrowInvalidArgument();
    CRefPtr<WebKitControl> keep(control);
    control->OnFocusChanged(focused);
    return QorVariant();
}

QorVariant ElementHost::removed(MethodArgs& args)
{
    // The controller stays in m_Controls, so a later inserted with the same id finds the same one.
    if (WebKitControl* control = ControlArg(args))
        control->RemovedFromDocument();
    return QorVariant();
}

QorVariant ElementHost::inserted(MethodArgs& args)
{
    if (WebKitControl* control = ControlArg(args))
        control->InsertedIntoDocument();
    return QorVariant();
}

QorVariant ElementHost::displayed(MethodArgs& args)
{
    std::wstring text;
    if (!args.GetArg(0, text))
        return ThrowInvalidArgument(0);
    std::vector<CRefPtr<WebKitControl>> shown;
    for (const QJsonValue& id : ParseList(text))
    {
        // An unknown id is skipped here, where finished would throw. The controllers are collected
        // first, so Displayed runs over a list that nothing else can change.
        const auto found = m_Controls.find(id.toInt());
        if (found != m_Controls.end())
            shown.push_back(found->second);
    }
    for (const CRefPtr<WebKitControl>& control : shown)
        control->Displayed();
    return QorVariant();
}

QorVariant ElementHost::attributeChanged(MethodArgs& args)
{
    CRefPtr<WebKitControl> control(ControlArg(args));
    std::wstring name;
    if (control && args.GetArg(1, name))
        control->AttributeChanged(name);
    return QorVariant();
}

QorVariant ElementHost::watch(MethodArgs& args)
{
    WebKitControl* control = ControlArg(args);
    std::wstring name;
    QorScriptable* callback = nullptr;
    if (!control || !args.GetArg(1, name) || !args.GetArg(2, callback) || !callback)
        return ThrowInvalidArgument();
    // The page gets no handle back, so a watch cannot be ended through this method. Each call
    // connects a receiver of its own.
    control->GetPropertyChangeEventSource().Connect(new ElementWatch(name, callback));
    return QorVariant();
}
