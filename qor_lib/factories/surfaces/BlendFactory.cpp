#include "factories/surfaces/BlendFactory.h"

#include "database/ObjectList.h"
#include "factories/drawing/DrawingFactory.h"
#include "objects/Curve.h"
#include "objects/CurveBlend.h"
#include "objects/CurveOrientation.h"
#include "objects/ObjectTypes.h"
#include "factories/surfaces/BlendSections.h"
#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwTopology.h"

#include "runtime/Units.h"

#include <algorithm>
#include <cwctype>

namespace
{
constexpr GeometryFactoryBase::InputData c_Inputs[] = {
    {FactoryInput_ObjectList, L"Objects"}, {FactoryInput_List, L"Orientations"},
    {FactoryInput_String, L"Continuity"},  {FactoryInput_Double, L"Bulge"},
    {FactoryInput_List, L"Sync points"},   {FactoryInput_Point, L"Planar sections direction"}};

const bool c_Registered = RegisterDrawingFactory<BlendFactory>();
// Sections of a blend surface: evenly along the rails.
constexpr int c_SectionSpans = 32;

BasePoint3D<double> EdgePoint(const IwEdge& edge, double t)
{
    IwPoint3d point;
    edge.GetCurve()->EvaluatePoint(t, point);
    return {point.x, point.y, point.z};
}

// Which ends to join: the two nearest ends, or the ends nearer the clicks that picked both curves.
void ChooseEnds(const Curve& first, const Curve& second, std::vector<CurveOrientationData>& records)
{
    records.assign(2, {});
    if (first.IsClickSelected() && second.IsClickSelected())
    {
        records[0].flipped = first.IsClickSelectedNearEnd();
        records[1].flipped = second.IsClickSelectedNearEnd();
        return;
    }
    const BasePoint3D<double> s0 = first.GetStartPoint(), e0 = first.GetEndPoint();
    const BasePoint3D<double> s1 = second.GetStartPoint(), e1 = second.GetEndPoint();
    const double gaps[4] = {(s0 - s1).Length(), (s0 - e1).Length(), (e0 - s1).Length(), (e0 - e1).Length()};
    const int nearest = static_cast<int>(std::min_element(gaps, gaps + 4) - gaps);
    records[0].flipped = nearest >= 2;
    records[1].flipped = nearest == 1 || nearest == 3;
}
} // namespace

void BlendFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

int BlendFactory::GetContinuity() const
{
    std::wstring text;
    if (!GetStringInput(2, text))
        return 1;
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text == L"g1" ? 0 : text == L"g3" ? 2 : 1;
}

void BlendFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    CRefPtr<ObjectList> list;
    if (!GetObjectListInput(0, list) || !list)
        return;
    std::vector<Curve*> curves, edges;
    list->GetStandaloneCurves(curves);
    list->GetEdges(edges);
    // Chains of several edges a side are not blended yet.
    if (edges.size() == 2)
        BlendEdges(edges[0], edges[1], created);
    else if (edges.size() < 2 && curves.size() == 2)
        BlendCurves(curves[0], curves[1], created);
}

void BlendFactory::BlendCurves(Curve* first, Curve* second, ObjectVector& created)
{
    std::vector<CurveOrientationData> records;
    if (!GetOrientationListInput(1, records) || records.size() != 2)
    {
        ChooseEnds(*first, *second, records);
        SetOrientationListInput(1, records);
    }
    if (first->IsClosed() || second->IsClosed() || !first->GetJoinedSpline() || !second->GetJoinedSpline())
        return;
    double bulge = 1.0;
    GetDoubleInput(3, bulge);
    // A curve attaches at its start unless flipped, at its end then.
    const bool firstAtStart = !records[0].flipped, secondAtStart = !records[1].flipped;
    const IwExtent1d d0 = first->GetDomain(), d1 = second->GetDomain();
    // The blend leaves the first curve away from it and arrives at the second going on into it.
    IwBSplineCurve* blend =
        CreateBlendCurve(first->GetJoinedSpline(), firstAtStart ? d0.min : d0.max, firstAtStart,
                         second->GetJoinedSpline(), secondAtStart ? d1.min : d1.max, !secondAtStart,
                         GetContinuity() + 1, bulge);
    if (!blend)
        return;
    Curve* curve = CreateCurve(blend);
    if (!curve)
        return;
    created.emplace_back(curve);
    RelateObjects(std::vector<GeomObjectBase*>{first, second}, curve, Relation_MadeFrom);
    curve->SetFlagBits(ObjectFlags::UpdateWithHistory, true);
}

void BlendFactory::BlendEdges(Curve* first, Curve* second, ObjectVector& created)
{
    const IwEdge* edges[2] = {first->GetKernelEdge(), second->GetKernelEdge()};
    // Third-order end conditions would need the faces' curvature derivatives, which are not computed:
    // a G3 surface is refused rather than made with less.
    if (GetContinuity() == 2 || !edges[0] || !edges[1] || !edges[0]->GetCurve() || !edges[1]->GetCurve())
        return;
    BasePoint3D<double> ends[2][2];
    for (int k = 0; k < 2; ++k)
    {
        const IwExtent1d interval = edges[k]->GetInterval();
        ends[k][0] = EdgePoint(*edges[k], interval.min);
        ends[k][1] = EdgePoint(*edges[k], interval.max);
        // Closed rails would need their seams matched.
        if ((ends[k][0] - ends[k][1]).Length() <= GetTolerance())
            return;
    }
    // The second rail runs the way the first does.
    const bool reversed = (ends[0][0] - ends[1][1]).Length() + (ends[0][1] - ends[1][0]).Length() <
                          (ends[0][0] - ends[1][0]).Length() + (ends[0][1] - ends[1][1]).Length();
    BlendSide sides[2];
    if (!GetBlendSide(edges[0], false, sides[0]) || !GetBlendSide(edges[1], reversed, sides[1]))
        return;
    double bulge = 1.0;
    GetDoubleInput(3, bulge);
    BlendSweeper sweeper(sides[0], sides[1], GetContinuity() + 1, bulge);
    std::vector<double> parameters;
    for (int i = 0; i <= c_SectionSpans; ++i)
        parameters.push_back(static_cast<double>(i) / c_SectionSpans);
    sweeper.SetSectionParameters(parameters);
    IwBSplineSurface* surface = nullptr;
    if (sweeper.CreateRailSweep(*GetIwContext(), surface) != IW_SUCCESS)
        return;
    std::vector<IwSurface*> surfaces{surface};
    BRep* brep = CreateBRep(surfaces);
    if (!brep)
        return;
    created.emplace_back(brep);
    RelateObjects(std::vector<GeomObjectBase*>{first, second}, brep, Relation_MadeFrom);
    brep->SetFlagBits(ObjectFlags::UpdateWithHistory, true);
}
