// The grid, direction and circular arrays launched from their scripts through the command manager: where the
// copies land for the counts, modes and angles their commands offer, the copy limit, the angle toggle, and
// the preview by transform proxies that commit replaces with valid copies, undone in one step.

#include "curvesfrom/CommandsHereFixture.h"
#include "editing/OcctPeer.h"

#include "commands/FactoryRegistry.h"
#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "database/TransformProxies.h"
#include "database/UndoManager.h"
#include "factories/arrays/ArrayCircularFactory.h"
#include "factories/arrays/ArrayDirFactory.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/Face.h"
#include "objects/CurveConstructors.h"
#include "objects/PointObject.h"
#include "objects/Primitives.h"
#include "runtime/Log.h"
#include "script/MethodArgs.h"

#include <BRepCheck_Analyzer.hxx>

#include <algorithm>
#include <cmath>

namespace
{
using Pick = CommandScriptTest::Pick;
using Points = std::vector<BasePoint3D<double>>;

// One run of a command: the options set before it, the points clicked during it, and the copies it
// must leave in the document.
struct ArrayCase
{
    const char* name;
    const wchar_t* command;
    std::vector<std::pair<std::wstring, QorVariant>> options;
    std::vector<Pick> picks;
    Points copies; // where the copies of the point at c_Original land
};

// Away from the origin and with different x and y, so that a rotation about z moves the point and
// swapped axes would show.
const BasePoint3D<double> c_Original{1, 2, 0};

// The original moved by the given offset, as the straight arrays move it.
BasePoint3D<double> At(double x, double y, double z)
{
    return c_Original + BasePoint3D<double>{x, y, z};
}

// The original turned about the world z axis by the angle in degrees and lifted.
BasePoint3D<double> Turned(double degrees, double lift = 0)
{
    // The usual plane rotation about the origin: 90 degrees takes (1, 2) to (-2, 1), and the lift
    // is added to z.
    const double a = degrees * M_PI / 180;
    return {c_Original.x * std::cos(a) - c_Original.y * std::sin(a),
            c_Original.x * std::sin(a) + c_Original.y * std::cos(a), c_Original.z + lift};
}

// Orders by x, then y, then z, taking differences up to 1e-9 as equal. Rotated coordinates carry
// rounding errors, and an exact comparison could sort the actual and the expected copies
// differently and then pair the wrong points. It needs points that either agree within the
// tolerance or lie clearly apart; the closest here are 0.001 apart.
bool Before(const BasePoint3D<double>& a, const BasePoint3D<double>& b)
{
    const double e = 1e-9;
    if (std::abs(a.x - b.x) > e)
        return a.x < b.x;
    if (std::abs(a.y - b.y) > e)
        return a.y < b.y;
    return a.z < b.z - e;
}

// The grid takes its cell from the two or three clicked corners, and the sign of a corner sets the
// direction of the copies. Counts include the original, so 2 x 2 x 2 makes seven copies and 1 x 1
// x 1 none.
std::vector<ArrayCase> Cases()
{
    // The mode names as the scripts take them. In the direction array they tell which two of
    // offset, extent and count are given; the third follows from them.
    const QorVariant oc(std::wstring(L"offset, count")), ec(std::wstring(L"extent, count")),
        oe(std::wstring(L"offset, extent")), fill(std::wstring(L"fill")), step(std::wstring(L"Step"));
    // The base point and a second one 10 along x, which the offset and count rows share.
    const std::vector<Pick> dir = {{{0, 0, 0}}, {{10, 0, 0}}};
    // Extent 100 with five items steps by 100 / 4 = 25. Offset 10 in extent 35 fits three times.
    // With offset 50 and extent 20 the shorter length becomes the step, giving 20 and 40. An
    // offset of 0.001 in 100 would pass the copy limit, and one copy at the offset remains. A full
    // circle of four steps by 360 / 4 = 90, but 180 degrees by 180 / 3 = 60. A climbing circle
    // does not close on itself, so it steps by 360 / 3 = 120 and rises 10 each time.
    return {
        {"grid rectangle 3 1 1", L"ArrayGrid", {{L"ArrayGridNumX", 3}}, {{{0, 0, 0}}, {{10, 5, 0}}},
         {At(10, 0, 0), At(20, 0, 0)}},
        {"grid corner on negative x", L"ArrayGrid", {{L"ArrayGridNumX", 3}}, {{{0, 0, 0}}, {{-10, 5, 0}}},
         {At(-10, 0, 0), At(-20, 0, 0)}},
        {"grid 1 1 1", L"ArrayGrid", {}, {{{0, 0, 0}}, {{10, 5, 0}}}, {}},
        {"grid box 2 2 2",
         L"ArrayGrid",
         {{L"ArrayGridNumX", 2}, {L"ArrayGridNumY", 2}, {L"ArrayGridNumZ", 2}},
         {{{0, 0, 0}}, {{10, 5, 0}}, {{10, 5, 3}}},
         {At(10, 0, 0), At(0, 5, 0), At(10, 5, 0), At(0, 0, 3), At(10, 0, 3), At(0, 5, 3), At(10, 5, 3)}},
        {"dir offset count 1", L"ArrayDir", {{L"ArrayDirMode", oc}, {L"ArrayDirNumItems", 1}}, dir, {}},
        {"dir offset count 3", L"ArrayDir", {{L"ArrayDirMode", oc}, {L"ArrayDirNumItems", 3}}, dir,
         {At(10, 0, 0), At(20, 0, 0)}},
        {"dir extent count 5", L"ArrayDir", {{L"ArrayDirMode", ec}, {L"ArrayDirNumItems", 5}},
         {{{0, 0, 0}}, {{100, 0, 0}}}, {At(25, 0, 0), At(50, 0, 0), At(75, 0, 0), At(100, 0, 0)}},
        {"dir offset 10 extent 35", L"ArrayDir", {{L"ArrayDirMode", oe}}, {{{0, 0, 0}}, {{10, 0, 0}}, {{35, 0, 0}}},
         {At(10, 0, 0), At(20, 0, 0), At(30, 0, 0)}},
        {"dir offset 50 extent 20", L"ArrayDir", {{L"ArrayDirMode", oe}}, {{{0, 0, 0}}, {{50, 0, 0}}, {{20, 0, 0}}},
         {At(20, 0, 0), At(40, 0, 0)}},
        {"dir offset extent beyond the limit", L"ArrayDir", {{L"ArrayDirMode", oe}},
         {{{0, 0, 0}}, {{0.001, 0, 0}}, {{0, 100, 0}}}, {At(0.001, 0, 0)}},
        {"circular fill 360", L"ArrayCircular", {{L"ArrayCircularNumItems", 4}, {L"ArrayCircularAngle", 360.0}},
         {{{0, 0, 0}}}, {Turned(90), Turned(180), Turned(270)}},
        {"circular fill 180", L"ArrayCircular", {{L"ArrayCircularNumItems", 4}, {L"ArrayCircularAngle", 180.0}},
         {{{0, 0, 0}}}, {Turned(60), Turned(120), Turned(180)}},
        {"circular fill 360 climbing",
         L"ArrayCircular",
         {{L"ArrayCircularNumItems", 4}, {L"ArrayCircularAngle", 360.0}, {L"ArrayCircularVerticalStep", 10.0}},
         {{{0, 0, 0}}},
         {Turned(120, 10), Turned(240, 20), Turned(360, 30)}},
        {"circular step 30",
         L"ArrayCircular",
         {{L"ArrayCircularNumItems", 4}, {L"ArrayCircularAngle", 30.0}, {L"ArrayCircularAngleMode", step}},
         {{{0, 0, 0}}},
         {Turned(30), Turned(60), Turned(90)}},
    };
}

class ArraysTest : public CommandsHereTest
{
protected:
    // The positions of the document's points other than the original, sorted.
    Points CopiedPoints(const GeomObjectBase* original) const
    {
        // The original is told apart by its address, not its position, so a copy lying exactly on
        // it would still be listed.
        Points points;
        for (const CRefPtr<GeomObjectBase>& object : m_Database->GetObjects())
            if (object.Get() != original)
                if (const auto* point = dynamic_cast<const PointObject*>(object.Get()))
                    points.push_back(point->GetPoint());
        std::sort(points.begin(), points.end(), Before);
        return points;
    }

    // A registered factory of the kind, active, with its objects in the input.
    template <class T> CRefPtr<T> Factory(const wchar_t* name, size_t objectsInput, std::vector<GeomObjectBase*> objects)
    {
        // The name must be registered for a factory of type T, otherwise the cast gives null and
        // the next check fails. The caller sets the remaining inputs and calls Update itself. The
        // number of the object input is a parameter because it differs: 9 for the grid, 0 for the
        // direction and circular arrays.
        CRefPtr<T> factory(dynamic_cast<T*>(CreateFactory(name, nullptr)));
        EXPECT_TRUE(factory);
        AddFactoryToActiveList(factory);
        CRefPtr<ObjectList> list(CreateObjectList());
        for (GeomObjectBase* object : objects)
            list->Add(object);
        factory->SetObjectListInput(objectsInput, list);
        return factory;
    }
};

TEST_F(ArraysTest, CopiesLandWhereCountsModesAndAnglesPutThemAndUndoTakesThemAllBack)
{
    for (const ArrayCase& c : Cases())
    {
        GeomObjectBase* original = AddSelected(CreatePointObject(c_Original));
        // Options go in before the command starts, since its script reads its counts and modes
        // from them.
        for (const auto& [key, value] : c.options)
            Options()[key] = value;
        RunCommand(c.command, c.picks);
        EXPECT_TRUE(ScriptErrors().empty()) << c.name;

        // Both lists are sorted with the same comparison, so the check does not depend on the
        // order in which an array creates its copies.
        Points expected = c.copies;
        std::sort(expected.begin(), expected.end(), Before);
        const Points actual = CopiedPoints(original);
        ASSERT_EQ(actual.size(), expected.size()) << c.name;
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_LT((actual[i] - expected[i]).Length(), 1e-9)
                << c.name << " copy " << i << " at (" << actual[i].x << ", " << actual[i].y << ", " << actual[i].z
                << ")";
        for (const CRefPtr<GeomObjectBase>& object : m_Database->GetObjects())
            EXPECT_FALSE(object.Get() != original && object->IsSelected()) << c.name << ": copies stay unselected";
        EXPECT_TRUE(original->IsInDatabase() && original->IsSelected()) << c.name;

        // Cases that expect no copies skip the undo, as there is nothing for it to take back.
        if (!expected.empty())
        {
            Undo();
            EXPECT_TRUE(CopiedPoints(original).empty()) << c.name << " undone";
            EXPECT_TRUE(original->IsInDatabase()) << c.name << " undone";
        }
        // The next case must not see this one's objects or options. "grid 1 1 1", for one, sets no
        // counts and expects no copies, right after a case with three along x.
        Clear();
    }
}

TEST_F(ArraysTest, GridWithoutBaseFrameOrHeightUsesTheWorldFrameAndFlatLayers)
{
    GeomObjectBase* point = AddSelected(CreatePointObject(c_Original));
    CRefPtr<GeometryFactoryBase> grid = Factory<GeometryFactoryBase>(L"arraygrid", 9, {point});
    // Only the corner is given, with z = 0, and two layers are asked for. The base frame in input
    // 0 stays unset.
    grid->SetPointInput(1, {10, 5, 0});
    grid->SetIntInput(8, 2);
    grid->Update();
    BaseParamPlane<double> frame;
    // Update has stored the frame it assumed in input 0: the world origin with z upwards.
    ASSERT_TRUE(grid->GetCoordinateFrameInput(0, frame));
    EXPECT_EQ(frame.origin, (BasePoint3D<double>{0, 0, 0}));
    EXPECT_EQ(frame.zaxis, (BasePoint3D<double>{0, 0, 1}));
    // The second layer lies on the first: one copy on the original's place.
    ASSERT_EQ(grid->GetCreatedObjects().size(), 1u);
    // The cast relies on a copy having the type of its source, here the single input point.
    EXPECT_EQ(static_cast<PointObject&>(*grid->GetCreatedObjects().front()).GetPoint(), c_Original);
    // Once the frame stands, the cell shows as an unpickable wireframe.
    grid->Update();
    ASSERT_EQ(grid->GetUIObjects().size(), 1u);
    EXPECT_EQ(grid->GetUIObjects().front()->GetDisplayMode(), DisplayMode_Wireframe);
    // The cell is only a visual aid and must not catch picks meant for the real objects.
    EXPECT_TRUE(grid->GetUIObjects().front()->HasFlag(ObjectFlags::NotHitTestable));
    EXPECT_TRUE(dynamic_cast<Curve*>(grid->GetUIObjects().front().Get()));
    grid->Cancel();
}

TEST_F(ArraysTest, CountsBeyondTheLimitMakeNoCopiesAndSaySo)
{
    GeomObjectBase* point = AddSelected(CreatePointObject(c_Original));
    struct Limit
    {
        const char* name;
        const wchar_t* factory;
        size_t objects;
        // Sets the inputs that differ from case to case; the object list is already in place when
        // it runs.
        std::function<void(GeometryFactoryBase&)> inputs;
        size_t copies;
    };
    // The limit counts copies, not items. A row of 10001 makes exactly 10000 copies and passes,
    // while 10002 items make 10001 and fail. 101 x 100 gives 10099 copies. Three counts of
    // 2000000000 each fit an int, but their product, 8e27, exceeds even 64 bits and must not wrap
    // round to a small number. The circular count is the largest int, so adding one to it in int
    // would overflow.
    const Limit limits[] = {
        {"grid 10000", L"arraygrid", 9,
         [](GeometryFactoryBase& f)
         {
             f.SetPointInput(1, {1, 1, 0});
             f.SetIntInput(6, 10001);
         },
         10000},
        {"grid 101 x 100", L"arraygrid", 9,
         [](GeometryFactoryBase& f)
         {
             f.SetPointInput(1, {1, 1, 0});
             f.SetIntInput(6, 101);
             f.SetIntInput(7, 100);
         },
         0},
        {"grid overflowing int", L"arraygrid", 9,
         [](GeometryFactoryBase& f)
         {
             f.SetPointInput(1, {1, 1, 0});
             for (size_t i = 6; i <= 8; ++i)
                 f.SetIntInput(i, 2000000000);
         },
         0},
        {"dir 10002 items", L"arraydir", 0,
         [](GeometryFactoryBase& f)
         {
             f.SetPointInput(2, {0, 0, 0});
             f.SetPointInput(3, {1, 0, 0});
             f.SetIntInput(1, 10002);
         },
         0},
        {"circular 2^31 - 1 items", L"arraycircular", 0,
         [](GeometryFactoryBase& f)
         {
             f.SetCoordinateFrameInput(1, BaseParamPlane<double>());
             f.SetIntInput(2, 2147483647);
             f.SetDoubleInput(3, 360);
         },
         0},
    };
    for (const Limit& limit : limits)
    {
        CRefPtr<GeometryFactoryBase> factory = Factory<GeometryFactoryBase>(limit.factory, limit.objects, {point});
        limit.inputs(*factory);
        factory->Update();
        // Only points are counted, as the single input object is a point.
        size_t copies = 0;
        for (const CRefPtr<GeomObjectBase>& object : factory->GetCreatedObjects())
            copies += dynamic_cast<PointObject*>(object.Get()) != nullptr;
        EXPECT_EQ(copies, limit.copies) << limit.name;
        if (limit.copies == 0)
        {
            // The search begins 400 characters before the end, so the message has to be recent. A
            // shorter log is searched from its start, which also keeps the unsigned subtraction
            // from wrapping.
            const std::string log = ReadLog();
            EXPECT_NE(log.find("an array makes at most 10000", log.size() > 400 ? log.size() - 400 : 0),
                      std::string::npos)
                << limit.name;
        }
        factory->Cancel();
    }
}

TEST_F(ArraysTest, AngleToggleConvertsBetweenFillAndStep)
{
    // One conversion; an undefined expected value means the toggle must give nothing.
    struct Toggle
    {
        const wchar_t* mode;
        int items;
        double angle;
        QorVariant expected;
    };
    // Fill to step divides: 360 / 4 = 90 on the full circle, 180 / 3 = 60 on a part of it. Step to
    // fill multiplies: 30 x 3 = 90, but 90 x 4 = 360 because four steps of 90 close the circle.
    // Case does not matter, and an unknown mode counts as step: 30 x 2 = 60. A single item on a
    // partial angle would divide by zero and gives nothing, as do zero items.
    const Toggle toggles[] = {
        {L"fill", 4, 360, QorVariant(90.0)},  {L"Fill", 4, 180, QorVariant(60.0)},
        {L"step", 4, 90, QorVariant(360.0)},  {L"step", 4, 30, QorVariant(90.0)},
        {L"other", 3, 30, QorVariant(60.0)},  {L"fill", 1, 360, QorVariant(360.0)},
        {L"fill", 1, 90, QorVariant()},       {L"fill", 0, 90, QorVariant()},
    };
    for (const Toggle& t : toggles)
    {
        CRefPtr<ArrayCircularFactory> factory = Factory<ArrayCircularFactory>(L"arraycircular", 0, {});
        factory->SetIntInput(2, t.items);
        factory->SetDoubleInput(3, t.angle);
        factory->SetInput(6, QorVariant(std::wstring(t.mode)));
        MethodArgs none(0, nullptr);
        const QorVariant value = factory->getAngleToggleValue(none);
        const std::string what = QString::fromWCharArray(t.mode).toStdString() + " " + std::to_string(t.items);
        if (t.expected.IsUndefined())
            EXPECT_TRUE(value.IsUndefined()) << what;
        else
        {
            // Stops before an undefined value is read as a number.
            ASSERT_FALSE(value.IsUndefined()) << what;
            EXPECT_NEAR(value.ToDouble(), t.expected.ToDouble(), 1e-12) << what;
        }
        factory->Cancel();
    }
    // No angle mode at all gives nothing.
    CRefPtr<ArrayCircularFactory> factory = Factory<ArrayCircularFactory>(L"arraycircular", 0, {});
    // Items and angle are set, but input 6 is left empty.
    factory->SetIntInput(2, 4);
    factory->SetDoubleInput(3, 90);
    MethodArgs none(0, nullptr);
    EXPECT_TRUE(factory->getAngleToggleValue(none).IsUndefined());
    factory->Cancel();
}

TEST_F(ArraysTest, DirectionCountOfOffsetAndExtent)
{
    CRefPtr<ArrayDirFactory> factory = Factory<ArrayDirFactory>(L"arraydir", 0, {});
    factory->SetPointInput(2, {0, 0, 0});
    factory->SetPointInput(3, {10, 0, 0});
    // Without an extent in input 4 there is no count to work out.
    EXPECT_TRUE(factory->get_numItems().IsUndefined());
    // Only the length of the extent matters, not its direction: 35 / 10 leaves room for three
    // copies, four items with the original.
    factory->SetPointInput(4, {0, 35, 0});
    EXPECT_EQ(factory->get_numItems().ToInt32(), 4);
    // 35 / 0.001 would be 35000 steps, so the count is withheld instead of being cut to the limit.
    factory->SetPointInput(3, {0.001, 0, 0});
    EXPECT_TRUE(factory->get_numItems().IsUndefined()) << "beyond 10000 items";
    factory->Cancel();
}

TEST_F(ArraysTest, BRepsPreviewAsProxiesAndCommitAsValidCopies)
{
    // A solid and a face of another one: the face's B-rep is previewed, its copy alone is committed.
    auto* box = static_cast<BRep*>(AddSelected(CreateBox({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2, 3, 4)));
    auto* other = static_cast<BRep*>(CreateBox({{0, 10, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1, 1, 1));
    m_Database->AddObject(other);
    // The face alone is selected, not the solid it belongs to, so the array has to tell the two
    // apart.
    GeomObjectBase* face = other->GetFaces().front().Get();
    face->SetSelected(true);
    GeomObjectBase* curve =
        AddSelected(CreateLineCurve(BasePoint3D<double>{0, -5, 0}, BasePoint3D<double>{1, -5, 0}));

    CRefPtr<GeometryFactoryBase> factory = Factory<GeometryFactoryBase>(L"arraycircular", 0, {box, face, curve});
    factory->SetCoordinateFrameInput(1, BaseParamPlane<double>());
    // Four items on the full circle: three copies, at 90, 180 and 270 degrees.
    factory->SetIntInput(2, 4);
    factory->SetDoubleInput(3, 360);
    factory->Update();
    // A list shared by the whole program, not owned by the factory. It therefore has to be empty
    // again after both a cancel and a commit, which the checks below test.
    const std::vector<TransformProxyObject>& proxies = GetBRepTransformProxies();
    ASSERT_EQ(proxies.size(), 6u) << "two B-reps at three positions";
    // The proxies turn a point as the curve copies do.
    for (const TransformProxyObject& proxy : proxies)
        EXPECT_NEAR(proxy.matrix.TransformNoW({1, 0, 0}).Length(), 1, 1e-12);
    // The curve is copied for real at each of the three positions even during the preview; only
    // the B-reps are replaced by proxies.
    ASSERT_EQ(factory->GetCreatedObjects().size(), 3u);
    for (const CRefPtr<GeomObjectBase>& object : factory->GetCreatedObjects())
        EXPECT_TRUE(dynamic_cast<Curve*>(object.Get())) << "no B-rep is copied while previewing";

    // Ends the preview before the command starts its own array on the same objects, which are
    // still selected.
    factory->Cancel();
    EXPECT_TRUE(GetBRepTransformProxies().empty());

    // Through the command: real copies, valid, and gone again with one undo.
    Options()[L"ArrayCircularNumItems"] = 4;
    RunCommand(L"ArrayCircular", {{{0, 0, 0}}});
    EXPECT_TRUE(GetBRepTransformProxies().empty());
    size_t breps = 0;
    // Counts new B-reps only, leaving out the two solids that were there before.
    for (const CRefPtr<GeomObjectBase>& object : m_Database->GetObjects())
        if (auto* brep = dynamic_cast<BRep*>(object.Get()); brep && brep != box && brep != other)
        {
            ++breps;
            // The null test comes first so that the validity check runs only on a real shape.
            const TopoDS_Shape shape = peer::ShapeOf(*brep);
            EXPECT_TRUE(!shape.IsNull() && BRepCheck_Analyzer(shape).IsValid());
        }
    EXPECT_EQ(breps, 6u) << "three copies of the box and three of the face";
    // The document held the box, the other solid and the curve; the face is part of its solid and
    // not an object of its own. Three sources at three positions add nine.
    EXPECT_EQ(m_Database->GetObjects().size(), 3u + 9u);
    Undo();
    EXPECT_EQ(m_Database->GetObjects().size(), 3u) << "one undo removes every copy";
}
} // namespace
