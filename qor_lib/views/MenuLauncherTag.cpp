/*
 * Places a single menu button near the cursor, hit-tests it and runs its flyout. The tags live in
 * the viewport's vector: adding one replaces that list, launching marks a tag active, and closing
 * the flyout empties the list. While a tag is active it refuses a second launch and survives a
 * partial removal.
 */
#include "views/MenuLauncherTag.h"

#include "views/ActiveViewport.h"
#include "views/ViewLinks.h"
#include "views/Viewport.h"

#include <QCursor>
#include <QPointer>

#include <algorithm>

namespace
{
// The menu opens to the right of the tag, level with its top.
constexpr int c_TagFlyoutShape = 6;
// A tag this small or smaller is hit as if it were this size.
constexpr uint32_t c_MinimumHitSize = 40;
constexpr int c_GapAboveCursor = 20;
} // namespace

bool MenuLauncherTag::Contains(int x, int y) const
{
    // A tag 24 pixels wide and centred at x = 100 is hit from 80 to 119.
    const int w = int(Width <= c_MinimumHitSize ? c_MinimumHitSize : Width);
    const int h = int(Height <= c_MinimumHitSize ? c_MinimumHitSize : Height);
    const int left = Centre.x() - w / 2, top = Centre.y() - h / 2;
    return x >= left && x < left + w && y >= top && y < top + h;
}

bool MenuLauncherTag::LaunchMenu(Viewport* viewport)
{
    if (Menu.empty() || State == MenuLauncherTag_Active)
        return false;
    // The flyout is placed against the tag's real size in screen coordinates, not the enlarged hit
    // area.
    const QPoint corner = viewport->mapToGlobal(Centre - QPoint(int(Width / 2), int(Height / 2)));
    const QRect rect(corner, QSize(int(Width), int(Height)));
    State = MenuLauncherTag_Active;
    if (const auto createFlyout = GetViewLinks().createFlyout)
    {
        // The flyout may outlive the viewport, so the callback holds a guarded pointer that
        // becomes null with it. It captures no tag, since the vector's elements can go meanwhile.
        QPointer<Viewport> guarded(viewport);
        createFlyout(viewport->window(), Menu, rect, c_TagFlyoutShape,
                     [guarded]
                     {
                         if (guarded)
                             guarded->OnTagFlyoutClose();
                     });
    }
    return true;
}

void AddMenuLauncherTag(const std::wstring& menu)
{
    Viewport* viewport = GetViewport(QCursor::pos());
    if (!viewport)
        return;
    const QPoint c = viewport->mapFromGlobal(QCursor::pos());
    const auto imageSize = GetViewLinks().menuLauncherTagImageSize;
    const QSize size = imageSize ? imageSize() : QSize();
    if (size.isEmpty())
        return;
    std::vector<MenuLauncherTag>& tags = viewport->GetTags();
    tags.clear();
    MenuLauncherTag tag;
    // The offset is to the centre: with the cursor at y = 300 and a height of 32, the centre is at
    // 248 and the bottom edge at 264.
    tag.Centre = QPoint(c.x(), c.y() - size.height() - c_GapAboveCursor);
    tag.Width = uint32_t(size.width());
    tag.Height = uint32_t(size.height());
    tag.Menu = menu;
    tags.push_back(tag);
}

// The pointer leads into the viewport's vector and is good only until the tags change. The first
// match wins.
MenuLauncherTag* Viewport::HitTestTags(int x, int y)
{
    for (MenuLauncherTag& tag : m_Tags)
        if (tag.Contains(x, y))
            return &tag;
    return nullptr;
}

bool Viewport::HasActiveTag() const
{
    return std::any_of(m_Tags.begin(), m_Tags.end(),
                       [](const MenuLauncherTag& tag) { return tag.State == MenuLauncherTag_Active; });
}

// Without the flag, tags whose menu is open stay.
void Viewport::RemoveTags(bool all)
{
    const size_t before = m_Tags.size();
    m_Tags.erase(std::remove_if(m_Tags.begin(), m_Tags.end(),
                                [all](const MenuLauncherTag& tag) { return all || tag.State != MenuLauncherTag_Active; }),
                 m_Tags.end());
    if (m_Tags.size() != before)
        update();
}

void Viewport::OnTagFlyoutClose()
{
    RemoveTags(true);
}
