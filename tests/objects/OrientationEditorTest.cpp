#include "objects/CurveConstructors.h"
#include "objects/OrientationEditor.h"
#include "platform/kernel/IwBase.h"

#include <gtest/gtest.h>

namespace
{
struct RecordingFactory : OrientationFactoryLink
{
    std::vector<CurveOrientationData> input;
    int updates = 0;
    OrientationEditor* listener = nullptr;

    void GetOrientationListInput(int index, std::vector<CurveOrientationData>& records) override
    {
        EXPECT_EQ(index, 3);
        records = input;
    }
    void SetOrientationListInput(int, const std::vector<CurveOrientationData>& records) override { input = records; }
    void Update() override { ++updates; }
    void AttachNotify(OrientationEditor* editor) override { listener = editor; }
    void DetachNotify(OrientationEditor* editor) override
    {
        if (listener == editor)
            listener = nullptr;
    }
};

OrientationHit s_Hit;
bool s_PickFinishes = false;
double s_PickParameter = 0;

struct OrientationEditorTest : ::testing::Test
{
    void SetUp() override
    {
        s_Hit = {};
        s_PickFinishes = false;
        auto& services = GetOrientationEditorServices();
        services.hitTest = [](const OrientationEditor&, int, int, int) { return s_Hit; };
        services.pickPointOnCurve = [](const Curve* curve, double& t, BasePoint3D<double>& point)
        {
            t = s_PickParameter;
            point = curve->EvaluatePoint(t);
            return s_PickFinishes;
        };
        BaseParamPlane<double> plane = c_WorldPlane;
        low = CreateCircleCurve(plane, 1, nullptr);
        plane.origin = {0, 0, 2};
        high = CreateCircleCurve(plane, 2, nullptr);
        factory.input = {{false, 0}, {false, 0.5}};
    }
    void TearDown() override { GetOrientationEditorServices() = {}; }

    void Click(OrientationHit hit)
    {
        s_Hit = hit;
        editor.OnViewportLButtonDown(0, 10, 10);
    }

    CRefPtr<Curve> low, high;
    RecordingFactory factory;
    OrientationEditor editor;
};
} // namespace

TEST_F(OrientationEditorTest, ClickingASectionTwiceRestoresItsDirection)
{
    editor.Initialize({low.Get(), high.Get()}, &factory, 3);
    ASSERT_EQ(editor.SeamPoints().size(), 2u);
    EXPECT_LT(editor.SeamPoints()[1].DistanceTo({-2, 0, 2}), 1e-9);
    Click({OrientationHit::Section, 1});
    EXPECT_TRUE(factory.input[1].flipped);
    EXPECT_TRUE(high->HasFlag(ObjectFlags::SelectionTransition));
    Click({OrientationHit::Section, 1});
    EXPECT_FALSE(factory.input[1].flipped);
    EXPECT_EQ(factory.updates, 2);
    // Nothing under the cursor does nothing.
    Click({});
    EXPECT_EQ(factory.updates, 2);
    EXPECT_FALSE(high->HasFlag(ObjectFlags::SelectionTransition));
}

TEST_F(OrientationEditorTest, SeamDragsClampAndCancelledDragsChangeNothing)
{
    editor.Initialize({low.Get(), high.Get()}, &factory, 3);
    s_PickParameter = low->GetDomain().max + 5;
    Click({OrientationHit::SeamPoint, 0});
    EXPECT_EQ(factory.updates, 0);
    EXPECT_EQ(editor.GetOrientations()[0].seam, 0);
    s_PickFinishes = true;
    Click({OrientationHit::SeamPoint, 0});
    EXPECT_EQ(factory.updates, 1);
    EXPECT_EQ(factory.input[0].seam, 1);
    EXPECT_FALSE(editor.IsSeamPointHidden(0));
}

TEST_F(OrientationEditorTest, DoneRestoresTheSelectionAndDropsTheMarkers)
{
    low->SetSelected(true);
    editor.Initialize({low.Get(), high.Get()}, &factory, 3);
    EXPECT_FALSE(low->IsSelected());
    editor.OnWaitFinished(true, QStringLiteral("pick"));
    EXPECT_EQ(editor.SeamPoints().size(), 2u);
    editor.OnWaitFinished(true, QStringLiteral("DONE"));
    EXPECT_TRUE(editor.SeamPoints().empty());
    EXPECT_TRUE(low->IsSelected());
    EXPECT_TRUE(high->IsSelected());
}

TEST_F(OrientationEditorTest, OpenSectionHidesSeamsButStillFlips)
{
    CRefPtr<Curve> line(CreateLineCurve({0, 0, 4}, {1, 0, 4}));
    factory.input.push_back({});
    editor.Initialize({low.Get(), high.Get(), line.Get()}, &factory, 3);
    EXPECT_FALSE(editor.ShowsSeams());
    EXPECT_TRUE(editor.SeamPoints().empty());
    Click({OrientationHit::SeamPoint, 0});
    EXPECT_EQ(factory.updates, 0);
    Click({OrientationHit::Section, 2});
    EXPECT_TRUE(factory.input[2].flipped);
}

TEST_F(OrientationEditorTest, WaitsForTheFactorysFirstOrientations)
{
    factory.input.clear();
    editor.Initialize({low.Get(), high.Get()}, &factory, 3);
    EXPECT_EQ(factory.listener, &editor);
    Click({OrientationHit::Section, 0});
    EXPECT_EQ(factory.updates, 0);
    factory.input = {{false, 0}, {true, 0.25}};
    editor.OnFactoryUpdate();
    EXPECT_EQ(factory.listener, nullptr);
    EXPECT_EQ(editor.SeamPoints().size(), 2u);
}
