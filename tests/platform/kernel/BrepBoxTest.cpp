#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwTopology.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctFaceBound.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include "SharedModels.h"
#include "TestContext.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBndLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Expects the B-rep's tight box to be exactly the box OCCT finds walking the whole converted shape, grown to
// hold the vertices.
void ExpectOcctsOptimalBox(const std::string& name, const TopoDS_Shape& shape)
{
    std::unique_ptr<IwBrep> brep(FromOcctShape(Context(), shape, 0.001));
    ASSERT_NE(brep, nullptr) << name;
    Bnd_Box reference;
    BRepBndLib::AddOptimal(CachedOcctShape(*brep)->shape, reference, false, false);
    IwTArray<IwVertex*> vertices;
    brep->GetVertices(vertices);
    for (const IwVertex* vertex : vertices)
        reference.Add(gp_Pnt(vertex->GetPoint().x, vertex->GetPoint().y, vertex->GetPoint().z));
    IwExtent3d expected, box;
    ASSERT_EQ(ExtentFromOcctBox(reference, expected), IW_SUCCESS) << name;
    ASSERT_EQ(brep->CalcBoundingBox(box), IW_SUCCESS) << name;
    EXPECT_EQ(box.min.x, expected.min.x) << name;
    EXPECT_EQ(box.min.y, expected.min.y) << name;
    EXPECT_EQ(box.min.z, expected.min.z) << name;
    EXPECT_EQ(box.max.x, expected.max.x) << name;
    EXPECT_EQ(box.max.y, expected.max.y) << name;
    EXPECT_EQ(box.max.z, expected.max.z) << name;
}

// A plate through which runs a hole bounded by a closed B-spline, with a vertex of its own above and one below:
// the plate's top and bottom faces have straight edges on the box's sides and the hole's B-spline edges well
// inside.
TopoDS_Shape PlateWithSplineHole()
{
    TColgp_Array1OfPnt points(1, 7);
    for (int i = 0; i < 7; ++i)
    {
        const double angle = 2 * M_PI * i / 7;
        const double radius = 2 + 0.4 * (i % 2);
        points(i + 1) = gp_Pnt(5 + radius * std::cos(angle), 5 + radius * std::sin(angle), 0);
    }
    const Handle(TColgp_HArray1OfPnt) through = new TColgp_HArray1OfPnt(points);
    GeomAPI_Interpolate interpolate(through, true, 1e-9);
    interpolate.Perform();
    const TopoDS_Wire hole = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(interpolate.Curve()).Edge()).Wire();
    BRepBuilderAPI_MakePolygon outline(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 10, 0), gp_Pnt(0, 10, 0), true);
    BRepBuilderAPI_MakeFace face(outline.Wire(), true);
    face.Add(TopoDS::Wire(hole.Reversed()));
    TopoDS_Compound plate;
    BRep_Builder builder;
    builder.MakeCompound(plate);
    builder.Add(plate, BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, 0, 2)).Shape());
    builder.Add(plate, BRepBuilderAPI_MakeVertex(gp_Pnt(5, 5, -1)).Vertex());
    builder.Add(plate, BRepBuilderAPI_MakeVertex(gp_Pnt(5, 5, 3)).Vertex());
    return plate;
}
} // namespace

// A B-rep's tight box, searched face by face on several threads and leaving out edges that lie inside what
// is known, is exactly the box OCCT finds walking the whole shape, grown to hold the vertices: on the shared
// models, and on a face whose B-spline edge, though inside, widens the face's box on every side by its
// search's margin.
TEST(BrepBox, TheTightBoxIsExactlyOcctsOptimalBox)
{
    ExpectOcctsOptimalBox("plate with a spline hole", PlateWithSplineHole());
    const std::filesystem::path folder = SharedModelsFolder();
    if (folder.empty())
        GTEST_SKIP() << "no shared models";
    for (const auto& [name, shape] : ReadSharedModels(folder))
        ExpectOcctsOptimalBox(name, shape);
}

// Faces are left out of the tight box's search where their bound says they lie inside what is known: the
// bound never says so of a box that one of the face's own extremes reaches out of, however far inside the
// face's control points the side is moved, on every face of the models (trimmed B-spline faces among them)
// and of tilted solids whose curved faces reach out between their vertices (a cone's apex on a degenerate
// edge among them).
TEST(BrepBox, NoFaceIsBoundInsideABoxItsTightBoxReachesOutOf)
{
    std::vector<std::pair<std::string, TopoDS_Shape>> shapes = {
        {"tilted cylinder", BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp_Dir(1, 2, 3)), 1.5, 4).Shape()},
        {"tilted cone", BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(1, 0, 2), gp_Dir(0, 1, 1)), 3, 0, 2).Shape()},
        {"half cone", BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 1, 0)), 3, 1, 2, M_PI).Shape()},
        {"plate with a spline hole", PlateWithSplineHole()},
    };
    const std::filesystem::path folder = SharedModelsFolder();
    if (!folder.empty())
        for (const auto& model : ReadSharedModels(folder))
            shapes.push_back(model);
    int bounded = 0;
    for (const auto& [name, shape] : shapes)
        for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
        {
            const TopoDS_Face& face = TopoDS::Face(f.Current());
            const OcctFaceBound bound(face);
            if (!bound.Holds() || bound.Box().IsVoid())
                continue;
            ++bounded;
            Bnd_Box tight;
            BRepBndLib::AddOptimal(face, tight, false, false);
            double extent[6];
            tight.Get(extent[0], extent[1], extent[2], extent[3], extent[4], extent[5]);
            const double size = std::sqrt(tight.SquareExtent());
            for (int side = 0; side < 6; ++side)
                for (const double inward : {1e-6, 1e-3})
                {
                    double moved[6];
                    std::copy(extent, extent + 6, moved);
                    moved[side] += (side < 3 ? 1 : -1) * inward * size;
                    Bnd_Box box;
                    box.Update(moved[0], moved[1], moved[2], moved[3], moved[4], moved[5]);
                    EXPECT_FALSE(bound.Inside(box)) << name << " side " << side << " moved " << inward;
                }
        }
    EXPECT_GT(bounded, 0);
}

// The edge box, found without converting the B-rep, holds the tight box wherever it is given: on solids
// bounded by planes, cylinders and cones (the shared models' among them), only the edges' tolerance and the
// search's margin wider. A face on another kind of surface (a sphere's, a torus's) has extremes away from its
// edges, and no edge box is given.
TEST(BrepBox, TheEdgeBoxHoldsTheTightBoxAndIsGivenOnlyWhereEdgesBoundTheFaces)
{
    std::vector<std::pair<std::string, TopoDS_Shape>> shapes = {
        {"box", BRepPrimAPI_MakeBox(gp_Pnt(-1, 2, 3), 105, 55, 2).Shape()},
        {"cylinder", BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp_Dir(1, 1, 1)), 1.5, 4).Shape()},
        {"half cone", BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 1, 0)), 3, 1, 2, M_PI).Shape()},
        {"sphere", BRepPrimAPI_MakeSphere(2).Shape()},
        {"torus", BRepPrimAPI_MakeTorus(3, 1).Shape()},
    };
    const std::filesystem::path folder = SharedModelsFolder();
    if (!folder.empty())
        for (const auto& model : ReadSharedModels(folder))
            shapes.push_back(model);
    int given = 0;
    for (const auto& [name, shape] : shapes)
    {
        std::unique_ptr<IwBrep> brep(FromOcctShape(Context(), shape, 0.001));
        ASSERT_NE(brep, nullptr) << name;
        bool edgesBound = true;
        for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
        {
            const GeomAbs_SurfaceType type = BRepAdaptor_Surface(TopoDS::Face(f.Current())).GetType();
            edgesBound = edgesBound && (type == GeomAbs_Plane || type == GeomAbs_Cylinder || type == GeomAbs_Cone);
        }
        IwExtent3d edges, tight;
        const bool found = brep->CalcEdgeBoundingBox(edges) == IW_SUCCESS;
        EXPECT_EQ(found, edgesBound) << name;
        if (!found)
            continue;
        ++given;
        ASSERT_EQ(brep->CalcBoundingBox(tight), IW_SUCCESS) << name;
        double widest = 0;
        IwTArray<IwEdge*> all;
        brep->GetEdges(all);
        for (const IwEdge* edge : all)
            widest = std::max(widest, edge->GetTolerance());
        const double slack = widest + 1e-6;
        for (double IwPoint3d::*axis : {&IwPoint3d::x, &IwPoint3d::y, &IwPoint3d::z})
        {
            EXPECT_LE(edges.min.*axis, tight.min.*axis) << name;
            EXPECT_GE(edges.max.*axis, tight.max.*axis) << name;
            EXPECT_GE(edges.min.*axis, tight.min.*axis - slack) << name;
            EXPECT_LE(edges.max.*axis, tight.max.*axis + slack) << name;
        }
    }
    EXPECT_GE(given, 3);
}

// The loose box comes from the B-rep's own records (each face's surface over its trims' parameter
// rectangle) without converting the B-rep: it holds the tight box, and it is no wider than the box of the
// converted shape's faces (OCCT's loose box) beyond the tolerances, so that a size-relative tolerance
// decided from it is decided as from that one.
TEST(BrepBox, TheLooseBoxFromTheRecordsHoldsTheTightBoxAndIsTheConvertedOnesSize)
{
    std::vector<std::pair<std::string, TopoDS_Shape>> shapes = {
        {"box", BRepPrimAPI_MakeBox(gp_Pnt(-1, 2, 3), 105, 55, 2).Shape()},
        {"cylinder", BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp_Dir(1, 1, 1)), 1.5, 4).Shape()},
        {"half cone", BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 1, 0)), 3, 1, 2, M_PI).Shape()},
        {"sphere", BRepPrimAPI_MakeSphere(gp_Pnt(1, -2, 0.5), 2).Shape()},
        {"quarter torus", BRepPrimAPI_MakeTorus(gp_Ax2(), 3, 1, M_PI / 2).Shape()},
    };
    const std::filesystem::path folder = SharedModelsFolder();
    if (!folder.empty())
        for (const auto& model : ReadSharedModels(folder))
            shapes.push_back(model);
    for (const auto& [name, shape] : shapes)
    {
        std::unique_ptr<IwBrep> brep(FromOcctShape(Context(), shape, 0.001));
        ASSERT_NE(brep, nullptr) << name;
        IwExtent3d loose, tight, converted;
        ASSERT_EQ(brep->CalcLooseBoundingBox(loose), IW_SUCCESS) << name;
        ASSERT_EQ(brep->CalcBoundingBox(tight), IW_SUCCESS) << name;
        Bnd_Box occt;
        BRepBndLib::Add(CachedOcctShape(*brep)->shape, occt, false);
        ASSERT_EQ(ExtentFromOcctBox(occt, converted), IW_SUCCESS) << name;
        double widest = brep->GetTolerance();
        IwTArray<IwEdge*> edges;
        brep->GetEdges(edges);
        for (const IwEdge* edge : edges)
            widest = std::max(widest, edge->GetTolerance());
        const double slack = 2 * widest + 1e-6;
        for (double IwPoint3d::*axis : {&IwPoint3d::x, &IwPoint3d::y, &IwPoint3d::z})
        {
            EXPECT_LE(loose.min.*axis, tight.min.*axis) << name;
            EXPECT_GE(loose.max.*axis, tight.max.*axis) << name;
            EXPECT_GE(loose.min.*axis, converted.min.*axis - slack) << name;
            EXPECT_LE(loose.max.*axis, converted.max.*axis + slack) << name;
        }
    }
}
