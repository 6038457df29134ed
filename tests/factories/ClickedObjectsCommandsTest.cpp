// Commands that work on the selection, launched with nothing selected: they wait for the user to click the
// objects and press "Done", then work on those exactly as on a selection; a cancelled wait changes nothing.

#include "CommandScriptHarness.h"

#include "database/GeometryDatabase.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/Primitives.h"

#include <functional>

namespace
{
using Objects = std::vector<GeomObjectBase*>;

class ClickedObjectsCommandsTest : public CommandScriptTest
{
public:
    // The objects the cases make, added to the document unselected.
    GeomObjectBase* Add(GeomObjectBase* object)
    {
        CRefPtr<GeomObjectBase> held(object);
        m_Database->AddObject(held);
        return object;
    }
    GeomObjectBase* Line(const BasePoint3D<double>& from, const BasePoint3D<double>& to)
    {
        return Add(CreateLineCurve(from, to));
    }
    GeomObjectBase* Circle(double z) { return Add(CreateCircleCurve(BaseParamPlane<double>({0, 0, z}, {0, 0, 1}), 2, nullptr)); }
    GeomObjectBase* Box() { return Add(CreateBox(BaseParamPlane<double>(), 1, 2, 3)); }

protected:

    static size_t Count(const Objects& objects, GeomObject_Type type)
    {
        return std::count_if(objects.begin(), objects.end(), [type](GeomObjectBase* o) { return o->GetType() == type; });
    }
};

struct Case
{
    const wchar_t* command;
    // Makes the objects the user clicks.
    std::function<Objects(ClickedObjectsCommandsTest&)> make;
    std::vector<CommandScriptTest::Pick> points;
    // What the document shows afterwards, given the clicked objects.
    std::function<void(const Objects& clicked, const Objects& shown)> expect;
    // The objects clicked at each wait, by their place among the made ones; all at one wait when empty.
    std::vector<std::vector<size_t>> waits = {};
};

TEST_F(ClickedObjectsCommandsTest, WithNothingSelectedTheClickedObjectsAreTakenAtDone)
{
    Options()[L"ExtrudeDistance"] = QorVariant(2.0);
    const auto replaced = [](size_t count, GeomObject_Type type)
    {
        return [count, type](const Objects& clicked, const Objects& shown)
        {
            EXPECT_EQ(count, shown.size());
            EXPECT_EQ(count, Count(shown, type));
            for (GeomObjectBase* object : clicked)
                EXPECT_EQ(shown.end(), std::find(shown.begin(), shown.end(), object)) << "replaced";
        };
    };
    const auto added = [](size_t count, GeomObject_Type type)
    {
        return [count, type](const Objects& clicked, const Objects& shown)
        {
            EXPECT_EQ(clicked.size() + count, shown.size());
            EXPECT_EQ(count, Count(shown, type) - Count(clicked, type));
        };
    };
    const Case cases[] = {
        {L"Join", [](ClickedObjectsCommandsTest& t) { return Objects{t.Line({0, 0, 0}, {1, 0, 0}), t.Line({1, 0, 0}, {1, 1, 0})}; },
         {}, replaced(1, GeomObject_Curve)},
        {L"Flip", [](ClickedObjectsCommandsTest& t) { return Objects{t.Line({0, 0, 0}, {1, 0, 0})}; }, {},
         [](const Objects&, const Objects& shown)
         {
             ASSERT_EQ(1u, shown.size());
             EXPECT_LT((static_cast<Curve*>(shown[0])->GetStartPoint() - BasePoint3D<double>(1, 0, 0)).Length(), 1e-12);
         }},
        {L"Separate", [](ClickedObjectsCommandsTest& t) { return Objects{t.Box()}; }, {}, replaced(6, GeomObject_BRep)},
        {L"BoundingBox", [](ClickedObjectsCommandsTest& t) { return Objects{t.Line({0, 0, 0}, {1, 1, 1})}; }, {},
         added(1, GeomObject_BRep)},
        {L"PlanarSrf", [](ClickedObjectsCommandsTest& t) { return Objects{t.Circle(0)}; }, {}, added(1, GeomObject_BRep)},
        {L"Extrude", [](ClickedObjectsCommandsTest& t) { return Objects{t.Circle(0)}; }, {}, added(1, GeomObject_BRep)},
        {L"Loft", [](ClickedObjectsCommandsTest& t) { return Objects{t.Circle(0), t.Circle(4)}; }, {},
         added(1, GeomObject_BRep)},
        {L"Revolve", [](ClickedObjectsCommandsTest& t) { return Objects{t.Line({1, 0, 0}, {1, 0, 2})}; },
         {Pick({0, 0, 0}), Pick({0, 0, 1})}, added(1, GeomObject_BRep)},
        // First the objects to cut from, then the cutting ones: a box notched by another.
        {L"BooleanDifference",
         [](ClickedObjectsCommandsTest& t) { return Objects{t.Box(), t.Add(CreateBox(BaseParamPlane<double>({0.5, 0, 0}, {0, 0, 1}), 1, 1, 1))}; },
         {}, replaced(1, GeomObject_BRep), {{0}, {1}}},
        // First the rail, then the profile.
        {L"Sweep", [](ClickedObjectsCommandsTest& t) { return Objects{t.Line({0, 0, 0}, {0, 0, 5}), t.Circle(0)}; }, {},
         added(1, GeomObject_BRep), {{0}, {1}}},
        // First the cutting line, then the line it cuts, which falls into its two fragments.
        {L"Trim", [](ClickedObjectsCommandsTest& t) { return Objects{t.Line({0, -1, 0}, {0, 1, 0}), t.Line({-1, 0, 0}, {1, 0, 0})}; },
         {}, [](const Objects& clicked, const Objects& shown)
         {
             EXPECT_EQ(3u, shown.size());
             EXPECT_EQ(clicked[0], shown.front()) << "the cutter stays";
         }, {{0}, {1}}},
        // The profile, then the rail, each one click; then the axis.
        {L"RailRevolve", [](ClickedObjectsCommandsTest& t) { return Objects{t.Line({1, 0, 0}, {1, 0, 2}), t.Circle(0)}; },
         {Pick({0, 0, 0}), Pick({0, 0, 1})}, added(1, GeomObject_BRep), {{0}, {1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QString::fromWCharArray(c.command).toStdString());
        m_Database->DestroyAllGeometry();
        const Objects clicked = c.make(*this);
        // Cancelled while it waits for the clicks, the command leaves the document alone.
        RunCommand(c.command, c.points);
        EXPECT_EQ(ScriptErrors(), std::vector<std::wstring>{});
        EXPECT_EQ(clicked, ShownObjects());

        std::vector<ObjectPick> picks;
        for (const std::vector<size_t>& wait : c.waits)
        {
            picks.push_back({{}, L"done"});
            for (size_t i : wait)
                picks.back().objects.push_back(clicked[i]);
        }
        if (picks.empty())
            picks.push_back({clicked, L"done"});
        // A trim's fragments: "Done" with none clicked splits the objects.
        if (c.command == std::wstring(L"Trim"))
            picks.push_back({{}, L"done"});
        RunCommand(c.command, c.points, picks);
        EXPECT_EQ(ScriptErrors(), std::vector<std::wstring>{});
        c.expect(clicked, ShownObjects());
    }
}
} // namespace
