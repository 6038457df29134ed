// qor.ui's operations on the interface: panels and their pages, elements and their screen rectangles,
// alerts, dialogs and menus, the command's options page and its batch of show and hide requests, the
// pickers, the picked-point history, the viewports and text formatting.  Nearly each forwards to the
// part that owns it; pickers are made through the picking module's links.

#include "objectmodel/UIObjectModel.h"
#include "objectmodel/FunctionBinder.h"
#include "objectmodel/InputBinder.h"
#include "database/ObjectList.h"
#include "objectmodel/OrientationEditorOM.h"
#include "objectmodel/UIObjectModelLinks.h"
#include "objectmodel/WindowOM.h"

#include "commands/CommandUIContainer.h"
#include "commands/GeometryFactoryInput.h"
#include "commands/WaitableObjectManager.h"
#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "picking/BackgroundImageEditor.h"
#include "runtime/DialogServices.h"
#include "runtime/ModalState.h"
#include "runtime/NumberText.h"
#include "runtime/StringUtils.h"
#include "script/CoordinateFrameOM.h"
#include "script/List.h"
#include "script/MethodArgs.h"
#include "script/PageScript.h"
#include "script/PointOM.h"
#include "script/Variant.h"
#include "ui/Dialog.h"
#include "ui/ElementHost.h"
#include "ui/ElementProperties.h"
#include "ui/Flyout.h"
#include "ui/MainWindow.h"
#include "ui/PageFocus.h"
#include "ui/PickerLinks.h"
#include "ui/SidePaneFitting.h"
#include "ui/StringTables.h"
#include "ui/UIPanel.h"
#include "ui/UIUpdateBatch.h"
#include "ui/WebKitControl.h"
#include "views/ActiveViewport.h"
#include "views/Viewport.h"
#include "views/ViewportOM.h"
#include "views/ViewportOperations.h"

#include <QWebFrame>

#include <vector>

namespace
{

// Gives the script window of the panel's main frame. A missing panel, page or main frame all give
// the same null object, so callers can pass the result of a lookup straight in without testing it.
QorVariant PageWindow(UIPanel* panel)
{
    // The cast gives nullptr the type of an object pointer, so the variant is made as an object
    // that is null and not as an empty variant.
    if (!panel || !panel->page() || !panel->page()->mainFrame())
        return QorVariant(static_cast<QorScriptable*>(nullptr));
    // The local reference holds the wrapper while the variant is made from it.
    CRefPtr<QorScriptable> window(CreateQorScriptableWrapper(panel->page()->mainFrame()));
    return QorVariant(window.Get());
}

// The panel is looked up by its page's address, and an address that no panel has ends as a null
// object through PageWindow.
QorVariant PanelWindowByName(const std::wstring& name)
{
    return PageWindow(FindUIPanel(name));
}

// Shared by the three viewport lookups below. A viewport that exists but has no script object yet
// is treated like no viewport at all, so scripts need only one null test.
QorVariant ViewportObject(Viewport* viewport)
{
    // Null, as the other lookups of the table give when there is nothing to find.
    if (!viewport || !viewport->GetScriptObject())
        return QorVariant(static_cast<QorScriptable*>(nullptr));
    return QorVariant(static_cast<QorScriptable*>(viewport->GetScriptObject()));
}

// A new picker from the picking module; "Operation failed" until it is installed.
QorVariant NewPicker(QorScriptable* (*create)())
{
    // An entry that is not installed and a function that returns null end in the same error, so a
    // script never receives a null picker from here.
    QorScriptable* picker = create ? create() : nullptr;
    if (!picker)
        return ThrowOperationFailed();
    return QorVariant(picker);
}

// The first argument as a non-empty string, else the error to throw.
bool GetStringArg(const MethodArgs& args, size_t index, std::wstring& text, QorVariant& error, bool mayBeEmpty)
{
    // The argument read is the one at index. The error is written only on the paths that return
    // false, so a caller hands it back at once and ignores it otherwise.
    if (!args.GetArg(index, text))
    {
        error = ThrowRequiredArgMissing(index, text);
        return false;
    }
    // With mayBeEmpty false an empty string counts as invalid, not as missing. The text lookups
    // and formatString ask for this; callers that take an address, an id or a message let ""
    // through.
    if (!mayBeEmpty && text.empty())
    {
        error = ThrowInvalidArgument();
        return false;
    }
    return true;
}

// A rectangle on the screen with inclusive right and bottom edges, as scripts read it.  Without a box:
// left 0, top 0, right -1, bottom -1, so that width and height are 0.
class ScreenRectOM : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(ScreenRectOM)
public:
    // Takes the edges as QRect reports them, where right is left + width - 1. A box at 10, 20 of
    // size 100 by 50 is therefore stored as 10, 20, 109, 69.
    void Set(int left, int top, int right, int bottom)
    {
        m_Left = left;
        m_Top = top;
        m_Right = right;
        m_Bottom = bottom;
    }
    QorVariant get_left() { return QorVariant(int32_t(m_Left)); }
    QorVariant get_top() { return QorVariant(int32_t(m_Top)); }
    QorVariant get_right() { return QorVariant(int32_t(m_Right)); }
    QorVariant get_bottom() { return QorVariant(int32_t(m_Bottom)); }
    // The + 1 undoes the inclusive edge: with left 10 and right 109 the width is 109 - 10 + 1 =
    // 100. The initial values give -1 - 0 + 1 = 0.
    QorVariant get_width() { return QorVariant(int32_t(m_Right - m_Left + 1)); }
    QorVariant get_height() { return QorVariant(int32_t(m_Bottom - m_Top + 1)); }

private:
    // These starting values matter, since getScreenRect leaves them untouched when it finds no
    // element. Zeros in all four fields would make a rectangle 1 wide and 1 high.
    int m_Left = 0;
    int m_Top = 0;
    int m_Right = -1;
    int m_Bottom = -1;
};

// Turns the two numbers of showMenu into a flyout shape: side picks below, right, above or left
// for 0 to 3, and alternate picks which edge is lined up. Side 1 with alternate 0 gives
// FlyoutRightTop, with any other alternate FlyoutRightBottom.
FlyoutShape MenuShape(int side, int alternate)
{
    switch (side)
    {
    case 0:
        return alternate ? FlyoutBelowRight : FlyoutBelowLeft;
    case 1:
        return alternate ? FlyoutRightBottom : FlyoutRightTop;
    case 2:
        return alternate ? FlyoutAboveRight : FlyoutAboveLeft;
    case 3:
        return alternate ? FlyoutLeftBottom : FlyoutLeftTop;
    // Any other side, negative ones included, is no error: the placement is left automatic and
    // alternate is ignored.
    default:
        return FlyoutAutomatic;
    }
}

} // namespace

// The names under which scripts read the rectangle. Set has no entry and no setters are listed, so
// the values are filled in from C++ only.
QOR_SCRIPTABLE_MEMBERS(ScreenRectOM, QorScriptableBase)
{
    table.Getter(L"left", &ScreenRectOM::get_left);
    table.Getter(L"top", &ScreenRectOM::get_top);
    table.Getter(L"right", &ScreenRectOM::get_right);
    table.Getter(L"bottom", &ScreenRectOM::get_bottom);
    table.Getter(L"width", &ScreenRectOM::get_width);
    table.Getter(L"height", &ScreenRectOM::get_height);
}

// firstValue is the index of the first argument to be put into the format, so the arguments before
// it are skipped. Both callers in this file pass 1, because argument 0 is the key or the format
// itself.
std::wstring FormatStringArgs(const std::wstring& format, const MethodArgs& args, size_t firstValue)
{
    // A call with the format alone has a count of 1, which is <= 1, so the text comes back without
    // passing through FormatString and its check of the number of values.
    if (args.GetCount() <= firstValue)
        return format;
    std::vector<std::wstring> texts;
    // The values are turned to text in argument order. For a call with three arguments and
    // firstValue 1, texts holds arguments 1 and 2 at positions 0 and 1.
    for (size_t i = firstValue; i < args.GetCount(); ++i)
        texts.push_back(args.GetArgs()[i].ToString());
    return FormatString(format, texts);
}

QorVariant UIObjectModel::get_mainWindow()
{
    QorMainWindow* window = GetMainWindow();
    // The conditional takes the pointer type of its first branch, so without a main window the
    // variant is made from a null pointer of that type.
    return QorVariant(window ? window->GetScriptObject() : nullptr);
}

QorVariant UIObjectModel::get_sidePane()
{
    // The address has to match the one the panel was made with; if it is changed in one place
    // only, scripts get null here instead of an error.
    return PanelWindowByName(L"qor://ui/SidePane.htm");
}

QorVariant UIObjectModel::get_commandBar()
{
    return PanelWindowByName(L"qor://ui/CommandBar.htm");
}

QorVariant UIObjectModel::getUIPanel(MethodArgs& args)
{
    std::wstring url;
    QorVariant error;
    if (!GetStringArg(args, 0, url, error, true))
        return error;
    // An unknown address, or an empty one that matches no panel, gives null and raises no error.
    return PanelWindowByName(url);
}

QorVariant UIObjectModel::getUIPanels(MethodArgs&)
{
    CRefPtr<QorList> list(CreateList());
    // Panels still loading are left out, so the length of the list can differ between calls and a
    // script should not rely on fixed positions.
    for (UIPanel* panel : GetUIPanels())
        if (panel->IsLoaded())
            list->Items().push_back(PageWindow(panel));
    return QorVariant(static_cast<QorScriptable*>(list.Get()));
}

QorVariant UIObjectModel::findElement(MethodArgs& args)
{
    std::wstring id;
    QorVariant error;
    if (!GetStringArg(args, 0, id, error, true))
        return error;
    // An id that is not found is a normal outcome and gives null; only a missing argument is an
    // error.
    const QWebElement element = FindElement(id);
    if (element.isNull())
        return QorVariant(static_cast<QorScriptable*>(nullptr));
    CRefPtr<QorScriptable> object = GetJSObject(element);
    return QorVariant(object.Get());
}

// Accepts an HTML element or a page's window. The target is tried as an element first; an object
// that is neither is no error and yields the empty rectangle.
QorVariant UIObjectModel::getScreenRect(MethodArgs& args)
{
    QorScriptable* target = nullptr;
    if (!args.GetArg(0, target) || !target)
        return ThrowRequiredArgMissing(0, target);
    QWebElement element = IsHTMLElement(target);
    // For a window the rectangle is that of its body element. If the page has no body,
    // findFirstElement returns a null element and the result is the empty rectangle.
    if (element.isNull())
        if (QWebFrame* frame = IsDOMWindow(target))
            element = frame->findFirstElement(QStringLiteral("body"));
    const QRect box = element.isNull() ? QRect() : GetElementScreenRect(element);
    CRefPtr<ScreenRectOM> rect(new ScreenRectOM);
    // The edges are copied only for a real element; otherwise the new object keeps its starting
    // values, which read as width 0 and height 0.
    if (!element.isNull())
        rect->Set(box.left(), box.top(), box.right(), box.bottom());
    return QorVariant(static_cast<QorScriptable*>(rect.Get()));
}

QorVariant UIObjectModel::reloadPanels(MethodArgs&)
{
    // The loop walks its own copy of the list, so a change to the registered panels during a
    // reload does not upset the iteration.
    const std::vector<UIPanel*> panels = GetUIPanels();
    for (UIPanel* panel : panels)
        panel->reload();
    return QorVariant();
}

QorVariant UIObjectModel::updateBrowser(MethodArgs&)
{
    // The entry is read once into a local and tested before the call; while no scene browser has
    // installed it, the script's call does nothing.
    if (const auto update = GetUIObjectModelLinks().updateSceneBrowser)
        update();
    return QorVariant();
}

QorVariant UIObjectModel::compactCommandPalettes(MethodArgs&)
{
    CompactCommandPalettes();
    return QorVariant();
}

QorVariant UIObjectModel::loadCommandUI(MethodArgs& args)
{
    std::wstring url;
    QorVariant error;
    if (!GetStringArg(args, 0, url, error, true))
        return error;
    // Without a container the request is dropped silently, as in clearCommandUI, whereas
    // get_commandUI and get_commandDialog raise an error in that case.
    if (CommandUIContainerInterface* container = GetCommandUIContainer())
        container->LoadUI(url);
    return QorVariant();
}

QorVariant UIObjectModel::clearCommandUI(MethodArgs&)
{
    if (CommandUIContainerInterface* container = GetCommandUIContainer())
        container->ClearUI();
    return QorVariant();
}

QorVariant UIObjectModel::get_commandUI()
{
    // GetTopFrame is reached through the concrete class, hence the cast. It gives null both for no
    // container and for a container of another class, and either way the getter ends in "Operation
    // failed".
    auto* container = dynamic_cast<CommandUIContainer*>(GetCommandUIContainer());
    QWebFrame* frame = container ? container->GetTopFrame() : nullptr;
    if (!frame)
        return ThrowOperationFailed();
    CRefPtr<QorScriptable> window(CreateQorScriptableWrapper(frame));
    return QorVariant(window.Get());
}

QorVariant UIObjectModel::get_commandDialog()
{
    auto* container = dynamic_cast<CommandUIContainer*>(GetCommandUIContainer());
    CRefPtr<QorScriptable> element = container ? GetJSObject(container->GetContainerElement()) : nullptr;
    // Covers two cases at once: no container of the expected class, and a container element for
    // which no script object could be had.
    if (!element)
        return ThrowOperationFailed();
    return QorVariant(element.Get());
}

QorVariant UIObjectModel::beginUIUpdate(MethodArgs&)
{
    BeginUIUpdate();
    return QorVariant();
}

QorVariant UIObjectModel::showUI(MethodArgs& args)
{
    std::wstring id;
    QorVariant error;
    if (!GetStringArg(args, 0, id, error, true))
        return error;
    ShowUI(id);
    return QorVariant();
}

QorVariant UIObjectModel::hideUI(MethodArgs& args)
{
    std::wstring id;
    QorVariant error;
    if (!GetStringArg(args, 0, id, error, true))
        return error;
    HideUI(id);
    return QorVariant();
}

QorVariant UIObjectModel::endUIUpdate(MethodArgs&)
{
    EndUIUpdate();
    return QorVariant();
}

// Links a control in the command's options page to an input of a geometry factory. All arguments
// are checked before the page is searched, so wrong calls are reported even when no page is
// loaded.
QorVariant UIObjectModel::bindUIToInput(MethodArgs& args)
{
    std::wstring id;
    std::wstring property;
    if (!args.GetArg(0, id))
        return ThrowRequiredArgMissing(0, id);
    if (!args.GetArg(1, property))
        return ThrowRequiredArgMissing(1, property);
    QorScriptable* object = nullptr;
    // The result is not tested, because object starts as null and a dynamic_cast of null is null.
    // A missing argument and an object of the wrong class thus give the same message.
    args.GetArg(2, object);
    auto* input = dynamic_cast<GeometryFactoryInputBase*>(object);
    if (!input)
        return ThrowRequiredArgMissingMsg(2, L"geometry factory input");
    // Empty strings are refused only after the input has been checked, so a call with an empty id
    // and no input reports argument 2, not argument 0.
    if (id.empty())
        return ThrowInvalidArgument(0);
    if (property.empty())
        return ThrowInvalidArgument(1);
    // Without an options page, an element of that id or a control of the system's own behind it (a plain
    // form element has none), nothing is bound.
    auto* container = dynamic_cast<CommandUIContainer*>(GetCommandUIContainer());
    if (WebKitControl* control = container ? ElementHost::ControlOf(container->FindElement(id)) : nullptr)
        BindControlToInput(*control, property, input);
    return QorVariant();
}

QorVariant UIObjectModel::bindPropertyChangeFunc(MethodArgs& args)
{
    QorScriptable* object = nullptr;
    if (!args.GetArg(0, object) || !object)
        return ThrowRequiredArgMissing(0, object);
    std::wstring property;
    if (!args.GetArg(1, property))
        return ThrowRequiredArgMissing(1, property);
    if (property.empty())
        return ThrowInvalidArgument();
    QorScriptable* function = nullptr;
    if (!args.GetArg(2, function) || !function)
        return ThrowRequiredArgMissing(2, function);
    // Each call connects a new binder, also when the same property and function were bound before.
    // The function is tied to one property name of this object.
    object->GetPropertyChangeEventSource().Connect(new FuncBinder(property, function));
    return QorVariant();
}

QorVariant UIObjectModel::fireUIEvent(MethodArgs& args)
{
    std::wstring name;
    QorVariant error;
    if (!GetStringArg(args, 0, name, error, true))
        return error;
    FireUIEvent(name.c_str());
    return QorVariant();
}

QorVariant UIObjectModel::alert(MethodArgs& args)
{
    std::wstring text;
    QorVariant error;
    if (!GetStringArg(args, 0, text, error, true))
        return error;
    std::wstring title;
    // A title that is left out and one that is empty both fall back to the default caption.
    if (!args.GetArg(1, title) || title.empty())
        title = L"Qor";
    QtMessageBox(text, title, nullptr);
    return QorVariant();
}

// Gives the dialog of a page, reusing a visible one. The address is required; the options string
// and the parent window are optional.
QorVariant UIObjectModel::createDialog(MethodArgs& args)
{
    std::wstring url;
    QorVariant error;
    if (!GetStringArg(args, 0, url, error, true))
        return error;
    std::wstring options;
    // The options may be missing; the string is then handed on empty.
    args.GetArg(1, options);
    DialogManager* dialogs = GetDialogManager();
    if (!dialogs)
        return ThrowOperationFailed();
    QWidget* parent = GetMainWindowWidget();
    QorScriptable* parentObject = nullptr;
    // The main window is the parent unless the third argument is a WindowOM that has a window. Any
    // other object is ignored without an error.
    if (args.GetArg(2, parentObject) && parentObject)
        if (auto* window = dynamic_cast<WindowOM*>(parentObject); window && window->GetWindow())
            parent = window->GetWindow();
    // A dialog of the same page that shows already comes to the front instead of a second one.
    if (Dialog* open = dialogs->FindPopupWindow(url))
        if (PopupWindowFrame* frame = open->GetFrameWidget(); frame && frame->isVisible())
        {
            // raise only changes the stacking order, so activateWindow is needed as well to ask
            // for the keyboard focus.
            frame->raise();
            frame->activateWindow();
            return QorVariant(static_cast<QorScriptable*>(open));
        }
    CRefPtr<Dialog> dialog;
    dialogs->CreateDialogWindow(parent, url, options, dialog);
    return QorVariant(static_cast<QorScriptable*>(dialog.Get()));
}

QorVariant UIObjectModel::showMenu(MethodArgs& args)
{
    std::wstring url;
    QorVariant error;
    if (!GetStringArg(args, 0, url, error, true))
        return error;
    QorScriptable* anchor = nullptr;
    if (!args.GetArg(1, anchor) || !anchor)
        return ThrowRequiredArgMissingMsg(1, L"object");
    const QWebElement element = IsHTMLElement(anchor);
    FlyoutManager* flyouts = GetFlyoutManager();
    // An anchor that is an object but not an HTML element, or a missing flyout manager, gives an
    // empty variant and no menu, while a missing anchor is an error.
    if (element.isNull() || !flyouts)
        return QorVariant();
    // Both placement arguments are optional. Left at 0 and 0 they give FlyoutBelowLeft, the first
    // case of MenuShape.
    int side = 0;
    int alternate = 0;
    args.GetArg(2, side);
    args.GetArg(3, alternate);
    CRefPtr<Flyout> flyout;
    flyouts->CreateFlyout(GetTopLevelWindow(element), url, GetElementScreenRect(element), MenuShape(side, alternate),
                          flyout);
    return QorVariant(static_cast<QorScriptable*>(flyout.Get()));
}

QorVariant UIObjectModel::createPointPicker(MethodArgs&)
{
    return NewPicker(GetPickerLinks().createPointPicker);
}

QorVariant UIObjectModel::createBackgroundImageEditor(MethodArgs&)
{
    return QorVariant(static_cast<QorScriptable*>(new BackgroundImageEditor));
}

QorVariant UIObjectModel::createOrientationEditor(MethodArgs& args)
{
    QorScriptable* objects = nullptr;
    // An object that is not an object list gets the same message as a missing one.
    if (!args.GetArg(0, objects) || !CastToObjectList(objects))
        return ThrowRequiredArgMissingMsg(0, L"object list");
    QorScriptable* factory = nullptr;
    if (!args.GetArg(1, factory))
        return ThrowRequiredArgMissingMsg(1, L"object");
    auto* geometryFactory = dynamic_cast<GeometryFactoryBase*>(factory);
    // A null factory or an object of another class passes the test above and is refused here as
    // invalid, not as missing.
    if (!geometryFactory)
        return ThrowInvalidArgument(1);
    int inputIndex = 0;
    if (!args.GetArg(2, inputIndex))
        return ThrowRequiredArgMissing(2, inputIndex);
    // The fourth argument, an owner window, changes nothing.
    CRefPtr<OrientationEditorOM> editor(new OrientationEditorOM());
    // The editor is already held by a reference when Initialize runs, so a reference taken and
    // released in there cannot destroy it.
    editor->Initialize(CastToObjectList(objects), geometryFactory, inputIndex);
    // The inner cast chooses the WaitableObject base first, so the script receives the
    // QorScriptable belonging to that base, the one waiting code works with.
    return QorVariant(static_cast<QorScriptable*>(static_cast<WaitableObject*>(editor.Get())));
}

QorVariant UIObjectModel::createPointStreamPicker(MethodArgs&)
{
    return NewPicker(GetPickerLinks().createPointStreamPicker);
}

QorVariant UIObjectModel::createObjectPicker(MethodArgs&)
{
    return NewPicker(GetPickerLinks().createObjectPicker);
}

QorVariant UIObjectModel::createOrientationPicker(MethodArgs&)
{
    return NewPicker(GetPickerLinks().createOrientationPicker);
}

QorVariant UIObjectModel::getLastOrientationPickerFrame(MethodArgs&)
{
    BaseParamPlane<double> frame;
    const auto get = GetPickerLinks().getLastOrientationPickerFrame;
    // The order of the test matters: get is called only when it is installed. A return of false
    // means that frame was not filled in, and it is not used then.
    if (!get || !get(frame))
        return ThrowOperationFailed();
    return QorVariant(static_cast<QorScriptable*>(CreateCoordinateFrame(frame)));
}

QorVariant UIObjectModel::getActivePointPicker(MethodArgs&)
{
    WaitableObject* picker = GetWaitingPointPicker();
    // When no picker is waiting the script gets an empty variant, not a null object as from the
    // viewport lookups.
    return picker ? QorVariant(static_cast<QorScriptable*>(picker)) : QorVariant();
}

QorVariant UIObjectModel::getLastPickedPoint(MethodArgs&)
{
    BasePoint3D<double> point;
    const auto get = GetPickerLinks().getLastPickedPoint;
    // Having no picked point is an ordinary state here, so the result is empty, where
    // getLastOrientationPickerFrame raises an error.
    if (!get || !get(point))
        return QorVariant();
    return QorVariant(static_cast<QorScriptable*>(CreatePoint(point)));
}

QorVariant UIObjectModel::removeLastPickedPoint(MethodArgs&)
{
    if (const auto remove = GetPickerLinks().removeLastPickedPoint)
        remove();
    // Comes after the removal, so that the redraw it asks for sees the shortened history.
    InvalidateViewports();
    return QorVariant();
}

QorVariant UIObjectModel::clearPickedPoints(MethodArgs&)
{
    if (const auto clear = GetPickerLinks().clearPickedPoints)
        clear();
    return QorVariant();
}

QorVariant UIObjectModel::addPickedPoint(MethodArgs& args)
{
    QorScriptable* object = nullptr;
    if (!args.GetArg(0, object) || !object)
        return ThrowRequiredArgMissing(0, object);
    BasePoint3D<double> point;
    // Any object that can be read as a point is accepted; one that cannot is refused before the
    // history or the viewports are touched.
    if (!PointFromInterface(point, object))
        return ThrowInvalidArgument(0);
    if (const auto add = GetPickerLinks().addPickedPoint)
        add(point);
    InvalidateViewports();
    return QorVariant();
}

QorVariant UIObjectModel::getViewportUnderMouse(MethodArgs&)
{
    return ViewportObject(GetViewportUnderMouse());
}

QorVariant UIObjectModel::getLastClickedViewport(MethodArgs&)
{
    return ViewportObject(GetLastClickedViewport());
}

QorVariant UIObjectModel::getActiveViewport(MethodArgs&)
{
    return ViewportObject(GetActiveViewport());
}

QorVariant UIObjectModel::get_propertiesPanel()
{
    const auto panel = GetUIObjectModelLinks().propertiesPanel;
    // The entry may be missing, or may be installed and return null while the panel is not built.
    // Scripts see null in both cases.
    return QorVariant(panel ? panel() : nullptr);
}

QorVariant UIObjectModel::get_sceneBrowser()
{
    const auto browser = GetUIObjectModelLinks().sceneBrowser;
    return QorVariant(browser ? browser() : nullptr);
}

QorVariant UIObjectModel::redrawViewports(MethodArgs&)
{
    InvalidateViewports();
    return QorVariant();
}

QorVariant UIObjectModel::getText(MethodArgs& args)
{
    std::wstring key;
    QorVariant error;
    if (!GetStringArg(args, 0, key, error, false))
        return error;
    return QorVariant(::GetText(key));
}

QorVariant UIObjectModel::getTemplatedText(MethodArgs& args)
{
    std::wstring key;
    QorVariant error;
    if (!GetStringArg(args, 0, key, error, false))
        return error;
    // The text found under the key serves as the format, and the arguments from index 1 on fill
    // it. With the key alone the text comes back with its placeholders in it.
    return QorVariant(FormatStringArgs(::GetText(key), args, 1));
}

QorVariant UIObjectModel::formatString(MethodArgs& args)
{
    std::wstring format;
    QorVariant error;
    if (!GetStringArg(args, 0, format, error, false))
        return error;
    return QorVariant(FormatStringArgs(format, args, 1));
}

QorVariant UIObjectModel::formatNumber(MethodArgs& args)
{
    double value = 0;
    if (!args.GetArg(0, value))
        return ThrowRequiredArgMissing(0, value);
    // The second argument is optional. When it is left out, -1 goes to FormatNumber, which keeps a
    // missing count apart from a request for 0 decimals.
    int decimals = -1;
    args.GetArg(1, decimals);
    return QorVariant(FormatNumber(value, decimals, nullptr));
}

QorVariant UIObjectModel::formatFeetInches(MethodArgs& args)
{
    double value = 0;
    if (!args.GetArg(0, value))
        return ThrowRequiredArgMissing(0, value);
    int precision = -1;
    args.GetArg(1, precision);
    const GeometryDatabase* database = GetGeometryDatabase();
    // The unit system is read from the database at each call, so the result follows a change of
    // units. Without a database the value is formatted with UnitSystem_None and no error is
    // raised.
    const auto units = database ? UnitSystem_Type(database->GetUnitSystem()) : UnitSystem_None;
    return QorVariant(FormatFeetInches(value, units, precision));
}

QorVariant UIObjectModel::formatCoordinate(MethodArgs& args)
{
    double value = 0;
    if (!args.GetArg(0, value))
        return ThrowRequiredArgMissing(0, value);
    // As in formatNumber, -1 marks a number of decimals that the script did not give.
    int decimals = -1;
    args.GetArg(1, decimals);
    return QorVariant(FormatCoordinate(value, decimals));
}

QorVariant UIObjectModel::htmlEntities(MethodArgs& args)
{
    std::wstring text;
    QorVariant error;
    // An empty text is accepted here, unlike in formatString, so scripts can pass optional names
    // without testing them first.
    if (!GetStringArg(args, 0, text, error, true))
        return error;
    return QorVariant(HTMLEntities(text));
}
