// Axis labels: the text form and its rules, the conversions between world and labelled coordinates, and
// qor.view.axisLabels with its setting.

#include "ScriptDocumentTest.h"

#include "objectmodel/AxisLabels.h"

TEST(AxisLabelsTest, TextsAreParsedOnlyWhenTheyNameOneLabelOfEachAxis)
{
    struct Case
    {
        const wchar_t* text;
        bool accepted;
        AxisLabels labels;
    };
    // Each rejected text that has a first label starts with x, while this set starts with -z, so a
    // parser that stored labels before it had checked the whole text would be caught here.
    const AxisLabels unchanged{AxisLabel_NegZ, AxisLabel_X, AxisLabel_NegY};
    const Case cases[] = {
        {L"x,z,-y", true, {AxisLabel_X, AxisLabel_Z, AxisLabel_NegY}},
        {L"X,Y,Z", true, {AxisLabel_X, AxisLabel_Y, AxisLabel_Z}},
        {L"x,,y,z", true, {AxisLabel_X, AxisLabel_Y, AxisLabel_Z}},
        {L"-z,-x,y", true, {AxisLabel_NegZ, AxisLabel_NegX, AxisLabel_Y}},
        {L"x, y, z", false, unchanged},
        {L"x,y", false, unchanged},
        {L"x,y,z,x", false, unchanged},
        {L"x,x,z", false, unchanged},
        {L"x,y,w", false, unchanged},
        {L"", false, unchanged},
    };
    for (const Case& c : cases)
    {
        AxisLabels labels = unchanged;
        EXPECT_EQ(ParseAxisLabels(c.text, labels.x, labels.y, labels.z), c.accepted) << c.text;
        EXPECT_EQ(labels.x, c.labels.x) << c.text;
        EXPECT_EQ(labels.y, c.labels.y) << c.text;
        EXPECT_EQ(labels.z, c.labels.z) << c.text;
    }
    // The numbers 0 to 5 stand for x, y, z, -x, -y, -z in that order. A number outside them, such
    // as 9, gives an empty entry but keeps its comma.
    EXPECT_EQ(AxisLabelsToString(0, 9, 2), L"x,,z");
    EXPECT_EQ(AxisLabelsToString(3, 4, 5), L"-x,-y,-z");
    EXPECT_EQ(GetAxisLabelChar(AxisLabel_NegY), L"y");
}

TEST(AxisLabelsTest, PointsConvertBothWaysAndTheLabelsCarryTheirWorldDirections)
{
    // World y is labelled z and world z is labelled -y. So for the world point (1, 2, 3) the shown
    // z is 2 and the shown y is -3, which gives (1, -3, 2).
    const AxisLabels labels{AxisLabel_X, AxisLabel_Z, AxisLabel_NegY};
    const BasePoint3D<double> world{1, 2, 3}, shown{1, -3, 2};
    EXPECT_EQ(ConvertWorldPointToAxisLabel(labels, world), shown);
    EXPECT_EQ(ConvertAxisLabelPointToWorld(labels, shown), world);
    // A label's direction is the world axis that carries it, reversed when the signs differ: z
    // sits on world y, y points against world z, and -z is the reverse of z.
    EXPECT_EQ(GetAxisLabelDir(labels, AxisLabel_Z), (BasePoint3D<double>{0, 1, 0}));
    EXPECT_EQ(GetAxisLabelDir(labels, AxisLabel_Y), (BasePoint3D<double>{0, 0, -1}));
    EXPECT_EQ(GetAxisLabelDir(labels, AxisLabel_NegZ), (BasePoint3D<double>{0, -1, 0}));
    // Default labels are plain x, y, z, so the conversion changes nothing.
    EXPECT_EQ(ConvertWorldPointToAxisLabel(AxisLabels{}, world), world);
    // An incomplete set (only from a caller, never from the text) leaves the point as it is.
    EXPECT_EQ(ConvertWorldPointToAxisLabel(AxisLabels{AxisLabel_X, AxisLabel_X, AxisLabel_Z}, world), world);
}

namespace
{
class ViewAxisLabelsTest : public ScriptDocumentTest
{
};
} // namespace

TEST_F(ViewAxisLabelsTest, TheViewObjectKeepsTheLabelsAndTheConversionsFollowThem)
{
    // The same labelling as in the conversion test above, now taken from the settings, so the same
    // numbers are expected from the functions that take no labels.
    StartWith("[View]\nAxisLabels=x,z,-y\n");
    EXPECT_EQ(Run(L"return qor.view.axisLabels;"), L"x,z,-y");
    EXPECT_FALSE(AreAxisLabelsWorld());
    EXPECT_EQ(GetZAxisLabelDir(), (BasePoint3D<double>{0, 1, 0}));
    EXPECT_EQ(ConvertWorldPointToAxisLabel(BasePoint3D<double>{1, 2, 3}), (BasePoint3D<double>{1, -3, 2}));

    // An invalid text changes nothing; a valid one is kept and written at shutdown.
    EXPECT_EQ(Run(L"qor.view.axisLabels = 'x, y, z'; return qor.view.axisLabels;"), L"x,z,-y");
    // Upper-case input reads back in lower case.
    EXPECT_EQ(Run(L"qor.view.axisLabels = 'Y,X,-Z'; return qor.view.axisLabels;"), L"y,x,-z");
    Restart();
    EXPECT_EQ(Saved(L"View", L"AxisLabels"), L"y,x,-z");
    EXPECT_EQ(Run(L"return qor.view.axisLabels;"), L"y,x,-z");
    // The labels survived the restart: x is now in second place, so it points along world y.
    EXPECT_EQ(GetXAxisLabelDir(), (BasePoint3D<double>{0, 1, 0}));
}
