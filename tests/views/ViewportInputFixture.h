#pragma once

// A shown, active view panel whose viewports take the user's mouse: the main loop's hooks run after every
// event (so that waits end when the grab goes), and the navigation settings are put back after each test.

#include "UserInput.h"
#include "ViewPanelFixture.h"

#include "runtime/InputState.h"
#include "runtime/Startup.h"
#include "views/ViewSettings.h"
#include "views/Viewport.h"

#include <QTest>

constexpr double c_Degree = 0.017453292519943295;

class ViewportInputTest : public ViewPanelTest
{
protected:
    void SetUp() override
    {
        ViewPanelTest::SetUp();
        if (IsSkipped())
            return;
        m_Initialized = g_Initialized;
        g_Initialized = true;
        m_Settings = GetViewSettings();
        panel = ShowActivePanel(m_PanelSize.width(), m_PanelSize.height(), m_PanelMode, m_MainWindow);
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        GetViewSettings() = m_Settings;
        g_Initialized = m_Initialized;
        ViewPanelTest::TearDown();
    }

    // The panel showing one viewport (or all four for split) at the size, its window active.
    ViewPanel* ShowActivePanel(int width, int height, ViewPanel::ViewMode mode, bool mainWindow = false)
    {
        ViewPanel* panel = ShowPanel(width, height, mainWindow);
        panel->SetViewMode(mode);
        m_Window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_Window.get()));
        QCoreApplication::processEvents();
        return panel;
    }

    // The cursor to the viewport's pixel, with its motion delivered before the test goes on.
    static void PutCursor(QWidget* widget, QPoint pos)
    {
        QCursor::setPos(widget->mapToGlobal(pos));
        QTest::qWait(40);
    }

    // Where a world point shows in the viewport, in pixels.
    static BasePoint2D<double> Screen(const Viewport& viewport, const BasePoint3D<double>& point)
    {
        BasePoint2D<double> s;
        viewport.GetView().ProjectPointToScreen(point, s);
        return s;
    }

    // What SetUp shows; derived tests change them in their constructors.
    QSize m_PanelSize{800, 600};
    ViewPanel::ViewMode m_PanelMode = ViewPanel::ViewMode_Split;
    bool m_MainWindow = false;
    ViewPanel* panel = nullptr;

    bool m_Initialized = false;
    ViewSettings m_Settings;
};
