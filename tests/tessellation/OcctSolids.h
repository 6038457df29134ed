#pragma once

// Closed solids for export meshing, built with OCCT or read from the shared
// models folder: shapes nobody here wrote, taken into the kernel by its own
// conversion.

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Circle.hxx>
#include <gp_Ax2.hxx>
#include <gp_Vec2d.hxx>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace occt_solids
{
using NamedShape = std::pair<std::string, TopoDS_Shape>;

inline TopoDS_Shape FilletedBox()
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 8, 6).Shape();
    BRepFilletAPI_MakeFillet fillet(box);
    for (TopExp_Explorer it(box, TopAbs_EDGE); it.More(); it.Next())
        fillet.Add(1, TopoDS::Edge(it.Current()));
    return fillet.Shape();
}

// A 30 x 20 x 2 plate with 10 x 5 round holes of radius 0.6.
inline TopoDS_Shape PlateWith50Holes()
{
    BRep_Builder builder;
    TopoDS_Compound pins;
    builder.MakeCompound(pins);
    for (int i = 0; i < 10; ++i)
    {
        for (int j = 0; j < 5; ++j)
        {
            const gp_Ax2 axis(gp_Pnt(1.5 + 3 * i, 2 + 4 * j, -1), gp_Dir(0, 0, 1));
            builder.Add(pins, BRepPrimAPI_MakeCylinder(axis, 0.6, 4).Shape());
        }
    }
    return BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(30, 20, 2).Shape(), pins).Shape();
}

// A sphere of radius 2 pierced by a cylinder of radius 1 through its centre.
inline TopoDS_Shape SphereAndCylinder()
{
    const gp_Ax2 axis(gp_Pnt(0, 0, -4), gp_Dir(0, 0, 1));
    return BRepAlgoAPI_Fuse(BRepPrimAPI_MakeSphere(2).Shape(), BRepPrimAPI_MakeCylinder(axis, 1, 8).Shape())
        .Shape();
}

// Half a cylinder of radius 2 and length 3 along x, whose arcs run over
// parameters one period up, [2π, 3π] (as some stored models have them); the
// lines of the arcs on the curved face are moved back by the period so that
// the face keeps its domain.
inline TopoDS_Shape HalfCylinderWithArcsPastThePeriod()
{
    const gp_Ax2 axis(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0));
    const TopoDS_Shape solid = BRepPrimAPI_MakeCylinder(axis, 2, 3, M_PI).Shape();
    BRep_Builder builder;
    for (TopExp_Explorer edges(solid, TopAbs_EDGE); edges.More(); edges.Next())
    {
        const TopoDS_Edge& edge = TopoDS::Edge(edges.Current());
        double first = 0, last = 0;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
        if (curve.IsNull() || !curve->IsKind(STANDARD_TYPE(Geom_Circle)))
            continue;
        std::vector<std::pair<TopoDS_Face, Handle(Geom2d_Curve)>> lines;
        for (TopExp_Explorer faces(solid, TopAbs_FACE); faces.More(); faces.Next())
        {
            const TopoDS_Face& face = TopoDS::Face(faces.Current());
            double a = 0, b = 0;
            const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, face, a, b);
            if (pcurve.IsNull() || !pcurve->IsKind(STANDARD_TYPE(Geom2d_Line)))
                continue;
            lines.emplace_back(face, Handle(Geom2d_Curve)::DownCast(
                                         pcurve->Translated(gp_Vec2d(-2 * M_PI, 0))));
        }
        builder.Range(edge, first + 2 * M_PI, last + 2 * M_PI);
        for (const auto& [face, line] : lines)
            builder.UpdateEdge(edge, line, face, BRep_Tool::Tolerance(edge));
    }
    return solid;
}

inline std::vector<NamedShape> BuiltSolids()
{
    return {{"box", BRepPrimAPI_MakeBox(2, 3, 4).Shape()},
            {"filleted box", FilletedBox()},
            {"plate with 50 holes", PlateWith50Holes()},
            {"sphere and cylinder", SphereAndCylinder()},
            {"torus", BRepPrimAPI_MakeTorus(3, 1).Shape()}};
}

// A sphere, a cylinder and a torus with a block cut from their lower half on
// the side x > 0: their cut edges run partly along the borders of the curved
// faces' cells (the sphere's equator, the cylinder's mid-height, the torus's
// outer circle, the meridians at x = 0), with the face on the upper side.
inline std::vector<NamedShape> BlockCutSolids()
{
    const auto cut = [](const TopoDS_Shape& solid, double z0, double z1)
    { return BRepAlgoAPI_Cut(solid, BRepPrimAPI_MakeBox(gp_Pnt(0, -5, z0), gp_Pnt(5, 5, z1)).Shape()).Shape(); };
    return {{"sphere", cut(BRepPrimAPI_MakeSphere(2).Shape(), -3, 0)},
            {"cylinder", cut(BRepPrimAPI_MakeCylinder(2, 4).Shape(), -1, 2)},
            {"torus", cut(BRepPrimAPI_MakeTorus(3, 1).Shape(), -2, 0)}};
}

inline std::filesystem::path ModelsFolder()
{
    return std::filesystem::path(QOR_SHARED_TESTDATA_DIR) / "models";
}

// The names of the model files (.brep and .step), sorted; empty when the
// folder is absent.
inline std::vector<std::string> ModelFiles()
{
    std::vector<std::string> names;
    if (!std::filesystem::is_directory(ModelsFolder()))
        return names;
    for (const auto& entry : std::filesystem::directory_iterator(ModelsFolder()))
    {
        const std::string extension = entry.path().extension().string();
        if (extension == ".brep" || extension == ".step")
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every valid solid bounded by closed shells in the model file, named
// "file #n"; empty when it cannot be read.
inline std::vector<NamedShape> ModelSolids(const std::string& name)
{
    const std::filesystem::path file = ModelsFolder() / name;
    TopoDS_Shape shape;
    if (file.extension() == ".brep")
    {
        BRep_Builder builder;
        if (!BRepTools::Read(shape, file.c_str(), builder))
            return {};
    }
    else
    {
        STEPControl_Reader reader;
        if (reader.ReadFile(file.c_str()) != IFSelect_RetDone)
            return {};
        reader.TransferRoots();
        shape = reader.OneShape();
    }
    std::vector<NamedShape> solids;
    for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next())
    {
        const TopoDS_Shape& solid = it.Current();
        // A solid without shells bounds nothing.
        bool closed = TopExp_Explorer(solid, TopAbs_SHELL).More();
        for (TopExp_Explorer shell(solid, TopAbs_SHELL); shell.More(); shell.Next())
            closed = closed && BRep_Tool::IsClosed(shell.Current());
        if (closed && BRepCheck_Analyzer(solid).IsValid())
            solids.emplace_back(name + " #" + std::to_string(solids.size() + 1), solid);
    }
    return solids;
}
} // namespace occt_solids
