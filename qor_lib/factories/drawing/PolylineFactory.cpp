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
    if (database && curve && curve->IsInDatabase())
        database->RemoveObject(curve);
}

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
        if (!points.empty() && (point - points.back()).LengthSq() < 1e-24)
        {
            if (lastIsDuplicate && i + 1 == count)
                *lastIsDuplicate = true;
            continue;
        }
        points.push_back(point);
    }
}

void PolylineFactory::Update()
{
    if (GetState() != State_Active || IsUpdateDisabled())
        return;
    std::vector<BasePoint3D<double>> points;
    bool onLastFixed = false;
    GetPoints(points, &onLastFixed);
    if (points.size() < 2)
    {
        EraseOldObject();
        EraseFixedCurves();
        return;
    }

    // The moving point is not fixed unless it sits on the last fixed point.
    const size_t fixedCount = points.size() - 1 + (onLastFixed ? 1 : 0);
    if (fixedCount < 2)
        EraseFixedCurves();
    else if (m_FixedPoints.size() != fixedCount ||
             !std::equal(m_FixedPoints.begin(), m_FixedPoints.end(), points.begin(), SamePoints))
        UpdateFixedCurves(points, fixedCount);

    GeometryDatabase* database = GetGeometryDatabase();
    const uint64_t revision = database ? database->GetRevision() : 0;
    EraseOldObject();
    if (!onLastFixed)
    {
        m_RubberBand = CreatePolylineCurve(&points[points.size() - 2], 2);
        if (m_RubberBand)
        {
            // The rubber band offers no snaps and cannot be picked; the fixed lines can.
            m_RubberBand->SetHitTest(false);
            AddPreview(m_RubberBand);
        }
    }
    CommandLinkCall::PreserveCachedGeometryCalculations(revision);
}

void PolylineFactory::UpdateFixedCurves(const std::vector<BasePoint3D<double>>& points, size_t fixedCount)
{
    // A line survives only where both its ends stayed exactly where they were.
    for (size_t j = 0; j < m_FixedCurves.size(); ++j)
    {
        if (!m_FixedCurves[j])
            continue;
        const bool keep = j + 1 < fixedCount && j + 1 < m_FixedPoints.size() &&
                          SamePoints(m_FixedPoints[j], points[j]) && SamePoints(m_FixedPoints[j + 1], points[j + 1]);
        if (!keep)
        {
            RemovePreview(m_FixedCurves[j]);
            m_FixedCurves[j].Reset();
        }
    }
    m_FixedPoints.assign(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(fixedCount));
    m_FixedCurves.resize(fixedCount - 1);
    for (size_t i = 0; i + 1 < fixedCount; ++i)
    {
        if (m_FixedCurves[i])
            continue;
        m_FixedCurves[i] = CreateLineCurve(m_FixedPoints[i], m_FixedPoints[i + 1]);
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
    m_FixedPoints.clear();
}
