// A capped loft calculated in a real command-processor child is the same solid as the loft calculated in
// the window.

#include "CommandsFixture.h"

#include "commands/AsyncFactoryCalculation.h"
#include "commands/CommandProcessor.h"
#include "commands/FactoryRegistry.h"
#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "runtime/Thread.h"
#include "script/Variant.h"

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

namespace
{
class SurfaceCommandsInChildTest : public CommandsTest
{
protected:
    SurfaceCommandsInChildTest()
    {
        InitMainThread();
        InstallAsyncFactoryCalculation();
        SetCommandProcessorPath(QStringLiteral(QOR_PROCESSOR_TEST_CHILD).toStdWString());
    }
    ~SurfaceCommandsInChildTest() override
    {
        ShutdownAsyncFactoryCalculation();
        SetCommandProcessorPath(L"");
    }

    // The factory over curves of the document, as a command makes it.
    CRefPtr<GeometryFactoryBase> Factory(const wchar_t* name, const std::vector<CRefPtr<Curve>>& curves, bool inChild)
    {
        CRefPtr<GeometryFactoryBase> factory(CreateFactory(name, nullptr));
        factory->SetMayCalculateInCommandProcessor(inChild);
        CRefPtr<ObjectList> list(CreateObjectList());
        for (const CRefPtr<Curve>& curve : curves)
            list->Add(curve.Get());
        factory->SetObjectListInput(0, list);
        return factory;
    }
};

// Area and volume of the one B-rep the factory made.
std::pair<double, double> Measures(GeometryFactoryBase& factory)
{
    EXPECT_EQ(1u, factory.GetCreatedObjects().size());
    const auto* brep = factory.GetCreatedObjects().empty()
                           ? nullptr
                           : dynamic_cast<const BRep*>(factory.GetCreatedObjects()[0].Get());
    if (!brep)
        return {};
    GProp_GProps area, volume;
    const TopoDS_Shape shape = ToOcctShape(*brep->GetIwBrep());
    BRepGProp::SurfaceProperties(shape, area, 1e-11);
    BRepGProp::VolumeProperties(shape, volume, 1e-11);
    return {area.Mass(), volume.Mass()};
}

TEST_F(SurfaceCommandsInChildTest, ALoftInTheChildEqualsTheLoftInTheWindow)
{
    std::vector<CRefPtr<Curve>> sections;
    for (int i = 0; i < 4; ++i)
    {
        sections.emplace_back(CreateCircleCurve({{0.2 * i, 0, 1.5 * i}, {0, 0, 1}}, 1 + 0.4 * (i % 2), nullptr));
        m_Database->AddObject(sections.back());
    }
    std::pair<double, double> results[2];
    for (bool inChild : {false, true})
    {
        CRefPtr<GeometryFactoryBase> loft = Factory(L"loft", sections, inChild);
        loft->SetBoolInput(3, true);
        loft->Update();
        if (inChild)
        {
            ASSERT_TRUE(loft->HasOutstandingRequest());
            ASSERT_TRUE(loft->WaitForAsyncUpdate());
            EXPECT_TRUE(IsAsyncFactoryCommandProcessorConnected());
        }
        results[inChild] = Measures(*loft);
        loft->Cancel();
    }
    EXPECT_GT(results[0].second, 1);
    EXPECT_NEAR(results[0].first, results[1].first, 1e-9 * results[0].first);
    EXPECT_NEAR(results[0].second, results[1].second, 1e-9 * results[0].second);
}
} // namespace
