#include "platform/kernel/IwBrepGeneralTransform.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepGeneralTransformForms.h"
#include "platform/kernel/occt/OcctOperation.h"
#include "platform/kernel/occt/OcctOwnCopy.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_GTransform.hxx>
#include <BRepBuilderAPI_ModifyShape.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepTools_GTrsfModification.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_GTrsf.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// The general transform of a shape whose faces and edges all have B-spline forms already: their poles move
// and nothing is re-fitted.
class PolesMoved : public BRepBuilderAPI_ModifyShape
{
public:
    PolesMoved(const TopoDS_Shape& shape, const gp_GTrsf& transform)
        : BRepBuilderAPI_ModifyShape(new BRepTools_GTrsfModification(transform))
    {
        DoModif(shape);
    }
};

// Whether the columns are pairwise perpendicular and of one length (a rotation or mirror with a uniform
// scale), to a relative 1e-12.
bool IsSimilarity(const gp_Mat& linear)
{
    const gp_XYZ columns[3] = {linear.Column(1), linear.Column(2), linear.Column(3)};
    const double square = columns[0].SquareModulus();
    const double tolerance = 1e-12 * square;
    for (int i = 0; i < 3; ++i)
    {
        if (std::abs(columns[i].SquareModulus() - square) > tolerance)
            return false;
        for (int j = i + 1; j < 3; ++j)
            if (std::abs(columns[i].Dot(columns[j])) > tolerance)
                return false;
    }
    return true;
}

double LargestTolerance(const TopoDS_Shape& shape)
{
    double largest = 0;
    for (TopExp_Explorer edges(shape, TopAbs_EDGE); edges.More(); edges.Next())
        largest = std::max(largest, BRep_Tool::Tolerance(TopoDS::Edge(edges.Current())));
    for (TopExp_Explorer vertices(shape, TopAbs_VERTEX); vertices.More(); vertices.Next())
        largest = std::max(largest, BRep_Tool::Tolerance(TopoDS::Vertex(vertices.Current())));
    return largest;
}

// Whether the result's tolerances are those of the input as the transform stretches them, or at least small
// beside the shape. OCCT's B-spline forms of a periodic face whose trims wind round it more than once
// (a bottle's thread) come back with tolerances of a sizeable part of the shape: the checker passes them,
// but the trims no longer bound the faces they did, and the solid loses volume.
bool KeepsItsTolerances(const TopoDS_Shape& input, const TopoDS_Shape& result, const gp_Mat& linear)
{
    // The Frobenius norm bounds the largest stretch from above.
    const double stretch = std::sqrt(linear.Column(1).SquareModulus() + linear.Column(2).SquareModulus() +
                                     linear.Column(3).SquareModulus());
    Bnd_Box box;
    BRepBndLib::Add(input, box, false);
    const double size = box.IsVoid() ? 0 : stretch * std::sqrt(box.SquareExtent());
    const double largest = LargestTolerance(result);
    return largest <= stretch * LargestTolerance(input) || largest <= 1e-3 * size;
}
// Moves a private copy of the shape with the tool made for it (OCCT's transforms convert geometry and change
// the shapes they are given despite their copy flags); no result where it is not valid or its tolerances
// swallow it.
template <class MakeTool>
IwOcctRun MovedCopy(const TopoDS_Shape& shape, const gp_Mat& linear, MakeTool makeTool)
{
    const OcctOwnCopy own = CopyForTool(shape);
    const std::unique_ptr<BRepBuilderAPI_MakeShape> tool = makeTool(own.shape);
    if (!tool || !tool->IsDone())
        return {};
    IwOcctRun run;
    run.result = tool->Shape();
    if (run.result.IsNull() || !BRepCheck_Analyzer(run.result).IsValid() ||
        !KeepsItsTolerances(own.shape, run.result, linear))
        return {};
    TopTools_ListOfShape arguments;
    arguments.Append(own.shape);
    run.history = own.history;
    run.history->Merge(new BRepTools_History(arguments, *tool));
    return run;
}
} // namespace

IwStatus IwTransformBrepGenerally(IwBrep& brep, const double matrix[4][3])
{
    // OCCT's matrix acts on column vectors: its columns are the images of the axes.
    const gp_Mat linear(matrix[0][0], matrix[1][0], matrix[2][0], matrix[0][1], matrix[1][1], matrix[2][1],
                        matrix[0][2], matrix[1][2], matrix[2][2]);
    if (!(std::abs(linear.Determinant()) > 1e-12))
        return IW_ERR_GENERAL;
    gp_GTrsf transform;
    transform.SetVectorialPart(linear);
    transform.SetTranslationPart(gp_XYZ(matrix[3][0], matrix[3][1], matrix[3][2]));
    // A mirror with a uniform scale keeps its exact surfaces and turns its faces round through the
    // similarity transform; anything else takes the B-spline forms.  (OCCT's own similarity would
    // orthogonalise any matrix it is given, so the test is made here.)
    const bool isSimilarity = IsSimilarity(linear);
    gp_Trsf similarity;
    if (isSimilarity)
        similarity.SetValues(matrix[0][0], matrix[1][0], matrix[2][0], matrix[3][0], matrix[0][1], matrix[1][1],
                             matrix[2][1], matrix[3][1], matrix[0][2], matrix[1][2], matrix[2][2], matrix[3][2]);
    // A mirror's matrix, rounded, comes out with a scale a bit off -1 (-1.0000000000000002 for a plane whose
    // normal is normalised from a picked line); OCCT then scales too, and the bottle's thread face, trimmed
    // twice round its cylinder, comes back a face its checker cannot orient.
    if (isSimilarity && std::abs(std::abs(similarity.ScaleFactor()) - 1) <= 1e-12)
        similarity.SetScaleFactor(similarity.ScaleFactor() < 0 ? -1 : 1);

    IwBrep* moved = nullptr;
    // The result's records move into the B-rep: they are made in its context.
    const IwStatus status = RunOcctOperation(
        *brep.GetContext(), {&brep}, brep.GetTolerance(),
        [&](const std::vector<TopoDS_Shape>& shapes, const IwShapeMap&, const Message_ProgressRange&)
        {
            const TopoDS_Shape& shape = shapes.front();
            if (isSimilarity)
                return MovedCopy(shape, linear, [&](const TopoDS_Shape& copy)
                                 { return std::make_unique<BRepBuilderAPI_Transform>(copy, similarity, true); });
            // OCCT's B-spline forms re-fit the trims of the faces they touch, and the trims of a face that
            // winds more than once round its periodic surface come back off it (a strip on a cylinder lost
            // 0.45 % of its area, the bottle's thread swallowed the shape): such a shape's faces and edges take
            // forms of their own parametrisation instead.
            if (HasWoundFace(shape))
                if (IwOcctRun run = MovedCopy(shape, linear,
                                              [&](const TopoDS_Shape& copy) -> std::unique_ptr<BRepBuilderAPI_MakeShape>
                                              {
                                                  if (!GiveBSplineForms(copy))
                                                      return nullptr;
                                                  return std::make_unique<PolesMoved>(copy, transform);
                                              });
                    !run.result.IsNull())
                    return run;
            return MovedCopy(shape, linear, [&](const TopoDS_Shape& copy)
                             { return std::make_unique<BRepBuilderAPI_GTransform>(copy, transform, true); });
        },
        moved);
    if (status != IW_SUCCESS)
        return status == IW_EMPTY_RESULT ? IW_ERR_GENERAL : status;
    std::unique_ptr<IwBrep> result(moved);
    // What OCCT moved must come back as a B-rep that converts again, or it is no result.
    if (ToOcctShape(*result).IsNull())
        return IW_ERR_GENERAL;
    brep.ReplaceContents(*result);
    return IW_SUCCESS;
}
