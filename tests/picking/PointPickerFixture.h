#pragma once

// A shown Top viewport, zoomed in so that a pixel is 0.005 units across, with a point picker made the way
// scripts get one and the picked-point history emptied before and after each test.

// The test library comes before the X headers of the user input, whose macros would rename its names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/views/ViewportInputFixture.h"

#include "database/GeometryDatabase.h"
#include "picking/DrawingAids.h"
#include "picking/PointPicker.h"
#include "picking/PointPickerData.h"
#include "render/RendererSetup.h"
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
        if (DrawingAids* held = GetDrawingAidsSource())
            *held = DrawingAids();
        ViewportInputTest::TearDown();
    }

    // An empty document: earlier tests of the program may have left objects, which would snap too, or
    // released the document altogether.
    static void StartWithAnEmptyDocument()
    {
        GeometryDatabase* database = GetGeometryDatabase();
        if (!database)
        {
            CreateDocumentGeometryDatabase();
            return;
        }
        const std::vector<CRefPtr<GeomObjectBase>> objects(database->GetObjects().begin(), database->GetObjects().end());
        for (const CRefPtr<GeomObjectBase>& object : objects)
            database->RemoveObject(object.Get());
    }

    // The document's drawing aids hold a switch once read; without a document it is read each time.
    static void SetAid(const wchar_t* key, bool DrawingAids::*field, bool on)
    {
        if (DrawingAids* held = GetDrawingAidsSource())
            held->*field = on;
        Settings.SetValue(L"Drawing Aids", key, on);
    }

    static void SetGridSnap(bool on, double size)
    {
        SetAid(L"GridSnap", &DrawingAids::gridSnap, on);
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

// The same with the renderer up (the snap search finds the objects under the mouse in the viewport's
// hit-test map, which the renderer draws), an empty document whose objects the test adds through Add, and
// straight snaps off (lines from the base point would compete with the snaps under test).
class ObjectSnapViewportTest : public PointPickerViewportTest
{
protected:
    void SetUp() override
    {
        PointPickerViewportTest::SetUp();
        if (IsSkipped())
            return;
        InitializeBGFX();
        ASSERT_TRUE(IsBGFXInitialized());
        SetGridSnap(false, 1);
        StartWithAnEmptyDocument();
        SetAid(L"StraightSnap", &DrawingAids::straightSnap, false);
    }
    void TearDown() override
    {
        if (IsSkipped())
            return;
        for (GeomObjectBase* object : m_Added)
            GetGeometryDatabase()->RemoveObject(object);
        // The switches tests turn off go back to their defaults (on).
        SetAid(L"StraightSnap", &DrawingAids::straightSnap, true);
        SetAid(L"ObjectSnap", &DrawingAids::objectSnap, true);
        SetAid(L"DisableOnSrfInOrtho", &DrawingAids::disableOnSrfInOrtho, true);
        PointPickerViewportTest::TearDown();
    }

    template <typename T> T* Add(T* object)
    {
        GetGeometryDatabase()->AddObject(object);
        m_Added.push_back(object);
        return object;
    }

    std::vector<GeomObjectBase*> m_Added;
};

// Points equal within the error of a pixel's position (0.005 units at this zoom).
MATCHER_P(NearPoint, expected, "")
{
    return arg.DistanceTo(expected) < 0.004;
}
