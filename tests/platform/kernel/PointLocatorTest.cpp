// The B-rep point locator against the solver's distance query (OCCT's distance between shapes) point by point.

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepPointLocator.h"
#include "platform/kernel/IwTopologySolver.h"
#include "platform/kernel/occt/OcctConvert.h"

#include "SharedModels.h"
#include "TestContext.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace
{
// Reduces solutions to the faces they touch, so that an edge reported once and its two faces
// reported separately compare equal. The set also drops repeats and the order of the solutions.
std::set<IwFace*> LocatorTouchedFaces(const std::vector<IwSolution>& solutions)
{
    std::set<IwFace*> faces;
    for (const IwSolution& solution : solutions)
    {
        // Filled only for an edge; for a face or a vertex it stays empty and the insert after the
        // switch adds nothing.
        IwTArray<IwFace*> around;
        switch (solution.element->GetType())
        {
        case IW_TYPE_FACE:
            faces.insert(static_cast<IwFace*>(solution.element));
            break;
        case IW_TYPE_EDGE:
            static_cast<IwEdge*>(solution.element)->GetFaces(around);
            break;
        // Anything neither face nor edge is cast to a vertex unchecked, so solutions must hold no
        // other kind of element.
        default:
        {
            IwTArray<IwEdge*> edges;
            static_cast<IwVertex*>(solution.element)->GetEdges(edges);
            // Faces are reached through the edges and so come up repeatedly: at a box corner three
            // edges with two faces each give six inserts but three faces.
            for (IwEdge* edge : edges)
            {
                IwTArray<IwFace*> more;
                edge->GetFaces(more);
                faces.insert(more.begin(), more.end());
            }
        }
        }
        faces.insert(around.begin(), around.end());
    }
    return faces;
}

// Points on, just off and well off each face (its parameter centre, pushed along the box diagonal), and
// the box's corners: every one located by both, same distance and same faces.
void ExpectLocatorAgrees(const TopoDS_Shape& shape, const std::string& what)
{
    std::unique_ptr<IwBrep> brep(FromOcctShape(Context(), shape, 0.001));
    ASSERT_TRUE(brep) << what;
    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    // The box diagonal, used to scale both the far offset and the rounding slack to the model.
    const double size = std::sqrt(box.SquareExtent());
    const double tolerance = 0.002;
    IwBrepPointLocator locator(*brep, tolerance);
    std::vector<gp_Pnt> points;
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    // Thins out large models: 6 faces give a step of 1, 100 faces a step of 8 and so 13 faces
    // visited. The lower bound of 1 keeps the loop advancing when there are fewer than 12.
    const int step = std::max(1, faces.Extent() / 12);
    for (int i = 1; i <= faces.Extent(); i += step)
    {
        const TopoDS_Face& face = TopoDS::Face(faces(i));
        double u0, u1, v0, v1;
        BRepTools::UVBounds(face, u0, u1, v0, v1);
        // Taken on the untrimmed surface, so on a face with a hole or a curved outline the point
        // may fall outside the face; the two answers must agree there too.
        const gp_Pnt centre = BRep_Tool::Surface(face)->Value((u0 + u1) / 2, (v0 + v1) / 2);
        // The shift is about 1.167 times `off`, so 0.0015 moves the point by 0.00175, still within
        // the tolerance of 0.002, while a tenth of the size goes well beyond it.
        for (const double off : {0.0, 0.0015, 0.1 * size})
            points.push_back(centre.Translated(gp_Vec(off, off / 2, -off / 3)));
    }
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    points.emplace_back(x0, y0, z0);
    // The middle of a box edge running along y, not a corner.
    points.emplace_back(x1, (y0 + y1) / 2, z1);
    for (const gp_Pnt& p : points)
    {
        const IwPoint3d point(p.X(), p.Y(), p.Z());
        std::vector<IwSolution> want, got;
        // The limit of 1e30 is passed to both calls, so distance alone rules out no point here.
        const IwStatus wantStatus = IwTopologySolver::BrepPointSolve(*brep, point, IW_SO_MINIMIZE, 2, nullptr, want,
                                                                     tolerance, 1e30);
        const IwStatus gotStatus = locator.Locate(point, got, 1e30);
        // A mismatch leaves this helper only; the calling test goes on to its next shape.
        ASSERT_EQ(gotStatus, wantStatus) << what << " at " << p.X() << " " << p.Y() << " " << p.Z();
        // Matching failures count as agreement, and there is no first solution to compare.
        if (wantStatus != IW_SUCCESS)
            continue;
        // The solver keeps the first distance no later one beats by more than the tolerance; the locator
        // gives the least, so it may lie below the solver's by up to the tolerance, never above it.
        EXPECT_LE(got.front().distance, want.front().distance + 1e-9 * size)
            << what << " at " << p.X() << " " << p.Y() << " " << p.Z();
        // For example, if the solver keeps 0.0015 from an early face and a later one lies at 0,
        // the locator may answer 0, as 0 is not below 0.0015 - 0.002.
        EXPECT_GE(got.front().distance, want.front().distance - tolerance)
            << what << " at " << p.X() << " " << p.Y() << " " << p.Z();
        EXPECT_EQ(LocatorTouchedFaces(got), LocatorTouchedFaces(want))
            << what << " at " << p.X() << " " << p.Y() << " " << p.Z();
    }
    // Points farther than the limit are refused, as the solver refuses them.
    std::vector<IwSolution> none;
    // The point is past the box's upper corner by the whole diagonal on each axis, so its distance
    // is at least 1.7 times the size, far over 0.01 for these models.
    EXPECT_EQ(locator.Locate(IwPoint3d(x1 + size, y1 + size, z1 + size), none, 0.01), IW_ERR_GENERAL) << what;
    EXPECT_TRUE(none.empty());
}
} // namespace

TEST(PointLocator, AnswersAsTheSolverOnPlanarAndCurvedFaces)
{
    gp_Trsf tilt;
    // Turning about a diagonal of the xy plane leaves no face square to an axis, so the bounding
    // box's corners stand clear of the solid.
    tilt.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 1, 0)), 0.4);
    const std::pair<TopoDS_Shape, const char*> cases[] = {
        {BRepPrimAPI_MakeBox(gp_Pnt(-5, -5, 0), 10, 10, 0.5).Shape(), "slab"},
        {BRepBuilderAPI_Transform(BRepPrimAPI_MakeBox(4, 3, 2).Shape(), tilt).Shape(), "tilted box"},
        {BRepPrimAPI_MakeCylinder(2, 5).Shape(), "cylinder"},
        {BRepPrimAPI_MakeSphere(3).Shape(), "sphere"},
    };
    for (const auto& [shape, what] : cases)
        ExpectLocatorAgrees(shape, what);
}

TEST(PointLocator, AnswersAsTheSolverOnTheSharedModels)
{
    const std::filesystem::path folder = SharedModelsFolder();
    // The skip returns from the test, so the models are read only when there is a folder.
    if (folder.empty())
        GTEST_SKIP() << "no shared models";
    for (const auto& [name, shape] : ReadSharedModels(folder))
        ExpectLocatorAgrees(shape, name);
}
