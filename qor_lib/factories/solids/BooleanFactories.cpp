#include "factories/solids/BooleanFactories.h"

#include "database/ObjectList.h"
#include "factories/drawing/DrawingFactory.h"
#include "factories/solids/BooleanOperands.h"
#include "factories/solids/OperandTolerances.h"
#include "factories/solids/CurveBooleans.h"
#include "kernel/BrepSewing.h"
#include "kernel/FaceCopy.h"
#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwTopology.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

namespace
{
constexpr GeometryFactoryBase::InputData c_DifferenceInputs[] = {{FactoryInput_ObjectList, L"Base objects"},
                                                                 {FactoryInput_ObjectList, L"Cutting objects"},
                                                                 {FactoryInput_Bool, L"Keep cutting objects"}};
constexpr GeometryFactoryBase::InputData c_ObjectsInputs[] = {{FactoryInput_ObjectList, L"Objects"}};
constexpr GeometryFactoryBase::InputData c_IntersectionInputs[] = {{FactoryInput_ObjectList, L"Base objects"},
                                                                   {FactoryInput_ObjectList, L"Intersectors"},
                                                                   {FactoryInput_Bool, L"Union sets"}};

const bool c_Registered = RegisterDrawingFactory<BooleanDifferenceFactory>() &&
                          RegisterDrawingFactory<BooleanUnionFactory>() &&
                          RegisterDrawingFactory<BooleanIntersectionFactory>() &&
                          RegisterDrawingFactory<BooleanMergeFactory>();

constexpr int c_Levels = 4;

enum Operation : long
{
    Op_Union = 0,
    Op_Intersection = 1,
    Op_Difference = 2,
    Op_Merge = 3,
};

using OwnedBrep = std::unique_ptr<IwBrep>;

bool IsManifoldSolid(const IwBrep* brep)
{
    return brep && brep->IsManifoldSolid();
}

// A merge of two closed solids that comes back with naked edges is broken at every level: it is refused,
// never handed on as the body that replaces them. The kernel's check still running on an accepted result
// goes to `check` when given.
IwBrep* AcceptSolidResult(MergeAttempt attempt, bool bothSolids, IwPendingCheck* check = nullptr)
{
    if (attempt.result && bothSolids && HasLaminaEdges(attempt.result))
    {
        delete attempt.result;
        return nullptr;
    }
    if (check)
        *check = std::move(attempt.check);
    return attempt.result;
}

// The first closed solid with all the others (closed solids too, none with picked faces) in one kernel
// run: far less work than one run per operand, as the intersections are found once. Null when the
// operands do not qualify or the run fails or is refused; the caller then goes one operand after another,
// as it does when the kernel's check, left running into `check` when given, refuses the result.
IwBrep* AllAtOnce(const IwBrep* first, const std::vector<IwBrep*>& others, long operation,
                  IwPendingCheck* check = nullptr)
{
    auto qualifies = [](const IwBrep* brep) { return IsManifoldSolid(brep) && !HasSubsetMarks(brep); };
    if (others.size() < 2 || !qualifies(first) || !std::all_of(others.begin(), others.end(), qualifies))
        return nullptr;
    std::vector<IwBrep*> more;
    for (std::size_t i = 1; i < others.size(); ++i)
        more.push_back(CopyOperand(others[i]));
    return AcceptSolidResult(MergeOperands(CopyOperand(first), CopyOperand(others.front()), 0, operation, false,
                                           false, more, check != nullptr),
                             true, check);
}

// Starts a new mark on the result's edges and marks the fence edges.
void MarkEdges(const std::vector<IwEdge*>& edges)
{
    if (IwContext* context = GetIwContext())
        IwTopology::NewMark2(*context);
    for (IwEdge* edge : edges)
        edge->SetMark();
}

bool AnyFaceHasLaminaEdges(const std::vector<IwFace*>& chunk)
{
    return std::any_of(chunk.begin(), chunk.end(), [](const IwFace* face) { return HasLaminaEdges(face); });
}

// The chunks between the marked edges that `keep` chooses, each copied, put together without intersecting.
// Null when none was copied.
template <class Keep> IwBrep* CopyChunks(IwBrep* brep, Keep keep)
{
    std::vector<std::vector<IwFace*>> chunks;
    GatherChunksBetweenMarkedEdges(brep, chunks);
    std::vector<IwBrep*> copies;
    for (const std::vector<IwFace*>& chunk : chunks)
    {
        if (!keep(chunk, chunks.size()))
            continue;
        if (IwBrep* copy = CopyFaces(brep, chunk))
            copies.push_back(copy);
    }
    return NonIntersectingMerge(copies);
}

// A cut of an open surface by another: the pieces cut loose from the first's boundary are what is left of
// it; a surface the cut did not divide stays whole.
IwBrep* AcceptSurfaceCut(MergeAttempt attempt)
{
    OwnedBrep merged(attempt.result);
    if (!merged)
        return nullptr;
    MarkEdges(attempt.intersectionEdges);
    return CopyChunks(merged.get(), [](const std::vector<IwFace*>& chunk, std::size_t count) {
        return count < 2 ? true : !chunk.empty() && AnyFaceHasLaminaEdges(chunk);
    });
}

// What two open surfaces share: the pieces bounded by the intersection and the non-manifold edges without
// a naked edge; the merge as it came when there are none.
IwBrep* AcceptSurfaceCommon(MergeAttempt attempt)
{
    if (!attempt.result)
        return nullptr;
    MarkNonManifoldEdges(attempt.result);
    for (IwEdge* edge : attempt.intersectionEdges)
        edge->SetMark();
    IwBrep* copies = CopyChunks(attempt.result, [](const std::vector<IwFace*>& chunk, std::size_t) {
        return !AnyFaceHasLaminaEdges(chunk);
    });
    if (!copies)
        return attempt.result;
    delete attempt.result;
    return copies;
}

double BoxDiagonal(const IwBrep* brep)
{
    IwExtent3d box;
    return brep && brep->CalcBoundingBox(box) == IW_SUCCESS ? box.GetDiagonalLength() : 0;
}

// The operands there are, the largest first: the others are fused into it.
std::vector<IwBrep*> LargestFirst(const std::vector<IwBrep*>& breps)
{
    std::vector<std::pair<double, IwBrep*>> sized;
    for (IwBrep* brep : breps)
    {
        if (brep)
            sized.emplace_back(BoxDiagonal(brep), brep);
    }
    std::stable_sort(sized.begin(), sized.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<IwBrep*> sorted;
    for (const auto& entry : sized)
        sorted.push_back(entry.second);
    return sorted;
}

// Closed solids (two or more, the largest first) all fused in one run; null when they do not qualify or
// the run fails (AllAtOnce).
IwBrep* UnionAtOnce(const std::vector<IwBrep*>& sorted, IwPendingCheck* check)
{
    if (sorted.size() < 2)
        return nullptr;
    return AllAtOnce(sorted.front(), {sorted.begin() + 1, sorted.end()}, Op_Union, check);
}

// Every operand (the largest first) in turn fused into the first, where in solid mode a failed step
// restarts the chain at the next level and in curve mode it ends the union. Null when that fails or there
// are fewer than two operands.
IwBrep* UnionOneAfterAnother(const std::vector<IwBrep*>& sorted, bool curveMode)
{
    if (sorted.size() < 2)
        return nullptr;
    for (int level = 0; level < c_Levels; ++level)
    {
        IwBrep* acc = CopyOperand(sorted.front());
        for (std::size_t i = 1; acc && i < sorted.size(); ++i)
        {
            IwBrep* next = CopyOperand(sorted[i]);
            if (curveMode)
            {
                acc = CurveBoolean(acc, next, Iw2DBoolean_Union);
                continue;
            }
            const bool bothSolids = IsManifoldSolid(acc) && IsManifoldSolid(next);
            acc = AcceptSolidResult(MergeOperands(acc, next, level, Op_Union, true, false), bothSolids);
        }
        // Sewing closes naked edges; a result without any has nothing to sew, and a pass over a large body
        // costs as much as the union.
        if (acc && !curveMode && HasLaminaEdges(acc))
            SewBrep(acc, false);
        if (acc || curveMode)
            return acc;
    }
    return nullptr;
}

// Closed solids all fused in one run; otherwise (or when that fails) one after another.
IwBrep* Union(const std::vector<IwBrep*>& breps, bool curveMode)
{
    const std::vector<IwBrep*> sorted = LargestFirst(breps);
    if (IwBrep* fused = curveMode ? nullptr : UnionAtOnce(sorted, nullptr))
        return fused;
    return UnionOneAfterAnother(sorted, curveMode);
}

// A union of open surfaces that is no manifold solid: faces that meet their neighbours only at
// non-manifold edges go (deleting one can make its neighbours' edges naked), and the rest is split at the
// non-manifold edges into pieces that no longer share them. Consumes the B-rep; null when nothing is left.
IwBrep* CleanUpUnion(IwBrep* brep)
{
    OwnedBrep owned(brep);
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    std::set<const IwFace*> deleted;
    // An edge's uses by the faces still there: a naked edge has the two of one face side pair, a manifold
    // edge between two faces four.
    auto kind = [&](const IwEdge* edge, bool& manifold, bool& lamina) {
        IwTArray<IwEdgeuse*> uses;
        edge->GetEdgeuses(uses);
        std::set<const IwFace*> users;
        std::size_t count = 0;
        for (const IwEdgeuse* use : uses)
        {
            const IwFace* face = use->GetLoopuse() && use->GetLoopuse()->GetFaceuse()
                                     ? use->GetLoopuse()->GetFaceuse()->GetFace()
                                     : nullptr;
            if (!face || deleted.count(face))
                continue;
            users.insert(face);
            ++count;
        }
        manifold = !edge->IsDegenerate() && count == 4 && users.size() == 2;
        lamina = !edge->IsDegenerate() && count == 2;
    };
    std::vector<IwFace*> kept;
    for (IwFace* face : faces)
    {
        IwTArray<IwEdge*> edges;
        face->GetEdges(edges);
        const bool stays = std::any_of(edges.begin(), edges.end(), [&](const IwEdge* edge) {
            bool manifold = false, lamina = false;
            kind(edge, manifold, lamina);
            return manifold || lamina;
        });
        if (stays)
            kept.push_back(face);
        else
            deleted.insert(face);
    }
    if (kept.empty())
        return nullptr;
    if (!deleted.empty() && !KeepOnlyFaces(brep, kept))
        return nullptr;
    MarkNonManifoldEdges(brep);
    return SeparateIntoMarkedChunksAndRecombine(owned.release());
}

struct Inputs
{
    CRefPtr<ObjectList> first, second;
    InputPropertyInfo info;
};

std::vector<IwBrep*> KernelBreps(const std::vector<BRep*>& breps)
{
    std::vector<IwBrep*> out;
    for (BRep* brep : breps)
        out.push_back(brep->GetIwBrep());
    return out;
}

// The region faces of a planar-curve boolean as operands.
std::vector<BRep*> RegionOperands(const CRefPtr<ObjectList>& regions)
{
    std::vector<BRep*> out;
    if (!regions)
        return out;
    for (const CRefPtr<GeomObjectBase>& object : regions->GetItems())
        if (auto* brep = dynamic_cast<BRep*>(object.Get()))
            out.push_back(brep);
    return out;
}

// The result as document objects: curves in curve mode, B-reps otherwise (once the kernel's check of the
// operation, when still running, passes).
bool CreateResult(IwBrep* result, const InputPropertyInfo& info, GeometryFactoryBase::ObjectVector& created,
                  bool curveMode, IwPendingCheck* check = nullptr)
{
    return curveMode ? CreateCurveBooleanResult(result, info, created)
                     : CreateBooleanResult(result, info, created, check);
}

// The inputs that stay because the operands they gave failed: the B-reps, or a region's curves.
std::set<const GeomObjectBase*> FailedInputs(const std::set<const BRep*>& failed, const RegionSources& sources)
{
    std::set<const GeomObjectBase*> out;
    for (const BRep* brep : failed)
    {
        const auto found = sources.find(brep);
        if (found == sources.end())
            out.insert(brep);
        else
            out.insert(found->second.begin(), found->second.end());
    }
    return out;
}
}

void BooleanDifferenceFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_DifferenceInputs, table, count);
}

void BooleanDifferenceFactory::ProcessObjects(ObjectVector& removed, ObjectVector& created)
{
    const OperandTolerances tolerances;
    CRefPtr<ObjectList> baseList, cutterList;
    if (!GetObjectListInput(0, baseList) || !GetObjectListInput(1, cutterList))
        return;
    InputPropertyInfo info;
    PopulateInputPropertyInfo(this, info);
    CRefPtr<ObjectList> baseRegions, cutterRegions;
    std::vector<Curve*> openCurves;
    RegionSources sources;
    const bool curveMode =
        PrepareCurveBoolean(baseList.Get(), cutterList.Get(), baseRegions, cutterRegions, &openCurves, &sources);
    std::vector<BRep*> bases, cutters;
    std::vector<CRefPtr<BRep>> madeFromCurves;
    bool createdAny = false;
    if (curveMode)
    {
        bases = RegionOperands(baseRegions);
        cutters = RegionOperands(cutterRegions);
        if (OpenCurveDifferenceIntersection(openCurves, cutters, Iw2DBoolean_Difference, created))
        {
            if (bases.empty())
            {
                RemoveBooleanOriginalObjects(baseList.Get(), cutterList.Get(), true, true, removed);
                return;
            }
            createdAny = true;
        }
    }
    else
        GetBooleanBreps(baseList.Get(), cutterList.Get(), false, true, &bases, &cutters, madeFromCurves, true);
    if (bases.empty() || cutters.empty())
        return;
    std::set<const BRep*> failed;
    const std::vector<IwBrep*> cutterBreps = KernelBreps(cutters);
    for (BRep* base : bases)
    {
        // All cutters in one run first, then level after level, where planar booleans have no levels: the
        // first failure ends the base. The last operation's check runs while its result becomes document
        // objects; a result it refuses goes on to the next attempt as one refused at once would.
        bool made = false;
        for (int attempt = curveMode ? 0 : -1; !made && attempt < (curveMode ? 1 : c_Levels); ++attempt)
        {
            IwPendingCheck check;
            IwBrep* result = nullptr;
            if (attempt < 0)
                result = AllAtOnce(base->GetIwBrep(), cutterBreps, Op_Difference, &check);
            else
            {
                result = CopyOperand(base->GetIwBrep());
                for (std::size_t i = 0; result && i < cutters.size(); ++i)
                {
                    IwBrep* cutter = CopyOperand(cutters[i]->GetIwBrep());
                    const bool bothSolids = IsManifoldSolid(result) && IsManifoldSolid(cutter);
                    const bool last = i + 1 == cutters.size();
                    if (curveMode)
                        result = CurveBoolean(result, cutter, Iw2DBoolean_Difference);
                    else if (HasVolume(result) || HasVolume(cutter))
                        result = AcceptSolidResult(
                            MergeOperands(result, cutter, attempt, Op_Difference, true, false, {}, last),
                            bothSolids, last ? &check : nullptr);
                    else
                        result = AcceptSurfaceCut(MergeOperands(result, cutter, attempt, Op_Merge, true, true));
                }
            }
            if (!result)
                continue;
            made = CreateResult(result, info, created, curveMode, &check);
            if (!made && check.Passed())
                break;
        }
        if (!made)
        {
            failed.insert(base);
            continue;
        }
        createdAny = true;
    }
    if (!createdAny)
        return;
    SetPartialFailure(!failed.empty());
    bool keep = false;
    GetBoolInput(2, keep);
    RemoveBooleanOriginalObjects(baseList.Get(), keep ? nullptr : cutterList.Get(), curveMode, false, removed,
                                 FailedInputs(failed, sources));
}

void BooleanUnionFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_ObjectsInputs, table, count);
}

void BooleanUnionFactory::ProcessObjects(ObjectVector& removed, ObjectVector& created)
{
    const OperandTolerances tolerances;
    CRefPtr<ObjectList> list;
    if (!GetObjectListInput(0, list))
        return;
    InputPropertyInfo info;
    PopulateInputPropertyInfo(this, info);
    CRefPtr<ObjectList> regions, unused;
    const bool curveMode = PrepareCurveBoolean(list.Get(), nullptr, regions, unused, nullptr);
    std::vector<BRep*> operands;
    std::vector<CRefPtr<BRep>> madeFromCurves;
    if (curveMode)
        operands = RegionOperands(regions);
    else
        GetBooleanBreps(list.Get(), nullptr, false, false, &operands, nullptr, madeFromCurves, true);
    if (operands.size() < 2)
        return;
    // The result as document objects, beside the kernel's check of the operation when that still runs.
    auto create = [&](IwBrep* result, IwPendingCheck* check) {
        if (result && !curveMode && !result->IsManifoldSolid())
            result = CleanUpUnion(result);
        return result && CreateResult(result, info, created, curveMode, check);
    };
    bool made = false;
    if (curveMode && AnySlits(operands))
        made = create(SlitCurveMerge(KernelBreps(operands), Iw2DBoolean_Union), nullptr);
    else
    {
        // Closed solids in one run first; when its check refuses the result, one after another, as when
        // the run fails at once.
        const std::vector<IwBrep*> sorted = LargestFirst(KernelBreps(operands));
        IwPendingCheck check;
        IwBrep* fused = curveMode ? nullptr : UnionAtOnce(sorted, &check);
        made = fused && create(fused, &check);
        if (!made && (!fused || !check.Passed()))
            made = create(UnionOneAfterAnother(sorted, curveMode), nullptr);
    }
    if (!made)
        return;
    RemoveBooleanOriginalObjects(list.Get(), nullptr, curveMode, false, removed);
}

void BooleanIntersectionFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_IntersectionInputs, table, count);
}

void BooleanIntersectionFactory::ProcessObjects(ObjectVector& removed, ObjectVector& created)
{
    const OperandTolerances tolerances;
    CRefPtr<ObjectList> baseList, intersectorList;
    if (!GetObjectListInput(0, baseList) || !GetObjectListInput(1, intersectorList) ||
        baseList->GetItems().empty() || intersectorList->GetItems().empty())
        return;
    InputPropertyInfo info;
    PopulateInputPropertyInfo(this, info);
    CRefPtr<ObjectList> regions[2];
    std::vector<Curve*> openCurves;
    RegionSources sources;
    const bool curveMode = PrepareCurveBoolean(baseList.Get(), intersectorList.Get(), regions[0], regions[1],
                                               &openCurves, &sources);
    std::vector<BRep*> sides[2];
    std::vector<CRefPtr<BRep>> madeFromCurves;
    // Open base curves cut into pieces are replaced by them, whatever the regions then give.
    bool piecesMade = false;
    if (curveMode)
    {
        sides[0] = RegionOperands(regions[0]);
        sides[1] = RegionOperands(regions[1]);
        piecesMade = OpenCurveDifferenceIntersection(openCurves, sides[1], Iw2DBoolean_Intersection, created);
        if (piecesMade && sides[0].empty())
        {
            RemoveBooleanOriginalObjects(baseList.Get(), intersectorList.Get(), true, true, removed);
            return;
        }
    }
    else
        GetBooleanBreps(baseList.Get(), intersectorList.Get(), true, true, &sides[0], &sides[1], madeFromCurves,
                        true);
    auto removeOpenCurves = [&] {
        if (piecesMade)
            removed.insert(removed.end(), openCurves.begin(), openCurves.end());
    };
    if (sides[0].empty() || sides[1].empty())
    {
        removeOpenCurves();
        return;
    }
    bool unionSets = false;
    GetBoolInput(2, unionSets);
    if (curveMode && (AnySlits(sides[0]) || AnySlits(sides[1])))
    {
        std::set<const BRep*> failed;
        for (BRep* base : sides[0])
        {
            IwBrep* cur = CopyOperand(base->GetIwBrep());
            for (std::size_t i = 0; cur && i < sides[1].size(); ++i)
                cur = SlitCurveDifferenceIntersection(cur, CopyOperand(sides[1][i]->GetIwBrep()),
                                                      Iw2DBoolean_Intersection);
            if (!cur || !CreateCurveBooleanResult(cur, info, created))
                failed.insert(base);
        }
        if (failed.size() == sides[0].size())
            removeOpenCurves();
        else
        {
            SetPartialFailure(!failed.empty());
            RemoveBooleanOriginalObjects(baseList.Get(), intersectorList.Get(), true, false, removed,
                                         FailedInputs(failed, sources));
        }
        return;
    }

    // One pair without union sets for every base with every intersector; with union sets each side reduced
    // to one operand first. Each pair tries the levels in turn.
    struct Pair
    {
        std::vector<BRep*> base, intersector;
    };
    std::vector<Pair> pairs;
    if (unionSets)
        pairs.push_back({sides[0], sides[1]});
    else
        for (BRep* base : sides[0])
            for (BRep* intersector : sides[1])
                pairs.push_back({{base}, {intersector}});
    auto operand = [curveMode](const std::vector<BRep*>& side) -> IwBrep* {
        return side.size() == 1 ? CopyOperand(side.front()->GetIwBrep()) : Union(KernelBreps(side), curveMode);
    };
    std::set<const BRep*> succeeded;
    bool createdAny = false;
    for (const Pair& pair : pairs)
    {
        // The operation's check runs while its result becomes document objects; a result it refuses goes
        // on to the next level as one refused at once would.
        bool made = false;
        for (int level = 0; !made && level < (curveMode ? 1 : c_Levels); ++level)
        {
            IwBrep* a = operand(pair.base);
            IwBrep* b = operand(pair.intersector);
            if (!a || !b)
            {
                delete a;
                delete b;
                continue;
            }
            IwPendingCheck check;
            IwBrep* result = nullptr;
            if (curveMode)
                result = CurveBoolean(a, b, Iw2DBoolean_Intersection);
            else if (HasVolume(a) || HasVolume(b))
            {
                const bool bothSolids = IsManifoldSolid(a) && IsManifoldSolid(b);
                result = AcceptSolidResult(MergeOperands(a, b, level, Op_Intersection, false, false, {}, true),
                                           bothSolids, &check);
            }
            else
                result = AcceptSurfaceCommon(MergeOperands(a, b, level, Op_Merge, false, false));
            if (!result)
                continue;
            IwTArray<IwFace*> faces;
            result->GetFaces(faces);
            if (faces.IsEmpty())
                delete result;
            else
                made = CreateResult(result, info, created, curveMode, &check);
            if (!made && check.Passed())
                break;
        }
        if (!made)
            continue;
        createdAny = true;
        succeeded.insert(pair.base.begin(), pair.base.end());
    }
    if (!createdAny)
    {
        removeOpenCurves();
        return;
    }
    // A base whose every pair gave nothing stays.
    std::set<const BRep*> failed;
    for (const BRep* base : sides[0])
        if (!succeeded.count(base))
            failed.insert(base);
    SetPartialFailure(!failed.empty());
    RemoveBooleanOriginalObjects(baseList.Get(), intersectorList.Get(), curveMode, false, removed,
                                 FailedInputs(failed, sources));
}

void BooleanMergeFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_ObjectsInputs, table, count);
}

void BooleanMergeFactory::ProcessObjects(ObjectVector& removed, ObjectVector& created)
{
    const OperandTolerances tolerances;
    CRefPtr<ObjectList> list;
    if (!GetObjectListInput(0, list))
        return;
    InputPropertyInfo info;
    PopulateInputPropertyInfo(this, info);
    CRefPtr<ObjectList> regions, unused;
    if (PrepareCurveBoolean(list.Get(), nullptr, regions, unused, nullptr))
    {
        const std::vector<BRep*> operands = RegionOperands(regions);
        if (operands.size() < 2)
            return;
        IwBrep* result = nullptr;
        if (AnySlits(operands))
            result = SlitCurveMerge(KernelBreps(operands), Iw2DBoolean_Merge);
        else
        {
            result = CopyOperand(operands.front()->GetIwBrep());
            for (std::size_t i = 1; result && i < operands.size(); ++i)
                result = CurveBoolean(result, CopyOperand(operands[i]->GetIwBrep()), Iw2DBoolean_Merge);
        }
        if (result && CreateCurveBooleanResult(result, info, created))
            RemoveBooleanOriginalObjects(list.Get(), nullptr, true, false, removed);
        return;
    }
    std::vector<BRep*> operands;
    std::vector<CRefPtr<BRep>> madeFromCurves;
    GetBooleanBreps(list.Get(), nullptr, true, false, &operands, nullptr, madeFromCurves, false);
    if (operands.size() < 2)
        return;
    std::set<const BRep*> fromCurves;
    for (const CRefPtr<BRep>& made : madeFromCurves)
        fromCurves.insert(made.Get());
    const bool notAllFromCurves = fromCurves.empty() ||
        std::any_of(operands.begin(), operands.end(), [&](const BRep* b) { return !fromCurves.count(b); });

    IwBrep* acc = nullptr;
    for (int level = 0; !acc && level < c_Levels; ++level)
    {
        acc = CopyOperand(operands.front()->GetIwBrep());
        for (std::size_t i = 1; acc && i < operands.size(); ++i)
        {
            IwBrep* next = CopyOperand(operands[i]->GetIwBrep());
            // Bodies without naked edges that come back with some are broken at every level.
            const bool anyLamina = HasLaminaEdges(acc) || HasLaminaEdges(next);
            const bool split = !HasVolume(acc) && fromCurves.count(operands[i]) && notAllFromCurves;
            MergeAttempt attempt = MergeOperands(acc, next, level, Op_Merge, false, split);
            if (!attempt.result)
                acc = nullptr;
            else if (split)
            {
                MarkEdges(attempt.intersectionEdges);
                acc = SeparateIntoMarkedChunksAndRecombine(attempt.result);
            }
            else if (!anyLamina && HasLaminaEdges(attempt.result))
            {
                delete attempt.result;
                acc = nullptr;
            }
            else
                acc = attempt.result;
        }
    }
    if (!acc)
        return;
    if (!acc->IsManifoldSolid() && HasVolume(acc))
    {
        std::vector<IwBrep*> volumes;
        CopyVolumes(acc, volumes);
        if (IwBrep* combined = NonIntersectingMerge(volumes))
        {
            delete acc;
            acc = combined;
        }
    }
    if (CreateBooleanResult(acc, info, created))
        RemoveBooleanOriginalObjects(list.Get(), nullptr, false, false, removed);
}
