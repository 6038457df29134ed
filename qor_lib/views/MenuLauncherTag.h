#pragma once

// A small button image that a viewport shows just above the cursor to offer a context menu for what was
// just done (the point picker offers one after a construction line).  Pressing it opens its flyout page
// next to it.  Main thread only.

#include <QPoint>

#include <cstdint>
#include <string>

class Viewport;

enum MenuLauncherTagState : int32_t
{
    MenuLauncherTag_Normal = 0,
    MenuLauncherTag_Hover = 1,
    // Its menu is open.
    MenuLauncherTag_Active = 2,
};

struct MenuLauncherTag
{
    // In viewport pixels.
    QPoint Centre;
    uint32_t Width = 0;
    uint32_t Height = 0;
    // The flyout page it opens; empty for none.
    std::wstring Menu;
    int32_t State = MenuLauncherTag_Normal;

    // Small tags are hit as if at least 40 × 40 pixels.
    bool Contains(int x, int y) const;
    // Opens the menu as a flyout against the tag; false without a menu or when it is open already.
    bool LaunchMenu(Viewport* viewport);
};

// Replaces the tags of the viewport under the cursor by one for the menu, 20 pixels plus its own height
// above the cursor; nothing outside every viewport or without the tag image.
void AddMenuLauncherTag(const std::wstring& menu);
