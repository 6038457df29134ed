#include "ui/FlyoutGeometry.h"

#include <QTransform>

#include <algorithm>

namespace
{

bool IsShape(FlyoutShape shape)
{
    return shape >= FlyoutBelowLeft && shape <= FlyoutLeftTop;
}

bool IsSideShape(FlyoutShape shape)
{
    return shape >= FlyoutRightBottom && shape <= FlyoutLeftTop;
}

FlyoutShape OtherAlignment(FlyoutShape shape)
{
    static const FlyoutShape c_Partner[] = {FlyoutBelowRight, FlyoutBelowRight, FlyoutBelowLeft,
                                            FlyoutAboveRight, FlyoutAboveLeft,  FlyoutRightTop,
                                            FlyoutRightBottom, FlyoutLeftTop,   FlyoutLeftBottom};
    return IsShape(shape) ? c_Partner[shape] : FlyoutBelowRight;
}

FlyoutShape OtherSide(FlyoutShape shape)
{
    static const FlyoutShape c_Opposite[] = {FlyoutBelowRight, FlyoutAboveLeft,  FlyoutAboveRight,
                                             FlyoutBelowLeft,  FlyoutBelowRight, FlyoutLeftBottom,
                                             FlyoutLeftTop,    FlyoutRightBottom, FlyoutRightTop};
    return IsShape(shape) ? c_Opposite[shape] : FlyoutBelowRight;
}

FlyoutShape OtherSideOtherAlignment(FlyoutShape shape)
{
    static const FlyoutShape c_Opposite[] = {FlyoutBelowLeft,  FlyoutAboveRight, FlyoutAboveLeft,
                                             FlyoutBelowRight, FlyoutBelowLeft,  FlyoutLeftTop,
                                             FlyoutLeftBottom, FlyoutRightTop,   FlyoutRightBottom};
    return IsShape(shape) ? c_Opposite[shape] : FlyoutBelowLeft;
}

enum Direction
{
    Below,
    Above,
    Left,
    Right
};

// The orientation that turns the outline of shape 1 (tab on the top side, at
// its left end) into the shape's: u runs along the facing side from the
// aligned end, v away from the anchor.
QTransform ShapeTransform(FlyoutShape shape, const QSize& window)
{
    const qreal w = window.width();
    const qreal h = window.height();
    switch (shape)
    {
    case FlyoutBelowRight:
        return QTransform(-1, 0, 0, 1, w, 0);
    case FlyoutAboveLeft:
        return QTransform(1, 0, 0, -1, 0, h);
    case FlyoutAboveRight:
        return QTransform(-1, 0, 0, -1, w, h);
    case FlyoutRightBottom:
        return QTransform(0, -1, 1, 0, 0, h);
    case FlyoutRightTop:
        return QTransform(0, 1, 1, 0, 0, 0);
    case FlyoutLeftBottom:
        return QTransform(0, -1, -1, 0, w, h);
    case FlyoutLeftTop:
        return QTransform(0, 1, -1, 0, w, 0);
    default:
        return QTransform();
    }
}

} // namespace

FlyoutMargins GetFlyoutMargins(int borderRadius, FlyoutShape shape)
{
    const int r = borderRadius;
    const int bounded = r <= 10 ? r : std::max(10, r / 3);
    const int base = bounded < 6 ? 8 : bounded + 2;
    FlyoutMargins margins{base, base, base, base};
    switch (shape)
    {
    case FlyoutBelowLeft:
    case FlyoutBelowRight:
        margins.top += r;
        break;
    case FlyoutAboveLeft:
    case FlyoutAboveRight:
        margins.bottom += r;
        break;
    case FlyoutRightBottom:
    case FlyoutRightTop:
        margins.left += r;
        break;
    case FlyoutLeftBottom:
    case FlyoutLeftTop:
        margins.right += r;
        break;
    default:
        break;
    }
    return margins;
}

QPoint GetFlyoutWindowPosition(const QRect& anchor, FlyoutShape shape, FlyoutShape requested, const QSize& window,
                               const QRect& screen)
{
    const int L = anchor.left();
    const int T = anchor.top();
    const int R = anchor.right();
    const int B = anchor.bottom();
    const int W = window.width();
    const int H = window.height();
    switch (shape)
    {
    case FlyoutAutomatic:
        break;
    case FlyoutBelowRight:
        return QPoint(R - W + 1, B);
    case FlyoutAboveLeft:
        return QPoint(L, T - H);
    case FlyoutAboveRight:
        return QPoint(R - W + 1, T - H);
    case FlyoutRightBottom:
        return QPoint(R, B - H + 1);
    case FlyoutRightTop:
        return QPoint(R, T);
    case FlyoutLeftBottom:
        return QPoint(L - W, B - H + 1);
    case FlyoutLeftTop:
        return QPoint(L - W, T);
    default:
        return QPoint(L, B);
    }

    // Screen edges with exclusive right and bottom.
    const int SL = screen.left();
    const int ST = screen.top();
    const int SR = screen.left() + screen.width();
    const int SB = screen.top() + screen.height();
    static const Direction c_Orders[][4] = {
        {Below, Above, Left, Right}, {Above, Below, Left, Right}, {Right, Left, Below, Above},
        {Left, Right, Below, Above}};
    const int order = requested == FlyoutAboveLeft || requested == FlyoutAboveRight        ? 1
                      : requested == FlyoutRightBottom || requested == FlyoutRightTop      ? 2
                      : requested == FlyoutLeftBottom || requested == FlyoutLeftTop        ? 3
                                                                                           : 0;
    for (const Direction direction : c_Orders[order])
    {
        QPoint p;
        bool fits = false;
        switch (direction)
        {
        case Below:
            fits = B + H <= SB;
            p = QPoint(L, B);
            break;
        case Above:
            fits = T - H >= ST;
            p = QPoint(L, T - H);
            break;
        case Left:
            fits = L - W >= SL;
            p = QPoint(L - W, T);
            break;
        case Right:
            fits = R + W <= SR;
            p = QPoint(R, T);
            break;
        }
        if (!fits)
            continue;
        if (p.x() + W > SR)
            p.setX(SR - W);
        if (p.x() < SL)
            p.setX(SL);
        if (p.y() + H > SB)
            p.setY(SB - H);
        if (p.y() < ST)
            p.setY(ST);
        return p;
    }
    return QPoint(SL, ST);
}

FlyoutShape ChooseFlyoutShape(const QRect& anchor, FlyoutShape shape, const QSize& content, int borderRadius,
                              const QRect& allowed)
{
    if (shape == FlyoutAutomatic)
        return FlyoutAutomatic;
    const FlyoutShape candidates[] = {shape, OtherAlignment(shape), OtherSide(shape), OtherSideOtherAlignment(shape)};
    for (const FlyoutShape candidate : candidates)
    {
        const FlyoutMargins m = GetFlyoutMargins(borderRadius, candidate);
        const QSize window(m.left + content.width() + m.right, m.top + content.height() + m.bottom);
        const QPoint position = GetFlyoutWindowPosition(anchor, candidate, shape, window, allowed);
        if (allowed.contains(QRect(position, window)))
            return candidate;
    }
    return FlyoutAutomatic;
}

QPainterPath GetFlyoutOutline(FlyoutShape shape, const QSize& window, const QRect& anchor, int radius)
{
    const qreal r = radius;
    QPainterPath path;
    if (!IsShape(shape))
    {
        path.addRoundedRect(QRectF(0.5, 0.5, window.width() - 1, window.height() - 1), r, r);
        return path;
    }
    const bool side = IsSideShape(shape);
    // Along the facing side and away from it.
    const qreal length = side ? window.height() : window.width();
    const qreal depth = side ? window.width() : window.height();
    const qreal a = std::min<qreal>(side ? anchor.height() : anchor.width(), length);
    const qreal e = length - 1 - a;
    const qreal top = r + 0.5;

    path.moveTo(a - 0.5, -1.5);
    if (e >= 2 * r)
    {
        path.lineTo(a - 0.5, 0.5);
        path.arcTo(QRectF(a - 0.5, 0.5 - r, 2 * r, 2 * r), 180, 90);
    }
    else
        path.lineTo(a - 0.5, top);
    if (e >= r)
    {
        path.lineTo(length - 0.5 - r, top);
        path.arcTo(QRectF(length - 0.5 - 2 * r, top, 2 * r, 2 * r), 90, -90);
    }
    else
        path.lineTo(length - 0.5, top);
    path.lineTo(length - 0.5, depth - 0.5 - r);
    path.arcTo(QRectF(length - 0.5 - 2 * r, depth - 0.5 - 2 * r, 2 * r, 2 * r), 0, -90);
    path.lineTo(0.5 + r, depth - 0.5);
    path.arcTo(QRectF(0.5, depth - 0.5 - 2 * r, 2 * r, 2 * r), 270, -90);
    path.lineTo(0.5, -1.5);
    return ShapeTransform(shape, window).map(path);
}
