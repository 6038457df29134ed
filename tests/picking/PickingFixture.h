#pragma once

// A viewport that is never shown (no panel, no window on a display) with a camera of the test's choosing,
// and a settings file of the test's own, for the snap searches.

#include "picking/DrawingAids.h"
#include "picking/SnapCandidateSearch.h"
#include "runtime/Settings.h"
#include "views/Viewport.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

inline void EnsurePickingTestApp()
{
    static int argc = 1;
    static char name[] = "test_picking";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QApplication(argc, argv);
}

// The picker's degenerate-snap test played by one point.
class TestSnapSearch : public SnapCandidateSearch
{
public:
    bool IsDegenerateSnap(const BasePoint3D<double>& point) const override
    {
        return degenerate && (point - *degenerate).LengthSq() < c_ZeroLengthSq;
    }
    const BasePoint3D<double>* degenerate = nullptr;
};

class PickingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsurePickingTestApp();
        ASSERT_TRUE(m_SettingsDir.isValid());
        Settings.SetIniFile(m_SettingsDir.filePath("qor.ini").toStdWString());
        // The searches read the drawing aids from the test's settings, not from a document's object that an
        // earlier test left.
        m_HeldDrawingAids = GetDrawingAidsSource();
        SetDrawingAidsSource(nullptr);
        viewport = std::make_unique<Viewport>(nullptr, nullptr, Viewport_Top);
        LookDown(false);
    }

    // A 400 × 300 view looking down the Z axis at the origin, 7.5 pixels a unit in parallel.
    void LookDown(bool perspective)
    {
        View& view = viewport->GetView();
        if (perspective)
            view.SwitchToPerspective();
        else
            view.SwitchToParallel();
        view.SetCameraAndDir({0, 0, 10}, {0, 0, -1}, {0, 1, 0});
        if (!perspective)
            view.SetScale(40);
        view.SetScreenSize(400, 300);
    }

    BasePoint2D<double> Screen(const BasePoint3D<double>& point) const
    {
        BasePoint2D<double> screen;
        viewport->GetView().ProjectPointToScreen(point, screen);
        return screen;
    }

    void TearDown() override { SetDrawingAidsSource(m_HeldDrawingAids); }

    QTemporaryDir m_SettingsDir;
    DrawingAids* m_HeldDrawingAids = nullptr;
    std::unique_ptr<Viewport> viewport;
    TestSnapSearch search;
};
