// The gem array launched from its script through the command manager: the spacing solved between the
// outlines along a path, a path too short for a second gem, the reference circle and the other objects,
// gems at points on and off a surface, and one undo.

#include "curvesfrom/CommandsHereFixture.h"
#include "editing/OcctPeer.h"

#include "database/GeometryDatabase.h"
#include "database/UndoManager.h"
#include "factories/arrays/ArrayGemFactory.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/PointObject.h"
#include "runtime/Units.h"

#include <BRepPrimAPI_MakeSphere.hxx>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using Points = std::vector<BasePoint3D<double>>;
const BaseParamPlane<double> c_World;

class ArrayGemTest : public CommandsHereTest
{
protected:
    // The gem (a unit circle and a point above its centre) selected, the command run and the targets
    // picked; the copied points in creation order.
    Points Run(const std::vector<GeomObjectBase*>& targets, double spacing, bool secondCircle = false)
    {
        GeomObjectBase* circle = CreateCircleCurve(c_World, 1, nullptr);
        GeomObjectBase* top = CreatePointObject({0, 0, 0.5});
        m_Gem = {circle, top};
        if (secondCircle)
            m_Gem.push_back(CreateCircleCurve(c_World, 0.5, nullptr));
        for (GeomObjectBase* object : m_Gem)
        {
            m_Database->AddObject(object);
            object->SetSelected(true);
        }
        for (GeomObjectBase* target : targets)
            m_Database->AddObject(target);
        Options()[L"ArrayGemSpacing"] = spacing;
        // The gem taken from the selection at once, the targets picked up to "Done".
        RunCommand(L"ArrayGem", {}, {ObjectPick{m_Gem}, ObjectPick{targets, L"done"}});
        EXPECT_TRUE(ScriptErrors().empty());
        Points points;
        for (const GeomObjectBase* object : Created(targets))
            if (const auto* point = dynamic_cast<const PointObject*>(object))
                points.push_back(point->GetPoint());
        return points;
    }

    // The document's objects other than the gem and the targets, in document order.
    std::vector<GeomObjectBase*> Created(const std::vector<GeomObjectBase*>& targets) const
    {
        std::vector<GeomObjectBase*> created;
        for (const CRefPtr<GeomObjectBase>& object : m_Database->GetObjects())
            if (std::count(m_Gem.begin(), m_Gem.end(), object.Get()) == 0 &&
                std::count(targets.begin(), targets.end(), object.Get()) == 0)
                created.push_back(object.Get());
        return created;
    }

    std::vector<GeomObjectBase*> m_Gem;
};

TEST_F(ArrayGemTest, OutlinesKeepTheSpacingAlongAStraightPath)
{
    struct Case
    {
        double spacing;
        double length;
        size_t gems;
    };
    // Touching outlines fill a path of ten exactly, the last gem at its end.
    for (const Case& c : {Case{0.2, 10, 5}, Case{0, 10, 6}, Case{0.2, 1.5, 1}})
    {
        Curve* path = CreateLineCurve(BasePoint3D<double>{0, 0, 0}, BasePoint3D<double>{c.length, 0, 0});
        // The copies are not selected; the command's own result is.
        const size_t before = m_Database->GetObjects().size();
        const Points tops = Run({path}, c.spacing);
        ASSERT_EQ(tops.size(), c.gems) << c.spacing << " on " << c.length;
        for (size_t i = 0; i < tops.size(); ++i)
        {
            // Without a surface the gems stand on the reference circle's normal.
            EXPECT_NEAR(tops[i].z, 0.5, 1e-9);
            EXPECT_NEAR(tops[i].y, 0, 1e-9);
            EXPECT_NEAR(tops[i].x, i * (2 + c.spacing), 10 * GetTolerance()) << c.spacing << " gem " << i;
        }
        Undo();
        EXPECT_EQ(m_Database->GetObjects().size(), before + 3) << "one undo takes every gem back";
        Clear();
    }
}

TEST_F(ArrayGemTest, OutlinesTiltedByTheSurfaceKeepTheSpacing)
{
    // A great circle of a sphere of radius 10 as the path: each gem stands on the sphere's normal, and the
    // nearest rim points of neighbouring outlines lie the spacing apart.
    BRep* sphere = peer::FromShape(BRepPrimAPI_MakeSphere(10).Shape());
    Curve* path = CreateArcCurve({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, 10, 0, 120, nullptr);
    const Points tops = Run({path, sphere}, 0.2);
    ASSERT_GE(tops.size(), 5u);
    std::vector<BaseParamPlane<double>> gems;
    for (const BasePoint3D<double>& top : tops)
    {
        // The point half a unit above each centre, along the normal.
        const BasePoint3D<double> centre = top / 1.05;
        EXPECT_NEAR(centre.Length(), 10, 1e-6);
        gems.emplace_back(centre, centre.Normalized());
    }
    auto rim = [](const BaseParamPlane<double>& gem, const BasePoint3D<double>& other)
    {
        const BasePoint3D<double> w = (other - gem.origin).Normalized().Cross(gem.zaxis);
        return gem.origin + gem.zaxis.Cross(w).Normalized();
    };
    for (size_t i = 1; i < gems.size(); ++i)
    {
        EXPECT_NEAR((rim(gems[i - 1], gems[i].origin) - rim(gems[i], gems[i - 1].origin)).Length(), 0.2,
                    10 * GetTolerance())
            << "gems " << i - 1 << " and " << i;
    }
}

TEST_F(ArrayGemTest, FirstCircleIsTheOutlineAndAnotherIsCopied)
{
    Curve* path = CreateLineCurve(BasePoint3D<double>{0, 0, 0}, BasePoint3D<double>{5, 0, 0});
    Run({path}, 0.5, true);
    size_t circles = 0;
    for (GeomObjectBase* object : Created({path}))
        circles += dynamic_cast<Curve*>(object) != nullptr;
    EXPECT_EQ(circles, 3u) << "the half-size circle with each of the gems at 0, 2.5 and 5";
}

TEST_F(ArrayGemTest, GemsAtPointsStandOnTheSurfaceNormal)
{
    BRep* sphere = peer::FromShape(BRepPrimAPI_MakeSphere(5).Shape());
    GeomObjectBase* above = CreatePointObject({0, 3, 4});
    GeomObjectBase* off = CreatePointObject({1, 1, 9});
    Points tops = Run({sphere, above, off}, -1);
    ASSERT_EQ(tops.size(), 2u) << "no spacing: points only";
    // Each gem stands at its point, its axis along the sphere's normal at the nearest place.
    EXPECT_LT((tops[0] - BasePoint3D<double>{0, 3.3, 4.4}).Length(), 1e-6);
    const BasePoint3D<double> n = BasePoint3D<double>{1, 1, 9}.Normalized();
    EXPECT_LT((tops[1] - (BasePoint3D<double>{1, 1, 9} + n * 0.5)).Length(), 1e-6);
}

TEST_F(ArrayGemTest, GemsAtPointsWithoutASurfaceKeepTheOutlinesNormal)
{
    Points tops = Run({CreatePointObject({4, 4, 4})}, 0.1);
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_LT((tops[0] - BasePoint3D<double>{4, 4, 4.5}).Length(), 1e-9);
}

TEST(ArrayGemIteratorFunc, NoCandidateIsNeverAFit)
{
    ArrayGemIteratorFunc measure(BaseParamPlane<double>(), 1, 1, 0.2, nullptr);
    EXPECT_EQ(measure.Evaluate({}, {}), std::numeric_limits<double>::max());
    EXPECT_FALSE(measure.IsFinished({}, {}));
}
} // namespace
