#include "runtime/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <cwchar>

namespace
{
qint64 OverlapArea(const QRect& a, const QRect& b)
{
    const QRect overlap = a.intersected(b);
    return overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
}

QPoint Centre(const QRect& rect)
{
    return QPoint((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2);
}
} // namespace

QScreen* ScreenFromRect(const QRect& rect)
{
    QScreen* best = nullptr;
    qint64 bestArea = 0;
    for (QScreen* screen : QGuiApplication::screens())
    {
        const qint64 area = OverlapArea(rect, screen->geometry());
        if (area > bestArea)
        {
            best = screen;
            bestArea = area;
        }
    }
    return best ? best : QGuiApplication::primaryScreen();
}

bool IsWindowCornerVisibleOnScreen(const QPoint& point)
{
    for (QScreen* screen : QGuiApplication::screens())
    {
        const QRect area = screen->availableGeometry();
        if (area.left() <= point.x() && area.top() <= point.y() && point.x() < area.right() - 20 &&
            point.y() < area.bottom() - 20)
            return true;
    }
    return false;
}

void CenterWindow(QWidget* widget)
{
    if (!widget)
        return;
    QRect target;
    if (QWidget* parent = widget->parentWidget())
        target = parent->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        target = screen->availableGeometry();
    const QRect frame = widget->frameGeometry();
    widget->move(Centre(target) + (frame.topLeft() - Centre(frame)));
}

std::wstring SaveWindowPosition(QWidget* widget)
{
    return QString::fromLatin1(widget->saveGeometry().toHex().toUpper()).toStdWString();
}

bool RestoreWindowPosition(QWidget* widget, const std::wstring& text)
{
    if (text.empty() || text.size() % 2 != 0)
        return false;
    QByteArray bytes;
    bytes.reserve(int(text.size() / 2));
    for (size_t i = 0; i < text.size(); i += 2)
    {
        const wchar_t pair[3] = {text[i], text[i + 1], L'\0'};
        wchar_t* end = nullptr;
        const long value = std::wcstol(pair, &end, 16);
        if (end != pair + 2 || value < 0 || value > 0xFF)
            return false;
        bytes.append(char(value));
    }
    return widget->restoreGeometry(bytes);
}

void FlashIfMinimized(QWidget* widget)
{
    QApplication::alert(widget);
}

void UpdateWindow(QWidget* widget)
{
    if (!widget)
        return;
    QEvent request(QEvent::UpdateRequest);
    QApplication::sendEvent(widget, &request);
}

void EnsureWindowMapped(QWidget* widget)
{
    QWidget* window = widget ? widget->window() : nullptr;
    if (window && !window->isMinimized() && !window->testAttribute(Qt::WA_Mapped))
        window->setAttribute(Qt::WA_Mapped);
}

QRect MapFromWidgetToScreen(QWidget* widget, const QRect& rect)
{
    return QRect(widget->mapToGlobal(rect.topLeft()), rect.size());
}

QRect MapFromWidgetToTLW(QWidget* widget, const QRect& rect)
{
    QWidget* window = widget->window();
    if (!window)
        return rect;
    return QRect(widget->mapTo(window, rect.topLeft()), rect.size());
}

QRect GetWidgetRectInScreen(QWidget* widget)
{
    return MapFromWidgetToScreen(widget, QRect(QPoint(0, 0), widget->size()));
}

QRect GetWidgetRectInTLW(QWidget* widget)
{
    return MapFromWidgetToTLW(widget, QRect(QPoint(0, 0), widget->size()));
}

std::pair<int, int> GetWidgetLayoutContentMargins(QWidget* widget)
{
    QWidget* parent = widget ? widget->parentWidget() : nullptr;
    QLayout* layout = parent ? parent->layout() : nullptr;
    if (!layout)
        return {0, 0};
    const QMargins margins = layout->contentsMargins();
    return {margins.left(), margins.top()};
}
