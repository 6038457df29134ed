#include "MeshExportTestSupport.h"

#include "kernel/KernelContext.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace mesh_export_test;

// The triangles' area on the planes z = 0 and z = height.
double FlatArea(const Mesh& mesh, double height)
{
    double area = 0;
    for (uint32_t t = 0; t < mesh.triangleCount; ++t)
    {
        const uint32_t* v = mesh.triangles[t].v;
        const BasePoint3D<double>& a = mesh.positions[v[0]];
        const BasePoint3D<double>& b = mesh.positions[v[1]];
        const BasePoint3D<double>& c = mesh.positions[v[2]];
        const bool flat = std::abs(a.z - b.z) < 1e-9 && std::abs(a.z - c.z) < 1e-9 &&
                          (std::abs(a.z) < 1e-9 || std::abs(a.z - height) < 1e-9);
        area += flat ? (b - a).Cross(c - a).Length() / 2 : 0;
    }
    return area;
}

// A tube wall thinner than the sag of its circles' chords at the export angle
// (radius 20, 10 degrees: 0.076 against a wall of 0.05). The inner circle
// starts 5 degrees on, so its points lie between the outer circle's: unrefined,
// the outer chords pass inside them and the end rings fold.
TEST_F(MeshExportPool, ThinRingsAreRefinedUntilTheyDoNotFold)
{
    constexpr double outer = 20, inner = 19.95, height = 1;
    const gp_Ax2 turned(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1),
                        gp_Dir(std::cos(M_PI / 36), std::sin(M_PI / 36), 0));
    const TopoDS_Shape tube = BRepAlgoAPI_Cut(BRepPrimAPI_MakeCylinder(outer, height).Shape(),
                                              BRepPrimAPI_MakeCylinder(turned, inner, height).Shape())
                                  .Shape();
    IwBrep* kernel = FromOcctShape(*GetIwContext(), tube, 0.001);
    ASSERT_NE(kernel, nullptr);
    const std::list<CRefPtr<BRep>> breps{MakeBRep(kernel)};
    TestNotify notify;
    Export(notify, breps, {});
    ASSERT_EQ(notify.meshes.size(), 1u);
    const Mesh& mesh = notify.meshes.front()->GetMesh();
    EXPECT_EQ(OpenEdges(mesh), 0);
    EXPECT_EQ(FoldedFlatTriangles(mesh), 0);
    // Inscribed polygons lose a little area; overlapping triangles would add it.
    const double rings = 2 * M_PI * (outer * outer - inner * inner);
    EXPECT_LT(FlatArea(mesh, height), rings);
    EXPECT_GT(FlatArea(mesh, height), 0.98 * rings);
}
} // namespace
