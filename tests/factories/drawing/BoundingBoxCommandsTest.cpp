// "boundingbox" and "boundingboxcenter" run from their scripts on the selected objects: the box is measured
// along the construction plane's axes, made as a solid, or as the rectangle of a flat box, or as its centre.

#include "DrawingFixture.h"

#include "database/GeometryDatabase.h"
#include "objects/BRep.h"
#include "objects/CurveConstructors.h"
#include "objects/PointObject.h"
#include "objects/Primitives.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "views/ConstructionPlanes.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include <cmath>

namespace
{
class BoundingBoxCommandsTest : public DrawingTest
{
protected:
    ~BoundingBoxCommandsTest() override { ResetCPlane(); }

    // Adds the objects to the document selected and runs the command; returns what it added.
    std::vector<GeomObjectBase*> Run(const wchar_t* command, const std::vector<GeomObjectBase*>& objects)
    {
        for (GeomObjectBase* object : objects)
        {
            m_Database->AddObject(object);
            object->SetSelected(true);
        }
        RunCommand(command);
        std::vector<GeomObjectBase*> added;
        for (GeomObjectBase* shown : ShownObjects())
            if (std::find(objects.begin(), objects.end(), shown) == objects.end())
                added.push_back(shown);
        return added;
    }
};

TEST_F(BoundingBoxCommandsTest, SolidBoxAlongTheConstructionPlaneWithUndoAndRedo)
{
    // A world unit cube seen from a construction plane turned 45 degrees about z: √2 × √2 × 1.
    const double h = std::sqrt(0.5);
    ASSERT_TRUE(SetCPlane({{0, 0, 0}, {h, h, 0}, {-h, h, 0}, {0, 0, 1}}, true, true));
    const std::vector<GeomObjectBase*> made = Run(L"BoundingBox", {CreateBox({}, 1, 1, 1)});
    ASSERT_EQ(1u, made.size());
    const auto* brep = dynamic_cast<const BRep*>(made.front());
    ASSERT_TRUE(brep);
    const TopoDS_Shape shape = ToOcctShape(*brep->GetIwBrep());
    EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid());
    GProp_GProps volume, area;
    BRepGProp::VolumeProperties(shape, volume);
    BRepGProp::SurfaceProperties(shape, area);
    EXPECT_NEAR(2, volume.Mass(), 1e-9);
    EXPECT_NEAR(2 * (2 + 2 * std::sqrt(2.0)), area.Mass(), 1e-9);
    BoundingBox box;
    ASSERT_TRUE(brep->GetBoundingBox(box));
    // Its corners in the world: the cube's corners pushed out half a unit along the turned axes.
    EXPECT_TRUE(Near(box.min, {-0.5, -0.5, 0}, 1e-9) && Near(box.max, {1.5, 1.5, 1}, 1e-9));

    Undo();
    EXPECT_EQ(1u, ShownObjects().size());
    Redo();
    EXPECT_EQ(2u, ShownObjects().size());
}

TEST_F(BoundingBoxCommandsTest, FlatObjectsGiveTheirRectangleAndALineGivesNothing)
{
    struct FlatCase
    {
        const char* what;
        Curve* curve;
        Point3 min, max;
    };
    const FlatCase cases[] = {
        {"in the plane", CreateCircleCurve({{1, 2, 0}, {0, 0, 1}}, 1, nullptr), {0, 1, 0}, {2, 3, 0}},
        {"across x", CreateRectangle({{4, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, 2, 3), {4, 0, 0}, {4, 2, 3}},
        {"across y", CreateRectangle({{0, 5, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, 2, 3), {0, 5, 0}, {2, 5, 3}},
    };
    for (const FlatCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<GeomObjectBase*> made = Run(L"BoundingBox", {c.curve});
        ASSERT_EQ(1u, made.size());
        const Curve* rectangle = CastToCurve(made.front());
        ASSERT_TRUE(rectangle && rectangle->IsClosed() && rectangle->IsPolyline());
        BoundingBox box;
        ASSERT_TRUE(rectangle->GetBoundingBox(box));
        EXPECT_TRUE(Near(box.min, c.min, 1e-9) && Near(box.max, c.max, 1e-9));
        for (const CRefPtr<GeomObjectBase>& each : std::list(m_Database->GetObjects()))
            m_Database->RemoveObject(each);
    }

    EXPECT_TRUE(Run(L"BoundingBox", {CreateLineCurve({0, 0, 0}, {5, 0, 0})}).empty());
    EXPECT_TRUE(CalculationFailedShown());
}

TEST_F(BoundingBoxCommandsTest, CentreOfTwoPointsIsHalfwayInAnyConstructionPlane)
{
    ASSERT_TRUE(SetCPlane({{1, 2, 3}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, true, true));
    const std::vector<GeomObjectBase*> made =
        Run(L"BoundingBoxCenter", {CreatePointObject({1, 1, 1}), CreatePointObject({3, 5, -1})});
    ASSERT_EQ(1u, made.size());
    const auto* centre = dynamic_cast<const PointObject*>(made.front());
    ASSERT_TRUE(centre);
    EXPECT_TRUE(Near(centre->GetPoint(), {2, 3, 0}, 1e-12));
}
} // namespace
