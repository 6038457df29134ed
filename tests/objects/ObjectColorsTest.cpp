#include "TestObjects.h"

#include "objects/ObjectColors.h"

#include <gtest/gtest.h>

namespace
{
class ObjectColorsTest : public ::testing::Test
{
protected:
    ObjectColorsTest() : m_Saved(GetObjectColorSettings()) {}
    ~ObjectColorsTest() override { SetObjectColorSettings(m_Saved); }

    static void SetEdgeStyleColor(uint32_t color)
    {
        static uint32_t s_Color;
        s_Color = color;
        GetObjectServices().getStyleEdgeColor = [](uint32_t) { return s_Color; };
    }

    ServiceCounter m_Counter;
    ObjectColorSettings m_Saved;
};

TEST_F(ObjectColorsTest, EdgeModesBlendButKeepOpaqueBlack)
{
    CRefPtr<BRep> brep = MakeTestSquare();
    GeomObjectBase* edge = EdgeOf(brep, 0);
    ObjectColorSettings settings;
    settings.edgeDarkenFactor = 0.5;
    settings.edgeLightenFactor = 0.5;

    struct Case
    {
        ObjectColorMode_Type mode;
        uint32_t style;
        uint32_t expected;
    };
    for (const Case& c : {Case{ObjectColorMode_ByStyle, 0xFF804020, 0xFF804020},
                          Case{ObjectColorMode_Darkened, 0xFF804020, 0xFF402010},
                          Case{ObjectColorMode_Lightened, 0xFF804020, 0xFFC0A090},
                          Case{ObjectColorMode_Darkened, 0xFF000000, 0xFF000000},
                          Case{ObjectColorMode_Lightened, 0xFF000000, 0xFF000000}})
    {
        settings.edgeColorMode = c.mode;
        SetObjectColorSettings(settings);
        SetEdgeStyleColor(c.style);
        EXPECT_EQ(edge->GetWireColor(), c.expected) << c.mode << " " << std::hex << c.style;
    }
}

TEST_F(ObjectColorsTest, FixedAndLockedColours)
{
    CRefPtr<Curve> curve = MakeTestCurve(1);
    ObjectColorSettings settings;
    settings.curveColorMode = ObjectColorMode_FixedColor;
    settings.curveFixedColor = 0x123456;
    settings.surfaceColorMode = ObjectColorMode_FixedColor;
    settings.surfaceFixedColor = 0x654321;
    SetObjectColorSettings(settings);
    EXPECT_EQ(curve->GetWireColor(), 0xFF123456u);
    EXPECT_EQ(curve->GetSurfaceColor(), 0xFF654321u);

    // A segment of a locked curve takes the locked colour through its owner.
    settings.lockedObjectsUseAlternateColor = true;
    settings.lockedObjectsColor = 0x111111;
    SetObjectColorSettings(settings);
    curve->SetFlagBits(ObjectFlags::Locked, true);
    EXPECT_EQ(curve->GetSegment(0)->GetWireColor(), 0xFF111111u);
    EXPECT_EQ(curve->GetSurfaceColor(), 0xFF111111u);
}
} // namespace
