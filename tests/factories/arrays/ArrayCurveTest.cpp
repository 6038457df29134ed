// The array along a curve: positions by count and by distance on open and closed paths, the end the array
// starts from, the rotation modes, the base position kept in its input, the handles driven through a point
// picker, and the command launched from its script with one undo.

#include "CommandScriptHarness.h"

#include "commands/FactoryRegistry.h"
#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "database/UndoManager.h"
#include "factories/arrays/ArrayCurveFactory.h"
#include "factories/arrays/ArrayLinks.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveOrientation.h"
#include "objects/PointObject.h"
#include "objects/Primitives.h"
#include "objects/BRep.h"
#include "platform/kernel/IwBase.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
using Points = std::vector<BasePoint3D<double>>;
// Default-constructed, this plane stands for the world frame: the circle and arc built on it lie
// around the origin and start on the positive x axis.
const BaseParamPlane<double> c_World;

Curve* Line(double length)
{
    return CreateLineCurve(BasePoint3D<double>{0, 0, 0}, BasePoint3D<double>{length, 0, 0});
}

// A circle of circumference 100 starting at (r, 0, 0).
Curve* Circle100()
{
    // The radius is 100 / 2π, about 15.915, so a quarter of the turn is 25 long and four equal
    // steps land on the axes.
    return CreateCircleCurve(c_World, 100 / (2 * M_PI), nullptr);
}

class ArrayCurveTest : public CommandScriptTest
{
protected:
    // The picker test installs callbacks in the shared links that use its own static variables.
    // Putting back a default ArrayLinks here undoes that even when a failed assertion ends the
    // test early, so no later test runs with them.
    ~ArrayCurveTest() override { GetArrayLinks() = ArrayLinks(); }

    // Fills inputs 0 to 5 (objects, path, mode, items, distance, rotation) and runs one Update.
    // Input 6, the base position, is left unset so that the factory finds it itself. The factory
    // comes back still running, and the tests end it with Cancel once they have read its results.
    CRefPtr<ArrayCurveFactory> Array(GeomObjectBase* object, Curve* path, const std::wstring& mode, int items,
                                     double distance = 0, const std::wstring& rotation = L"Freeform")
    {
        CRefPtr<ArrayCurveFactory> factory(dynamic_cast<ArrayCurveFactory*>(CreateFactory(L"arraycurve", nullptr)));
        AddFactoryToActiveList(factory);
        CRefPtr<ObjectList> list(CreateObjectList());
        list->Add(object);
        factory->SetObjectListInput(0, list);
        factory->SetInput(1, QorVariant(static_cast<QorScriptable*>(path)));
        factory->SetInput(2, QorVariant(mode));
        factory->SetIntInput(3, items);
        factory->SetDoubleInput(4, distance);
        factory->SetInput(5, QorVariant(rotation));
        factory->Update();
        return factory;
    }

    // Keeps the order in which the factory created the copies. Nothing is sorted, so the expected
    // lists must follow the path from the first copy to the last.
    static Points Copies(const GeometryFactoryBase& factory)
    {
        Points points;
        for (const CRefPtr<GeomObjectBase>& object : factory.GetCreatedObjects())
            if (const auto* point = dynamic_cast<const PointObject*>(object.Get()))
                points.push_back(point->GetPoint());
        return points;
    }

    static void ExpectPoints(const Points& actual, const Points& expected, const std::string& what)
    {
        // The size check comes first because the loop indexes both lists. A failure here leaves
        // only this helper; the calling test goes on and still cancels its factory.
        ASSERT_EQ(actual.size(), expected.size()) << what;
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_LT((actual[i] - expected[i]).Length(), 1e-6)
                << what << " copy " << i << " at (" << actual[i].x << ", " << actual[i].y << ", " << actual[i].z << ")";
    }
};

TEST_F(ArrayCurveTest, PositionsByCountAndByDistance)
{
    const double r = 100 / (2 * M_PI);
    struct Case
    {
        const char* name;
        // A function rather than a curve, so each case builds its own path when its turn comes and
        // the loop's reference owns it.
        std::function<Curve*()> path;
        BasePoint3D<double> object;
        const wchar_t* mode;
        int items;
        double distance;
        Points copies;
        int numItems;         // -1: not checked
        double spacing;       // the distance property, -1: not checked
    };
    // By count, an open path divides its length by one less than the items, 100 / 4 = 25, while a
    // closed one divides by the items, 100 / 4 = 25 for four, because its end is its start. By
    // distance, 100 / 30 leaves room for three copies, four items with the original; 90 / 30 fits
    // exactly and keeps the copy at the end. A distance as long as the path gives one item and no
    // copies.
    const Case cases[] = {
        {"open 100, 5 items", [] { return Line(100); }, {0, 0, 0}, L"Count", 5, 0,
         {{25, 0, 0}, {50, 0, 0}, {75, 0, 0}, {100, 0, 0}}, -1, 25},
        {"closed 100, 4 items", Circle100, {r, 0, 0}, L"count", 4, 0, {{0, r, 0}, {-r, 0, 0}, {0, -r, 0}}, -1, 25},
        {"open 100, distance 30", [] { return Line(100); }, {0, 0, 0}, L"Distance", 0, 30,
         {{30, 0, 0}, {60, 0, 0}, {90, 0, 0}}, 4, -1},
        {"open 90, distance 30", [] { return Line(90); }, {0, 0, 0}, L"distance", 0, 30,
         {{30, 0, 0}, {60, 0, 0}, {90, 0, 0}}, 4, -1},
        {"distance equal to the length", [] { return Line(100); }, {0, 0, 0}, L"Distance", 0, 100, {}, 1, -1},
        // The copies of the point at 99 follow the positions 75, 50, 25 and 0 back from the end.
        {"base nearer the end", [] { return Line(100); }, {99, 0, 0}, L"Count", 5, 0,
         {{74, 0, 0}, {49, 0, 0}, {24, 0, 0}, {-1, 0, 0}}, -1, 25},
        {"more items than the limit", [] { return Line(100); }, {0, 0, 0}, L"Count", 10002, 0, {}, -1, -1},
    };
    for (const Case& c : cases)
    {
        CRefPtr<Curve> path(c.path());
        CRefPtr<GeomObjectBase> point(CreatePointObject(c.object));
        CRefPtr<ArrayCurveFactory> factory = Array(point, path, c.mode, c.items, c.distance);
        Points copies = Copies(*factory);
        // The base position lies at the object, so every copy stands on the path.
        ExpectPoints(copies, c.copies, c.name);
        if (c.numItems >= 0)
            EXPECT_EQ(factory->get_numItems().ToInt32(), c.numItems) << c.name;
        if (c.spacing >= 0)
            EXPECT_NEAR(factory->get_distance().ToDouble(), c.spacing, 1e-6) << c.name;
        factory->Cancel();
    }
}

TEST_F(ArrayCurveTest, RotationModesTurnTheCopiesWithThePathOrNot)
{
    // A quarter circle of radius 10 and a point 2 outside its start.
    CRefPtr<Curve> arc(CreateArcCurve(c_World, 10, 0, 90, nullptr));
    ASSERT_TRUE(arc);
    CRefPtr<GeomObjectBase> point(CreatePointObject({12, 0, 0}));
    // Sine and cosine of 45 degrees: three items on the open quarter circle put the copies at 45
    // and 90 degrees.
    const double s = std::sqrt(0.5);
    struct Mode
    {
        const wchar_t* rotation;
        Points copies;
    };
    // The point starts (2, 0, 0) away from the path. With None that offset is only carried along,
    // giving about (9.07, 7.07) and (2, 10). The other modes turn it with the arc, so it keeps
    // pointing outwards and the copies stay at radius 12. On this planar path both turning modes
    // agree.
    const Mode modes[] = {
        {L"None", {{10 * s + 2, 10 * s, 0}, {2, 10, 0}}},
        {L"Freeform", {{12 * s, 12 * s, 0}, {0, 12, 0}}},
        {L"flat", {{12 * s, 12 * s, 0}, {0, 12, 0}}},
    };
    for (const Mode& mode : modes)
    {
        CRefPtr<ArrayCurveFactory> factory = Array(point, arc, L"Count", 3, 0, mode.rotation);
        ExpectPoints(Copies(*factory), mode.copies, QString::fromWCharArray(mode.rotation).toStdString());
        factory->Cancel();
    }
}

TEST_F(ArrayCurveTest, AlignmentSurfaceTurnsTheObjectsNormalOntoTheSurfaces)
{
    // A line over a sphere; the object stands on the sphere's normal at the base position, and so does
    // every copy at its own position.
    CRefPtr<BRep> sphere(CreateSphere(c_World, 5));
    CRefPtr<Curve> path(CreateLineCurve(BasePoint3D<double>{-5, 0, 10}, BasePoint3D<double>{5, 0, 10}));
    // The sphere is centred at the origin, so its normal nearest to (-5, 0, 10) points along that
    // vector, which is (-1, 0, 2) scaled to length one. The object stands one unit from the path
    // along it.
    const BasePoint3D<double> n0 = BasePoint3D<double>{-1, 0, 2}.Normalized();
    CRefPtr<GeomObjectBase> point(CreatePointObject(BasePoint3D<double>{-5, 0, 10} + n0));
    CRefPtr<ArrayCurveFactory> factory(dynamic_cast<ArrayCurveFactory*>(CreateFactory(L"arraycurve", nullptr)));
    AddFactoryToActiveList(factory);
    CRefPtr<ObjectList> list(CreateObjectList());
    list->Add(point);
    factory->SetObjectListInput(0, list);
    factory->SetInput(1, QorVariant(static_cast<QorScriptable*>(path.Get())));
    // Input 2 is not set, and the three items are still spread by count, at x = -5, 0 and 5.
    factory->SetIntInput(3, 3);
    // Without a path rotation, the surface alone accounts for the turn of the copies. Above the
    // middle the normal is (0, 0, 1), hence (0, 0, 11); at the end it is (1, 0, 2) normalized.
    factory->SetInput(5, QorVariant(std::wstring(L"None")));
    factory->SetInput(7, QorVariant(static_cast<QorScriptable*>(sphere.Get())));
    factory->Update();
    ExpectPoints(Copies(*factory), {{0, 0, 11}, BasePoint3D<double>{5, 0, 10} + BasePoint3D<double>{1, 0, 2}.Normalized()},
                 "aligned");
    factory->Cancel();
}

TEST_F(ArrayCurveTest, BasePositionIsKeptOnceFound)
{
    CRefPtr<Curve> path(Line(100));
    CRefPtr<GeomObjectBase> point(CreatePointObject({20, 3, 0}));
    CRefPtr<ArrayCurveFactory> factory = Array(point, path, L"Count", 2);
    std::vector<CurveOrientationData> records;
    // Update has written the base position it found back into input 6. The nearest place on the
    // line to (20, 3, 0) is x = 20, and the seam stores it as a fraction of the path: 20 / 100 =
    // 0.2.
    ASSERT_TRUE(factory->GetOrientationListInput(6, records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NEAR(records.front().seam, 0.2, 1e-9);
    // Other objects further along do not move it.
    CRefPtr<ObjectList> list(CreateObjectList());
    // Found afresh, the base would be 0.9, and the array would run back from the end and put the
    // copy at -10.
    list->Add(CreatePointObject({90, 0, 0}));
    factory->SetObjectListInput(0, list);
    factory->Update();
    ASSERT_TRUE(factory->GetOrientationListInput(6, records));
    EXPECT_NEAR(records.front().seam, 0.2, 1e-9);
    // With the base still at 0.2, the two items stand at the start and the end, so the copy is
    // moved by the full 100, from 90 to 190.
    ExpectPoints(Copies(*factory), {{190, 0, 0}}, "the open path runs from its start, nearer the base");
    factory->Cancel();
}

TEST_F(ArrayCurveTest, HandlesSnapAndDragThroughThePointPicker)
{
    // A stand-in point picker: a script object the links recognise, its cursor where the test puts it.
    static CRefPtr<ObjectList> picker;
    // These variables are static so that the callbacks below can use them without captures.
    static BasePoint3D<double> cursor;
    static std::vector<BasePoint3D<double>> offered;
    static int snapped = 0;
    picker = CreateObjectList();
    ArrayLinks& links = GetArrayLinks();
    links.isPointPicker = [](QorScriptable* object) { return object == picker.Get(); };
    links.hitTestSnapPoints = [](QorScriptable*, const std::vector<BasePoint3D<double>>& points)
    {
        // Remembers the offered handles for the checks, then returns the index of the first one
        // closer than 1 to the cursor, or -1.
        offered = points;
        for (size_t i = 0; i < points.size(); ++i)
            if ((points[i] - cursor).Length() < 1)
                return int(i);
        return -1;
    };
    // Adds one only when the snap goes to (25, 0, 0), so a snap to another place leaves the count
    // at 0 and fails the check.
    links.setSnapFuncPoint = [](QorScriptable*, const BasePoint3D<double>& at, const std::wstring&)
    { snapped += (at - BasePoint3D<double>{25, 0, 0}).Length() < 1e-9; };
    links.currentPoint = [](QorScriptable*, BasePoint3D<double>& point)
    {
        point = cursor;
        return true;
    };
    links.curveParameter = [](QorScriptable*, double& t)
    {
        // A parameter in the curve's own domain, not a fraction of its length.
        t = 0.25;
        return true;
    };
    const QorVariant argument(static_cast<QorScriptable*>(picker.Get()));
    MethodArgs args(1, &argument);

    CRefPtr<Curve> line(Line(100));
    CRefPtr<GeomObjectBase> point(CreatePointObject({0, 0, 0}));
    CRefPtr<ArrayCurveFactory> factory = Array(point, line, L"Count", 5);
    // Five items on 100 put the first handle at (25, 0, 0). The cursor is about 0.36 away, within
    // the reach of 1.
    cursor = {25.2, 0.3, 0};
    factory->snapFunc(args);
    EXPECT_EQ(offered.size(), 1u) << "an open path offers only the first copy's handle";
    EXPECT_EQ(factory->get_hitTestResult().ToInt32(), 0);
    EXPECT_EQ(snapped, 1) << "snapped to the first copy's handle";

    cursor = {0.005, 0.2, 0};
    factory->dragOffsetFunc(args);
    EXPECT_EQ(Copies(*factory).size(), 4u) << "a drag within ten tolerances of the start changes nothing";
    // The cursor's offset of 2 from the line drops out and the distance becomes 40. Five items by
    // count then turn into two copies, since 100 / 40 leaves room for only two.
    cursor = {40, 2, 0};
    factory->dragOffsetFunc(args);
    EXPECT_NEAR(factory->get_distance().ToDouble(), 40, 1e-6);
    ExpectPoints(Copies(*factory), {{40, 0, 0}, {80, 0, 0}}, "dragged to distance 40");
    std::vector<CurveOrientationData> before, after;
    factory->GetOrientationListInput(6, before);
    factory->dragBaseFunc(args);
    factory->GetOrientationListInput(6, after);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(before.front().seam, after.front().seam) << "an open path's base does not move";
    factory->Cancel();

    // On a closed path both handles are offered, and the base moves to the picker's parameter.
    CRefPtr<Curve> circle(Circle100());
    CRefPtr<GeomObjectBase> onCircle(CreatePointObject({100 / (2 * M_PI), 0, 0}));
    factory = Array(onCircle, circle, L"Count", 4);
    // Far from both handles, so the hit test has to report -1.
    cursor = {100, 100, 100};
    factory->snapFunc(args);
    EXPECT_EQ(offered.size(), 2u);
    EXPECT_EQ(factory->get_hitTestResult().ToInt32(), -1);
    factory->dragBaseFunc(args);
    after.clear();
    factory->GetOrientationListInput(6, after);
    const IwExtent1d domain = circle->GetDomain();
    // The seam is a fraction of the domain, so the picker's 0.25 is scaled before comparing. On a
    // domain from 0 to 2π it would be about 0.04.
    EXPECT_NEAR(after.front().seam, (0.25 - domain.min) / (domain.max - domain.min), 1e-9);
    factory->Cancel();

    // Without a point picker nothing happens.
    const QorVariant none;
    MethodArgs noPicker(1, &none);
    EXPECT_TRUE(factory->snapFunc(noPicker).IsUndefined());
    // The variable is static and would otherwise hold its object beyond the end of the test.
    picker.Reset();
}

TEST_F(ArrayCurveTest, CommandCopiesAlongTheSelectedPathAndUndoes)
{
    GeomObjectBase* point = CreatePointObject({0, 0, 0});
    m_Database->AddObject(point);
    point->SetSelected(true);
    Curve* path = Line(100);
    m_Database->AddObject(path);
    // Three items include the original, so two copies join the point and the path: four objects,
    // and two again after the undo.
    Options()[L"ArrayCurveNumItems"] = 3;
    // The selection taken at once, the path clicked, then a click beside the handles.
    RunCommand(L"ArrayCurve", {Pick()}, {ObjectPick{{point}}, ObjectPick{{path}}});
    EXPECT_TRUE(ScriptErrors().empty());
    EXPECT_EQ(m_Database->GetObjects().size(), 4u);
    Undo();
    EXPECT_EQ(m_Database->GetObjects().size(), 2u);
}
} // namespace
