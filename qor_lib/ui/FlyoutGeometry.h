#pragma once

// Where a flyout goes beside its anchor rectangle (screen coordinates): the
// margins its frame keeps around the page for the border and the tab that
// joins it to the anchor, its position for each shape, the shape that fits an
// allowed area, and the outline its frame paints.  Pure geometry.

#include <QPainterPath>
#include <QRect>
#include <QSize>

enum FlyoutShape
{
    FlyoutAutomatic = 0,
    FlyoutBelowLeft = 1,
    FlyoutBelowRight = 2,
    FlyoutAboveLeft = 3,
    FlyoutAboveRight = 4,
    FlyoutRightBottom = 5,
    FlyoutRightTop = 6,
    FlyoutLeftBottom = 7,
    FlyoutLeftTop = 8,
};

struct FlyoutMargins
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// All four sides get the base margin (8 for small radii, else the bounded
// radius + 2); the side facing the anchor gets the radius on top of it.
FlyoutMargins GetFlyoutMargins(int borderRadius, FlyoutShape shape);

// The window's top-left corner for a shape of 1..8 (other values place as 1);
// shape 0 places automatically on the screen: the first of four directions,
// in the requested shape's order, that fits, clamped to the screen, else the
// screen's top-left corner.
QPoint GetFlyoutWindowPosition(const QRect& anchor, FlyoutShape shape, FlyoutShape requested, const QSize& window,
                               const QRect& screen);

// The shape to open with: the current one, its partner with the other
// alignment, the same alignment on the other side, the other side with the
// other alignment, whichever first keeps the window (content plus margins) in
// the allowed area; 0 when none does.  Shape 0 stays 0.
FlyoutShape ChooseFlyoutShape(const QRect& anchor, FlyoutShape shape, const QSize& content, int borderRadius,
                              const QRect& allowed);

// The frame's outline for a window of that size: a rounded rectangle for
// shape 0, else the body with a tab as long as the anchor's extent along the
// facing side at its aligned end, left open where the tab meets the anchor.
QPainterPath GetFlyoutOutline(FlyoutShape shape, const QSize& window, const QRect& anchor, int radius);
