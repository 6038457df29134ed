// The crease division's copy of a B-rep is made element by element instead of through OCCT's modifier: it must
// be OCCT's copy in every element (orientations, locations, flags, tolerances, curve representations in
// order, each curve and surface a copy of its own, shared as OCCT's are) and give the same history; where the
// shape holds what it does not copy, it makes none.

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctLeanCopy.h"

#include "CompoundOf.h"
#include "TestContext.h"

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Curve3D.hxx>
#include <BRep_CurveOnClosedSurface.hxx>
#include <BRep_CurveOnSurface.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_TFace.hxx>
#include <BRep_TVertex.hxx>
#include <BRep_Tool.hxx>
#include <GeomTools.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <memory>
#include <vector>
#include <sstream>
#include <string>

namespace
{
// Every element of a copy written out in the order of the original's elements: geometry as text, and each
// curve or surface by the order it is first met in, so that two copies read the same only where they share
// their geometry alike.
class CopyText
{
public:
    std::string Of(const TopoDS_Shape& original, const OcctOwnCopy& copy)
    {
        std::ostringstream out;
        out.precision(17);
        Element(copy.shape, out);
        TopTools_IndexedMapOfShape elements;
        TopExp::MapShapes(original, elements);
        for (int i = 1; i <= elements.Extent(); ++i)
        {
            out << "\n" << i << ":";
            if (!BRepTools_History::IsSupportedType(elements(i)))
                continue;
            for (const TopoDS_Shape& image : copy.history->Modified(elements(i)))
                Element(image, out);
        }
        return out.str();
    }

private:
    std::string Id(const Standard_Transient* geometry)
    {
        return geometry ? "#" + std::to_string(m_Ids.emplace(geometry, m_Ids.size() + 1).first->second) : "#0";
    }

    template <class Geometry> std::string Text(const Geometry& geometry)
    {
        std::ostringstream out;
        out.precision(17);
        if (!geometry.IsNull())
            GeomTools::Write(geometry, out);
        return Id(geometry.get()) + out.str();
    }

    void Element(const TopoDS_Shape& shape, std::ostringstream& out)
    {
        const TopoDS_TShape& t = *shape.TShape();
        out << " " << shape.ShapeType() << "/" << shape.Orientation() << " at" << shape.Location().HashCode(1 << 30)
            << " flags" << t.Free() << t.Modified() << t.Checked() << t.Orientable() << t.Closed() << t.Infinite()
            << t.Convex() << t.Locked() << " children" << shape.NbChildren();
        if (const auto vertex = Handle(BRep_TVertex)::DownCast(shape.TShape()))
            out << " point" << vertex->Pnt().X() << "," << vertex->Pnt().Y() << "," << vertex->Pnt().Z() << " tol"
                << vertex->Tolerance() << " points" << vertex->Points().Extent();
        if (const auto face = Handle(BRep_TFace)::DownCast(shape.TShape()))
            out << " surface" << Text(face->Surface()) << " tol" << face->Tolerance() << " natural"
                << face->NaturalRestriction() << " meshes" << face->Triangulations().Extent();
        if (const auto edge = Handle(BRep_TEdge)::DownCast(shape.TShape()))
        {
            out << " tol" << edge->Tolerance() << " flags" << edge->SameParameter() << edge->SameRange()
                << edge->Degenerated();
            for (const Handle(BRep_CurveRepresentation)& r : edge->Curves())
            {
                out << " | " << r->DynamicType()->Name() << " at" << r->Location().HashCode(1 << 30);
                if (const auto curve = Handle(BRep_GCurve)::DownCast(r))
                    out << " range" << curve->First() << "," << curve->Last();
                if (const auto curve = Handle(BRep_Curve3D)::DownCast(r))
                    out << " curve" << Text(curve->Curve3D());
                if (const auto curve = Handle(BRep_CurveOnSurface)::DownCast(r))
                {
                    gp_Pnt2d a, b;
                    curve->UVPoints(a, b);
                    out << " pcurve" << Text(curve->PCurve()) << " on" << Id(curve->Surface().get()) << " uv" << a.X()
                        << "," << a.Y() << "," << b.X() << "," << b.Y();
                }
                if (const auto curve = Handle(BRep_CurveOnClosedSurface)::DownCast(r))
                {
                    gp_Pnt2d a, b;
                    curve->UVPoints2(a, b);
                    out << " pcurve2" << Text(curve->PCurve2()) << " uv2" << a.X() << "," << a.Y() << "," << b.X()
                        << "," << b.Y() << " continuity" << curve->Continuity();
                }
            }
        }
    }

    std::map<const Standard_Transient*, std::size_t> m_Ids;
};

// The curves and surfaces the elements of a shape hold.
std::set<const Standard_Transient*> GeometryOf(const TopoDS_Shape& shape)
{
    std::set<const Standard_Transient*> geometry;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
        geometry.insert(BRep_Tool::Surface(TopoDS::Face(f.Current())).get());
    for (TopExp_Explorer e(shape, TopAbs_EDGE); e.More(); e.Next())
        for (const Handle(BRep_CurveRepresentation)& r : Handle(BRep_TEdge)::DownCast(e.Current().TShape())->Curves())
        {
            if (const auto curve = Handle(BRep_Curve3D)::DownCast(r))
                geometry.insert(curve->Curve3D().get());
            if (const auto curve = Handle(BRep_CurveOnSurface)::DownCast(r))
                geometry.insert({curve->PCurve().get(), curve->Surface().get()});
            if (const auto curve = Handle(BRep_CurveOnClosedSurface)::DownCast(r))
                geometry.insert(curve->PCurve2().get());
        }
    geometry.erase(nullptr);
    return geometry;
}

// The shape as the kernel converts a B-rep made of it: what the division copies.
TopoDS_Shape Converted(const TopoDS_Shape& shape)
{
    static std::vector<std::unique_ptr<IwBrep>> kept;
    kept.emplace_back(FromOcctShape(Context(), shape, 0.001));
    return CachedOcctShape(*kept.back())->shape;
}
} // namespace

TEST(LeanCopy, IsOcctsCopyElementByElement)
{
    const TopoDS_Shape box = Converted(BRepPrimAPI_MakeBox(1, 2, 3).Shape());
    // Planes and lines; seams and their two curves on a cylinder; poles, whose degenerate edges hold no curve,
    // on a sphere; a sheet of one face; a face in its solid and again reversed.
    const std::vector<std::pair<std::string, TopoDS_Shape>> shapes = {
        {"box", box},
        {"cylinder", Converted(BRepPrimAPI_MakeCylinder(1, 2).Shape())},
        {"sphere", Converted(BRepPrimAPI_MakeSphere(1.5).Shape())},
        {"one face", Converted(TopExp_Explorer(BRepPrimAPI_MakeBox(1, 2, 3).Shape(), TopAbs_FACE).Current())},
        {"shared", CompoundOf({box, TopExp_Explorer(box, TopAbs_FACE).Current().Reversed()})},
    };
    for (const auto& [name, shape] : shapes)
    {
        const std::optional<OcctOwnCopy> lean = LeanCopyForTool(shape);
        ASSERT_TRUE(lean) << name;
        EXPECT_EQ(CopyText().Of(shape, *lean), CopyText().Of(shape, CopyForTool(shape))) << name;
        // A copy: no element, curve or surface of the original is in it.
        TopTools_IndexedMapOfShape original, copied;
        TopExp::MapShapes(shape, original);
        TopExp::MapShapes(lean->shape, copied);
        for (int i = 1; i <= copied.Extent(); ++i)
            EXPECT_FALSE(original.Contains(copied(i))) << name;
        std::vector<const Standard_Transient*> shared;
        const std::set<const Standard_Transient*> before = GeometryOf(shape), after = GeometryOf(lean->shape);
        std::set_intersection(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(shared));
        EXPECT_TRUE(shared.empty()) << name;
    }
}

TEST(LeanCopy, MakesNoneOfWhatOnlyOcctCopiesAsItDoes)
{
    // A mesh on a face, one surface under two faces, a face whose edges hold curves on its neighbours' surfaces,
    // a placed solid.
    const TopoDS_Shape meshed = CopyForTool(Converted(BRepPrimAPI_MakeBox(1, 1, 1).Shape())).shape;
    BRepMesh_IncrementalMesh(meshed, 0.1);
    const TopoDS_Face face = TopoDS::Face(TopExp_Explorer(Converted(BRepPrimAPI_MakeBox(1, 1, 1).Shape()), TopAbs_FACE).Current());
    TopoDS_Face twin = TopoDS::Face(face.EmptyCopied());
    for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next())
        BRep_Builder().Add(twin, w.Current());
    EXPECT_FALSE(LeanCopyForTool(meshed));
    EXPECT_FALSE(LeanCopyForTool(CompoundOf({face, twin})));
    EXPECT_FALSE(LeanCopyForTool(face));
    gp_Trsf move;
    move.SetTranslation(gp_Vec(3, 0, 1));
    EXPECT_FALSE(LeanCopyForTool(CompoundOf({Converted(BRepPrimAPI_MakeBox(1, 1, 1).Shape()).Moved(TopLoc_Location(move))})));
}
