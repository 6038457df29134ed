// A variable-radius fillet and a blend with a sync pair calculated in a real command-processor child give
// the same results as calculated in the window's process: the point sets and the sync points that the
// commands add reach the child.

#include "SurfaceFixture.h"
#include "deform/DeformCommandTest.h"
#include "editing/OcctPeer.h"

#include "commands/AsyncFactoryCalculation.h"
#include "commands/FactoryRegistry.h"
#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/Primitives.h"
#include "script/List.h"
#include "script/PointOM.h"

#include <BRepPrimAPI_MakeBox.hxx>

#include <functional>

namespace
{
class PointSetsInProcessorTest : public CommandScriptTest
{
protected:
    // The scope lives as long as the fixture, so the runs in the child and those in the window
    // both happen inside it; the flag set on each factory in Calculated is what tells the two
    // apart.
    ProcessorCalculationScope m_Processor;
};

CRefPtr<QorList> PointList(const std::vector<Point3>& points)
{
    CRefPtr<QorList> list(CreateList());
    for (const Point3& point : points)
        list->Items().emplace_back(static_cast<QorScriptable*>(CreatePoint(point)));
    return list;
}

// The factory made by name on the objects, its other inputs set by `set`, calculated in the child or here:
// the volume and area of what it made.
peer::MassProperties Calculated(const wchar_t* name, const std::vector<GeomObjectBase*>& objects,
                                const std::function<void(GeometryFactoryBase&)>& set, bool inChild)
{
    // The permission is checked before it is overwritten below: a kind of factory that may not
    // calculate in the child at all fails here.
    CRefPtr<GeometryFactoryBase> factory(CreateFactory(name, nullptr));
    EXPECT_TRUE(factory->MayCalculateInCommandProcessor());
    factory->SetMayCalculateInCommandProcessor(inChild);
    CRefPtr<ObjectList> list(CreateObjectList());
    for (GeomObjectBase* object : objects)
        list->Add(object);
    factory->SetObjectListInput(0, list);
    set(*factory);
    // With the child allowed, Update only leaves a request outstanding, so the created objects are
    // read after the wait. The check of the connection keeps a fallback to the window from passing
    // as the child's result.
    factory->Update();
    if (inChild)
    {
        EXPECT_TRUE(factory->HasOutstandingRequest());
        EXPECT_TRUE(factory->WaitForAsyncUpdate());
        EXPECT_TRUE(IsAsyncFactoryCommandProcessorConnected()) << "the window calculated it after all";
    }
    peer::MassProperties made;
    // Objects other than B-reps add nothing, so a factory that makes none returns zero volume and
    // zero area, which the test's lower bound on the area catches.
    for (const CRefPtr<GeomObjectBase>& object : factory->GetCreatedObjects())
        if (const auto* brep = dynamic_cast<const BRep*>(object.Get()))
        {
            const peer::MassProperties properties = peer::Properties(peer::ShapeOf(*brep));
            made.volume += properties.volume;
            made.area += properties.area;
        }
    factory->Cancel();
    return made;
}

TEST_F(PointSetsInProcessorTest, TheSameVariableFilletAndSyncedBlendInTheChildAndInTheWindow)
{
    CRefPtr<BRep> box(peer::FromShape(BRepPrimAPI_MakeBox(10, 8, 6).Shape()));
    // The lower sheet ends at x = 5 and the upper one starts at x = 8, three units higher; the
    // blend bridges the edges whose middles are (5, 2, 0) and (8, 2, 3).
    CRefPtr<BRep> low(CreatePlane({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 5, 4));
    CRefPtr<BRep> high(CreatePlane({{8, 0, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 5, 4));
    for (GeomObjectBase* object : {box.Get(), low.Get(), high.Get()})
        m_Database->AddObject(object);
    const auto radiusPoints = [](GeometryFactoryBase& fillet)
    {
        fillet.SetDoubleInput(3, 1);
        // Each radius point takes three further inputs in the order list, radius, string, and each
        // one is addressed as the last input just created. The points sit a quarter and three
        // quarters up the box's vertical edge of length 6, with radii 2 and 3 against the plain
        // radius 1.
        for (const auto& [z, radius] : {std::pair{1.5, 2.0}, std::pair{4.5, 3.0}})
        {
            fillet.CreateInputType(FactoryInput_List);
            fillet.SetListInput(fillet.GetNumInputs() - 1, PointList({{0, 0, z}}));
            fillet.CreateInputType(FactoryInput_Double);
            fillet.SetDoubleInput(fillet.GetNumInputs() - 1, radius);
            fillet.CreateInputType(FactoryInput_String);
            fillet.SetInput(fillet.GetNumInputs() - 1, QorVariant(std::wstring()));
        }
    };
    const auto syncPair = [](GeometryFactoryBase& blend)
    {
        blend.SetInput(2, QorVariant(std::wstring(L"G1")));
        // The pair joins unlike places, y = 1 on the lower edge and y = 3 on the upper, so that it
        // skews the blend.
        blend.SetListInput(4, PointList({{5, 1, 0}, {8, 3, 3}}));
    };
    struct Case
    {
        const char* what;
        const wchar_t* factory;
        std::vector<GeomObjectBase*> objects;
        // `without` sets the same inputs as `set` except for the points, so a difference between
        // the two results comes from the points alone.
        std::function<void(GeometryFactoryBase&)> set, without;
    };
    const std::vector<Case> cases = {
        {"fillet", L"fillet", {EdgeNear(*box, {0, 0, 3})}, radiusPoints,
         [](GeometryFactoryBase& fillet) { fillet.SetDoubleInput(3, 1); }},
        {"blend", L"blend", {EdgeNear(*low, {5, 2, 0}), EdgeNear(*high, {8, 2, 3})}, syncPair,
         [](GeometryFactoryBase& blend) { blend.SetInput(2, QorVariant(std::wstring(L"G1"))); }},
    };
    for (const Case& c : cases)
    {
        const peer::MassProperties here = Calculated(c.factory, c.objects, c.set, false);
        const peer::MassProperties child = Calculated(c.factory, c.objects, c.set, true);
        const peer::MassProperties plain = Calculated(c.factory, c.objects, c.without, false);
        ASSERT_GT(here.area, 1) << c.what;
        // If the points changed nothing, a child that never received them would still agree with
        // the window.
        EXPECT_GT(std::abs(here.area - plain.area), 1e-3 * plain.area) << c.what << ": the points change it";
        // The floor of 1 keeps the tolerance from shrinking to nothing for an open sheet, whose
        // volume may be close to zero.
        EXPECT_NEAR(child.volume, here.volume, 1e-9 * std::max(1.0, here.volume)) << c.what;
        EXPECT_NEAR(child.area, here.area, 1e-9 * here.area) << c.what;
    }
}
} // namespace
