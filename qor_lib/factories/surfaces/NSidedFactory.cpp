/*
 * Builds a B-rep that fills one closed loop of naked surface edges. ProcessObjects clusters the
 * curves to get their loop order and directions, collects the kernel edge and spline of each, and
 * passes them as an EdgePatch to BuildEdgePatch, whose surfaces become one B-rep. Input that
 * doesn't fit ends the command without a result.
 */
#include "factories/surfaces/NSidedFactory.h"

#include "database/ObjectList.h"
#include "factories/drawing/DrawingFactory.h"
#include "factories/surfaces/EdgePatch.h"
#include "factories/surfaces/SurfaceInputs.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Curve.h"
#include "objects/CurveClusters.h"
#include "platform/kernel/IwTopology.h"

#include <list>

namespace
{
constexpr GeometryFactoryBase::InputData c_Inputs[] = {
    {FactoryInput_ObjectList, L"Curves"},
    {FactoryInput_Double, L"Bulge"},
    {FactoryInput_Int, L"Point count U"},
    {FactoryInput_Int, L"Point count V"},
};

const bool c_Registered = RegisterDrawingFactory<NSidedFactory>();
} // namespace

void NSidedFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void NSidedFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    CRefPtr<ObjectList> list;
    std::vector<Curve*> curves;
    if (!GetObjectListInput(0, list) || !list || !list->GetCurves(curves))
        return;
    std::list<CurveCluster> clusters;
    CalculateCurveClusters(curves, clusters);
    // The curves must form exactly one loop; two separate loops or an open chain make nothing.
    if (clusters.size() != 1 || !clusters.front().closed)
        return;

    // Every member a naked edge of an existing surface.
    std::vector<const IwEdge*> edges;
    // The three lists run in parallel: index i in each belongs to the same member, in the
    // cluster's order.
    std::vector<const IwBSplineCurve*> edgeCurves;
    std::vector<bool> reversed;
    for (const CurveClusterSegment& member : clusters.front().members)
    {
        const Curve* curve = dynamic_cast<const Curve*>(member.object);
        const IwEdge* edge = curve ? curve->GetKernelEdge() : nullptr;
        // One curve that isn't a naked edge stops the whole command, as no patch is built from
        // part of a loop.
        if (!edge || !edge->IsLamina())
            return;
        edges.push_back(edge);
        edgeCurves.push_back(curve->GetJoinedSpline());
        reversed.push_back(member.reversed);
    }

    // The bulge is 1 unless the input supplies another value.
    double bulge = 1;
    GetDoubleInput(1, bulge);
    unsigned long nU = 20, nV = 20;
    if (!GetPointCountInput(*this, 2, nU, 4) || !GetPointCountInput(*this, 3, nV, 4))
        return;
    const EdgePatch patch(edges, reversed, edgeCurves, bulge);
    std::vector<IwSurface*> surfaces;
    BuildEdgePatch(patch, nU, nV, surfaces);
    if (surfaces.empty())
        return;
    if (BRep* brep = CreateBRep(surfaces))
        created.emplace_back(brep);
}
