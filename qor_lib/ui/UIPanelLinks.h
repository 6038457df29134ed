#pragma once

// What the panel view asks of interface parts built after it: the panel
// windows with their drag sizers ("The main window"), flyouts and the edit
// menu of text fields ("Popups"), and the interface font ("Interface
// preferences").  Each provider installs its entries; until then an entry
// left null does nothing: no panel sits in a panel window, no flyout opens,
// pages keep the style sheets' font.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QEvent;
class QPoint;
class QWebElement;
class QWidget;
class UIPanel;

// The editing commands of the edit menu with whether each can run now.
using EditCommandStates = std::vector<std::pair<std::wstring, bool>>;

struct UIPanelLinks
{
    // The panel's top-level window when it is a panel window, else null.
    QWidget* (*getPanelWindow)(UIPanel* panel) = nullptr;
    // Offers the panel's event to its panel window first; true when the window took it.
    bool (*interceptChildPanelEvent)(QWidget* panelWindow, QEvent* event, UIPanel* panel) = nullptr;
    // Ends any drag sizer shown while the mouse moves over panels outside panel windows.
    void (*dismissSizer)() = nullptr;
    // The panel window's layout: whether it runs now, when it last ran (tick
    // count in milliseconds), and a repaint once the next one is done.
    bool (*isPanelWindowLayingOut)(QWidget* panelWindow) = nullptr;
    uint64_t (*lastPanelWindowLayout)(QWidget* panelWindow) = nullptr;
    void (*setRepaintAfterLayout)(QWidget* panelWindow) = nullptr;

    // Counts the flyouts opened so far; a press that opened one leaves the
    // page's mouse state behind.
    int (*flyoutCounter)() = nullptr;
    // Tells the window, when it is a flyout, that it was clicked inside.
    void (*setFlyoutClickedInside)(QWidget* window) = nullptr;
    // Shows the edit menu of a text field ("TextEditContextMenu.htm" as a
    // flyout in the window, at the cursor, its globals "g_Can" + command name
    // set from the states) and waits for it; true with the command chosen.
    bool (*runTextEditMenu)(QWidget* window, const QPoint& cursor, const EditCommandStates& states,
                            std::wstring& command) = nullptr;

    // Gives the page's body the interface font.
    void (*updateFont)(QWebElement& body) = nullptr;
};

UIPanelLinks& GetUIPanelLinks();
