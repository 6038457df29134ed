// The delete and transform commands launched from their scripts on curves whose shown control points alone
// are selected: only those points go or move, the rest stay in place, and one undo gives the curve back;
// with every point selected the whole curve goes or moves; with nothing selected a command waits for the
// user's pick and is cancelled cleanly without one.

#include "ReplacingEditsFixture.h"

#include "objects/CurveConstructors.h"

#include <functional>
#include <set>

namespace
{
using Point = BasePoint3D<double>;

const std::vector<Point> c_Points{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}};

class EditPointCommandsTest : public ReplacingEditsTest
{
protected:
    // A cubic through the five points, showing them, with the points of the indices selected (the curve
    // itself not).
    Curve* AddCurve(const std::set<size_t>& selected)
    {
        Curve* curve = Add(CreateUniformCurve(c_Points.data(), c_Points.size(), 3), false);
        curve->SetShowPoints(true);
        std::vector<EditPoint>* points = curve->GetEditPointsForSelection();
        EXPECT_TRUE(points && points->size() == c_Points.size());
        for (size_t i : selected)
            (*points)[i].flags |= EditPoint::Selected;
        return curve;
    }

    // The one shown curve other than the original.
    const Curve* Result(const Curve* original) const
    {
        const Curve* result = nullptr;
        for (const Curve* curve : Shown<Curve>())
            if (curve != original)
            {
                EXPECT_EQ(result, nullptr) << "one result";
                result = curve;
            }
        return result;
    }

    static void ExpectPointsAt(const Curve& curve, const std::vector<Point>& expected, const std::string& what)
    {
        const std::vector<EditPoint>& points = curve.GetEditPoints();
        ASSERT_EQ(points.size(), expected.size()) << what;
        for (size_t i = 0; i < points.size(); ++i)
            EXPECT_LT((points[i].point - expected[i]).Length(), 1e-9) << what << ", point " << i;
    }
};

TEST_F(EditPointCommandsTest, DeleteOfTwoSelectedControlPointsRebuildsTheCurveFromTheRest)
{
    Curve* curve = AddCurve({1, 3});
    RunWithUndo(L"Delete");
    EXPECT_FALSE(curve->IsInDatabase());
    const Curve* rebuilt = Result(curve);
    ASSERT_NE(rebuilt, nullptr);
    ExpectPointsAt(*rebuilt, {c_Points[0], c_Points[2], c_Points[4]}, "the rest in place");
}

TEST_F(EditPointCommandsTest, DeleteWithEveryControlPointSelectedDeletesTheCurveWhole)
{
    Curve* curve = AddCurve({0, 1, 2, 3, 4});
    RunWithUndo(L"Delete");
    EXPECT_FALSE(curve->IsInDatabase());
    EXPECT_TRUE(Shown<Curve>().empty());
}

// The transform each command makes of its picks, as a map of points.
struct TransformCase
{
    std::string name;
    std::wstring text;
    std::vector<CommandScriptTest::Pick> picks;
    std::vector<std::pair<std::wstring, QorVariant>> options;
    bool copies;
    std::function<Point(const Point&)> map;
};

void PrintTo(const TransformCase& command, std::ostream* out)
{
    *out << command.name;
}

std::vector<TransformCase> TransformCases()
{
    return {
        {"Move", L"Move", {{{1, 2, 3}}, {{4, 6, 8}}}, {}, false, [](const Point& p) { return p + Point{3, 4, 5}; }},
        {"Copy", L"Copy", {{{1, 2, 3}}, {{4, 6, 8}}}, {}, true, [](const Point& p) { return p + Point{3, 4, 5}; }},
        {"Rotate", L"Rotate", {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}}, {}, false,
         [](const Point& p) { return Point{-p.y, p.x, p.z}; }},
        {"Scale", L"Scale", {{{0, 0, 0}}}, {{L"ScaleFactor", 2.0}}, false, [](const Point& p) { return p * 2.0; }},
        {"Mirror", L"Mirror", {{{0, 0, 0}}, {{1, 0, 0}}}, {}, true, [](const Point& p) { return Point{p.x, -p.y, p.z}; }},
    };
}

class EditPointTransformsTest : public EditPointCommandsTest, public ::testing::WithParamInterface<TransformCase>
{
protected:
    // Runs the command on a curve with the points of the indices selected: those points move, the others
    // stay; the original goes unless the command copies.
    void Check(const std::set<size_t>& selected)
    {
        const TransformCase& command = GetParam();
        for (const auto& [key, value] : command.options)
            Options()[key] = value;
        Curve* curve = AddCurve(selected);
        RunWithUndo(command.text, command.picks);
        EXPECT_EQ(curve->IsInDatabase(), command.copies);
        const Curve* result = Result(curve);
        ASSERT_NE(result, nullptr);
        std::vector<Point> expected = c_Points;
        for (size_t i : selected)
            expected[i] = command.map(expected[i]);
        ExpectPointsAt(*result, expected, command.name);
    }
};

TEST_P(EditPointTransformsTest, MovesOnlyTheSelectedControlPoints)
{
    Check({1, 3});
}

TEST_P(EditPointTransformsTest, WithEveryControlPointSelectedTransformsTheWholeCurve)
{
    Check({0, 1, 2, 3, 4});
}

INSTANTIATE_TEST_SUITE_P(Commands, EditPointTransformsTest, ::testing::ValuesIn(TransformCases()),
                         [](const ::testing::TestParamInfo<TransformCase>& info) { return info.param.name; });

// With nothing selected the command waits for the user: a curve picked and "Done" is taken whole.
TEST_F(EditPointCommandsTest, WithNothingSelectedTheCommandTakesTheObjectsPickedUntilDone)
{
    Curve* curve = AddCurve({});
    RunWithUndo(L"Move", {{{0, 0, 0}}, {{0, 0, 2}}}, {ObjectPick{{curve}, L"done"}});
    EXPECT_FALSE(curve->IsInDatabase());
    const Curve* moved = Result(curve);
    ASSERT_NE(moved, nullptr);
    std::vector<Point> expected = c_Points;
    for (Point& point : expected)
        point.z += 2;
    ExpectPointsAt(*moved, expected, "moved whole");

    RunWithUndo(L"Delete", {}, {ObjectPick{{const_cast<Curve*>(moved)}, L"done"}});
    EXPECT_TRUE(Shown<Curve>().empty());
}

// With nothing selected and the pick cancelled, every command that takes its objects this way ends without
// a script error, an undo step or a change to the document.
TEST_F(EditPointCommandsTest, WithNothingSelectedACancelledPickLeavesTheDocumentAsItWas)
{
    Curve* curve = AddCurve({});
    for (const wchar_t* command : {L"Delete", L"Move", L"Copy", L"Rotate", L"RotateAxis", L"Scale", L"Scale1D",
                                   L"Scale2D", L"Mirror", L"ExplodeMove", L"Align", L"Orient", L"OrientLineToLine"})
    {
        ClearUndoHistory();
        RunCommand(command, {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}, {{1, 1, 0}}});
        const std::string what = QString::fromStdWString(command).toStdString();
        EXPECT_TRUE(ScriptErrors().empty()) << what;
        EXPECT_FALSE(GetUndoManager().HasHistory()) << what;
        EXPECT_TRUE(curve->IsInDatabase()) << what;
        EXPECT_EQ(ShownObjects().size(), 1u) << what;
    }
}
} // namespace
