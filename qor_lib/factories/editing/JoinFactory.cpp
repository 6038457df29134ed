/*
 * Joins curves and open B-reps in two separate passes over the same list, so a curve is never
 * joined to a surface. Both passes work on copies and add to removed only after a joined object
 * exists. The new objects take their properties from the first selected input through the shared
 * InputPropertyInfo, which has to be filled before either pass runs.
 */
#include "factories/editing/JoinFactory.h"

#include "database/ObjectList.h"
#include "factories/drawing/DrawingFactory.h"
#include "kernel/BrepSewing.h"
#include "kernel/KernelAttributes.h"
#include "kernel/KernelConstruction.h"
#include "kernel/OwnedCurves.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Curve.h"
#include "objects/CurveClusters.h"
#include "objects/ObjectOwners.h"
#include "platform/kernel/IwBrep.h"

#include <list>

namespace
{
constexpr GeometryFactoryBase::InputData c_Inputs[] = {{FactoryInput_ObjectList, L"Objects"}};

void JoinCurves(const std::vector<Curve*>& curves, const InputPropertyInfo& info,
                GeometryFactoryBase::ObjectVector& removed, GeometryFactoryBase::ObjectVector& created)
{
    std::list<CurveCluster> chains;
    CalculateCurveClusters(curves, chains);
    for (const CurveCluster& chain : chains)
    {
        // A chain of one has nothing to join, so that curve is left untouched rather than replaced
        // by a copy of itself.
        if (chain.members.size() < 2)
            continue;
        OwnedCurves splines;
        chain.CopyAllSplines(splines.curves);
        if (splines.curves.empty())
            continue;
        // The copies are made afresh; the stored state of the segments they copy tells the joined curve
        // which input each piece came from.
        std::vector<IwBSplineCurve*> sources;
        std::vector<bool> reversed;
        chain.GetOrderedSplines(sources, reversed);
        // States are matched by position, so they are copied only when both lists have the same
        // length; otherwise piece 3 could take the state of another segment.
        if (sources.size() == splines.curves.size())
            for (size_t i = 0; i < sources.size(); ++i)
                CopyObjectState(sources[i], splines.curves[i]);
        Curve* joined = CreateCurve(splines.curves);
        // The members go only when their joined curve stands in their place.
        if (!joined)
            continue;
        AssignParentPropertiesFromFirstSelectedInput(joined, info);
        created.emplace_back(joined);
        // Edge curves contribute their shape to the joined curve but are not removed, since they
        // belong to a B-rep.
        for (const CurveClusterSegment& member : chain.members)
            if (IsStandaloneCurve(member.object))
                removed.emplace_back(member.object);
    }
}

void JoinBReps(const std::vector<BRep*>& breps, const InputPropertyInfo& info,
               GeometryFactoryBase::ObjectVector& removed, GeometryFactoryBase::ObjectVector& created)
{
    std::vector<IwBrep*> copies;
    std::vector<BRep*> joined;
    for (BRep* brep : breps)
    {
        // Without naked edges there is nothing to sew along, so closed B-reps are skipped and
        // remain in the document.
        if (!HasLaminaEdges(brep->GetIwBrep()))
            continue;
        if (IwBrep* copy = NewIwBrep(brep->GetIwBrep()))
        {
            // Both lists grow together, so joined names exactly the B-reps whose copies go into
            // the merge. One that could not be copied is not removed later.
            copies.push_back(copy);
            joined.push_back(brep);
        }
    }
    // A single open B-rep is enough to go on; it is merged, sewn and replaced like a larger set.
    if (copies.empty())
        return;
    IwBrep* merged = NonIntersectingMerge(copies);
    // A failed merge leaves the copies with this function, which must delete them. After a
    // successful one only merged is used.
    if (!merged)
    {
        for (IwBrep* copy : copies)
            delete copy;
        return;
    }
    ResetTolerances(merged, 0, false);
    SewBrep(merged, false);
    std::vector<IwBrep*> pieces;
    // B-reps that do not touch stay apart after sewing, so several pieces may come out: of three
    // surfaces with two touching, one joined piece and one single piece.
    NormalizeBrep(merged, pieces);
    GeometryFactoryBase::ObjectVector made;
    for (IwBrep* piece : pieces)
        if (BRep* object = CreateBRep(piece, nullptr))
        {
            AssignParentPropertiesFromFirstSelectedInput(object, info);
            made.emplace_back(object);
        }
    // The inputs are replaced only by something: a sewing that leaves nothing keeps them.
    if (made.empty())
        return;
    // The inputs are replaced as a set, since after the merge a piece is no longer tied to one of
    // them.
    created.insert(created.end(), made.begin(), made.end());
    removed.insert(removed.end(), joined.begin(), joined.end());
}
} // namespace

void JoinFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void JoinFactory::ProcessObjects(ObjectVector& removed, ObjectVector& created)
{
    CRefPtr<ObjectList> list;
    if (!GetObjectListInput(0, list) || !list)
        return;
    InputPropertyInfo info;
    PopulateInputPropertyInfo(this, info);
    if (std::vector<Curve*> curves; list->GetCurves(curves))
        JoinCurves(curves, info, removed, created);
    if (std::vector<BRep*> breps; list->GetBReps(breps))
        JoinBReps(breps, info, removed, created);
}
