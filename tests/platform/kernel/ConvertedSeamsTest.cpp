// A seam converted to OCCT says whether the surface runs on smoothly across it: OCCT's algorithms (its fillet
// first) take a seam recorded smooth for smooth, and sample the surface on both sides of every other one.

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"

#include "TestContext.h"

#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The continuity of every seam of the shape's faces; none when it has no seam.
std::vector<GeomAbs_Shape> SeamContinuities(const TopoDS_Shape& shape)
{
    std::vector<GeomAbs_Shape> seams;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
    {
        const TopoDS_Face& face = TopoDS::Face(f.Current());
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
        {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            if (e.Current().Orientation() == TopAbs_FORWARD && BRep_Tool::IsClosed(edge, face) &&
                !BRep_Tool::Degenerated(edge))
                seams.push_back(BRep_Tool::Continuity(edge, face, face));
        }
    }
    return seams;
}
} // namespace

TEST(ConvertedSeams, SeamsOfElementarySurfacesAreSmoothAndOthersAreLeftToBeSampled)
{
    struct Case
    {
        const char* what;
        TopoDS_Shape shape;
        GeomAbs_Shape seam;
    };
    const std::vector<Case> cases = {
        {"cylinder", BRepPrimAPI_MakeCylinder(3, 5).Shape(), GeomAbs_CN},
        {"cone", BRepPrimAPI_MakeCone(3, 1, 5).Shape(), GeomAbs_CN},
        {"sphere", BRepPrimAPI_MakeSphere(2).Shape(), GeomAbs_CN},
        {"torus", BRepPrimAPI_MakeTorus(4, 1).Shape(), GeomAbs_CN},
        // A closed B-spline surface may turn sharply at its seam: nothing is claimed for it.
        {"cylinder as B-splines", BRepBuilderAPI_NurbsConvert(BRepPrimAPI_MakeCylinder(3, 5).Shape()).Shape(),
         GeomAbs_C0},
    };
    for (const Case& c : cases)
    {
        const std::unique_ptr<IwBrep> brep(FromOcctShape(Context(), c.shape, 1e-6));
        ASSERT_TRUE(brep) << c.what;
        const std::vector<GeomAbs_Shape> seams = SeamContinuities(ToOcctShape(*brep));
        ASSERT_FALSE(seams.empty()) << c.what;
        for (const GeomAbs_Shape seam : seams)
            EXPECT_EQ(seam, c.seam) << c.what;
    }
}
