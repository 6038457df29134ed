#include "factories/surfaces/FilletFactoryBase.h"

#include "factories/surfaces/FilletBlendSections.h"

#include "database/ObjectList.h"
#include "kernel/BrepSewing.h"
#include "kernel/EdgeTangency.h"
#include "kernel/FaceCopy.h"
#include "kernel/FilletConstruction.h"
#include "kernel/KernelAttributes.h"
#include "kernel/KernelContext.h"
#include "kernel/KernelParallelism.h"
#include "kernel/SurfaceUtilities.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/BRepTransform.h"
#include "objects/Curve.h"
#include "objects/Face.h"
#include "objects/ObjectOwners.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwFilletDefinitions.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwSurfaceFilleting.h"
#include "runtime/Units.h"

#include <algorithm>
#include <map>
#include <set>

namespace
{
// Below this multiple of the tolerance a size is filleted on an enlarged copy, where the kernel's
// tolerances are small beside it.
constexpr double c_SmallSizeFactor = 50;
// Faces meeting within this angle of tangency leave their edge unfilleted.
constexpr double c_TangentDegrees = 5;

bool Scale(IwBrep* brep, double factor)
{
    BaseMatrix<double> matrix;
    matrix.m[0][0] = matrix.m[1][1] = matrix.m[2][2] = factor;
    return Transform(brep, matrix);
}

IwRegion* RegionOf(const IwEdgeuse* use)
{
    const IwLoopuse* loopuse = use ? use->GetLoopuse() : nullptr;
    const IwFaceuse* faceuse = loopuse ? loopuse->GetFaceuse() : nullptr;
    return faceuse && faceuse->GetShell() ? faceuse->GetShell()->GetRegion() : nullptr;
}

// The use of the edge on its first face, on the material's side where it bounds a solid.
IwEdgeuse* ChooseEdgeuse(const IwEdge* edge)
{
    IwTArray<IwEdgeuse*> uses;
    edge->GetEdgeuses(uses);
    if (uses.GetSize() == 0)
        return nullptr;
    IwEdgeuse* use = uses[0];
    const IwRegion* region = RegionOf(use);
    if (region && region->IsInfiniteRegion() && use->GetMate() && RegionOf(use->GetMate()) &&
        !RegionOf(use->GetMate())->IsInfiniteRegion())
        use = use->GetMate();
    return use;
}

// The edges again after the copy's records were rebuilt: the ones made from them.
bool FindEdgesAgain(const IwBrep& copy, std::vector<IwEdge*>& edges)
{
    std::map<const IwAObject*, IwEdge*> made;
    IwTArray<IwEdge*> all;
    copy.GetEdges(all);
    for (IwEdge* edge : all)
        if (const IwAObject* original = GetAncestorAttribute(edge))
            made.emplace(original, edge);
    for (IwEdge*& edge : edges)
    {
        const auto found = made.find(edge);
        if (found == made.end())
            return false;
        edge = found->second;
    }
    return true;
}

void RemoveAncestors(IwBrep& brep)
{
    IwTArray<IwFace*> faces;
    brep.GetFaces(faces);
    for (IwFace* face : faces)
        RemoveAncestorAttribute(face);
    IwTArray<IwEdge*> edges;
    brep.GetEdges(edges);
    for (IwEdge* edge : edges)
        RemoveAncestorAttribute(edge);
}

// The edge curves grouped by their B-rep, the B-reps in the order of their first edge, each one's edges in
// the B-rep's own order: the kernel's fillet depends on the order it is given the edges in, and the same
// edges must give the same fillet however they were picked.
std::vector<std::pair<BRep* const, std::vector<Curve*>>> EdgesByBRep(const std::vector<Curve*>& edges)
{
    std::vector<std::pair<BRep* const, std::vector<Curve*>>> byBRep;
    for (Curve* edge : edges)
    {
        auto* brep = static_cast<BRep*>(GetParentBRep(edge));
        if (!brep)
            continue;
        const auto entry = std::find_if(byBRep.begin(), byBRep.end(), [&](const auto& e) { return e.first == brep; });
        (entry != byBRep.end() ? *entry : byBRep.emplace_back(brep, std::vector<Curve*>{})).second.push_back(edge);
    }
    for (auto& [brep, curves] : byBRep)
    {
        std::map<const Curve*, std::size_t> order;
        for (const CRefPtr<Curve>& curve : brep->GetEdgeCurves())
            order.emplace(curve.Get(), order.size());
        std::stable_sort(curves.begin(), curves.end(),
                         [&](const Curve* a, const Curve* b) { return order[a] < order[b]; });
    }
    return byBRep;
}

bool IsMultiFaceBRep(const GeomObjectBase* object)
{
    const auto* brep = dynamic_cast<const BRep*>(object);
    return brep && brep->GetFaces().size() > 1;
}
} // namespace

void CollectFilletEdges(const ObjectList& list, std::vector<Curve*>& inner, std::vector<Curve*>& naked)
{
    std::set<const Curve*> seen;
    const auto add = [&](std::vector<Curve*>& to, Curve* edge)
    {
        if (seen.insert(edge).second)
            to.push_back(edge);
    };
    std::vector<Curve*> edges;
    list.GetEdges(edges);
    for (Curve* edge : edges)
        add(IsLaminaEdgeCurve(edge) ? naked : inner, edge);
    std::vector<Face*> faces;
    list.GetFaces(faces, true);
    for (Face* face : faces)
        if (IsMultiFaceBRep(GetParentBRep(face)))
            for (const CRefPtr<Curve>& edge : face->GetEdgeCurves())
                add(inner, edge.Get());
    std::vector<BRep*> breps;
    list.GetBReps(breps);
    for (BRep* brep : breps)
        if (IsMultiFaceBRep(brep))
            for (const CRefPtr<Curve>& edge : brep->GetEdgeCurves())
                add(inner, edge.Get());
}

QOR_SCRIPTABLE_MEMBERS(FilletFactoryBase, GeometryFactoryBase)
{
    table.Getter(L"doingEdges", &FilletFactoryBase::get_doingEdges);
    table.Getter(L"doingCurves", &FilletFactoryBase::get_doingCurves);
    table.Getter(L"numVertices", &FilletFactoryBase::get_numVertices);
    table.Method(L"generateVertices", &FilletFactoryBase::generateVertices);
    table.Method(L"finishedPickingVertices", &FilletFactoryBase::finishedPickingVertices);
    table.Method(L"showPointSet", &FilletFactoryBase::showPointSet);
}

QorVariant FilletFactoryBase::get_doingEdges()
{
    CRefPtr<ObjectList> list;
    if (!GetObjectListInput(0, list) || !list)
        return false;
    std::vector<Curve*> inner, naked;
    CollectFilletEdges(*list, inner, naked);
    return !inner.empty();
}

void FilletFactoryBase::ProcessObjects(ObjectVector& removed, ObjectVector& created)
{
    CRefPtr<ObjectList> list;
    if (!GetObjectListInput(0, list) || !list || !GetParameters())
        return;

    m_ScaleFactor = 1;
    const double size = GetToleranceRadius();
    const double tolerance = GetTolerance();
    // A size below the tolerance cannot be told from nothing; refusing it also bounds the enlargement.
    if (size > 1e-12 && size < tolerance)
        return;
    if (size > 1e-12 && size < c_SmallSizeFactor * tolerance)
        m_ScaleFactor = c_SmallSizeFactor * tolerance / (size / c_SmallSizeFactor);

    std::vector<Curve*> inner, naked;
    CollectFilletEdges(*list, inner, naked);
    if (!inner.empty())
    {
        bool straightCorners = false;
        GetBoolInput(1, straightCorners);
        FilletEdges(inner, straightCorners, removed, created);
        return;
    }
    if (std::vector<Face*> faces; list->GetFaces(faces, true) && faces.size() == 2)
    {
        CRefPtr<ObjectList> ordered(CreateObjectList());
        for (Face* face : faces)
            ordered->Add(face);
        ordered->SortBySelectionOrder();
        Face* first = dynamic_cast<Face*>(ordered->GetItems()[0].Get());
        Face* second = dynamic_cast<Face*>(ordered->GetItems()[1].Get());
        if (first && second && IsSingleFaceBRep(GetParentBRep(first)) && IsSingleFaceBRep(GetParentBRep(second)))
            return FilletFaces(first, second, removed, created);
    }

    std::vector<Curve*> curves;
    list->GetStandaloneCurves(curves);
    const size_t standalone = curves.size();
    curves.insert(curves.end(), naked.begin(), naked.end());
    if (curves.size() == 2)
    {
        CRefPtr<ObjectList> ordered(CreateObjectList());
        for (Curve* curve : curves)
            ordered->Add(curve);
        ordered->SortBySelectionOrder();
        FilletCurves(CastToCurve(ordered->GetItems()[0]), CastToCurve(ordered->GetItems()[1]), removed, created);
    }
    else if (standalone == 1)
        FilletCurve(curves.front(), removed, created);
}

void FilletFactoryBase::FilletEdges(const std::vector<Curve*>& edges, bool straightCorners, ObjectVector& removed,
                                    ObjectVector& created)
{
    for (const auto& entry : EdgesByBRep(edges))
    {
        std::vector<IwEdge*> copyEdges;
        std::unique_ptr<IwBrep> copy(CopyBrepGetEdges(entry, copyEdges));
        if (!copy)
            continue;
        std::vector<IwEdge*> sourceEdges;
        for (Curve* curve : entry.second)
            sourceEdges.push_back(curve->GetKernelEdge());
        // Scaling may rebuild the copy's records: each face and edge names the one it was made from, and
        // faces are known by that name (GetOriginalFace) until the fillet is done.
        InitializeAncestorFaces(copy.get());
        InitializeAncestorEdges(copy.get());
        PreprocessEdges(entry.first->GetIwBrep(), sourceEdges, copy.get(), copyEdges);
        if (m_ScaleFactor != 1 && !(Scale(copy.get(), m_ScaleFactor) && FindEdgesAgain(*copy, copyEdges)))
            continue;
        ResetTolerances(copy.get(), 0, false);
        if (!FilletBrepEdges(copyEdges, copy.get(), straightCorners))
            continue;
        if (m_ScaleFactor != 1 && !Scale(copy.get(), 1 / m_ScaleFactor))
            continue;
        RemoveAncestors(*copy);

        std::vector<IwBrep*> pieces;
        NormalizeBrep(copy.release(), pieces);
        // Each piece is checked as the document holds it: where OCCT rounds a chain whose faces meet at a
        // slight angle, its rounds do not meet at the joint and only the vertex's widened tolerance closes
        // the gap, which the document's B-rep does not keep (its trims then no longer run with their edges):
        // the fillet fails rather than give a solid that cannot be checked, meshed or written.
        std::vector<CRefPtr<BRep>> made;
        for (IwBrep* piece : pieces)
            made.emplace_back(CreateBRep(piece, entry.first));
        if (made.empty() || std::any_of(made.begin(), made.end(), [](const CRefPtr<BRep>& result)
                                        { return !result || result->GetIwBrep()->CheckTopology() != IW_SUCCESS; }))
            continue;
        std::vector<GeomObjectBase*> results;
        for (const CRefPtr<BRep>& result : made)
        {
            created.emplace_back(result.Get());
            results.push_back(result.Get());
        }
        removed.emplace_back(entry.first);
        RelateObjects(entry.first, results, Relation_Replaces);
    }
}

const IwAObject* FilletFactoryBase::GetOriginalFace(const IwFace* face)
{
    const IwAObject* original = face ? GetAncestorAttribute(face) : nullptr;
    return original ? original : face;
}

bool FilletFactoryBase::FilletBrepEdges(const std::vector<IwEdge*>& copyEdges, IwBrep* copy, bool straightCorners)
{
    const std::unique_ptr<IwFilletSurfaceGenerator> generator(CreateFilletSurfaceGenerator());
    // OCCT rounds only circularly: blend sections replace the rounds it makes afterwards.
    const auto* blend = dynamic_cast<const IwBlendCurveCrossSectionFSG*>(generator.get());
    const std::unique_ptr<IwFilletExecutive> driver(NewIwFilletExecutive(copy, 0));
    std::vector<std::unique_ptr<IwFilletLaw>> laws;
    for (IwEdge* edge : copyEdges)
    {
        if (edge->IsLamina() || IsTangentEdge(edge, c_TangentDegrees))
            continue;
        IwEdgeuse* use = ChooseEdgeuse(edge);
        if (!use)
            continue;
        if (IwFilletSolver* solver = CreateFilletRailGenerator(use, laws))
        {
            solver->SetSurfaceGenerator(blend ? nullptr : generator.get());
            driver->LoadFilletSolver(solver);
        }
    }
    if (driver->CreateFilletCorners() != IW_SUCCESS)
        return false;
    if (straightCorners)
        for (IwFilletCorner& corner : driver->GetCorners())
            corner.straight = true;
    // Each run's circular rounds become blends, and its corner patches fill between them, before runs that
    // meet at straight corners cut through each other.
    // The crossings are cut within the model's tolerance: on an enlarged copy the copy's own has grown past
    // the short edges its mitres and run-outs can have.
    if (blend)
        driver->SetRoundFinisher(
            [continuity = static_cast<int>(blend->GetContinuity()), bulge = blend->GetBulge(),
             model = GetTolerance()](IwBrep& run, const IwFilletRounds& made)
            {
                return ReplaceRoundsByBlends(&run, made.rounds, made.corners, continuity, bulge,
                                             std::min(run.GetTolerance(), model));
            },
            blend->GetContinuity() >= 2);
    // The checks of each run's faces, and the corner patches, each filled apart from the others, spread over
    // the machine's cores.
    {
        const OnTheMachinesCores parallelism;
        if (driver->DoFilleting() != IW_SUCCESS)
            return false;
    }
    SewBrep(copy, false);
    return true;
}

void FilletFactoryBase::FilletFaces(Face* first, Face* second, ObjectVector& removed, ObjectVector& created)
{
    Face* faces[2] = {first, second};
    IwPoint3d hints[2];
    std::unique_ptr<IwBrep> copies[2];
    IwFace* copied[2] = {nullptr, nullptr};
    std::vector<double> firstList, sizes;
    unsigned long a = 0, b = 0, d = 0;
    double c = 1.0;
    if (!GetSurfaceSurfaceParams(firstList, sizes, a, b, c, d))
        return;
    for (int i = 0; i < 2; ++i)
    {
        IwFace* face = faces[i]->GetIwFace();
        BasePoint3D<double> click;
        if (faces[i]->GetClickSelectionPoint(&click))
            hints[i] = {click.x, click.y, click.z};
        else
        {
            // Just off the middle of the face's parameters.
            IwExtent2d domain;
            if (!face || !GetFaceTrimExtent(face, domain) ||
                face->GetSurface()->EvaluatePoint({domain.u.min + 0.4999 * domain.u.GetLength(),
                                                   domain.v.min + 0.5001 * domain.v.GetLength()},
                                                  hints[i]) != IW_SUCCESS)
                return;
        }
        copies[i].reset(CopyFace(face));
        if (!copies[i] || (m_ScaleFactor != 1 && !Scale(copies[i].get(), m_ScaleFactor)))
            return;
        hints[i] = hints[i] * m_ScaleFactor;
        IwTArray<IwFace*> copyFaces;
        copies[i]->GetFaces(copyFaces);
        if (copyFaces.GetSize() == 0)
            return;
        copied[i] = copyFaces[0];
        // The kept pieces name their surfaces; the round, which names none, is known by that.
        InitializeAncestorFaces(copies[i].get());
    }
    // Blend sections (d of 3 to 5: continuity d − 2, bulge c) replace the kernel's circular round afterwards,
    // as on the edges of a solid.
    const unsigned long continuity = d >= 3 && d <= 5 ? d - 2 : 0;
    IwBrep* made = nullptr;
    if (IwInterface().SurfaceFilleting(*GetIwContext(), *copied[0], *copied[1], hints[0], hints[1], firstList, sizes, a,
                                       b, GetTolerance(), c, 2, continuity ? 0 : d, made) != IW_SUCCESS ||
        !made)
        return;
    std::unique_ptr<IwBrep> result(made);
    if (continuity && !ReplaceRoundsByBlends(result.get(), static_cast<int>(continuity), c))
        return;
    RemoveAncestors(*result);
    if (m_ScaleFactor != 1 && !Scale(result.get(), 1 / m_ScaleFactor))
        return;
    std::vector<IwBrep*> pieces;
    NormalizeBrep(result.release(), pieces);
    for (IwBrep* piece : pieces)
        if (BRep* brep = CreateBRep(piece, nullptr))
            created.emplace_back(brep);
    if (created.empty())
        return;
    removed.emplace_back(GetParentBRep(first));
    if (GetParentBRep(second) != GetParentBRep(first))
        removed.emplace_back(GetParentBRep(second));
}
