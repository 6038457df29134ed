/*
 * Makes surfaces from a selection in two independent passes, so one selection may hold both curves
 * and surfaces. AppendRegionFaces sorts the curves into regions and adds faces for them, leaving
 * the curves in place; the second pass swaps each surface that could be capped for its capped
 * version. Both passes record how the new objects came from the old.
 */
#include "factories/drawing/PlanarSrfFactory.h"

#include "database/ObjectList.h"
#include "factories/drawing/DrawingFactory.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Curve.h"
#include "objects/CurveRegions.h"
#include "objects/Face.h"
#include "objects/PlanarFaces.h"

#include <list>

namespace
{
constexpr GeometryFactoryBase::InputData c_Inputs[] = {{FactoryInput_ObjectList, L"Objects"}};

const bool c_Registered = RegisterDrawingFactory<PlanarSrfFactory>();

// One face per region of the curves, related to the curves it is bounded by and rebuilt with them.
void AppendRegionFaces(GeometryFactoryBase& factory, const std::vector<Curve*>& curves,
                       GeometryFactoryBase::ObjectVector& created)
{
    std::list<CurveObjectRegion> regions;
    std::list<CurveCluster> openOrBent;
    SortCurvesIntoRegions(curves, false, true, regions, openOrBent);
    // Curves sorted into openOrBent get no face and no message here.
    for (const CurveObjectRegion& region : regions)
    {
        // A region whose face or object fails is skipped, and the others still go on.
        IwBrep* face = CreatePlanarFaceAtCurvesTolerance(region, region.outer.planeNormal);
        if (!face)
            continue;
        BRep* object = CreateBRep(face, nullptr);
        if (!object)
            continue;
        created.emplace_back(object);
        std::vector<Curve*> bounds;
        region.GetOriginalCurves(bounds);
        // The relation is made to the curves this region came from, not to the whole selection.
        factory.RelateObjects(std::vector<GeomObjectBase*>(bounds.begin(), bounds.end()), object, Relation_MadeFrom);
        object->SetFlagBits(ObjectFlags::UpdateWithHistory, true);
    }
}
} // namespace

void PlanarSrfFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void PlanarSrfFactory::ProcessObjects(ObjectVector& removed, ObjectVector& created)
{
    CRefPtr<ObjectList> list;
    if (!GetObjectListInput(0, list) || !list)
        return;
    if (std::vector<Curve*> curves; list->GetCurves(curves) && !curves.empty())
        AppendRegionFaces(*this, curves, created);

    std::vector<BRep*> breps;
    list->GetBReps(breps);
    for (BRep* brep : breps)
    {
        // A single planar face has no planar end to close; CreatePlanarEndCappedBRep leaves it alone.
        BRep* capped = CreatePlanarEndCappedBRep(brep);
        // Null means there is no replacement, so the original must not reach removed.
        if (!capped)
            continue;
        created.emplace_back(capped);
        removed.emplace_back(brep);
        RelateObjects(brep, capped, Relation_Replaces);
    }
}
