#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepCheck.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/occt/OcctConvert.h"

#include "TestContext.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax3.hxx>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// A quadratic sheet over [0, 2] x [0, 1] whose profile in x and z passes the knot u = 1 with the given
// multiplicity: twice makes a right-angled crease there, once a smooth bend.
Handle(Geom_Surface) BentSheet(int knotMultiplicity)
{
    const std::vector<gp_Pnt> profile = knotMultiplicity == 2
                                            ? std::vector<gp_Pnt>{{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1, 0, 0.5}, {1, 0, 1}}
                                            : std::vector<gp_Pnt>{{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0.5}, {1, 0, 1}};
    TColgp_Array2OfPnt poles(1, static_cast<int>(profile.size()), 1, 2);
    for (int i = 1; i <= poles.ColLength(); ++i)
        for (int j = 1; j <= 2; ++j)
            poles(i, j) = profile[static_cast<size_t>(i - 1)].Translated({0, j - 1.0, 0});
    TColStd_Array1OfReal uKnots(1, 3), vKnots(1, 2);
    TColStd_Array1OfInteger uMults(1, 3), vMults(1, 2);
    uKnots(1) = 0, uKnots(2) = 1, uKnots(3) = 2;
    uMults(1) = 3, uMults(2) = knotMultiplicity, uMults(3) = 3;
    vKnots(1) = 0, vKnots(2) = 1;
    vMults(1) = 2, vMults(2) = 2;
    return new Geom_BSplineSurface(poles, uKnots, vKnots, uMults, vMults, 2, 1);
}

size_t FaceCount(const IwBrep& brep)
{
    IwTArray<IwFace*> faces;
    brep.GetFaces(faces);
    return faces.GetSize();
}
} // namespace

// Faces split only where their surfaces lose tangent continuity; a face that cannot is left as it was,
// and a split B-rep still passes OCCT's checker.
TEST(FaceSubdivision, FacesSplitAtCreasesOnly)
{
    struct Case
    {
        const char* name;
        Handle(Geom_Surface) surface;
        double uMax;
        IwStatus status;
        size_t faces;
    };
    const Case cases[] = {
        {"crease at a double knot", BentSheet(2), 2, IW_SUCCESS, 2},
        {"smooth bend at a single knot", BentSheet(1), 2, IW_EMPTY_RESULT, 1},
        {"cylinder", new Geom_CylindricalSurface(gp_Ax3(), 1), M_PI, IW_EMPTY_RESULT, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TopoDS_Face face = BRepBuilderAPI_MakeFace(c.surface, 0, c.uMax, 0, 1, Precision::Confusion());
        std::unique_ptr<IwBrep> brep(FromOcctShape(Context(), face, 0.001));
        ASSERT_TRUE(brep);
        IwTArray<IwFace*> faces;
        brep->GetFaces(faces);
        EXPECT_EQ(brep->SubdivideFacesAtDiscontinuities(faces, 2), c.status);
        EXPECT_EQ(FaceCount(*brep), c.faces);
        std::string problem;
        EXPECT_EQ(CheckTopology(*brep, problem), IW_SUCCESS) << problem;
    }
}
