#pragma once

// The small strip with an arrow that shows along the top edge of a menu
// button while the pointer rests on it (along the bottom edge in a panel
// docked at the top); clicking it opens the button's menu.  A frameless tool
// window that takes no focus and deletes itself when closed.  Main thread only.

#include "ui/PooledTimer.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

class QMouseEvent;
class WebKitControl;

class IMenuLauncherNotify
{
public:
    virtual void OnLauncherClicked() = 0;
    virtual void OnLauncherDismissed() = 0;

protected:
    ~IMenuLauncherNotify() = default;
};

class MenuLauncher : public QWidget, public PooledTimerClient<MenuLauncher>
{
public:
    enum State_t
    {
        Normal = 0,
        Hovered = 1,
        MenuOpen = 2,
    };

    MenuLauncher(QWidget* parent, IMenuLauncherNotify* notify, bool hoverLaunch);
    ~MenuLauncher() override;

    // Places the strip on the element's edge in the page's launcher colours and shows it.
    void Show(WebKitControl& element);
    void SetState(State_t state);
    State_t GetState() const { return m_State; }
    // 1: above the button; 0: below it.
    int GetSide() const { return m_Side; }
    const QRect& GetButtonRect() const { return m_ButtonRect; }
    // Releases the mouse, closes (and so deletes) the strip and tells the button.
    void Close();
    // The cursor lies on the strip, or within 2 pixels of it towards the button.
    bool IsMouseOverWindow() const;
    bool IsMouseOverWindow(const QMouseEvent& event) const;
    void GrabMouseOnce();
    // The button stops hearing of the strip (it is going).
    void SetNotify(IMenuLauncherNotify* notify) { m_Notify = notify; }

    void OnTimer() override;

    // The strip's height for an interface font of that size in points.
    static int GetStripHeight(double fontSizeInPoints);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void ReleaseGrab();

    int m_Side = 1;
    State_t m_State = Normal;
    bool m_HoverLaunch;
    bool m_MouseGrabbed = false;
    bool m_Closing = false;
    QRect m_ButtonRect;
    IMenuLauncherNotify* m_Notify;
    uint32_t m_Background = 0xFFFFFFFF;
    uint32_t m_HoveredBackground = 0xFFC0C0C0;
    uint32_t m_Border = 0xFF878787;
    uint32_t m_Arrow = 0xFF000000;
};
