#pragma once

// Menu buttons: buttons that also carry a menu, the page named by their
// attribute "menu", opened in a flyout.  While the pointer rests on one, a
// launcher strip shows along its edge; clicking the strip, or pressing the
// button and dragging onto the strip, opens the menu, and a command menu
// button also opens it when pressed.  The click that closed a menu does not
// open it again (within 499 ms on the interface's clock).  Main thread only.

#include "ui/ButtonBase.h"
#include "ui/MenuLauncher.h"

#include <QPointer>

class Flyout;

class QorMenuButton : public QorButtonBase, public IMenuLauncherNotify
{
public:
    explicit QorMenuButton(bool hoverLaunch);
    ~QorMenuButton() override;

    bool HasMenu();
    std::wstring GetMenuUrl();
    bool IsMenuOpen() const { return m_MenuOpen; }
    bool IsHovered() const { return m_Hovered; }
    MenuLauncher* GetLauncher() const { return m_Launcher.data(); }
    Flyout* GetMenuFlyout() const { return m_MenuFlyout.Get(); }

    // The engine's hover change, with the launcher's rules.
    void SetHovered(bool hovered);
    void ShowLauncher();
    void DestroyLauncher();
    void LaunchMenu();
    void OnFlyoutClosed(Flyout* flyout);

    void OnLauncherClicked() override;
    void OnLauncherDismissed() override;

protected:
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    // Within 499 ms of the menu closing: the click that closed it, which opens nothing.
    bool ClosedJustNow();

private:
    void SetHoveredLook(bool hovered);

    QPointer<MenuLauncher> m_Launcher;
    bool m_MenuOpen = false;
    bool m_HoverLaunch;
    bool m_Hovered = false;
    CRefPtr<Flyout> m_MenuFlyout;
    unsigned m_ClosedCallback = 0;
    bool m_ClosedAtValid = false;
    uint64_t m_ClosedAt = 0;
};

class QorCommandMenuButton : public QorMenuButton
{
public:
    QorCommandMenuButton() : QorMenuButton(true) {}

protected:
    void OnMouseDown(const ElementMouseEvent& event) override;
};

class QorCommandSplitButton : public QorMenuButton
{
public:
    QorCommandSplitButton() : QorMenuButton(false) {}
};
