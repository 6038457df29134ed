#include "platform/kernel/occt/OcctSubsetBoolean.h"

#include "platform/kernel/occt/OcctBooleanRun.h"
#include "platform/kernel/occt/OcctShells.h"

#include <BOPTools_AlgoTools3D.hxx>
#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRep_Builder.hxx>
#include <IntTools_Context.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

namespace
{
bool IsChosen(const OcctSubsetOperand& operand, const TopoDS_Shape& face)
{
    return operand.chosen.IsEmpty() || operand.chosen.Contains(face);
}

// Whether a point inside the face lies inside a solid of the shape; a shape without solids encloses nothing.
bool FaceInside(const TopoDS_Face& face, const TopoDS_Shape& shape, double tolerance,
                const Handle(IntTools_Context) & context)
{
    gp_Pnt point;
    gp_Pnt2d uv;
    if (BOPTools_AlgoTools3D::PointInFace(face, point, uv, context) != 0)
        return false;
    for (TopExp_Explorer s(shape, TopAbs_SOLID); s.More(); s.Next())
    {
        BRepClass3d_SolidClassifier classifier(s.Current(), point, tolerance);
        if (classifier.State() == TopAbs_IN)
            return true;
    }
    return false;
}

// Which faces of an operand survive the operation, by the side of the other operand they lie on. A
// difference turns the second operand's kept faces round: they bound the hole.
bool Keeps(long operation, bool ofFirst, bool inside)
{
    switch (operation)
    {
    case 0: return !inside;
    case 1: return inside;
    case 2: return ofFirst ? !inside : inside;
    default: return true;
    }
}
}

IwOcctRun OcctSubsetBoolean(const OcctSubsetOperand& first, const OcctSubsetOperand& second, long operation,
                            double fuzzy, double tolerance, const Message_ProgressRange& progress,
                            std::vector<TopoDS_Shape>& sections)
{
    // The chosen faces of each operand as one argument of the general fuse; the others stay whole.
    BRep_Builder builder;
    TopoDS_Compound chosen[2];
    std::vector<TopoDS_Face> others[2];
    const OcctSubsetOperand* operands[2] = {&first, &second};
    for (int i = 0; i < 2; ++i)
    {
        builder.MakeCompound(chosen[i]);
        for (TopExp_Explorer f(operands[i]->shape, TopAbs_FACE); f.More(); f.Next())
        {
            if (IsChosen(*operands[i], f.Current()))
                builder.Add(chosen[i], f.Current());
            else
                others[i].push_back(TopoDS::Face(f.Current()));
        }
    }
    BRepAlgoAPI_BuilderAlgo fuse;
    TopTools_ListOfShape arguments;
    arguments.Append(chosen[0]);
    arguments.Append(chosen[1]);
    fuse.SetArguments(arguments);
    fuse.SetNonDestructive(true);
    fuse.SetFuzzyValue(fuzzy);
    OcctBuildNonDestructively(fuse, arguments, progress);
    if (!fuse.IsDone() || fuse.HasErrors())
        return {};

    Handle(IntTools_Context) context = new IntTools_Context;
    TopTools_MapOfShape kept;
    std::vector<TopoDS_Shape> faces;
    auto keep = [&](const TopoDS_Face& face, int operand) {
        const bool inside = FaceInside(face, operands[1 - operand]->shape, tolerance, context);
        if (!Keeps(operation, operand == 0, inside) || !kept.Add(face))
            return;
        faces.push_back(operation == 2 && operand == 1 ? face.Reversed() : TopoDS_Shape(face));
    };
    for (int i = 0; i < 2; ++i)
    {
        for (TopExp_Explorer f(chosen[i], TopAbs_FACE); f.More(); f.Next())
        {
            const TopTools_ListOfShape& images = fuse.Modified(f.Current());
            if (images.IsEmpty())
                keep(TopoDS::Face(f.Current()), i);
            for (const TopoDS_Shape& image : images)
                keep(TopoDS::Face(f.Current().Orientation() == image.Orientation() ? image : image.Reversed()), i);
        }
        for (const TopoDS_Face& face : others[i])
            keep(face, i);
    }
    if (faces.empty())
    {
        TopoDS_Compound empty;
        builder.MakeCompound(empty);
        return {empty, fuse.History()};
    }

    // The split chosen faces no longer share the whole edges of the faces left whole: sew them together.
    BRepBuilderAPI_Sewing sewing(tolerance);
    for (const TopoDS_Shape& face : faces)
        sewing.Add(face);
    sewing.Perform();
    // Each input face as modified by the fuse and then by the sewing.
    Handle(BRepTools_History) history = new BRepTools_History;
    for (int i = 0; i < 2; ++i)
    {
        for (TopExp_Explorer f(operands[i]->shape, TopAbs_FACE); f.More(); f.Next())
        {
            TopTools_ListOfShape images = fuse.Modified(f.Current());
            if (images.IsEmpty())
                images.Append(f.Current());
            for (const TopoDS_Shape& image : images)
            {
                const TopoDS_Shape sewnImage = sewing.Modified(image);
                if (!sewnImage.IsSame(f.Current()))
                    history->AddModified(f.Current(), sewnImage);
            }
        }
    }
    std::vector<TopoDS_Face> sewnFaces;
    for (const TopoDS_Shape& face : faces)
    {
        for (TopExp_Explorer f(sewing.Modified(face), TopAbs_FACE); f.More(); f.Next())
            sewnFaces.push_back(TopoDS::Face(f.Current()));
    }
    for (const TopoDS_Shape& edge : fuse.SectionEdges())
        sections.push_back(sewing.Modified(edge));
    TopoDS_Shape result = OcctShellsOfFaces(sewnFaces);
    return {result, history};
}
