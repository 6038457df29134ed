#pragma once

// An integer rectangle by its left, top, right and bottom edges; right and
// bottom are exclusive, as page boxes and textures count them: right = left +
// width.  The toolkit's QRect counts its right and bottom inclusive (right =
// left + width - 1).

#include <QRect>

#include <cstdint>

struct QorRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    QorRect() = default;
    QorRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
    // A toolkit rectangle: its inclusive edges become exclusive ones.
    QorRect(const QRect& rect) : QorRect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1) {}

    // A page box given by its corner and size.
    static QorRect FromBox(int32_t x, int32_t y, int32_t width, int32_t height)
    {
        return QorRect(x, y, x + width, y + height);
    }

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    QRect ToQRect() const { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }
    operator QRect() const { return ToQRect(); }

    bool operator==(const QorRect& other) const = default;
};
