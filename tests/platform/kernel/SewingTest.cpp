/*
 * Takes solids apart into faces that share nothing, converts them to B-reps, sews those and counts
 * the naked edges before and after. One test expects every edge to pair up, then converts the
 * result back to OCCT to check its validity, solid count and volume. The other lifts one face
 * beyond the sewing tolerance and expects just its surroundings to stay open.
 */
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwSew.h"
#include "platform/kernel/occt/OcctConvert.h"

#include "TestContext.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Every face of the shape copied on its own: no edge or vertex is shared.
TopoDS_Shape FaceByFace(const TopoDS_Shape& shape)
{
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    // Each face gets a copier of its own, since one copier run on the whole shape would keep the
    // edges shared between faces.
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
        builder.Add(compound, BRepBuilderAPI_Copy(f.Current()).Shape());
    return compound;
}

double Volume(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    // With no density given, the mass is the volume. It is signed, so a solid turned inside out
    // would not match its source either.
    return props.Mass();
}

TopoDS_Shape FilletedPiercedBox()
{
    // The cylinder runs from z = -1 to 11, past both ends of the box, so no cap lies in a face of
    // the box.
    const TopoDS_Shape pierced =
        BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(20, 20, 10).Shape(),
                        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 10, -1), gp::DZ()), 4, 12).Shape())
            .Shape();
    BRepFilletAPI_MakeFillet fillet(pierced);
    for (TopExp_Explorer e(pierced, TopAbs_EDGE); e.More(); e.Next())
        fillet.Add(1.0, TopoDS::Edge(e.Current()));
    return fillet.Shape();
}

} // namespace

TEST(Sewing, SolidsWrittenFaceByFaceSewIntoOneValidSolid)
{
    for (const TopoDS_Shape& solid : {BRepPrimAPI_MakeBox(10, 10, 10).Shape(), FilletedPiercedBox()})
    {
        std::unique_ptr<IwBrep> brep(FromOcctShape(Context(), FaceByFace(solid), 0.001));
        ASSERT_NE(brep, nullptr);
        long before = 0, after = 0;
        ASSERT_EQ(IwSew(1e-4).DoSewing(*brep, before, after), IW_SUCCESS);
        // Shows that the faces really arrived unjoined; otherwise zero naked edges afterwards
        // would prove nothing.
        EXPECT_GT(before, 0);
        EXPECT_EQ(after, 0);
        EXPECT_TRUE(brep->IsManifoldSolid());

        const TopoDS_Shape sewn = ToOcctShape(*brep);
        ASSERT_FALSE(sewn.IsNull());
        EXPECT_TRUE(BRepCheck_Analyzer(sewn).IsValid());
        int solids = 0;
        for (TopExp_Explorer s(sewn, TopAbs_SOLID); s.More(); s.Next())
            ++solids;
        EXPECT_EQ(solids, 1);
        EXPECT_NEAR(Volume(sewn), Volume(solid), 1e-6 * Volume(solid));
    }
}

TEST(Sewing, AGapWiderThanTheToleranceLeavesNakedEdges)
{
    // The top face lifted by 0.01 against a tolerance of 0.001.
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (TopExp_Explorer f(FaceByFace(box), TopAbs_FACE); f.More(); f.Next())
    {
        gp_Trsf lift;
        GProp_GProps props;
        BRepGProp::SurfaceProperties(f.Current(), props);
        // The face centres lie at z = 0, 5 and 10, so only the top passes; the others keep the
        // identity transform.
        if (props.CentreOfMass().Z() > 9.9)
            lift.SetTranslation(gp_Vec(0, 0, 0.01));
        builder.Add(compound, f.Current().Moved(TopLoc_Location(lift)));
    }
    std::unique_ptr<IwBrep> brep(FromOcctShape(Context(), compound, 0.001));
    long before = 0, after = 0;
    // Edges left open are reported through the counts, not as a failed status.
    ASSERT_EQ(IwSew(0.001).DoSewing(*brep, before, after), IW_SUCCESS);
    // Six faces with four edges each. The bottom and vertical edges pair up, which takes 16 away
    // and leaves 8.
    EXPECT_EQ(before, 24);
    EXPECT_EQ(after, 8); // the four edges around the top, on both sides of the gap
    EXPECT_EQ(IwCountLaminaEdges(*brep), 8);
    EXPECT_FALSE(brep->IsManifoldSolid());
}
