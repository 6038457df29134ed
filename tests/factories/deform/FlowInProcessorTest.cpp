// A flow calculated in a real command-processor child gives the same objects as the flow calculated in the
// window's process.

#include "CommandScriptHarness.h"
#include "DeformCommandTest.h"
#include "editing/OcctPeer.h"

#include "commands/AsyncFactoryCalculation.h"
#include "commands/CommandProcessor.h"
#include "commands/FactoryRegistry.h"
#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveSegment.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <BRepPrimAPI_MakeBox.hxx>

#include <numbers>

namespace
{
// The scope is a member, so it starts after the harness's base class is constructed and restores
// the links before that base is destroyed.
class FlowInProcessorTest : public CommandScriptTest
{
protected:
    ProcessorCalculationScope m_Processor;
};

struct FlowResults
{
    double volume = 0, area = 0;
    std::vector<BasePoint3D<double>> curvePoints;
};

// Volumes and areas are summed over all B-reps, while curve points are appended in creation order.
// Two runs can therefore be compared point by point only if they create their curves in the same
// order.
FlowResults MeasureFlowResults(const GeometryFactoryBase& factory)
{
    FlowResults made;
    for (const CRefPtr<GeomObjectBase>& object : factory.GetCreatedObjects())
        if (const auto* brep = dynamic_cast<const BRep*>(object.Get()))
        {
            const peer::MassProperties properties = peer::Properties(peer::ShapeOf(*brep));
            made.volume += properties.volume;
            made.area += properties.area;
        }
        else if (const auto* curve = dynamic_cast<const Curve*>(object.Get()))
            for (size_t s = 0; s < curve->GetSegmentCount(); ++s)
            {
                const CurveSegment* segment = curve->GetSegment(s);
                const IwExtent1d domain = segment->GetDomain();
                // Nine points per segment, both ends included: a curve of three segments gives 27.
                for (int k = 0; k <= 8; ++k)
                    made.curvePoints.push_back(
                        segment->EvaluatePoint(domain.min + domain.GetLength() * k / 8));
            }
    return made;
}

TEST_F(FlowInProcessorTest, TheSameFlowInTheChildAndInTheWindow)
{
    CRefPtr<GeomObjectBase> box(peer::FromShape(BRepPrimAPI_MakeBox(gp_Pnt(-1, -1, 0), 2, 2, 8).Shape()));
    const BasePoint3D<double> points[] = {{2, 0, 0}, {0, 2, 1}, {-2, 0, 4}, {1, -1, 7}};
    CRefPtr<GeomObjectBase> curve(CreatePolylineCurve(points, 4));
    CRefPtr<Curve> base(CreateLineCurve(BasePoint3D<double>{0, 0, -1}, BasePoint3D<double>{0, 0, 9}));
    // A quarter circle of radius 20/π has length 20/π · π/2 = 10, the same as the base line from z
    // = -1 to z = 9. The base also reaches one unit beyond the box, which spans z from 0 to 8.
    CRefPtr<Curve> target(CreateArcCurve({{30, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
                                         20 / std::numbers::pi, 0, 90, nullptr));
    for (GeomObjectBase* object : {box.Get(), curve.Get(), static_cast<GeomObjectBase*>(base.Get()),
                                   static_cast<GeomObjectBase*>(target.Get())})
        m_Database->AddObject(object);

    FlowResults results[2];
    // The flag doubles as the index: results[0] comes from the window, results[1] from the child.
    for (const bool inChild : {false, true})
    {
        CRefPtr<GeometryFactoryBase> flow(CreateFactory(L"flow", nullptr));
        ASSERT_TRUE(flow->MayCalculateInCommandProcessor());
        // Set before the inputs and the update, since it decides where Update calculates.
        flow->SetMayCalculateInCommandProcessor(inChild);
        CRefPtr<ObjectList> list(CreateObjectList());
        list->Add(box.Get());
        list->Add(curve.Get());
        flow->SetObjectListInput(0, list);
        flow->SetInput(1, QorVariant(base.Get()));
        flow->SetInput(2, QorVariant(target.Get()));
        flow->Update();
        if (inChild)
        {
            // An outstanding request shows that Update handed the work over; the objects may be
            // measured only after the wait.
            ASSERT_TRUE(flow->HasOutstandingRequest());
            ASSERT_TRUE(flow->WaitForAsyncUpdate());
            EXPECT_TRUE(IsAsyncFactoryCommandProcessorConnected()) << "the window calculated it after all";
        }
        // Only plain numbers are kept, so the comparison below needs neither factory.
        results[inChild] = MeasureFlowResults(*flow);
        flow->Cancel();
    }
    // Two empty results would agree perfectly, so the window's flow must first be shown to have
    // made a solid.
    EXPECT_GT(results[0].volume, 1);
    EXPECT_NEAR(results[1].volume, results[0].volume, 1e-9 * results[0].volume);
    EXPECT_NEAR(results[1].area, results[0].area, 1e-9 * results[0].area);
    // Equal sizes are asserted because the loop below indexes both vectors by the length of the
    // first.
    ASSERT_EQ(results[1].curvePoints.size(), results[0].curvePoints.size());
    ASSERT_FALSE(results[0].curvePoints.empty());
    for (size_t k = 0; k < results[0].curvePoints.size(); ++k)
        EXPECT_LT((results[1].curvePoints[k] - results[0].curvePoints[k]).Length(), 1e-9) << k;
}
} // namespace
