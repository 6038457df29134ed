#pragma once

// The native side of a custom element of the interface's pages (a qor: tag).
// The page's element shim (platform/webkit/ElementShim) finds the tags, makes
// each element's controller by tag through the element registry, inserts its
// expanded template, gives the element the controller's script properties and
// forwards its mouse events; the controller keeps the element's state and
// reaches the element through the page functions the shim provides.
//
// Lifecycle: created -> content in place (template inserted, OnContentReady)
// -> document ready (once: "init") -> any number of removals and insertions.

#include "script/RefCounted.h"
#include "script/Scriptable.h"
#include "script/Variant.h"

#include <QPoint>
#include <QRect>
#include <QWebElement>

#include <string>
#include <unordered_map>
#include <vector>

class ElementHost;
class QWebFrame;
class QWidget;
class UIPanel;
struct QorRect;

// What a controller hears of a mouse event at its element.
struct ElementMouseEvent
{
    // 0 for an event without a button (moves), else 1 left, 2 middle, 3 right.
    int button = 0;
    QPoint screenPos;
};
bool IsLeftButtonEvent(const ElementMouseEvent& event);
bool IsMiddleButtonEvent(const ElementMouseEvent& event);
bool IsRightButtonEvent(const ElementMouseEvent& event);

class WebKitControl : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(WebKitControl)
public:
    using Attributes = std::unordered_map<std::wstring, std::wstring>;

    WebKitControl();
    ~WebKitControl() override;

    // Made by the host for the page's element of that id, with its tag,
    // attributes and text content as parsed; expands the template for the host
    // to insert.
    void Attach(ElementHost* host, int elementId, const std::wstring& tagName, const Attributes& attributes,
                const std::wstring& content);
    // The expanded template, once; "" when the tag has none.
    std::wstring TakeExpandedTemplate();

    // Null once the host let the controller go (its page is gone).
    ElementHost* GetHost() const { return m_Host; }
    // Called by the host when it goes.
    void DetachFromHost() { m_Host = nullptr; }
    // The page's id of the element.
    int GetElementId() const { return m_ElementId; }
    const std::wstring& GetTagName() const { return m_TagName; }
    QWebFrame* GetFrame() const;
    // The element for the toolkit's document functions; null once the page is gone.
    QWebElement GetWebElement();

    virtual std::wstring GetTemplate();

    // Attributes: an absent attribute reads as "" and gives false.
    bool GetAttribute(const std::wstring& name, std::wstring& value);
    void SetAttribute(const std::wstring& name, const std::wstring& value);
    void RemoveAttribute(const std::wstring& name);

    void FireEvent(const std::wstring& name, bool bubbles, bool cancelable);
    // Fires "init" when the attribute "oninit" was there and not empty once the
    // element's content was in place.
    void FireOnInit();

    // Whether the element's page is the command area's page.
    bool IsCommandUI();
    // Delivers the element's id as a UI event for the command area's pages, or
    // where the style switch "fireUIEvent" asks for it.
    void FireCommandUIEvent();

    void GetClasses(std::vector<std::wstring>& classes);
    void AddCSSClass(const std::wstring& name);
    void RemoveCSSClass(const std::wstring& name);
    void SetHasCSSClass(const std::wstring& name, bool has);
    bool HasCSSClass(const std::wstring& name);

    // Style properties, read fresh each time so that class and style changes
    // show at once; the system's own switches are custom properties ("--persist").
    std::wstring GetStyleProperty(const std::wstring& name);
    bool GetStyleBooleanProperty(const std::wstring& name, bool& value);
    bool GetStyleIntegerProperty(const std::wstring& name, int& value);

    enum Display_Type
    {
        DisplayNone = 0,
        DisplayBlock = 1,
        DisplayInline = 2,
        DisplayInlineBlock = 3,
        DisplayDefault = 4,
    };
    void SetDisplay(int type);
    bool IsDisplayed();

    bool IsDisabled() const { return m_Disabled; }
    void SetDisabled(bool disabled);
    QorVariant get_disabled();
    void put_disabled(QorVariant& value);

    // Shows the element pressed for a moment, then clicks it; returns at once.
    bool ClickButton();

    // The element as drawn: its computed font size and colour, its box, and
    // the panel and window that show it.
    int GetFontPixelSize();
    int EmsToPixels(double ems);
    // Origin 0, 0 with the size of the element's box; empty when it has none.
    QorRect GetPaintBounds();
    // The computed text colour as 0xAARRGGBB; opaque black when not drawn.
    unsigned GetCSSColor();
    // Repaints the panel where the element is, or only the given part of the element's box.
    void Repaint(const QorRect* part = nullptr);
    void UpdateWindow();
    UIPanel* GetUIPanel();
    QWidget* GetTopLevelWindow();
    // The element's box on the screen; the null rectangle when it is not drawn.
    QRect GetScreenRect();
    // The cursor lies in GetScreenRect(), edges included.
    bool IsMouseInRect();
    void GetMouseCoordsRelativeToElement(const ElementMouseEvent& event, int& x, int& y);

    // The enclosing table parts: the first td from the element up (not past
    // body), its row, and the table when the row sits in a tbody of it.
    QWebElement GetTableCell();
    QWebElement GetTableRow();
    QWebElement GetTable();
    bool IsInTable();

    // Whether a click on the element closes the flyout that shows it: its
    // style switch "dismissFlyout", which it takes from the body (the custom
    // property inherits) when it has none of its own; true without any.
    bool GetDismissFlyoutFlag();

    // While the element holds the capture, it hears every mouse event of the
    // page, wherever its target; the mouse going up ends it.
    void SetMouseCapture();
    bool HasMouseCapture();
    void ReleaseMouseCapture();
    // The press in progress began on the element or inside it.
    bool GotMousePress();

    // Steps the host drives.
    void FinishParsing(bool hasOnInit);
    // Once per element: the bindings, then "init".
    void OnDocumentReady();
    bool IsDocumentReadyDone() const { return m_DocumentReadyDone; }
    void HandleMouseEvent(const std::wstring& type, bool relatedTargetInside, const ElementMouseEvent& event);
    void RemovedFromDocument();
    void InsertedIntoDocument();
    // The element got a box again; the first time, also OnFirstDisplayed.
    void Displayed();
    void AttributeChanged(const std::wstring& name);

protected:
    virtual void OnClick(const ElementMouseEvent&) {}
    virtual void OnMouseEnter() {}
    virtual void OnMouseLeave() {}
    virtual void OnMouseMove(const ElementMouseEvent&) {}
    virtual void OnMouseDown(const ElementMouseEvent&) {}
    virtual void OnMouseUp(const ElementMouseEvent&) {}
    virtual void OnDisplayed();
    // Command-parameter events of a control shown for the first time.
    virtual void OnFirstDisplayed();
    virtual void OnInsertedIntoDocument() {}
    virtual void OnRemovedFromDocument() {}
    virtual void OnContentReady() {}
    // The element's own step once its document is ready, after the bindings and "init".
    virtual void OnAfterDocumentReady() {}

public:
    // Whether the element takes the keyboard focus (made focusable in its page
    // unless its style says "--notabindex: true"), and its focus changes.
    virtual bool SupportsFocus() { return false; }
    virtual void OnFocusChanged(bool) {}

protected:
    // An attribute of the element changed (told after the change, on the next turn).
    virtual void OnAttributeChanged(const std::wstring&) {}

    // Calls one of the shim's page functions with the element's id as first argument.
    QorVariant CallOnElement(const wchar_t* function, std::vector<QorVariant> args = {});

private:
    // Not owned: the host owns its controllers, and an owning link back would
    // keep both alive for ever once the page let the host go.
    ElementHost* m_Host = nullptr;
    int m_ElementId = 0;
    std::wstring m_TagName;
    std::wstring m_ExpandedTemplate;
    bool m_HasOnInit = false;
    bool m_MouseInside = false;
    bool m_Disabled = false;
    bool m_DocumentReadyDone = false;
    bool m_FirstDisplayPending = true;
    // Whether the element carries a binding attribute: only then does its
    // document-ready step ask the page for bindings.
    bool m_HasBinding = false;
    bool m_Bound = false;
};

// Elements made after their document was ready get their document-ready step
// on the next turn of the event loop, in the order they came.
void HandleDynamicOnDocumentReady(WebKitControl* control);

// The element's box on the screen (in its panel when it has none); the null rectangle for a null element.
QRect GetElementScreenRect(const QWebElement& element);

// Style property text: url(x) gives x when longer than 5 characters.
std::wstring StripCssUrl(const std::wstring& value);
