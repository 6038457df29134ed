#include "factories/surfaces/BlendFactory.h"

#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "factories/drawing/DrawingFactory.h"
#include "objects/Curve.h"
#include "objects/CurveClusters.h"
#include "kernel/CurveDistance.h"
#include "script/List.h"
#include "script/PointOM.h"
#include "objects/CurveBlend.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveOrientation.h"
#include "objects/ObjectTypes.h"
#include "factories/surfaces/BlendEdgeChains.h"
#include "factories/surfaces/BlendSections.h"
#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwCurveLength.h"
#include "platform/kernel/IwTopology.h"

#include "runtime/Units.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <optional>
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

QOR_SCRIPTABLE_MEMBERS(BlendFactory, GeometryFactoryBase)
{
    table.Method(L"getRails", &BlendFactory::getRails);
}

BlendFactory::~BlendFactory()
{
    ReleaseRails();
}

void BlendFactory::ReleaseRails()
{
    for (CRefPtr<Curve>& rail : m_Rails)
    {
        if (rail && rail->IsInDatabase())
            if (GeometryDatabase* database = GetGeometryDatabase())
                database->RemoveObject(rail);
        rail.Reset();
    }
}

QorVariant BlendFactory::getRails(MethodArgs&)
{
    CRefPtr<ObjectList> result(CreateObjectList());
    ReleaseRails();
    CRefPtr<ObjectList> list;
    std::vector<Curve*> edges;
    std::vector<EdgeChain> chains;
    if (GetObjectListInput(0, list) && list && list->GetEdges(edges) && GetEdgeChains(edges, chains))
        for (int k = 0; k < 2; ++k)
        {
            std::vector<IwBSplineCurve*> pieces;
            for (const ChainMember& member : chains[k].members)
            {
                auto* piece = dynamic_cast<IwBSplineCurve*>(member.edge->GetCurve()->Copy(*GetIwContext()));
                if (piece && piece->Trim(member.edge->GetInterval()) == IW_SUCCESS)
                {
                    if (member.reversed)
                        ReverseCurve(piece);
                    pieces.push_back(piece);
                }
                else
                    delete piece;
            }
            m_Rails[k] = CreateCurve(pieces);
            if (!m_Rails[k])
                continue;
            if (GeometryDatabase* database = GetGeometryDatabase())
                database->AddObject(m_Rails[k]);
            result->Add(m_Rails[k]);
        }
    return static_cast<QorScriptable*>(result.Get());
}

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
    if (edges.size() >= 2)
        BlendEdges(edges, created);
    else if (curves.size() == 2)
        BlendCurves(curves[0], curves[1], created);
}

std::vector<std::pair<BasePoint3D<double>, BasePoint3D<double>>> BlendFactory::GetSyncPoints() const
{
    std::vector<std::pair<BasePoint3D<double>, BasePoint3D<double>>> pairs;
    CRefPtr<QorList> list;
    if (!GetListInput(4, list) || !list)
        return pairs;
    const auto& items = list->Items();
    for (size_t i = 0; i + 1 < items.size(); i += 2)
    {
        BasePoint3D<double> p, q;
        if (PointFromInterface(p, items[i]) && PointFromInterface(q, items[i + 1]))
            pairs.emplace_back(p, q);
    }
    return pairs;
}

void BlendFactory::Update()
{
    GeometryFactoryBase::Update();
    if (!GetUIObjects().empty())
        return;
    for (const auto& [p, q] : GetSyncPoints())
    {
        AddUIPoint(p);
        AddUIPoint(q);
    }
}

void BlendFactory::Commit()
{
    ReleaseRails();
    GeometryFactoryBase::Commit();
}

void BlendFactory::Cancel()
{
    ReleaseRails();
    GeometryFactoryBase::Cancel();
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

void BlendFactory::BlendEdges(const std::vector<Curve*>& edges, ObjectVector& created)
{
    std::vector<EdgeChain> chains;
    if (!GetEdgeChains(edges, chains))
        return;
    // The second chain runs the way the first does.
    const double along = (chains[0].Start() - chains[1].Start()).Length() + (chains[0].End() - chains[1].End()).Length();
    const double against = (chains[0].Start() - chains[1].End()).Length() + (chains[0].End() - chains[1].Start()).Length();
    if (against < along)
        chains[1].Reverse();

    // Sync points pin where the chains correspond.
    Correspondence correspondence;
    const double tolerance = GetTolerance();
    std::vector<std::pair<double, double>> sync;
    for (const auto& [p, q] : GetSyncPoints())
    {
        std::optional<double> f1 = chains[0].FractionOf(p, tolerance), f2 = chains[1].FractionOf(q, tolerance);
        if (!f1)
            f1 = chains[0].FractionOf(q, tolerance), f2 = chains[1].FractionOf(p, tolerance);
        if (f1 && f2)
            sync.emplace_back(*f1, *f2);
    }
    correspondence.Set(sync);

    // Cut both chains at their joints and the sync points (as fractions along the first) and sweep each
    // stretch.
    std::vector<double> breaks;
    for (int k = 0; k < 2; ++k)
        for (const ChainMember& member : chains[k].members)
            breaks.push_back(correspondence.Map(member.end / chains[k].length, k == 1));
    for (const auto& pair : correspondence.pairs)
        breaks.push_back(pair.first);
    std::sort(breaks.begin(), breaks.end());
    breaks.erase(std::unique(breaks.begin(), breaks.end(), [](double a, double b) { return b - a < 1e-9; }), breaks.end());
    if (!breaks.empty() && breaks.front() < 1e-9)
        breaks.erase(breaks.begin());
    breaks.back() = 1;
    double bulge = 1.0;
    GetDoubleInput(3, bulge);
    std::optional<BasePoint3D<double>> direction;
    if (BasePoint3D<double> given; GetPointInput(5, given) && given.Dot(given) >= 1e-24)
        direction = given.Normalized();
    std::vector<IwSurface*> surfaces;
    double previous = 0;
    for (double next : breaks)
    {
        BlendSide sides[2];
        const bool found = chains[0].Stretch(previous, next, sides[0]) &&
                chains[1].Stretch(correspondence.Map(previous), correspondence.Map(next), sides[1]);
        if (found)
        {
            BlendSweeper sweeper(sides[0], sides[1], GetContinuity() + 1, bulge, direction);
            const int spans = std::max(4, static_cast<int>(std::ceil(c_SectionSpans * (next - previous))));
            std::vector<double> parameters;
            for (int i = 0; i <= spans; ++i)
                parameters.push_back(static_cast<double>(i) / spans);
            sweeper.SetSectionParameters(parameters);
            // A stretch whose sweep fails is missing from the result.
            if (IwBSplineSurface* surface = nullptr; sweeper.CreateRailSweep(*GetIwContext(), surface) == IW_SUCCESS)
                surfaces.push_back(surface);
        }
        previous = next;
    }
    if (surfaces.empty())
        return;
    BRep* brep = CreateBRep(surfaces);
    if (!brep)
        return;
    created.emplace_back(brep);
    RelateObjects(std::vector<GeomObjectBase*>(edges.begin(), edges.end()), brep, Relation_MadeFrom);
    brep->SetFlagBits(ObjectFlags::UpdateWithHistory, true);
}
