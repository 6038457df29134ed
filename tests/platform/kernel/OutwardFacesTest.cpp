/*
 * Builds solids bounded by planes, cylinders, cones and a sphere, and checks two kernel calls on
 * them. OcctFacesLookOutwards must say yes only for solids whose faces all look out, so most
 * shapes are tried both as built and reversed. The faces of each consistent solid then go through
 * OcctShellsOfFaces, whose result must enclose a positive volume even when the solid was inside
 * out.
 */
#include "platform/kernel/occt/OcctOutwardFaces.h"
#include "platform/kernel/occt/OcctShells.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Boolean operations may wrap their result in a compound, so the solid is searched for rather than
// cast. A shape without one gives a null solid, which the test asserts against before use.
TopoDS_Solid FirstSolid(const TopoDS_Shape& shape)
{
    TopExp_Explorer s(shape, TopAbs_SOLID);
    return s.More() ? TopoDS::Solid(s.Current()) : TopoDS_Solid();
}

// A box whose left-handed planes (a mirror image) still face out of it.
TopoDS_Solid Mirrored(const TopoDS_Shape& shape)
{
    gp_Trsf mirror;
    // The mirror plane passes through the origin with X as its normal, so a box over x 0 to 4
    // lands on -4 to 0.
    mirror.SetMirror(gp_Ax2(gp_Pnt(0, 0, 0), gp::DX()));
    return FirstSolid(BRepBuilderAPI_Transform(shape, mirror, true).Shape());
}

// The box with its top face turned over: its faces no longer agree on a side.
TopoDS_Solid OneFaceTurned(const TopoDS_Shape& box)
{
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    bool first = true;
    // The face the explorer meets first is the one reversed; the others keep the orientation they
    // have in the box.
    for (TopExp_Explorer f(box, TopAbs_FACE); f.More(); f.Next(), first = false)
        builder.Add(shell, first ? f.Current().Reversed() : f.Current());
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, shell);
    return solid;
}

// The volume is signed by the faces' orientation: the 4 x 3 x 2 box gives 24, and the same box
// reversed gives -24.
double Volume(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}
} // namespace

// Faces looking out of a solid are told only where that is shown; the shells made of any solid's faces, as
// they are oriented there, hold material inside either way.
TEST(OutwardFaces, ToldOnlyWhereShownAndShellsOfFacesAlwaysFaceOut)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(4, 3, 2).Shape();
    // The cylinder runs from z = -1 to 3, past both sides of the box (z 0 to 2), so the hole goes
    // right through.
    const TopoDS_Shape holed =
        BRepAlgoAPI_Cut(box, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(2, 1.5, -1), gp::DZ()), 0.5, 4).Shape()).Shape();
    const TopoDS_Shape bossed =
        BRepAlgoAPI_Fuse(box, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(2, 1.5, 1), gp::DZ()), 1, 3).Shape()).Shape();
    const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(2).Shape();
    // No planar face: only its cylinder face can show the way out.
    const TopoDS_Shape tube = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -1), gp::DZ()), 1, 2).Shape();
    // Each cone's base disc coincides with an end of the tube, so fusing removes both discs and
    // leaves no plane.
    const TopoDS_Shape below = BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 0, -1), -gp::DZ()), 1, 0, 1).Shape();
    const TopoDS_Shape above = BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 0, 1), gp::DZ()), 1, 0, 1).Shape();
    const TopoDS_Shape pencil = BRepAlgoAPI_Fuse(BRepAlgoAPI_Fuse(tube, below).Shape(), above).Shape();
    for (TopExp_Explorer f(pencil, TopAbs_FACE); f.More(); f.Next())
        ASSERT_NE(GeomAbs_Plane, BRepAdaptor_Surface(TopoDS::Face(f.Current())).GetType());
    struct Case
    {
        std::string name;
        TopoDS_Solid solid;
        bool told;
    } cases[] = {
        {"box", FirstSolid(box), true},
        {"box inside out", TopoDS::Solid(FirstSolid(box).Reversed()), false},
        {"mirrored box", Mirrored(box), true},
        {"mirrored box inside out", TopoDS::Solid(Mirrored(box).Reversed()), false},
        {"box with a hole", FirstSolid(holed), true},
        {"box with a hole inside out", TopoDS::Solid(FirstSolid(holed).Reversed()), false},
        {"box with a boss", FirstSolid(bossed), true},
        {"box with one face turned", OneFaceTurned(box), false},
        {"sphere", FirstSolid(sphere), true},
        {"sphere inside out", TopoDS::Solid(FirstSolid(sphere).Reversed()), false},
        {"cylinder between cones", FirstSolid(pencil), true},
        {"cylinder between cones inside out", TopoDS::Solid(FirstSolid(pencil).Reversed()), false},
    };
    for (const Case& c : cases)
    {
        ASSERT_FALSE(c.solid.IsNull()) << c.name;
        EXPECT_EQ(c.told, OcctFacesLookOutwards(c.solid)) << c.name;
        if (c.name == "box with one face turned")
            continue;
        std::vector<TopoDS_Face> faces;
        // The explorer combines the solid's orientation with each face's own, so a reversed solid
        // hands over reversed faces.
        for (TopExp_Explorer f(c.solid, TopAbs_FACE); f.More(); f.Next())
            faces.push_back(TopoDS::Face(f.Current()));
        EXPECT_GT(Volume(OcctShellsOfFaces(faces)), 0) << c.name;
    }
}
