/*
 * Turns a word into a screenshot area and copies that area's pixels from the screen. The area
 * picks a target widget inside the main window, and its place and size on the screen give the
 * rectangle to grab.
 */
#include "render/Screenshot.h"

#include "views/ActiveViewport.h"
#include "views/ViewPanel.h"
#include "views/Viewport.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QWindow>

ScreenshotArea_Type ParseScreenshotArea(const wchar_t* word)
{
    // A null word is read as empty text, which matches no entry and so gives the main window.
    const QString text = QString::fromWCharArray(word ? word : L"");
    const std::pair<const char*, ScreenshotArea_Type> words[] = {
        {"viewpanel", ScreenshotArea_ViewPanel}, {"lastviewport", ScreenshotArea_LastViewport},
        {"top", ScreenshotArea_Top},             {"front", ScreenshotArea_Front},
        {"right", ScreenshotArea_Right},         {"3D", ScreenshotArea_3D}};
    for (const auto& [name, area] : words)
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return area;
    return ScreenshotArea_MainWindow;
}

void TakeScreenshot(int area, bool, QImage& image)
{
    // The main window is the window holding the main view panel.
    ViewPanel* panel = GetMainWindowViewPanel();
    if (!panel)
        return;
    QWidget* window = panel->window();
    // Repaints at once instead of queueing, so that the grab below does not run ahead of a pending
    // paint.
    window->repaint();
    QWidget* target = window;
    switch (area)
    {
    case ScreenshotArea_ViewPanel:
        target = panel;
        break;
    case ScreenshotArea_LastViewport:
    {
        Viewport* last = GetLastClickedViewport();
        // With no clicked viewport, or a hidden one, the whole panel is taken.
        target = last && last->isVisible() ? static_cast<QWidget*>(last) : panel;
        break;
    }
    case ScreenshotArea_Top:
    case ScreenshotArea_Front:
    case ScreenshotArea_Right:
    case ScreenshotArea_3D:
    {
        // The enumerators Top, Front and Right follow each other, so 3, 4 and 5 give the viewport
        // types 0, 1 and 2; the 3D area uses its named type instead.
        const int type = area == ScreenshotArea_3D ? Viewport_3D : area - ScreenshotArea_Top;
        target = panel->IsSingleViewMode() ? static_cast<QWidget*>(panel) : panel->GetViewport(type);
        break;
    }
    default:
        break;
    }
    if (!target || target->width() <= 0 || target->height() <= 0)
        return;
    // A widget has no window handle until its native window is made.
    QScreen* screen = window->windowHandle() ? window->windowHandle()->screen() : nullptr;
    if (!screen)
        return;
    // The screen's own pixels, so that the viewports' native OpenGL windows are captured as shown.
    const QPoint origin = target->mapToGlobal(QPoint(0, 0));
    const QPixmap grabbed = screen->grabWindow(0, origin.x(), origin.y(), target->width(), target->height());
    if (!grabbed.isNull())
        image = grabbed.toImage();
}
