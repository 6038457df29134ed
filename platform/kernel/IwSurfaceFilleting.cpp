/*
 * Makes one sheet out of two crossing faces and rounds or bevels the edge where they meet. The
 * work starts in OCCT, where the faces are split by each other, one piece of each is chosen by its
 * hint point and the pieces are sewn; the shell then becomes a B-rep, on which the fillet driver
 * runs. A shape map links the two stages: through it the sewn faces and the crossing edge are
 * found again as kernel objects. The result stays null until the last step has succeeded.
 */
#include "platform/kernel/IwSurfaceFilleting.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwFilletDefinitions.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepAlgoAPI_BuilderAlgo.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>

#include <memory>
#include <optional>

namespace
{
constexpr double c_Angle1 = 0.5235987755982988, c_Angle2 = 0.03490658503988659;

// The piece of the split face nearest the point; null when the face was not split.
TopoDS_Face KeptPiece(BRepAlgoAPI_BuilderAlgo& split, const TopoDS_Shape& face, const IwPoint3d& hint)
{
    // A face that the other one does not cut right through yields fewer than two pieces, and there
    // is then no side to choose.
    const TopTools_ListOfShape& pieces = split.Modified(face);
    if (pieces.Extent() < 2)
        return {};
    const TopoDS_Vertex point = BRepBuilderAPI_MakeVertex(gp_Pnt(hint.x, hint.y, hint.z));
    TopoDS_Face nearest;
    double best = 1e300;
    for (const TopoDS_Shape& piece : pieces)
    {
        // Distance and not containment decides, so the hint need not lie exactly on the face; at
        // equal distances the earlier piece stays.
        BRepExtrema_DistShapeShape distance(point, piece);
        if (distance.IsDone() && distance.Value() < best)
            best = distance.Value(), nearest = TopoDS::Face(piece);
    }
    return nearest;
}

// The two pieces joined along the crossing. OCCT rounds the crossing from the side where the pieces enclose
// an angle below half a turn, whichever way the sheet faces.
struct Sheet
{
    TopoDS_Shell shell;
    TopoDS_Face first, second;
    TopoDS_Edge crossing;
};

std::optional<Sheet> Join(const TopoDS_Face& piece1, const TopoDS_Face& piece2, double tolerance)
{
    BRepBuilderAPI_Sewing sewing(tolerance);
    sewing.Add(piece1);
    sewing.Add(piece2);
    sewing.Perform();
    TopExp_Explorer shells(sewing.SewedShape(), TopAbs_SHELL);
    if (!shells.More())
        return std::nullopt;
    // Sewing may replace a face by a modified one, and the later look-ups need the face that is
    // really in the shell.
    const auto sewn = [&](const TopoDS_Face& piece)
    { return TopoDS::Face(sewing.IsModified(piece) ? sewing.Modified(piece) : piece); };
    Sheet sheet{TopoDS::Shell(shells.Current()), sewn(piece1), sewn(piece2), {}};
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(sheet.shell, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    // The map counts from 1. A border edge of the sheet belongs to one face, the crossing to both.
    for (int i = 1; i <= edgeFaces.Extent(); ++i)
        if (edgeFaces(i).Extent() == 2)
            sheet.crossing = TopoDS::Edge(edgeFaces.FindKey(i));
    if (sheet.crossing.IsNull())
        return std::nullopt;
    return sheet;
}
} // namespace

IwStatus IwInterface::SurfaceFilleting(IwContext& context, const IwFace& face1, const IwFace& face2,
                                       const IwPoint3d& point1, const IwPoint3d& point2, const std::vector<double>&,
                                       const std::vector<double>& second, unsigned long, unsigned long b,
                                       double tolerance, double, unsigned long, unsigned long d, IwBrep*& result)
{
    result = nullptr;
    const bool chamfer = d == 2;
    // A chamfer needs two sizes, a round one: d = 2 with sizes {3} is refused, d = 0 with {3} goes
    // on.
    if (d >= 3 || second.empty() || (chamfer && second.size() < 2))
        return IW_ERR_GENERAL;
    const auto shape1 = CachedOcctShape(*face1.GetBrep()), shape2 = CachedOcctShape(*face2.GetBrep());
    if (!shape1 || !shape2)
        return IW_ERR_GENERAL;
    const TopoDS_Shape f1 = shape1->map.FindShape(&face1), f2 = shape2->map.FindShape(&face2);
    if (f1.IsNull() || f2.IsNull())
        return IW_ERR_GENERAL;

    std::unique_ptr<IwBrep> sheet;
    IwEdgeuse* use = nullptr;
    try
    {
        BRepAlgoAPI_BuilderAlgo split;
        TopTools_ListOfShape arguments;
        arguments.Append(f1);
        arguments.Append(f2);
        split.SetArguments(arguments);
        // The faces come from shapes cached for their B-reps, so the split must leave them
        // unchanged.
        split.SetNonDestructive(true);
        split.Build();
        if (split.HasErrors())
            return IW_ERR_GENERAL;
        const TopoDS_Face piece1 = KeptPiece(split, f1, point1), piece2 = KeptPiece(split, f2, point2);
        if (piece1.IsNull() || piece2.IsNull())
            return IW_ERR_GENERAL;
        const std::optional<Sheet> joined = Join(piece1, piece2, tolerance);
        if (!joined)
            return IW_ERR_GENERAL;
        IwShapeMap map;
        sheet.reset(FromOcctShape(context, joined->shell, tolerance, &map));
        auto* crossing = sheet ? dynamic_cast<IwEdge*>(map.Find(joined->crossing)) : nullptr;
        IwTopology* first = sheet ? map.Find(joined->first) : nullptr;
        IwTopology* second = sheet ? map.Find(joined->second) : nullptr;
        // Each kept piece carries its surface's attributes, as a face an operation derives from another does.
        if (IwTopology* source = first ? shape1->map.Find(f1) : nullptr)
            source->CarryAttributesTo(*first);
        if (IwTopology* source = second ? shape2->map.Find(f2) : nullptr)
            source->CarryAttributesTo(*second);
        IwTArray<IwEdgeuse*> uses;
        if (crossing)
            crossing->GetEdgeuses(uses);
        // The shared edge has a use on each side. The one on the piece of face 1 is taken, which
        // ties the first chamfer distance to face 1.
        for (IwEdgeuse* candidate : uses)
            if (candidate->GetLoopuse() && candidate->GetLoopuse()->GetFaceuse()->GetFace() == first)
                use = candidate;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
    // This also covers a sheet that was not made and a crossing that the map does not know, since
    // both leave use null.
    if (!use)
        return IW_ERR_GENERAL;

    IwFilletExecutive driver(context, *sheet, 0);
    IwLinearCrossSectionFSG straight(context);
    IwFilletSolver* solver = nullptr;
    // The chamfer test comes first, so b has no effect when d is 2. Sizes {3, 5} then pass 3 as
    // the first size and 5 as the last argument; a round of {3} passes no second size.
    if (chamfer)
        solver = new IwConstantRadiusFS(context, tolerance, c_Angle1, c_Angle2, second[0], use, second[1]);
    else if (b == 1)
        solver = new IwConstantDistanceFS(context, tolerance, c_Angle1, c_Angle2, second[0], use);
    else
        solver = new IwConstantRadiusFS(context, tolerance, c_Angle1, c_Angle2, second[0], use, std::nullopt);
    solver->SetSurfaceGenerator(chamfer ? &straight : nullptr);
    driver.LoadFilletSolver(solver);
    // The sheet is still owned here, so a failed fillet destroys it and the caller gets no
    // half-made B-rep.
    if (driver.CreateFilletCorners() != IW_SUCCESS || driver.DoFilleting() != IW_SUCCESS)
        return IW_ERR_GENERAL;
    result = sheet.release();
    return IW_SUCCESS;
}
