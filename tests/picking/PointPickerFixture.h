#pragma once

// A shown Top viewport, zoomed in so that a pixel is 0.005 units across, with a point picker made the way
// scripts get one and the picked-point history emptied before and after each test.

// The test library comes before the X headers of the user input, whose macros would rename its names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/views/ViewportInputFixture.h"

#include "picking/DrawingAids.h"
#include "picking/PointPicker.h"
#include "picking/PointPickerData.h"
#include "runtime/Settings.h"
#include "views/ViewPanel.h"
#include "views/ViewSettings.h"

class PointPickerViewportTest : public ViewportInputTest
{
protected:
    PointPickerViewportTest() { m_PanelMode = ViewPanel::ViewMode_Top; }

    void SetUp() override
    {
        ViewportInputTest::SetUp();
        if (IsSkipped())
            return;
        ClearPickedPoints();
        viewport = panel->GetTopViewport();
        View& view = viewport->GetView();
        view.SetScale(3.0);
        view.CalculateViewMatrix();
        picker = CreatePointPicker();
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        picker.Reset();
        ClearPickedPoints();
        GetDrawingAidsSwitches() = {};
        ViewportInputTest::TearDown();
    }

    static void SetGridSnap(bool on, double size)
    {
        Settings.SetValue(L"Drawing Aids", L"GridSnap", on);
        // The snap spacing is the grid's, which the grid object fills from the settings.
        GetGridSettings().snapSize = size;
    }

    // The pixel where the world point shows.
    QPoint Pixel(const BasePoint3D<double>& point) const
    {
        const BasePoint2D<double> s = Screen(*viewport, point);
        return {int(std::lround(s.x)), int(std::lround(s.y))};
    }
    // The picker's point for the mouse over the world point.
    BasePoint3D<double> PickAt(const BasePoint3D<double>& point)
    {
        const QPoint p = Pixel(point);
        picker->recalcRequested = true;
        EXPECT_TRUE(picker->CalculatePoint(viewport, p.x(), p.y()));
        return picker->pt;
    }

    Viewport* viewport = nullptr;
    CRefPtr<PointPicker> picker;
};

// Points equal within the error of a pixel's position (0.005 units at this zoom).
MATCHER_P(NearPoint, expected, "")
{
    return arg.DistanceTo(expected) < 0.004;
}
