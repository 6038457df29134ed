#pragma once

// What the command manager, the keyboard handling and the shortcut keys ask of the parts built above
// them: the HTML interface (command area, state elements, dialogs, flyouts, text inputs, palettes), the
// properties panel, the point picker, the undo manager and the script garbage collector.  Each provider
// installs its entries; until then the documented default holds.  Main thread only.

#include <QtGlobal>

#include <string>

class QKeyEvent;
class QObject;
class QorVariant;

// The command area of the side pane: a stack of command pages and the page still loading.  The HTML
// interface installs its container with SetCommandUIContainer; without one every page step is skipped.
class CommandUIContainerInterface
{
public:
    virtual ~CommandUIContainerInterface() = default;
    // Starts loading a page into a new hidden frame, replacing a page still loading.
    virtual void LoadUI(const std::wstring& url) = 0;
    // No page is loading, or the loading page has finished (also when it failed to load).
    virtual bool IsFinishedLoading() const = 0;
    // Shows the loaded page on top of the stack.
    virtual void FinishLoading() = 0;
    virtual bool HasLoadingDoc() const = 0;
    virtual void ClearLoadingDoc() = 0;
    virtual void ClearUI() = 0;
    virtual size_t GetUIStackSize() const = 0;
    // Stores the values of the persistent controls of the pages and runs the pages' "Shutdown".
    virtual void PersistControls() = 0;
    // Whether the top page has a displayed element with that id.
    virtual bool IsElementDisplayed(const std::wstring& id) const = 0;
    virtual bool GetElementProperty(const std::wstring& id, const std::wstring& name, QorVariant& value) = 0;
    virtual void SetElementProperty(const std::wstring& id, const std::wstring& name, const QorVariant& value) = 0;
    // Sets the CSS display of an element of the top page ("none", "block", or "" for the style sheet's).
    virtual void SetElementDisplay(const std::wstring& id, const std::wstring& display) = 0;
    // Loads a page and returns once it is shown on top of the stack.
    virtual void PushUI(const std::wstring& url) = 0;
    // Takes the top page off after running its "Shutdown".
    virtual void PopUI() = 0;
};

struct CommandUILink
{
    // Side-pane elements by id ("RepeatCheckbox", "Calculating", "CalculationFailed"): set the CSS display
    // ("" gives the style sheet's value back), read and write a script property.  Defaults: no such
    // elements (reads fail).
    void (*setSidePaneElementDisplay)(const std::wstring& id, const std::wstring& display) = nullptr;
    bool (*getSidePaneElementProperty)(const std::wstring& id, const std::wstring& name, QorVariant& value) = nullptr;
    void (*setSidePaneElementProperty)(const std::wstring& id, const std::wstring& name, const QorVariant& value) = nullptr;
    // The side pane's palette scripts ("SaveCommandPaletteState", "RestoreCommandPaletteState",
    // "CompactPaletteHeaders").  Default: no side pane.
    void (*callPaletteScriptFunction)(const std::wstring& name) = nullptr;
    // Properties panel.  Default: none.
    void (*showPropertiesPanel)(bool show) = nullptr;

    // Whether an HTML dialog runs its modal loop.  Default: none.
    bool (*isModalDialogRunning)() = nullptr;
    // Whether an HTML text field has the keyboard focus; wantsEnter tells whether it carries the attribute
    // "wants_enter".  Default: none.
    bool (*isWebTextEditingActive)(bool& wantsEnter) = nullptr;

    // Keyboard cascade steps of popup windows, dialogs and text inputs.  Defaults: none of them exists.
    // The focused popup window's "OnKeyDownEvent"/"OnKeyUpEvent" script; true when it set handled.
    bool (*callPopupKeyScript)(QKeyEvent* event) = nullptr;
    // Clicks "DialogOK" (else "DialogClose") of the first dialog that takes Enter; true when clicked.
    bool (*clickDialogDefaultButton)(bool editing) = nullptr;
    // Escape on the top flyout or the focused popup window; true when there was one.
    bool (*escapePopupWindow)() = nullptr;
    // A select box of a modal dialog with focus decorations has the focus (it moves its choice itself).
    bool (*isFocusedSelectBoxInModalDialog)() = nullptr;
    // Starts text entry in the text input that takes the character (0: any input, for Tab); true when one
    // did.
    bool (*activateTextInput)(wchar_t ch, bool any) = nullptr;
    // Starts text entry in the command line's coordinate input with the character; true when it exists.
    bool (*activateCoordinateInput)(wchar_t ch) = nullptr;
    // Closes every flyout and minimizes the active window.  Default: nothing.
    void (*minimizeActiveWindow)() = nullptr;
    // Activates the next (or previous) window of the application.  Default: nothing.
    void (*activateNextWindow)(bool previous) = nullptr;

    // The ui settings "TreatSpaceAsEnter" and "CommandLineTypeTextEntry".  Defaults: off.
    bool (*treatSpaceAsEnter)() = nullptr;
    bool (*commandLineTypeTextEntry)() = nullptr;

    // Command bar: takes the last command's note away, so that it reads "Ready" again; shows the text as
    // the note of a command that ended, unless the command left a note of its own, which tells more.
    // Defaults: no bar.
    void (*clearCommandBarNote)() = nullptr;
    void (*showCommandEndNote)(const std::wstring& text) = nullptr;

    // Point picker: resets the picked-point history.  Default: no picker, no history.
    void (*resetPickedPointHistory)() = nullptr;
    // Viewports: removes the menu-launcher tags.  Default: none.
    void (*removeViewportTags)() = nullptr;
    // Clears the selection of the edit frame's grips; true when it changed.  Default: no frame.
    bool (*clearObjectFrameGripsSelection)() = nullptr;

    // Persistent command options: stores the values of the registered controls of the command pages, and
    // applies the pending launch parameters to the shown page.  Default: no controls, nothing applied.
    void (*persistCommandControls)() = nullptr;
    void (*triggerCommandParamsUIEvents)() = nullptr;

    // Undo manager: opens the command's undo record and closes it with the description.  Installed with
    // the undo manager (commands/UndoCommandLinks.cpp); null means no undo records.
    void (*undoOnCommandStart)() = nullptr;
    void (*undoOnCommandEnd)(const std::wstring& description) = nullptr;
};

CommandUILink& GetCommandUILink();

// The installed container or null; the manager holds it while it is set.
void SetCommandUIContainer(CommandUIContainerInterface* container);
CommandUIContainerInterface* GetCommandUIContainer();
// A command's own page step on the installed container; nothing without one.
void PushUI(const std::wstring& url);
void PopUI();
