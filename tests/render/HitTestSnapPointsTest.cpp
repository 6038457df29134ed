// The snap points of the hit-test map built for snapping: which points are seen over the surfaces, the
// points tied to a seen point at the same place, the points of selected curves, and the one order of the
// points that the snap search reads the flags in.

#include "FrameFixture.h"

#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/Primitives.h"
#include "render/FrameSettings.h"
#include "render/HitTestMap.h"

#include <numeric>

namespace
{
using P3 = BasePoint3D<double>;

class HitTestSnapPointsTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        m_Saved = GetFrameSettings();
        // A skipped or failed start has no panel to look through.
        if (IsSkipped() || HasFatalFailure())
            return;
        GetFrameSettings().showHiddenLines = false;
        View& view = Top().GetView();
        view.SetToDefaultView(BaseParamPlane<double>(), View_Top, true, true);
        view.SetScreenSize(c_Width, c_Height);
        view.SetCamera(P3{4, 2, 100}, false);
    }
    void TearDown() override
    {
        GetFrameSettings() = m_Saved;
        FrameTest::TearDown();
    }

    Viewport& Top() { return *m_Panel->GetViewports()[1]; }

    template <typename T> T* Add(T* object)
    {
        m_Database->AddObject(object);
        return object;
    }

    static size_t PointCount(const Curve* curve)
    {
        return curve->GetEndSnaps().size() + curve->GetMidSnaps().size() + curve->GetCenterSnaps().size();
    }

    // The flags of the map made for snapping.
    std::vector<uint8_t> Flags()
    {
        HitTestMap map;
        EXPECT_TRUE(map.Create(&Top(), HitTestUse_Snapping));
        return map.GetOsnapVisible();
    }

    FrameSettings m_Saved;
};

TEST_F(HitTestSnapPointsTest, PointsBehindASurfaceAreHiddenUntilTheirCurveIsSelected)
{
    BaseParamPlane<double> frame;
    Add(CreateBox(frame, 4, 4, 4));
    Curve* under = Add(CreateLineCurve(P3{1, 2, -1}, P3{3, 2, -1}));
    Curve* beside = Add(CreateLineCurve(P3{6, 1, 0}, P3{7, 1, 0}));
    const size_t u = PointCount(under), b = PointCount(beside);
    ASSERT_EQ(u, 2u + under->GetMidSnaps().size());
    std::vector<uint8_t> flags = Flags();
    // The curves come first, then the box's edges and faces.
    ASSERT_GT(flags.size(), u + b);
    for (size_t i = 0; i < u; ++i)
        EXPECT_EQ(flags[i], 0) << i;
    for (size_t i = u; i < u + b; ++i)
        EXPECT_EQ(flags[i], 1) << i;
    under->SetSelected(true);
    flags = Flags();
    for (size_t i = 0; i < u; ++i)
        EXPECT_EQ(flags[i], 1) << i;
}

TEST_F(HitTestSnapPointsTest, TiedPointsAreSeenTogetherAndHiddenCurvesTakeNoPlace)
{
    Curve* first = Add(CreateLineCurve(P3{2, 0, 0}, P3{6, 0, 0}));
    Curve* second = Add(CreateLineCurve(P3{6, 0, 0}, P3{6, 3, 0}));
    Curve* third = Add(CreateLineCurve(P3{8, 0, 0}, P3{9, 3, 0}));
    const size_t f = PointCount(first), s = PointCount(second), t = PointCount(third);
    std::vector<uint8_t> flags = Flags();
    ASSERT_EQ(flags.size(), f + s + t);
    // Both ends at (6, 0, 0) draw into one pixel; both count as seen.  The place lies on a pixel corner, where
    // the rasteriser may light any of the four pixels around it.
    EXPECT_EQ(std::accumulate(flags.begin(), flags.end(), size_t(0)), flags.size());

    second->SetHidden(true);
    flags = Flags();
    ASSERT_EQ(flags.size(), f + t);
    EXPECT_EQ(std::accumulate(flags.begin(), flags.end(), size_t(0)), flags.size());

    // Locked curves offer no points while locked objects cannot be snapped to.
    second->SetHidden(false);
    first->SetLocked(true);
    GetFrameSettings().snapToLockedObjects = false;
    EXPECT_EQ(Flags().size(), s + t);
    GetFrameSettings().snapToLockedObjects = true;
    EXPECT_EQ(Flags().size(), f + s + t);
}

TEST_F(HitTestSnapPointsTest, ACircleAddsItsFourQuadrantsAndHiddenLinesForAllLeaveNoFlags)
{
    BaseParamPlane<double> plane;
    plane.origin = {4, 2, 0};
    Curve* circle = Add(CreateCircleCurve(plane, 1.5, nullptr));
    ASSERT_TRUE(circle);
    EXPECT_EQ(Flags().size(), PointCount(circle) + 4);
    GetFrameSettings().showHiddenLines = true;
    GetFrameSettings().hiddenLinesSelectedOnly = true;
    EXPECT_EQ(Flags().size(), PointCount(circle) + 4);
    // With hidden lines shown for every object nothing is judged, and every point counts as seen.
    GetFrameSettings().hiddenLinesSelectedOnly = false;
    EXPECT_TRUE(Flags().empty());
}
} // namespace
