// DeformObject by object kind, and what it does when the kernel cannot deform: a tear in space cannot be
// approximated, so the original is kept and the failure is told instead of a B-rep or curve with a gap.

#include "editing/OcctPeer.h"

#include "factories/deform/DeformObject.h"
#include "factories/deform/SpaceDeformer.h"
#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/PointObject.h"
#include "objects/Primitives.h"

#include <gtest/gtest.h>

namespace
{
// Moves everything beyond x = 0.5 up by one: space torn along a plane.
class TearingDeformer : public IwSpaceDeformer
{
public:
    IwVector3d DeformPoint(const IwVector3d& p) override { return p.x > 0.5 ? p + IwVector3d(0, 0, 1) : p; }
};

// A shear without derivatives of its own: the kernel takes differences of the positions.
class ShearWithoutDerivatives : public IwSpaceDeformer
{
public:
    IwVector3d DeformPoint(const IwVector3d& p) override { return {p.x + 0.25 * p.z, p.y, p.z}; }
};

TEST(DeformObjectTest, ATearIsAFailureWithoutAResult)
{
    TearingDeformer tear;
    for (GeomObjectBase* made :
         {static_cast<GeomObjectBase*>(CreateBox({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1, 1, 1)),
          static_cast<GeomObjectBase*>(
              CreateLineCurve(BasePoint3D<double>{0, 0, 0}, BasePoint3D<double>{1, 1, 0}))})
    {
        CRefPtr<GeomObjectBase> object(made);
        CRefPtr<GeomObjectBase> result;
        EXPECT_EQ(DeformObject(object, &tear, result), DeformOutcome_Failed) << object->GetType();
        EXPECT_FALSE(result) << object->GetType();
    }
}

TEST(DeformObjectTest, KindsThatAreNotDeformedGiveNoResult)
{
    ShearWithoutDerivatives shear;
    CRefPtr<GeomObjectBase> line(CreateConstructionLine(BaseLine3D<double>{{0, 0, 0}, {1, 0, 0}}, false));
    CRefPtr<GeomObjectBase> result;
    EXPECT_EQ(DeformObject(line, &shear, result), DeformOutcome_NotDeformable);
    EXPECT_FALSE(result);
}

TEST(DeformObjectTest, ADeformerWithoutDerivativesStillDeformsSolids)
{
    ShearWithoutDerivatives shear;
    CRefPtr<GeomObjectBase> box(CreateBox({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 2, 3, 4));
    CRefPtr<GeomObjectBase> result;
    ASSERT_EQ(DeformObject(box, &shear, result), DeformOutcome_Deformed);
    const TopoDS_Shape shape = peer::ShapeOf(static_cast<const BRep&>(*result));
    EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid());
    // A shear keeps the volume.
    EXPECT_NEAR(peer::Properties(shape).volume, 24, 24 * 1e-6);
}
} // namespace
