#include "ui/TabElements.h"

#include "ui/ButtonBase.h"
#include "ui/ElementProperties.h"
#include "ui/ElementRegistry.h"
#include "ui/PopupWindowObject.h"
#include "views/ViewLinks.h"
#include "views/ViewPanel.h"

#include <QString>
#include <QWebElement>

#include <map>
#include <utility>

namespace
{

// A view tab names the side its view is seen from: its text key is the reversed one while the view is turned
// over, its "reversed" property says so, and the page's UpdateViewTab follows.
void SetViewTabText(QorScriptable* tab, bool reversed)
{
    auto* button = dynamic_cast<TabButton*>(tab);
    QWebElement element = button ? button->GetWebElement() : QWebElement();
    if (element.isNull())
        return;
    std::wstring key;
    button->GetAttribute(reversed ? L"reversetextid" : L"textid", key);
    const QWebElement text = element.firstChild();
    if (!key.empty() && !text.isNull() && text.tagName().compare(QLatin1String("qor:Text"), Qt::CaseInsensitive) == 0)
        QWebElement(text).setAttribute(QStringLiteral("textid"), QString::fromStdWString(key));
    SetElementProperty(element, L"reversed", reversed);
    element.evaluateJavaScript(QStringLiteral("if (typeof UpdateViewTab == 'function') UpdateViewTab(this);"));
}

[[maybe_unused]] const bool s_Registered =
    (RegisterElementConstructor(L"qor:TabButton", &RegisterElementHelper<TabButton>::Construct),
     RegisterElementConstructor(L"qor:TabContainer", &RegisterElementHelper<TabContainer>::Construct),
     GetViewLinks().setViewTabText = &SetViewTabText, true);

// The tab elements of every page by their page and element id, so that a
// container and its buttons find each other's controllers.
std::map<std::pair<ElementHost*, int>, WebKitControl*>& TabElements()
{
    static std::map<std::pair<ElementHost*, int>, WebKitControl*> elements;
    return elements;
}

void Register(WebKitControl* element)
{
    TabElements()[{element->GetHost(), element->GetElementId()}] = element;
}

void Unregister(WebKitControl* element)
{
    auto& elements = TabElements();
    for (auto it = elements.begin(); it != elements.end();)
        it = it->second == element ? elements.erase(it) : std::next(it);
}

template <class T> T* ControllerOf(ElementHost* host, const QWebElement& element)
{
    if (element.isNull() || !host)
        return nullptr;
    bool ok = false;
    const int id = QWebElement(element).evaluateJavaScript(QStringLiteral("this.__qorId || 0")).toInt(&ok);
    const auto found = TabElements().find({host, id});
    return ok && found != TabElements().end() ? dynamic_cast<T*>(found->second) : nullptr;
}

} // namespace

QOR_SCRIPTABLE_MEMBERS(TabButton, WebKitControl)
{
    table.Property(L"active", &TabButton::get_active, &TabButton::put_active);
}

TabButton::TabButton() = default;

TabButton::~TabButton()
{
    Unregister(this);
}

void TabButton::SetActive(bool active)
{
    SetShownState(*this, m_Active, active, L"active", L"active");
}

QorVariant TabButton::get_active()
{
    return QorVariant(m_Active);
}

void TabButton::put_active(QorVariant& value)
{
    SetActive(value.ToBool());
}

void TabButton::OnMouseDown(const ElementMouseEvent&)
{
    const QWebElement parent = GetWebElement().parent();
    if (parent.tagName().compare(QLatin1String("qor:TabContainer"), Qt::CaseInsensitive) != 0)
        return;
    CRefPtr<WebKitControl> keep(this);
    std::wstring id;
    GetAttribute(L"id", id);
    if (TabContainer* container = ControllerOf<TabContainer>(GetHost(), parent))
        container->OnTabClicked(id);
}

void TabButton::OnContentReady()
{
    Register(this);
    std::wstring id;
    std::wstring textId;
    std::wstring reverseTextId;
    GetAttribute(L"id", id);
    const QString name = QString::fromStdWString(id).toLower();
    const int which = name == QLatin1String("top") ? 0 : name == QLatin1String("front") ? 1 : name == QLatin1String("right") ? 2 : -1;
    if (which < 0 || !GetAttribute(L"textid", textId) || textId.empty() ||
        !GetAttribute(L"reversetextid", reverseTextId) || reverseTextId.empty())
        return;
    if (IPopupWindowObject* window = GetPopupWindowObject(GetTopLevelWindow()))
        if (ViewPanel* panel = GetWindowViewPanel(window->GetScriptable()))
            panel->SetViewTabElement(which, this);
}

QOR_SCRIPTABLE_MEMBERS(TabContainer, WebKitControl)
{
    table.Property(L"activeTab", &TabContainer::get_activeTab, &TabContainer::put_activeTab);
    table.Getter(L"previousActiveTab", &TabContainer::get_previousActiveTab);
}

TabContainer::TabContainer() = default;

TabContainer::~TabContainer()
{
    Unregister(this);
}

void TabContainer::OnContentReady()
{
    Register(this);
}

void TabContainer::OnAfterDocumentReady()
{
    std::wstring initial;
    if (GetAttribute(L"activeTab", initial) && !initial.empty())
        SetActiveTab(initial);
}

void TabContainer::OnTabClicked(const std::wstring& name)
{
    if (name != m_ActiveTab)
    {
        SetActiveTab(name);
        return;
    }
    bool autodeactivate = false;
    GetStyleBooleanProperty(L"autodeactivate", autodeactivate);
    if (autodeactivate)
        SetActiveTab(std::wstring());
}

void TabContainer::SetActiveTab(const std::wstring& name)
{
    if (name == m_ActiveTab)
        return;
    CRefPtr<WebKitControl> keep(this);
    m_PreviousActiveTab = m_ActiveTab;
    m_ActiveTab = name;
    SetTab(m_PreviousActiveTab, false);
    SetTab(m_ActiveTab, true);
    GetPropertyChangeEventSource().NotifyChanged(L"activeTab");
    GetPropertyChangeEventSource().NotifyChanged(L"previousActiveTab");
    FireEvent(L"tabchange", false, false);
}

void TabContainer::SetTab(const std::wstring& name, bool active)
{
    if (name.empty())
        return;
    const QString id = QString::fromStdWString(name);
    for (QWebElement child = GetWebElement().firstChild(); !child.isNull(); child = child.nextSibling())
        if (child.attribute(QStringLiteral("id")) == id &&
            child.tagName().toLower() == QLatin1String("qor:tabbutton"))
            if (TabButton* button = ControllerOf<TabButton>(GetHost(), child))
                button->SetActive(active);
}

QorVariant TabContainer::get_activeTab()
{
    return QorVariant(m_ActiveTab);
}

void TabContainer::put_activeTab(QorVariant& value)
{
    SetActiveTab(value.ToString());
}

QorVariant TabContainer::get_previousActiveTab()
{
    return QorVariant(m_PreviousActiveTab);
}
