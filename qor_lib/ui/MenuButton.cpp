#include "ui/MenuButton.h"

#include "runtime/InputState.h"
#include "ui/ElementRegistry.h"
#include "ui/Flyout.h"
#include "ui/MouseState.h"
#include "ui/UIClock.h"
#include "ui/UIPanel.h"

#include <QCursor>

namespace
{

constexpr uint64_t c_ReopenMilliseconds = 499;

[[maybe_unused]] const bool s_Registered =
    (RegisterElementConstructor(L"qor:CommandMenuButton", &RegisterElementHelper<QorCommandMenuButton>::Construct),
     RegisterElementConstructor(L"qor:CommandSplitButton", &RegisterElementHelper<QorCommandSplitButton>::Construct),
     true);

} // namespace

// Out of line, as the destructor: the flyout it may hold is only declared in the header.
QorMenuButton::QorMenuButton(bool hoverLaunch) : m_HoverLaunch(hoverLaunch) {}

QorMenuButton::~QorMenuButton()
{
    if (MenuLauncher* launcher = m_Launcher.data())
    {
        launcher->SetNotify(nullptr);
        launcher->Close();
    }
    if (m_MenuFlyout)
        m_MenuFlyout->RemoveClosedCallback(m_ClosedCallback);
}

bool QorMenuButton::HasMenu()
{
    return !GetMenuUrl().empty();
}

std::wstring QorMenuButton::GetMenuUrl()
{
    std::wstring url;
    GetAttribute(L"menu", url);
    return url;
}

void QorMenuButton::SetHoveredLook(bool hovered)
{
    m_Hovered = hovered;
    if (hovered)
        SetAttribute(L"qor-hovered", L"");
    else
        RemoveAttribute(L"qor-hovered");
}

void QorMenuButton::OnMouseEnter()
{
    SetHovered(true);
    QorButtonBase::OnMouseEnter();
}

void QorMenuButton::OnMouseLeave()
{
    SetHovered(false);
    QorButtonBase::OnMouseLeave();
}

void QorMenuButton::SetHovered(bool hovered)
{
    if (m_MenuOpen && m_HoverLaunch)
        return;
    if (hovered == m_Hovered)
        return;
    CRefPtr<WebKitControl> keep(this);
    if (HasMenu() && !m_MenuOpen)
    {
        if (hovered)
            ShowLauncher();
        else
        {
            MenuLauncher* launcher = m_Launcher.data();
            if (IsLButtonDown() && launcher && launcher->isVisible() && GotMousePress())
            {
                // Dragged from the button onto the strip.
                const int y = QCursor::pos().y();
                const QRect strip = launcher->geometry();
                if ((launcher->GetSide() == 0 && y >= strip.top()) || (launcher->GetSide() == 1 && y <= strip.bottom()))
                {
                    LaunchMenu();
                    if (m_HoverLaunch)
                        return;
                }
            }
            if (!m_MenuOpen && (launcher = m_Launcher.data()))
            {
                if (launcher->IsMouseOverWindow())
                {
                    launcher->GrabMouseOnce();
                    if (m_HoverLaunch)
                        return;
                }
                else
                    DestroyLauncher();
            }
        }
    }
    SetHoveredLook(hovered);
}

void QorMenuButton::ShowLauncher()
{
    if (!m_Launcher)
        m_Launcher = new MenuLauncher(GetTopLevelWindow(), this, m_HoverLaunch);
    m_Launcher->Show(*this);
}

void QorMenuButton::DestroyLauncher()
{
    if (MenuLauncher* launcher = m_Launcher.data())
    {
        m_Launcher = nullptr;
        launcher->SetNotify(nullptr);
        launcher->Close();
    }
}

void QorMenuButton::LaunchMenu()
{
    if (m_MenuOpen)
        return;
    CRefPtr<WebKitControl> keep(this);
    if (m_HoverLaunch)
        SetHovered(true);
    if (!m_Launcher || !m_Launcher->isVisible())
        ShowLauncher();
    const std::wstring url = GetMenuUrl();
    if (url.empty() || !m_Launcher)
        return;
    const QRect strip = m_Launcher->geometry();
    QRect anchor = strip.united(GetScreenRect());
    anchor.setLeft(strip.left());
    anchor.setRight(strip.right());
    m_Launcher->SetState(MenuLauncher::MenuOpen);
    const FlyoutShape shape = m_Launcher->GetSide() == 1 ? FlyoutAboveLeft : FlyoutBelowLeft;
    FlyoutManager* flyouts = GetFlyoutManager();
    Flyout* flyout = flyouts ? flyouts->CreateFlyout(GetTopLevelWindow(), url, anchor, shape, m_MenuFlyout) : nullptr;
    if (!flyout)
    {
        // Nothing will close, so nothing would ever open the menu again.
        m_MenuFlyout = nullptr;
        m_Launcher->SetState(MenuLauncher::Normal);
        return;
    }
    m_ClosedCallback = flyout->AddClosedCallback([this](Flyout* closed) { OnFlyoutClosed(closed); });
    m_MenuOpen = true;
    if (UIPanel* panel = GetUIPanel())
        ClearMouseState(panel, !m_HoverLaunch);
}

bool QorMenuButton::ClosedJustNow()
{
    if (m_ClosedAtValid && GetUIClock() - m_ClosedAt <= c_ReopenMilliseconds)
    {
        m_ClosedAtValid = false;
        return true;
    }
    return false;
}

void QorMenuButton::OnLauncherClicked()
{
    if (ClosedJustNow())
        return;
    if (!m_MenuOpen)
        LaunchMenu();
    else if (m_MenuFlyout && m_MenuFlyout->GetFrameWidget())
        m_MenuFlyout->GetFrameWidget()->close();
}

void QorMenuButton::OnLauncherDismissed()
{
    m_Launcher = nullptr;
    if (m_HoverLaunch)
        SetHoveredLook(false);
}

void QorMenuButton::OnFlyoutClosed(Flyout*)
{
    CRefPtr<WebKitControl> keep(this);
    m_MenuOpen = false;
    m_MenuFlyout = nullptr;
    m_ClosedCallback = 0;
    MenuLauncher* launcher = m_Launcher.data();
    const bool overButton = IsMouseInRect();
    if (launcher && (overButton || launcher->IsMouseOverWindow()))
        launcher->SetState(m_HoverLaunch || overButton ? MenuLauncher::Normal : MenuLauncher::Hovered);
    else
    {
        DestroyLauncher();
        if (m_HoverLaunch)
            SetHoveredLook(false);
    }
    m_ClosedAt = GetUIClock();
    m_ClosedAtValid = true;
}

void QorCommandMenuButton::OnMouseDown(const ElementMouseEvent& event)
{
    QorMenuButton::OnMouseDown(event);
    if (!ClosedJustNow())
        LaunchMenu();
}
