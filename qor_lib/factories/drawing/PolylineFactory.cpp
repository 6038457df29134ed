/*
 * Shows a polyline while it is being picked and builds the final curve on commit. Update rereads
 * the inputs from the first changed one on, keeps the finished lines whose ends did not move, and
 * replaces the rubber band to the moving point. ReadChangedPoints supplies the index that decides
 * how many lines survive, so it has to run before UpdateFixedCurves. Commit and Reset clear these
 * preview curves before handing over to the base class, whose route to the curve is
 * ProcessObjects.
 */
#include "factories/drawing/PolylineFactory.h"

#include "commands/CommandLink.h"
#include "database/GeometryDatabase.h"
#include "factories/drawing/DrawingFactory.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"

#include <algorithm>

namespace
{
const bool c_Registered = RegisterDrawingFactory<PolylineFactory>();

void AddPreview(Curve* curve)
{
    if (GeometryDatabase* database = GetGeometryDatabase())
        database->AddObject(curve);
}

void RemovePreview(Curve* curve)
{
    GeometryDatabase* database = GetGeometryDatabase();
    // The curve may be null, or may have left the database some other way already; neither is
    // removed again.
    if (database && curve && curve->IsInDatabase())
        database->RemoveObject(curve);
}

// Exact on purpose, with no tolerance: a kept line must end precisely on the current point, or it
// would part from its neighbour.
bool SamePoints(const BasePoint3D<double>& a, const BasePoint3D<double>& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
} // namespace

PolylineFactory::~PolylineFactory()
{
    EraseOldObject();
    EraseFixedCurves();
}

void PolylineFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerEmptyInputTable(table, count);
}

void PolylineFactory::GetPoints(std::vector<BasePoint3D<double>>& points, bool* lastIsDuplicate) const
{
    points.clear();
    if (lastIsDuplicate)
        *lastIsDuplicate = false;
    const size_t count = GetNumInputs();
    for (size_t i = 0; i < count; ++i)
    {
        BasePoint3D<double> point;
        if (!GetFinitePointInput(*this, i, point))
            break;
        // The distance is taken to the last kept point, not to the previous input, so several tiny
        // steps are dropped until together they reach 1e-12.
        if (!points.empty() && (point - points.back()).LengthSq() < 1e-24)
        {
            // A duplicate counts here just when it is the very last input; one in the middle
            // leaves the flag false.
            if (lastIsDuplicate && i + 1 == count)
                *lastIsDuplicate = true;
            continue;
        }
        points.push_back(point);
    }
}

size_t PolylineFactory::ReadChangedPoints()
{
    const size_t count = GetNumInputs();
    // The first input that is new, replaced or given a value since the last read.
    size_t first = std::min(count, m_ReadInputs.size());
    for (size_t i = 0; i < first; ++i)
    {
        const GeometryFactoryInputBase* input = GetInput(i);
        if (input != m_ReadInputs[i].Get() || (input && input->HasChanged()))
            first = i;
    }
    // The earlier read ended at an input that was no point, and nothing up to and including it has
    // changed. Inputs behind it cannot contribute, so the points stand as they are.
    if (first == m_ReadInputs.size() && m_bReadStopped)
        return m_Points.size();

    // Inputs and points are numbered differently once a duplicate has been dropped; m_PointsBefore
    // translates the first changed input into the first point to read again.
    const size_t firstPoint = first < m_PointsBefore.size() ? m_PointsBefore[first] : m_Points.size();
    std::vector<BasePoint3D<double>> previous(m_Points.begin() + static_cast<std::ptrdiff_t>(firstPoint),
                                              m_Points.end());
    m_Points.resize(firstPoint);
    m_ReadInputs.resize(first);
    m_PointsBefore.resize(first);
    m_bReadStopped = false;
    for (size_t i = first; i < count; ++i)
    {
        GeometryFactoryInputBase* input = GetInput(i);
        if (input)
            input->SetUpdateRevision();
        m_ReadInputs.push_back(input);
        // Recorded before the point is added, also for an input that adds none. Update compares
        // the last entry with the point count to recognise a dropped duplicate.
        m_PointsBefore.push_back(m_Points.size());
        BasePoint3D<double> point;
        if (!GetFinitePointInput(*this, i, point))
        {
            m_bReadStopped = true;
            break;
        }
        if (m_Points.empty() || (point - m_Points.back()).LengthSq() >= 1e-24)
            m_Points.push_back(point);
    }

    // Points read again with the value they had keep what was built on them.
    const size_t common = std::min(previous.size(), m_Points.size() - firstPoint);
    size_t same = 0;
    while (same < common && SamePoints(previous[same], m_Points[firstPoint + same]))
        ++same;
    return firstPoint + same;
}

void PolylineFactory::Update()
{
    if (GetState() != State_Active || IsUpdateDisabled())
        return;
    const size_t firstChangedPoint = ReadChangedPoints();
    if (m_Points.size() < 2)
    {
        EraseOldObject();
        EraseFixedCurves();
        return;
    }

    // The moving point is not fixed unless it sits on the last fixed point: the last input read was a point
    // dropped as a duplicate.
    const size_t count = m_ReadInputs.size();
    // For inputs A, B, C the counts before each are 0, 1, 2 and there are 3 points: A-B is fixed
    // and B-C is the rubber band. With C on B there are just 2 points, equal to the last count, so
    // A-B is fixed and no rubber band is drawn.
    const bool onLastFixed = !m_bReadStopped && count > 1 && m_PointsBefore.back() == m_Points.size();
    const size_t fixedCount = m_Points.size() - 1 + (onLastFixed ? 1 : 0);
    if (fixedCount < 2)
        EraseFixedCurves();
    else
        UpdateFixedCurves(fixedCount, firstChangedPoint);

    GeometryDatabase* database = GetGeometryDatabase();
    // Taken before the rubber band is swapped, and handed to PreserveCachedGeometryCalculations
    // once the swap is done.
    const uint64_t revision = database ? database->GetRevision() : 0;
    EraseOldObject();
    if (!onLastFixed)
    {
        m_RubberBand = CreatePolylineCurve(&m_Points[m_Points.size() - 2], 2);
        if (m_RubberBand)
        {
            // The rubber band offers no snaps and cannot be picked; the fixed lines can.
            m_RubberBand->SetHitTest(false);
            AddPreview(m_RubberBand);
        }
    }
    CommandLinkCall::PreserveCachedGeometryCalculations(revision);
}

void PolylineFactory::UpdateFixedCurves(size_t fixedCount, size_t firstChangedPoint)
{
    // A line survives only where both its ends stayed exactly where they were.
    const size_t keep =
        std::min({m_FixedCurves.size(), fixedCount - 1, firstChangedPoint > 0 ? firstChangedPoint - 1 : 0});
    // Surplus lines leave the database before the resize drops the references to them.
    for (size_t j = keep; j < m_FixedCurves.size(); ++j)
        RemovePreview(m_FixedCurves[j]);
    m_FixedCurves.resize(fixedCount - 1);
    for (size_t i = keep; i + 1 < fixedCount; ++i)
    {
        m_FixedCurves[i] = CreateLineCurve(m_Points[i], m_Points[i + 1]);
        if (m_FixedCurves[i])
            AddPreview(m_FixedCurves[i]);
    }
}

void PolylineFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    std::vector<BasePoint3D<double>> points;
    GetPoints(points, nullptr);
    if (points.size() >= 2)
        AppendCurve(CreatePolylineCurve(points.data(), points.size()), created);
}

void PolylineFactory::Commit()
{
    if (GetState() != State_Active)
        return;
    // Holds a reference to the factory so that it outlives the calls below, even if the commit
    // releases the other ones.
    const CRefPtr<GeometryFactoryBase> self(this);
    EraseFixedCurves();
    EraseOldObject();
    // The framework's own preview of the whole polyline, then its commit.
    GeometryFactoryBase::Update();
    GeometryFactoryBase::Commit();
}

void PolylineFactory::Reset()
{
    EraseOldObject();
    EraseFixedCurves();
    GeometryFactoryBase::Reset();
}

void PolylineFactory::EraseOldObject()
{
    RemovePreview(m_RubberBand);
    m_RubberBand.Reset();
}

void PolylineFactory::EraseFixedCurves()
{
    for (const CRefPtr<Curve>& curve : m_FixedCurves)
        RemovePreview(curve);
    m_FixedCurves.clear();
}
