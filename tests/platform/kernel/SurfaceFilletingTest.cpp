// Rounding and bevelling between two separate surfaces: the planes z = 0 and x = 0 cross along the y axis;
// the hints choose the quadrant, and the round or bevel lies in it.

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwSurfaceFilleting.h"
#include "platform/kernel/occt/OcctConvert.h"

#include "TestContext.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The bounds are in the plane's own u and v, so which world axes they limit depends on the plane's
// frame.
std::unique_ptr<IwBrep> Face(const gp_Pln& plane, double u0, double u1, double v0, double v1)
{
    return std::unique_ptr<IwBrep>(FromOcctShape(Context(), BRepBuilderAPI_MakeFace(plane, u0, u1, v0, v1).Face(), 1e-6));
}

// Gives null unless there is exactly one face. Fillet dereferences the answer directly, so both
// breps in Planes must hold a single face.
IwFace* OnlyFace(const IwBrep& brep)
{
    IwTArray<IwFace*> faces;
    brep.GetFaces(faces);
    return faces.GetSize() == 1 ? faces[0] : nullptr;
}

struct Planes
{
    // z = 0 over x, y in [−5, 5] × [0, 4]; x = 0 over z, y alike (the plane's own u, v are y and z there).
    std::unique_ptr<IwBrep> floor = Face(gp_Pln(gp::XOY()), -5, 5, 0, 4);
    // The normal is x and u runs along y, which leaves v along z. The bounds therefore stand in
    // the opposite order to the floor's.
    std::unique_ptr<IwBrep> wall = Face(gp_Pln(gp_Ax3(gp::Origin(), gp::DX(), gp::DY())), 0, 4, -5, 5);
};

// The hints go with the faces in order, floor first. In these tests d = 0 makes a round with
// sizes[0] as radius, and d = 2 a bevel with one distance for each face.
IwStatus Fillet(const Planes& planes, const IwPoint3d& hint1, const IwPoint3d& hint2, std::vector<double> sizes,
                unsigned long d, std::unique_ptr<IwBrep>& result)
{
    IwBrep* made = nullptr;
    const IwStatus status = IwInterface().SurfaceFilleting(Context(), *OnlyFace(*planes.floor), *OnlyFace(*planes.wall),
                                                           hint1, hint2, {}, sizes, 0, 0, 1e-6, 1.0, 2, d, made);
    // Done whatever the status, so an earlier result is released and a refused call leaves result
    // empty when nothing was made.
    result.reset(made);
    return status;
}
} // namespace

TEST(SurfaceFilleting, TheRoundLiesInTheQuadrantOfTheHints)
{
    struct Case
    {
        IwPoint3d hint1, hint2;
        // A round of radius 1 touching both planes has its axis 1 away from each, so the signs of
        // x and z follow the hints: x = -3 on the floor and z = 3 on the wall give (-1, 1).
        double x, z; // the round's axis
    };
    for (const Case& c : std::vector<Case>{{{3, 2, 0}, {0, 2, 3}, 1, 1}, {{-3, 2, 0}, {0, 2, 3}, -1, 1},
                                          {{-3, 2, 0}, {0, 2, -3}, -1, -1}})
    {
        Planes planes;
        std::unique_ptr<IwBrep> result;
        ASSERT_EQ(Fillet(planes, c.hint1, c.hint2, {1}, 0, result), IW_SUCCESS);
        const TopoDS_Shape shape = ToOcctShape(*result);
        EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid());
        int faces = 0, rounds = 0;
        // The count is raised in the loop header, so the planar faces skipped by continue are
        // counted too: two trimmed planes and one round make 3.
        for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next(), ++faces)
        {
            const BRepAdaptor_Surface surface(TopoDS::Face(f.Current()));
            if (surface.GetType() != GeomAbs_Cylinder)
                continue;
            ++rounds;
            const gp_Cylinder cylinder = surface.Cylinder();
            EXPECT_NEAR(cylinder.Radius(), 1, 1e-9);
            EXPECT_NEAR(cylinder.Axis().Location().X(), c.x, 1e-9);
            EXPECT_NEAR(cylinder.Axis().Location().Z(), c.z, 1e-9);
        }
        EXPECT_EQ(faces, 3);
        EXPECT_EQ(rounds, 1);
    }
}

TEST(SurfaceFilleting, ChamferDistancesAndWhatCannotBeDone)
{
    Planes planes;
    std::unique_ptr<IwBrep> result;
    // 1 along the floor, 2 up the wall.
    ASSERT_EQ(Fillet(planes, {3, 2, 0}, {0, 2, 3}, {1, 2}, 2, result), IW_SUCCESS);
    const TopoDS_Shape shape = ToOcctShape(*result);
    EXPECT_TRUE(BRepCheck_Analyzer(shape).IsValid());
    bool found = false;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
    {
        const BRepAdaptor_Surface surface(TopoDS::Face(f.Current()));
        // Plane() needs a planar face, which a bevel between two planes is as well. The bevel from
        // x = 1 to z = 2 has a normal along (2, 0, 1), about (0.89, 0, 0.45), so both parts exceed
        // 0.1, while the floor has no x part and the wall no z part.
        const gp_Dir n = surface.Plane().Axis().Direction();
        if (std::abs(n.X()) < 0.1 || std::abs(n.Z()) < 0.1)
            continue; // the floor or the wall
        found = true;
        // Each corner of the bevel must lie on one of its two long edges: x = 1 on the floor or z
        // = 2 on the wall.
        for (TopExp_Explorer v(f.Current(), TopAbs_VERTEX); v.More(); v.Next())
        {
            const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(v.Current()));
            EXPECT_TRUE((std::abs(p.X() - 1) < 1e-9 && std::abs(p.Z()) < 1e-9) ||
                        (std::abs(p.X()) < 1e-9 && std::abs(p.Z() - 2) < 1e-9));
        }
    }
    // Without this the loop would pass even if no bevel had been made.
    EXPECT_TRUE(found);

    // Blend sections, and surfaces that do not cross, make nothing.
    EXPECT_EQ(Fillet(planes, {3, 2, 0}, {0, 2, 3}, {1}, 4, result), IW_ERR_GENERAL);
    Planes apart;
    // The wall becomes a plane at z = 10, parallel to the floor, so there is no crossing line to
    // round.
    apart.wall = Face(gp_Pln(gp_Ax3(gp_Pnt(0, 0, 10), gp::DZ(), gp::DX())), -5, 5, 0, 4);
    EXPECT_EQ(Fillet(apart, {3, 2, 0}, {0, 2, 10}, {1}, 0, result), IW_ERR_GENERAL);
    EXPECT_FALSE(result);
}
