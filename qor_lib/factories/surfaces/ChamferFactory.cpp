/*
 * Bevels edges between faces, and corners between curves, with two distances held in members.
 * GetParameters reads the distances and PreprocessEdges picks the faces that count as designated,
 * so both must have run before CreateFilletRailGenerator turns them into one distance for each
 * side of an edge. The curve path needs only the distances: candidates are computed where the
 * curves meet, a half of each curve is chosen, and a straight line joins the two solution points.
 * The distances are multiplied by the scale factor for B-reps and surface pairs, but not for
 * curves.
 */
#include "factories/surfaces/ChamferFactory.h"

#include "database/ObjectList.h"
#include "factories/drawing/DrawingFactory.h"
#include "kernel/FaceCopy.h"
#include "kernel/FilletConstruction.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/Face.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwFilletDefinitions.h"
#include "runtime/Units.h"

#include <algorithm>

namespace
{
// The order matters: inputs are fetched by position, 0 for the object list, 3 and 4 for the
// distances.
constexpr GeometryFactoryBase::InputData c_Inputs[] = {
    {FactoryInput_ObjectList, L"Objects"}, {FactoryInput_Bool, L"Straight corners"},
    {FactoryInput_List, L"Corners"},       {FactoryInput_Double, L"Dist A"},
    {FactoryInput_Double, L"Dist B"}};
constexpr double c_SmallestDistance = 1e-12;
constexpr double c_Angle1 = 0.5235987755982988;
constexpr double c_Angle2 = 0.03490658503988659;

const bool c_Registered = RegisterDrawingFactory<ChamferFactory>();

// Null when the use is null or any link up to the face is missing.
IwFace* FaceOf(const IwEdgeuse* use)
{
    const IwLoopuse* loopuse = use ? use->GetLoopuse() : nullptr;
    const IwFaceuse* faceuse = loopuse ? loopuse->GetFaceuse() : nullptr;
    return faceuse ? faceuse->GetFace() : nullptr;
}

// The use on the neighbouring face: another use of the edge on another face.
const IwEdgeuse* RadialOf(const IwEdgeuse* use)
{
    // Faces are compared rather than uses, since one face can hold several uses of an edge. Null
    // when no use lies on a different face, as on an open border. The use itself must not be null.
    IwTArray<IwEdgeuse*> uses;
    use->GetEdge()->GetEdgeuses(uses);
    for (const IwEdgeuse* other : uses)
        if (FaceOf(other) != FaceOf(use))
            return other;
    return nullptr;
}

// A loop without edges, or one whose edges are all listed.
bool HasLoopOfListedEdges(const IwFace* face, const std::set<const IwEdge*>& listed)
{
    IwTArray<IwLoop*> loops;
    face->GetLoops(loops);
    for (const IwLoop* loop : loops)
    {
        IwTArray<IwEdge*> edges;
        if (const IwLoopuse* use = loop->GetLoopuse(IW_OT_SAME))
            use->GetEdges(edges);
        // all_of is true for an empty range, so a loop with no edges, or with no same-side use,
        // also counts as listed.
        if (std::all_of(edges.begin(), edges.end(), [&](const IwEdge* e) { return listed.count(e) > 0; }))
            return true;
    }
    return false;
}
} // namespace

void ChamferFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

double ChamferFactory::GetToleranceRadius() const
{
    // A zero distance is ignored, so the result is zero only when both are: 0 and 3 give 3, 2 and
    // 3 give 2.
    if (m_DistanceA == 0)
        return m_DistanceB;
    if (m_DistanceB == 0)
        return m_DistanceA;
    return std::min(m_DistanceA, m_DistanceB);
}

bool ChamferFactory::GetParameters()
{
    // Both distances must be present; zero, negative and NaN values fail the comparisons.
    return GetDoubleInput(3, m_DistanceA) && GetDoubleInput(4, m_DistanceB) && m_DistanceA >= c_SmallestDistance &&
           m_DistanceB >= c_SmallestDistance;
}

void ChamferFactory::PreprocessEdges(const IwBrep* source, const std::vector<IwEdge*>&, IwBrep* copy,
                                     const std::vector<IwEdge*>&)
{
    // Cleared before the early return, so no faces from an earlier calculation survive when there
    // is no object list.
    m_DesignatedFaces.clear();
    CRefPtr<ObjectList> list;
    if (!GetObjectListInput(0, list) || !list)
        return;
    std::set<const IwFace*> listedFaces;
    std::vector<Face*> faces;
    list->GetFaces(faces, true);
    for (const Face* face : faces)
        listedFaces.insert(face->GetIwFace());
    std::set<const IwEdge*> listedEdges;
    std::vector<const IwEdge*> edgeOrder;
    std::vector<Curve*> edges;
    list->GetEdges(edges);
    // The set drops duplicates and answers lookups; the vector keeps the order of the list.
    for (const Curve* edge : edges)
        if (edge->GetKernelEdge() && listedEdges.insert(edge->GetKernelEdge()).second)
            edgeOrder.push_back(edge->GetKernelEdge());

    IwTArray<IwFace*> all;
    source->GetFaces(all);
    // The first rule that finds any face decides.
    std::vector<IwFace*> candidates;
    // On a box, picking the four top edges designates just the top face, because its whole loop is
    // listed while each side face has one listed edge.
    for (IwFace* face : all)
        if (listedFaces.count(face) || HasLoopOfListedEdges(face, listedEdges))
            candidates.push_back(face);
    // Two adjacent top edges of a box close no loop, but the top face holds both and is chosen
    // here.
    if (candidates.empty())
        for (IwFace* face : all)
        {
            IwTArray<IwEdge*> faceEdges;
            face->GetEdges(faceEdges);
            if (std::count_if(faceEdges.begin(), faceEdges.end(),
                              [&](const IwEdge* e) { return listedEdges.count(e) > 0; }) >= 2)
                candidates.push_back(face);
        }
    // A single picked edge ends up here and designates the first of its faces.
    if (candidates.empty())
        for (const IwEdge* edge : edgeOrder)
        {
            IwTArray<IwFace*> edgeFaces;
            edge->GetFaces(edgeFaces);
            if (edgeFaces.GetSize() && std::find(candidates.begin(), candidates.end(), edgeFaces[0]) == candidates.end())
                candidates.push_back(edgeFaces[0]);
        }
    // With every face designated, both sides of an edge get distance A.
    if (candidates.empty())
        candidates.assign(all.begin(), all.end());

    std::vector<IwFace*> mapped;
    // The candidates belong to the source, so they are translated to the working copy. If that
    // fails the set stays empty, and both sides of each edge get distance B.
    if (GetMatchingFacesInCopiedBrep(source, copy, candidates, mapped))
        m_DesignatedFaces.insert(mapped.begin(), mapped.end());
}

IwFilletSurfaceGenerator* ChamferFactory::CreateFilletSurfaceGenerator()
{
    return NewIwLinearCrossSectionFSG();
}

IwFilletSolver* ChamferFactory::CreateFilletRailGenerator(IwEdgeuse* use, std::vector<std::unique_ptr<IwFilletLaw>>&)
{
    const IwEdgeuse* radial = RadialOf(use);
    const bool first = m_DesignatedFaces.count(GetOriginalFace(FaceOf(use))) > 0;
    const bool second = radial && m_DesignatedFaces.count(GetOriginalFace(FaceOf(radial))) > 0;
    const double a = m_DistanceA * GetScaleFactor(), b = m_DistanceB * GetScaleFactor();
    // One designated face takes distance B; with both or neither designated, distance A lies on both sides.
    double d1 = 0, d2 = 0;
    // With A = 2, B = 3 and scale 1, designating only the first face gives d1 = 3 and d2 = 2;
    // designating both gives 2 and 2, neither 3 and 3.
    if (first != second)
    {
        d1 = first ? b : a;
        d2 = second ? b : a;
    }
    else
    {
        d1 = first ? a : b;
        d2 = second ? a : b;
    }
    return NewIwConstantRadiusFS(GetTolerance(), c_Angle1, c_Angle2, d1, use, &d2);
}

void ChamferFactory::GetCurveFilletSolutions(CurvePair curves, bool meets, const double params[2],
                                             std::vector<CurveFilletInfo>& solutions)
{
    if (meets)
        GetChamferCandidates(curves, params, m_DistanceA, m_DistanceB, solutions);
}

bool ChamferFactory::GetCurveKeepHalf(CurvePair, bool meets, const double params[2], const CurveFilletInfo& solution,
                                      KeepHalf_Type keep[2], BaseParamPlane<double>&)
{
    if (!meets)
        return false;
    // A solution at or beyond the given parameter yields 1, one before it 0: parameters 2 and 5
    // with solutions 3 and 4 give 1 and 0.
    for (int i = 0; i < 2; ++i)
        keep[i] = solution.params[i] >= params[i] ? 1 : 0;
    return true;
}

Curve* ChamferFactory::CreateFilletCurve(const BaseParamPlane<double>&, const CurveFilletInfo& solution, CurvePair,
                                         const KeepHalf_Type*)
{
    return CreateLineCurve(solution.points[0], solution.points[1]);
}

bool ChamferFactory::GetSurfaceSurfaceParams(std::vector<double>&, std::vector<double>& second, unsigned long&,
                                             unsigned long&, double&, unsigned long& d)
{
    // B comes before A here, and the first list is left untouched.
    second = {m_DistanceB * GetScaleFactor(), m_DistanceA * GetScaleFactor()};
    d = 2;
    return true;
}
