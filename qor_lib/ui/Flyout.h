#pragma once

// Flyouts: frameless popup windows that open beside an anchor rectangle in
// screen coordinates (menus, context menus, the flyouts of text inputs and the
// menus scripts open).  The page's body decides the look: the frame paints its
// background, border and corner radius, with a tab that joins the flyout to
// its anchor.  The flyout picks the side it opens on, falls back to other
// sides when it would leave the screen, and keeps within 95 % of the screen.
// The toolkit closes it on a click outside; Escape closes it through the
// keyboard handling.  Main thread only.

#include "ui/FlyoutGeometry.h"
#include "ui/PopupWindow.h"

#include <functional>

class Flyout : public PopupWindow
{
public:
    // Options are not used.
    Flyout(QWidget* parent, const std::wstring& url, const std::wstring& options);

    const QRect& GetAnchor() const { return m_Anchor; }
    void SetAnchor(const QRect& anchor) { m_Anchor = anchor; }
    FlyoutShape GetShape() const { return m_Shape; }
    FlyoutShape GetRequestedShape() const { return m_RequestedShape; }
    void SetShape(FlyoutShape shape) { m_Shape = m_RequestedShape = shape; }

    // Called with the flyout when it closes; returns the subscription's id.
    using ClosedCallback = std::function<void(Flyout*)>;
    unsigned AddClosedCallback(ClosedCallback callback);
    void RemoveClosedCallback(unsigned id);

    bool WasClickedInside() const { return m_ClickedInside; }
    void SetClickedInside() { m_ClickedInside = true; }

    void CalculateShape(const QSize& content);
    void SetPosition(const QSize& content);

    // The flyouts ever made: a press that opened one leaves a changed count.
    static int s_Counter;

protected:
    void OnBeforeInitialShowWindow() override;
    void OnWindowClosed() override;
    void OnLayoutChanged() override;
    void OnFramePaint(QPaintEvent* event) override;

private:
    QRect m_Anchor;
    FlyoutShape m_Shape = FlyoutAutomatic;
    FlyoutShape m_RequestedShape = FlyoutAutomatic;
    std::vector<std::pair<unsigned, ClosedCallback>> m_Closed;
    unsigned m_NextCallbackId = 1;
    bool m_ClickedInside = false;
};

class FlyoutManager : public PopupWindowManager<Flyout>
{
public:
    // Null when it cannot be made; the flyout shows itself once its page loaded.
    Flyout* CreateFlyout(QWidget* parent, const std::wstring& url, const QRect& anchor, FlyoutShape shape,
                         CRefPtr<Flyout>& out);
    // Any listed flyout's frame is visible.
    bool IsFlyoutOpen() const;
    // The most recently made listed flyout.
    Flyout* GetTopFlyout() const { return GetLast(); }
};

FlyoutManager* GetFlyoutManager();
void SetFlyoutManager(FlyoutManager* manager);

bool IsFlyout(QWidget* widget);
Flyout* GetFlyout(QWidget* widget);
// An empty anchor at the cursor, for context menus.
QRect GetCursorAnchorRect();

// The page body's background and border colours (0xAARRGGBB) and corner
// radius, by default opaque white, grey and 6; a radius of 0 counts as 1.
void GetBorderProperties(UIPanel* panel, unsigned& background, unsigned& border, int& radius);
FlyoutMargins GetMargins(UIPanel* panel, FlyoutShape shape);

// The user setting that keeps flyouts inside the main window; the qor.ui
// object installs it, off until then.
void SetKeepFlyoutsInsideWindowSource(bool (*keepInside)());
