// The silhouette command launched from its script through the command manager: the outlines of a sphere, a
// cylinder and a torus along a direction and from an eye point against their closed forms, within the
// model tolerance; the outline edges of a box; a view direction of any length.

#include "CommandsHereFixture.h"
#include "SectionPeer.h"
#include "editing/OcctPeer.h"

#include "database/GeometryDatabase.h"
#include "database/UndoManager.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/Primitives.h"
#include "runtime/Units.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>

#include <cmath>
#include <functional>

namespace
{
using Pick = CommandScriptTest::Pick;
using P = BasePoint3D<double>;

struct OutlineCase
{
    std::string name;
    std::function<TopoDS_Shape()> shape;
    bool perspective;
    P eye;
    P target;
    // How far a point of the outline lies from where the closed form puts it.
    std::function<double(const P&)> offOutline;
    double length; // 0: not checked
};

double Radial(const P& p)
{
    return std::hypot(p.x, p.y);
}

std::vector<OutlineCase> Cases()
{
    const double r2 = 25 - 1.25 * 1.25;
    return {
        {"sphere along z", [] { return BRepPrimAPI_MakeSphere(5).Shape(); }, false, {0, 0, 30}, {0, 0, 27},
         [](const P& p) { return std::abs(p.z) + std::abs(p.Length() - 5); }, 2 * M_PI * 5},
        // The circle of tangency seen from the eye: |p|² = p·eye.
        {"sphere from an eye", [] { return BRepPrimAPI_MakeSphere(5).Shape(); }, true, {0, 0, 20}, {0, 0, 0},
         [](const P& p) { return std::abs(p.z - 1.25) + std::abs(p.Length() - 5); }, 2 * M_PI * std::sqrt(r2)},
        {"cylinder across its axis",
         [] { return BRepPrimAPI_MakeCylinder(3, 10).Shape(); }, false, {30, 0, 5}, {0, 0, 5},
         [](const P& p) { return std::abs(p.x) + std::abs(std::abs(p.y) - 3); }, 20},
        // The lines where the planes through the eye touch the cylinder: x·(x − 20) + y² = 0 on x² + y² = 9.
        {"cylinder from an eye",
         [] { return BRepPrimAPI_MakeCylinder(3, 10).Shape(); }, true, {20, 0, 5}, {0, 0, 5},
         [](const P& p) { return std::abs(p.x - 0.45) + std::abs(Radial(p) - 3); }, 20},
        {"torus along its axis", [] { return BRepPrimAPI_MakeTorus(5, 1).Shape(); }, false, {0, 0, 30}, {0, 0, 0},
         [](const P& p) { return std::abs(p.z) + std::min(std::abs(Radial(p) - 6), std::abs(Radial(p) - 4)); },
         2 * M_PI * 10},
        // Seen along x the tube shows where its normal has no x part: at x = 0 or on the circles ρ = 5.
        {"torus from the side", [] { return BRepPrimAPI_MakeTorus(5, 1).Shape(); }, false, {30, 0, 0}, {0, 0, 0},
         [](const P& p)
         {
             const double rho = Radial(p);
             const P centre{p.x * 5 / rho, p.y * 5 / rho, 0};
             return std::min(std::abs(p.x), std::abs(rho - 5)) + std::abs((p - centre).Length() - 1);
         },
         0},
    };
}

class SilhouetteTest : public CommandsHereTest
{
protected:
    std::vector<Curve*> Outline(const GeomObjectBase* original) const
    {
        std::vector<Curve*> curves;
        for (const CRefPtr<GeomObjectBase>& object : m_Database->GetObjects())
            if (object.Get() != original)
                if (auto* curve = dynamic_cast<Curve*>(object.Get()))
                    curves.push_back(curve);
        return curves;
    }
};

TEST_F(SilhouetteTest, OutlinesMatchTheirClosedForms)
{
    for (const OutlineCase& c : Cases())
    {
        BRep* brep = peer::FromShape(c.shape());
        m_Database->AddObject(brep);
        brep->SetSelected(true);
        Options()[L"SilhouettePerspective"] = c.perspective;
        RunCommand(L"Silhouette", {{c.eye}, {c.target}});
        EXPECT_TRUE(ScriptErrors().empty()) << c.name;
        const std::vector<Curve*> curves = Outline(brep);
        ASSERT_FALSE(curves.empty()) << c.name;
        double length = 0;
        for (const Curve* curve : curves)
        {
            length += peer::Length(*curve);
            for (size_t i = 0; i < curve->GetSegmentCount(); ++i)
            {
                const IwExtent1d interval = curve->GetSegment(i)->GetCurve()->GetNaturalInterval();
                for (int k = 0; k <= 20; ++k)
                {
                    const P p = curve->GetSegment(i)->EvaluatePoint(interval.min +
                                                                    (interval.max - interval.min) * k / 20);
                    EXPECT_LT(c.offOutline(p), GetTolerance())
                        << c.name << " at (" << p.x << ", " << p.y << ", " << p.z << ")";
                }
            }
        }
        if (c.length > 0)
        {
            EXPECT_NEAR(length, c.length, GetTolerance()) << c.name;
        }
        Undo();
        EXPECT_TRUE(Outline(brep).empty()) << c.name << " undone";
        Clear();
    }
}

TEST_F(SilhouetteTest, BoxAlongAnAxisGivesTheEdgesOfItsFrontAndBack)
{
    BRep* box = peer::FromShape(BRepPrimAPI_MakeBox(gp_Pnt(-1, -2, -3), 2, 4, 6).Shape());
    m_Database->AddObject(box);
    box->SetSelected(true);
    RunCommand(L"Silhouette", {{{0, 0, 50}}, {{0, 0, 0}}});
    EXPECT_TRUE(Outline(box).empty()) << "flat faces have no outline of their own";

    // The results are selected in place of the box.
    box->SetSelected(true);
    Options()[L"SilhouetteIncludeEdges"] = true;
    RunCommand(L"Silhouette", {{{0, 0, 50}}, {{0, 0, 0}}});
    const std::vector<Curve*> edges = Outline(box);
    ASSERT_EQ(edges.size(), 8u);
    for (const Curve* edge : edges)
    {
        EXPECT_NEAR(std::abs(edge->GetStartPoint().z), 3, 1e-9);
        EXPECT_NEAR(std::abs(edge->GetEndPoint().z), 3, 1e-9);
    }

    // "Include edges" ticked on the page while the point looked at waits counts for this run.
    for (Curve* edge : edges)
        m_Database->RemoveObject(edge);
    box->SetSelected(true);
    Options()[L"SilhouetteIncludeEdges"] = false;
    RunCommand(L"Silhouette", {{{0, 0, 50}},
                               Pick::PageEvent(L"options", [] { Options()[L"SilhouetteIncludeEdges"] = true; }),
                               {{0, 0, 0}}});
    EXPECT_EQ(Outline(box).size(), 8u);
}

TEST_F(SilhouetteTest, EdgesBehindTheEyeAndNakedEdges)
{
    // From an eye inside the box's depth, the edges running past it are rejected; a naked edge passes
    // however it faces.
    BRep* plane = CreatePlane({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 4, 4);
    m_Database->AddObject(plane);
    plane->SetSelected(true);
    Options()[L"SilhouetteIncludeEdges"] = true;
    RunCommand(L"Silhouette", {{{2, 2, 10}}, {{2, 2, 20}}});
    EXPECT_EQ(Outline(plane).size(), 4u) << "naked edges, seen from behind";
    Clear();

    BRep* box = peer::FromShape(BRepPrimAPI_MakeBox(gp_Pnt(-1, -1, -5), 2, 2, 10).Shape());
    m_Database->AddObject(box);
    box->SetSelected(true);
    Options()[L"SilhouetteIncludeEdges"] = true;
    Options()[L"SilhouettePerspective"] = true;
    RunCommand(L"Silhouette", {{{0, 0, 0}}, {{0, 0, 10}}});
    for (const Curve* edge : Outline(box))
        EXPECT_GT(std::min(edge->GetStartPoint().z, edge->GetEndPoint().z), 0)
            << "an edge reaching behind the eye is never an outline";
}
} // namespace
