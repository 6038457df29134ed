// Which straight-snap angles are disabled, and the labels of the straight and object snaps of the point.

#include "objects/ConstructionLine.h"
#include "picking/PointPicker.h"
#include "picking/PointPickerData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Unit vector in the XY plane, turned counter-clockwise from +X. The cosine and sine are rounded,
// so even 90 degrees gives a tiny non-zero x and callers need a tolerance.
BasePoint3D<double> AtDegrees(double degrees)
{
    const double r = degrees * M_PI / 180;
    return {std::cos(r), std::sin(r), 0};
}

StraightSnapInfo Candidate(int32_t kind, const BasePoint3D<double>& dir, double angle = 0)
{
    StraightSnapInfo info;
    info.kind = kind;
    info.dir = dir;
    info.angle = angle;
    return info;
}
} // namespace

TEST(StraightSnapRulesTest, DisabledAnglesMatchWithinATrillionthOfADegree)
{
    ClearPickedPoints();
    CRefPtr<PointPicker> picker(CreatePointPicker());
    const BaseParamPlane<double> plane;
    EXPECT_FALSE(picker->IsDisabledStraightSnapAngle(plane, AtDegrees(45)));
    // Listed in degrees, unlike the radians in StraightSnapInfo::angle. The 0 serves the
    // 360-degree case below: sin(2 * M_PI) rounds to about -2.4e-16, so that direction lies a hair
    // below +X and has to wrap round to match.
    picker->disabledStraightSnapAngles = {45, 0};
    EXPECT_TRUE(picker->IsDisabledStraightSnapAngle(plane, AtDegrees(45)));
    EXPECT_FALSE(picker->IsDisabledStraightSnapAngle(plane, AtDegrees(44.99999)));
    // 360 is 0.
    EXPECT_TRUE(picker->IsDisabledStraightSnapAngle(plane, AtDegrees(360)));
    // Along the normal only the vertical switch counts.
    EXPECT_FALSE(picker->IsDisabledStraightSnapAngle(plane, {0, 0, 1}));
    picker->disableVerticalStraightSnap = true;
    EXPECT_TRUE(picker->IsDisabledStraightSnapAngle(plane, {0, 0, 1}));
    // A construction line being drawn may run at any angle.
    picker->creatingConstructionLine = true;
    // 45 is still in the list here, so the flag overrides the list rather than replacing it.
    EXPECT_FALSE(picker->IsDisabledStraightSnapAngle(plane, AtDegrees(45)));
}

TEST(StraightSnapRulesTest, LabelsNameTheAxisAngleAndKindsOfTheSnaps)
{
    CRefPtr<PointPicker> picker(CreatePointPicker());
    // Labels are joined with commas in the order of the snaps. A direction along an axis is named
    // after it even when an angle is given: 1.5 * M_PI along -Y yields the axis name, not 270,
    // while M_PI / 6 off the axes yields 30.
    const struct
    {
        std::vector<StraightSnapInfo> snaps;
        const wchar_t* label;
    } straight[] = {
        {{}, L""},
        {{Candidate(1, {1, 0, 0})}, L"StraightSnapX"},
        {{Candidate(1, {0, -1, 0}, 1.5 * M_PI), Candidate(3, {0, -1, 0})},
         L"StraightSnapNegY, StraightSnapTan"},
        {{Candidate(1, AtDegrees(30), M_PI / 6)}, L"30"},
        {{Candidate(2, {0, 0, 1})}, L"StraightSnapZ"},
        {{Candidate(2, {0, 0.6, 0.8}), Candidate(4, {0, 0.6, 0.8})}, L"StraightSnapElev, StraightSnapPerp"},
    };
    for (const auto& c : straight)
    {
        picker->straightSnaps = c.snaps;
        EXPECT_EQ(picker->GetStraightSnapText(), c.label);
    }

    CRefPtr<ConstructionLine> divided(CreateConstructionLine({{0, 0, 0}, {4, 0, 0}}, true));
    divided->SetDivisionSnap(true, 4);
    CRefPtr<ConstructionLine> undivided(CreateConstructionLine({{0, 0, 0}, {4, 0, 0}}, true));
    undivided->SetDivisionSnap(true, 0);
    // The default point lies away from the origin because the label of kind 1 depends on where the
    // snap is.
    const auto snap = [](ObjectSnap_Type kind, const BasePoint3D<double>& at = {1, 1, 0},
                         QorScriptable* object = nullptr, double t = 0)
    { return OsnapPoint(0, object, t, kind, at); };
    // Kind 14 is named only when it stands alone, and kinds 6 and 7 share one label that appears
    // once. For the divided line, parameter 0.5 of 4 divisions is mark 2, hence 2/4; with 0
    // divisions the fraction is dropped.
    const struct
    {
        std::vector<OsnapPoint> snaps;
        const wchar_t* label;
    } object[] = {
        {{snap(3), snap(14)}, L"End"},
        {{snap(14)}, L"On srf"},
        {{snap(6), snap(7), snap(12)}, L"Int, Pt"},
        {{snap(1, {0, 0, 0})}, L"Origin"},
        {{snap(1, {2, 0, 0})}, L"Origin (cplane)"},
        {{snap(19, {2, 0, 0}, divided, 0.5)}, L"Div(2/4)"},
        {{snap(19, {2, 0, 0}, undivided, 0.5)}, L"Div"},
    };
    for (const auto& c : object)
    {
        picker->osnaps = c.snaps;
        EXPECT_EQ(picker->GetObjectSnapText(), c.label);
    }
    // "On axis" names the world axis its line runs along through the origin.
    CRefPtr<ConstructionLine> xAxis(CreateConstructionLine({{0, 0, 0}, {1, 0, 0}}, true));
    // Parallel to X but one unit off in Y, so direction alone must not earn the axis name.
    CRefPtr<ConstructionLine> shifted(CreateConstructionLine({{0, 1, 0}, {1, 1, 0}}, true));
    picker->osnaps = {snap(2, {3, 0, 0}, xAxis.Get())};
    EXPECT_EQ(picker->GetObjectSnapText(), L"On x");
    picker->osnaps = {snap(2, {3, 1, 0}, shifted.Get())};
    EXPECT_EQ(picker->GetObjectSnapText(), L"On axis");
}
