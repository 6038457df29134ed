#pragma once

// Closed solids for export meshing, built with OCCT or read from the shared
// models folder: shapes nobody here wrote, taken into the kernel by its own
// conversion.

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <IGESControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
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

// A plate 3 wide for each of its columns of round holes of radius 0.6 and 4 deep for each of its rows, 2 thick.
inline TopoDS_Shape PlateWithHoles(int columns, int rows)
{
    BRep_Builder builder;
    TopoDS_Compound pins;
    builder.MakeCompound(pins);
    for (int i = 0; i < columns; ++i)
    {
        for (int j = 0; j < rows; ++j)
        {
            const gp_Ax2 axis(gp_Pnt(1.5 + 3 * i, 2 + 4 * j, -1), gp_Dir(0, 0, 1));
            builder.Add(pins, BRepPrimAPI_MakeCylinder(axis, 0.6, 4).Shape());
        }
    }
    return BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(3 * columns, 4 * rows, 2).Shape(), pins).Shape();
}

// A 30 x 20 x 2 plate with 10 x 5 round holes of radius 0.6.
inline TopoDS_Shape PlateWith50Holes()
{
    return PlateWithHoles(10, 5);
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

// A quadratic B-spline profile in the plane y = 0 with two interior knots of
// full multiplicity: the curve kinks there, so the surfaces swept from it are
// split into three faces at those creases when the document takes them in.
inline Handle(Geom_BSplineCurve) CreasedProfile()
{
    TColgp_Array1OfPnt poles(1, 7);
    const double xz[7][2] = {{1, 0}, {2.2, 0.4}, {1.6, 1.2}, {2.4, 1.9}, {1.3, 2.4}, {1.9, 3.3}, {1, 4}};
    for (int i = 0; i < 7; ++i)
        poles.SetValue(i + 1, gp_Pnt(xz[i][0], 0, xz[i][1]));
    TColStd_Array1OfReal knots(1, 4);
    TColStd_Array1OfInteger mults(1, 4);
    for (int i = 0; i < 4; ++i)
        knots.SetValue(i + 1, i);
    mults.SetValue(1, 3);
    mults.SetValue(2, 2);
    mults.SetValue(3, 2);
    mults.SetValue(4, 3);
    return new Geom_BSplineCurve(poles, knots, mults, 2);
}

// The profile closed by the axis segments, extruded along y and turned about
// the z axis: faces split at creases meet each other and the flat faces at
// corners shared by three faces.
inline std::vector<NamedShape> CreasedSolids()
{
    const Handle(Geom_BSplineCurve) profile = CreasedProfile();
    const gp_Pnt start = profile->StartPoint(), end = profile->EndPoint();
    const gp_Pnt axisEnd(0, 0, end.Z()), axisStart(0, 0, start.Z());
    BRepBuilderAPI_MakeWire wire(BRepBuilderAPI_MakeEdge(profile).Edge(),
                                 BRepBuilderAPI_MakeEdge(end, axisEnd).Edge(),
                                 BRepBuilderAPI_MakeEdge(axisEnd, axisStart).Edge());
    wire.Add(BRepBuilderAPI_MakeEdge(axisStart, start).Edge());
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(wire.Wire(), true).Face();
    const TopoDS_Shape prism = BRepPrimAPI_MakePrism(face, gp_Vec(0, 3, 0)).Shape();
    // Holes across the creases: the split faces' shared edges end on the
    // holes' trims, at corners each face finds by its own intersection.
    const TopoDS_Shape across =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 1.5, 1.2), gp_Dir(1, 0, 0)), 0.45, 3).Shape();
    const TopoDS_Shape slanted =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0.8, 2.0), gp_Dir(1, 0.3, 0.35)), 0.3, 3).Shape();
    const TopoDS_Shape holed = BRepAlgoAPI_Cut(BRepAlgoAPI_Cut(prism, across).Shape(), slanted).Shape();
    return {{"creased prism", prism},
            {"creased prism with holes", holed},
            {"creased revolution",
             BRepPrimAPI_MakeRevol(face, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 4.5).Shape()}};
}

inline std::filesystem::path ModelsFolder()
{
    return std::filesystem::path(QOR_SHARED_TESTDATA_DIR) / "models";
}

// Whether the file is one ModelSolids reads: OCCT's own, STEP or IGES.
inline bool IsModelFile(const std::filesystem::path& file)
{
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    return extension == ".brep" || extension == ".step" || extension == ".stp" || extension == ".igs" ||
           extension == ".iges";
}

// The names of the model files, sorted; empty when the folder is absent.
inline std::vector<std::string> ModelFiles()
{
    std::vector<std::string> names;
    if (!std::filesystem::is_directory(ModelsFolder()))
        return names;
    for (const auto& entry : std::filesystem::directory_iterator(ModelsFolder()))
    {
        if (IsModelFile(entry.path()))
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every valid solid bounded by closed shells in the model file, named
// "file #n"; empty when it cannot be read.
inline std::vector<NamedShape> ModelSolids(const std::filesystem::path& file, const std::string& name)
{
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](unsigned char c) { return std::tolower(c); });
    TopoDS_Shape shape;
    if (extension == ".brep")
    {
        BRep_Builder builder;
        if (!BRepTools::Read(shape, file.c_str(), builder))
            return {};
    }
    else if (extension == ".igs" || extension == ".iges")
    {
        IGESControl_Reader reader;
        if (reader.ReadFile(file.c_str()) != IFSelect_RetDone)
            return {};
        reader.TransferRoots();
        shape = reader.OneShape();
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

// The solids of a file in the shared models folder.
inline std::vector<NamedShape> ModelSolids(const std::string& name)
{
    return ModelSolids(ModelsFolder() / name, name);
}
} // namespace occt_solids
