#include "ui/WebKitControl.h"

#include "commands/CommandUIContainer.h"
#include "commands/WaitableObjectManager.h"
#include "runtime/QorRect.h"
#include "script/MethodArgs.h"
#include "ui/ElementHost.h"
#include "ui/ElementTemplate.h"
#include "ui/PageFocus.h"
#include "ui/PersistentCommandOptions.h"
#include "ui/RendererStyle.h"
#include "ui/UIPanel.h"

#include <QCursor>
#include <QTimer>
#include <QWebFrame>

#include <algorithm>
#include <cmath>

namespace
{

std::vector<CRefPtr<WebKitControl>> s_OnDocumentReadyElements;
bool s_OnDocumentReadyTimerActive = false;

// How long a simulated click shows the element pressed.
constexpr int c_ClickFeedbackMilliseconds = 100;

void OnDocumentReadyTimer()
{
    std::vector<CRefPtr<WebKitControl>> elements;
    elements.swap(s_OnDocumentReadyElements);
    s_OnDocumentReadyTimerActive = false;
    for (const CRefPtr<WebKitControl>& element : elements)
        element->OnDocumentReady();
}

bool EqualIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    return QString::fromStdWString(a).compare(QString::fromStdWString(b), Qt::CaseInsensitive) == 0;
}

// The element's box in its panel's coordinates: the frames' scrolling and the
// positions of child frames taken into account.
QRect BoxInPanel(const QWebElement& element)
{
    QRect box = element.geometry();
    for (QWebFrame* frame = element.webFrame(); frame; frame = frame->parentFrame())
    {
        box.translate(-frame->scrollPosition());
        if (frame->parentFrame())
            box.translate(frame->geometry().topLeft());
    }
    return box;
}

} // namespace

QOR_SCRIPTABLE_MEMBERS(WebKitControl, QorScriptableBase)
{
    table.Property(L"disabled", &WebKitControl::get_disabled, &WebKitControl::put_disabled);
}

WebKitControl::WebKitControl() = default;
WebKitControl::~WebKitControl() = default;

void WebKitControl::Attach(ElementHost* host, int elementId, const std::wstring& tagName,
                           const Attributes& attributes, const std::wstring& content)
{
    m_Host = host;
    m_ElementId = elementId;
    m_TagName = tagName;
    for (const wchar_t* name : {L"binding", L"binding0"})
    {
        const auto found = attributes.find(name);
        m_HasBinding = m_HasBinding || (found != attributes.end() && !found->second.empty());
    }
    const std::wstring text = GetTemplate();
    if (text.empty())
        return;
    m_ExpandedTemplate = ExpandElementTemplate(
        text,
        [&attributes](const std::wstring& name)
        {
            const auto found = attributes.find(name);
            return found == attributes.end() ? std::wstring() : found->second;
        },
        content);
}

std::wstring WebKitControl::TakeExpandedTemplate()
{
    return std::move(m_ExpandedTemplate);
}

QWebFrame* WebKitControl::GetFrame() const
{
    return m_Host ? m_Host->GetFrame() : nullptr;
}

QWebElement WebKitControl::GetWebElement()
{
    QWebFrame* frame = GetFrame();
    if (!frame)
        return QWebElement();
    // The element is found by a mark it carries for that moment.
    static int s_NextMark = 0;
    const std::wstring mark = std::to_wstring(++s_NextMark);
    SetAttribute(L"qor-find", mark);
    QWebElement element =
        frame->findFirstElement(QStringLiteral("[qor-find=\"%1\"]").arg(QString::fromStdWString(mark)));
    RemoveAttribute(L"qor-find");
    return element;
}

std::wstring WebKitControl::GetTemplate()
{
    return LoadElementTemplate(m_TagName);
}

QorVariant WebKitControl::CallOnElement(const wchar_t* function, std::vector<QorVariant> args)
{
    if (!m_Host)
        return QorVariant();
    args.insert(args.begin(), QorVariant(m_ElementId));
    return m_Host->CallHelper(function, args.size(), args.data());
}

bool WebKitControl::GetAttribute(const std::wstring& name, std::wstring& value)
{
    const QorVariant result = CallOnElement(L"getAttribute", {QorVariant(name)});
    if (result.GetKind() != QorVariant::KindString)
    {
        value.clear();
        return false;
    }
    value = result.ToString();
    return true;
}

void WebKitControl::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    CallOnElement(L"setAttribute", {QorVariant(name), QorVariant(value)});
}

void WebKitControl::RemoveAttribute(const std::wstring& name)
{
    CallOnElement(L"setAttribute", {QorVariant(name)});
}

void WebKitControl::FireEvent(const std::wstring& name, bool bubbles, bool cancelable)
{
    CallOnElement(L"fire", {QorVariant(name), QorVariant(bubbles), QorVariant(cancelable)});
}

void WebKitControl::FireOnInit()
{
    if (m_HasOnInit)
        FireEvent(L"init", false, false);
}

bool WebKitControl::IsCommandUI()
{
    auto* container = dynamic_cast<CommandUIContainer*>(GetCommandUIContainer());
    if (!container)
        return false;
    for (QWebFrame* frame = GetFrame(); frame; frame = frame->parentFrame())
    {
        const QWebElement owner = frame->ownerElement();
        if (owner.isNull())
            return false;
        if (owner.parent() == container->GetContainerElement() || owner == container->GetLoadingElement())
            return true;
    }
    return false;
}

void WebKitControl::FireCommandUIEvent()
{
    std::wstring id;
    if (!GetAttribute(L"id", id) || id.empty())
        return;
    bool fire = false;
    GetStyleBooleanProperty(L"fireUIEvent", fire);
    if (fire || IsCommandUI())
        FireUIEvent(id.c_str());
}

void WebKitControl::GetClasses(std::vector<std::wstring>& classes)
{
    classes.clear();
    std::wstring text;
    GetAttribute(L"class", text);
    std::wstring word;
    for (const wchar_t ch : text + L' ')
    {
        if (ch == L' ' || ch == L'\n' || ch == L'\r' || ch == L'\t')
        {
            if (!word.empty())
                classes.push_back(std::move(word));
            word.clear();
        }
        else
        {
            word += ch;
        }
    }
}

void WebKitControl::AddCSSClass(const std::wstring& name)
{
    std::vector<std::wstring> classes;
    GetClasses(classes);
    if (std::any_of(classes.begin(), classes.end(),
                    [&name](const std::wstring& known) { return EqualIgnoringCase(known, name); }))
        return;
    std::wstring text;
    GetAttribute(L"class", text);
    SetAttribute(L"class", text.empty() ? name : text + L' ' + name);
}

void WebKitControl::RemoveCSSClass(const std::wstring& name)
{
    std::vector<std::wstring> classes;
    GetClasses(classes);
    const auto kept = std::remove_if(classes.begin(), classes.end(),
                                     [&name](const std::wstring& known) { return EqualIgnoringCase(known, name); });
    if (kept == classes.end())
        return;
    std::wstring text;
    for (auto it = classes.begin(); it != kept; ++it)
        text += (text.empty() ? L"" : L" ") + *it;
    SetAttribute(L"class", text);
}

void WebKitControl::SetHasCSSClass(const std::wstring& name, bool has)
{
    if (has)
        AddCSSClass(name);
    else
        RemoveCSSClass(name);
}

bool WebKitControl::HasCSSClass(const std::wstring& name)
{
    std::vector<std::wstring> classes;
    GetClasses(classes);
    return std::find(classes.begin(), classes.end(), name) != classes.end();
}

std::wstring WebKitControl::GetStyleProperty(const std::wstring& name)
{
    if (name.empty())
        return std::wstring();
    const QorVariant value = CallOnElement(L"style", {QorVariant(name)});
    return value.GetKind() == QorVariant::KindString ? StripCssUrl(value.ToString()) : std::wstring();
}

bool WebKitControl::GetStyleBooleanProperty(const std::wstring& name, bool& value)
{
    const std::wstring text = GetStyleProperty(name);
    if (text.empty())
        return false;
    value = QorVariant(text).ToBool();
    return true;
}

bool WebKitControl::GetStyleIntegerProperty(const std::wstring& name, int& value)
{
    const std::wstring text = GetStyleProperty(name);
    if (text.empty())
        return false;
    value = QorVariant(text).ToInt32();
    return true;
}

void WebKitControl::SetDisplay(int type)
{
    static const wchar_t* const c_Values[] = {L"none", L"block", L"inline", L"inline-block", L""};
    if (type < DisplayNone || type > DisplayDefault)
        return;
    CallOnElement(L"setDisplay", {QorVariant(c_Values[type])});
}

bool WebKitControl::IsDisplayed()
{
    return CallOnElement(L"displayed").ToBool();
}

void WebKitControl::SetDisabled(bool disabled)
{
    if (disabled == m_Disabled)
        return;
    m_Disabled = disabled;
    // Style rules on [disabled] apply to the element as to a form control.
    if (disabled)
        SetAttribute(L"disabled", L"");
    else
        RemoveAttribute(L"disabled");
    GetPropertyChangeEventSource().NotifyChanged(L"disabled");
}

QorVariant WebKitControl::get_disabled()
{
    return QorVariant(m_Disabled);
}

void WebKitControl::put_disabled(QorVariant& value)
{
    SetDisabled(value.ToBool());
}

bool WebKitControl::ClickButton()
{
    // The pressed look shows while the event loop runs on; the click follows.
    SetAttribute(L"qor-pressed", L"");
    CRefPtr<WebKitControl> self(this);
    QTimer::singleShot(c_ClickFeedbackMilliseconds,
                       [self]
                       {
                           self->RemoveAttribute(L"qor-pressed");
                           self->CallOnElement(L"click");
                       });
    return true;
}

void WebKitControl::FinishParsing(bool hasOnInit)
{
    m_HasOnInit = hasOnInit;
    OnContentReady();
    InitializePersistentControl(*this);
}

void WebKitControl::OnDocumentReady()
{
    if (m_DocumentReadyDone)
        return;
    m_DocumentReadyDone = true;
    // The page's binding script makes the bindings of the element's "binding" attribute.
    if (m_HasBinding)
    {
        m_Bound = true;
        CallOnElement(L"bind");
    }
    FireOnInit();
    OnAfterDocumentReady();
}

void WebKitControl::HandleMouseEvent(const std::wstring& type, bool relatedTargetInside,
                                     const ElementMouseEvent& event)
{
    if (type == L"mousemove")
        OnMouseMove(event);
    else if (type == L"mouseover")
    {
        if (!m_MouseInside)
        {
            m_MouseInside = true;
            OnMouseEnter();
        }
    }
    else if (type == L"mouseout")
    {
        if (m_MouseInside && !relatedTargetInside)
        {
            m_MouseInside = false;
            OnMouseLeave();
        }
    }
    else if (type == L"mousedown")
        OnMouseDown(event);
    else if (type == L"mouseup")
    {
        OnMouseUp(event);
        ReleaseMouseCapture();
    }
    else if (type == L"click")
        OnClick(event);
}

void WebKitControl::AttributeChanged(const std::wstring& name)
{
    if (name == L"binding" || name == L"binding0")
    {
        std::wstring binding;
        std::wstring binding0;
        GetAttribute(L"binding", binding);
        GetAttribute(L"binding0", binding0);
        m_HasBinding = !binding.empty() || !binding0.empty();
    }
    OnAttributeChanged(name);
}

void WebKitControl::Displayed()
{
    OnDisplayed();
}

void WebKitControl::OnDisplayed()
{
    if (!m_FirstDisplayPending)
        return;
    m_FirstDisplayPending = false;
    OnFirstDisplayed();
}

void WebKitControl::OnFirstDisplayed()
{
    OnControlFirstDisplayed(*this);
}

int WebKitControl::GetFontPixelSize()
{
    const QWebElement element = GetWebElement();
    if (element.isNull() || !IsDisplayed())
        return 0;
    // The computed size is in pixels ("12px").
    QString size = element.styleProperty(QStringLiteral("font-size"), QWebElement::ComputedStyle);
    size.remove(QStringLiteral("px"));
    return static_cast<int>(std::lround(size.toDouble()));
}

int WebKitControl::EmsToPixels(double ems)
{
    return static_cast<int>(std::lround(GetFontPixelSize() * ems));
}

QorRect WebKitControl::GetPaintBounds()
{
    const QWebElement element = GetWebElement();
    const QRect box = element.isNull() ? QRect() : element.geometry();
    return box.isEmpty() ? QorRect() : QorRect::FromBox(0, 0, box.width(), box.height());
}

unsigned WebKitControl::GetCSSColor()
{
    unsigned color = 0xFF000000;
    GetRendererColor(GetWebElement(), L"color", color);
    return color;
}

void WebKitControl::Repaint(const QorRect* part)
{
    const QWebElement element = GetWebElement();
    UIPanel* panel = ::GetUIPanel(element);
    if (!panel || !IsDisplayed())
        return;
    QRect box = BoxInPanel(element);
    if (part)
        box = QRect(box.topLeft() + QPoint(part->left, part->top), QSize(part->Width(), part->Height()));
    panel->update(box);
}

void WebKitControl::UpdateWindow()
{
    ::UpdateWindow(GetWebElement());
}

UIPanel* WebKitControl::GetUIPanel()
{
    return ::GetUIPanel(GetFrame());
}

QWidget* WebKitControl::GetTopLevelWindow()
{
    UIPanel* panel = GetUIPanel();
    return panel ? panel->window() : nullptr;
}

QRect WebKitControl::GetScreenRect()
{
    if (!IsDisplayed())
        return QRect();
    return GetElementScreenRect(GetWebElement());
}

QRect GetElementScreenRect(const QWebElement& element)
{
    if (element.isNull())
        return QRect();
    const QRect box = BoxInPanel(element);
    UIPanel* panel = ::GetUIPanel(element);
    return panel ? QRect(panel->mapToGlobal(box.topLeft()), box.size()) : box;
}

bool WebKitControl::IsMouseInRect()
{
    return GetScreenRect().contains(QCursor::pos());
}

void WebKitControl::GetMouseCoordsRelativeToElement(const ElementMouseEvent& event, int& x, int& y)
{
    const QPoint corner = GetScreenRect().topLeft();
    x = event.screenPos.x() - corner.x();
    y = event.screenPos.y() - corner.y();
}

QWebElement WebKitControl::GetTableCell()
{
    for (QWebElement element = GetWebElement(); !element.isNull(); element = element.parent())
    {
        const QString tag = element.tagName();
        if (tag == QLatin1String("TD"))
            return element;
        if (tag == QLatin1String("BODY"))
            break;
    }
    return QWebElement();
}

QWebElement WebKitControl::GetTableRow()
{
    const QWebElement row = GetTableCell().parent();
    return row.tagName() == QLatin1String("TR") ? row : QWebElement();
}

QWebElement WebKitControl::GetTable()
{
    const QWebElement body = GetTableRow().parent();
    const QWebElement table = body.tagName() == QLatin1String("TBODY") ? body.parent() : QWebElement();
    return table.tagName() == QLatin1String("TABLE") ? table : QWebElement();
}

bool WebKitControl::IsInTable()
{
    return !GetTable().isNull();
}

bool WebKitControl::GetDismissFlyoutFlag()
{
    bool dismiss = true;
    GetStyleBooleanProperty(L"dismissFlyout", dismiss);
    return dismiss;
}

void WebKitControl::SetMouseCapture()
{
    CallOnElement(L"capture", {QorVariant(true)});
}

bool WebKitControl::HasMouseCapture()
{
    return CallOnElement(L"hasCapture").ToBool();
}

void WebKitControl::ReleaseMouseCapture()
{
    CallOnElement(L"capture", {QorVariant(false)});
}

bool WebKitControl::GotMousePress()
{
    return CallOnElement(L"gotPress").ToBool();
}

bool IsLeftButtonEvent(const ElementMouseEvent& event)
{
    return event.button == 1;
}

bool IsMiddleButtonEvent(const ElementMouseEvent& event)
{
    return event.button == 2;
}

bool IsRightButtonEvent(const ElementMouseEvent& event)
{
    return event.button == 3;
}


void WebKitControl::RemovedFromDocument()
{
    if (m_Bound)
    {
        m_Bound = false;
        CallOnElement(L"unbind");
    }
    GetPropertyChangeEventSource().DisconnectAll();
    OnRemovedFromDocument();
}

void WebKitControl::InsertedIntoDocument()
{
    OnInsertedIntoDocument();
}

void HandleDynamicOnDocumentReady(WebKitControl* control)
{
    if (!control || !control->GetHost() || !control->GetHost()->IsDocumentReady())
        return;
    s_OnDocumentReadyElements.emplace_back(control);
    if (s_OnDocumentReadyTimerActive)
        return;
    s_OnDocumentReadyTimerActive = true;
    QTimer::singleShot(0, &OnDocumentReadyTimer);
}

std::wstring StripCssUrl(const std::wstring& value)
{
    if (value.size() > 5 && value.compare(0, 4, L"url(") == 0 && value.back() == L')')
        return value.substr(4, value.size() - 5);
    return value;
}
