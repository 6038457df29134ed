/*
 * Makes a circle touching the picked objects or, once a side point is given, the one arc of it
 * which that point selects. ProcessObjects gets the circle and its tangent points from
 * CalculateCircleTangent, turns the points into angles, has GetSectors divide the circle into
 * ranges that each stand for an arc, and looks up the side point's angle with FindSector. The
 * radius is kept for scripts to read afterwards.
 */
#include "factories/drawing/ArcTangentFactory.h"

#include "factories/drawing/ArcFactories.h"
#include "factories/drawing/CircleTangent.h"
#include "factories/drawing/DrawingFactory.h"
#include "objects/CurveConstructors.h"
#include "runtime/StringUtils.h"
#include "script/Variant.h"

namespace
{
// Inputs 0 to 4 are those of "circletangent".
constexpr GeometryFactoryBase::InputData c_Inputs[] = {
    {FactoryInput_Bool, L"Is radius"}, {FactoryInput_Point, L"Pt A"},    {FactoryInput_Point, L"Pt B"},
    {FactoryInput_Point, L"Pt C"},     {FactoryInput_Double, L"Radius"}, {FactoryInput_Point, L"Side pt"}};

const bool c_Registered = RegisterDrawingFactory<ArcTangentFactory>();
} // namespace

QOR_SCRIPTABLE_MEMBERS(ArcTangentFactory, GeometryFactoryBase)
{
    table.Getter(L"frame", &ArcTangentFactory::get_frame);
    table.Getter(L"lastRadius", &ArcTangentFactory::get_lastRadius);
}

void ArcTangentFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

// Each entry pairs a range for the side angle (low, high) with the arc it selects (start, end).
// Neighbours in the vector are taken as neighbours on the circle. Any count other than 2 or 3
// gives no sectors, and so no arc.
std::vector<ArcTangentFactory::SectorEntry> ArcTangentFactory::GetSectors(const std::vector<double>& angles)
{
    std::vector<SectorEntry> sectors;
    if (angles.size() == 2)
    {
        sectors.push_back({angles[0], angles[1], angles[0], angles[1]});
        sectors.push_back({angles[1], angles[0], angles[1], angles[0]});
    }
    else if (angles.size() == 3)
    {
        // Near a tangent point the side point takes the arc over both gaps beside it; within the middle of a
        // gap, the arc of that gap.
        for (size_t j = 0; j < 3; ++j)
        {
            // For angles 0, 120 and 240 with j = 1, a side angle from 96 to 144 selects the arc 0
            // to 240, and one from 144 to 216 the arc 120 to 240.
            const double c = angles[j], p = angles[(j + 2) % 3], n = angles[(j + 1) % 3];
            sectors.push_back({LerpAngle(0.8, p, c), LerpAngle(0.2, c, n), p, n});
            sectors.push_back({LerpAngle(0.2, c, n), LerpAngle(0.8, c, n), c, n});
        }
    }
    return sectors;
}

const ArcTangentFactory::SectorEntry* ArcTangentFactory::FindSector(const std::vector<SectorEntry>& sectors,
                                                                    double angle)
{
    for (const SectorEntry& sector : sectors)
    {
        // A range whose low is not below its high passes through 0: 336 to 24 holds both 350 and
        // 10. Limits are inclusive, so on a shared one the earlier sector wins. The result points
        // into the caller's vector, which must outlive it.
        const bool inside = sector.low < sector.high ? sector.low <= angle && angle <= sector.high
                                                     : angle <= sector.high || angle >= sector.low;
        if (inside)
            return &sector;
    }
    return nullptr;
}

void ArcTangentFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    // Cleared first, so that a failed run reports 0 and not the radius of an earlier circle.
    m_LastRadius = 0;
    BaseParamPlane<double> frame;
    double radius = 0;
    std::vector<BasePoint3D<double>> tangentPoints;
    if (!CalculateCircleTangent(*this, frame, radius, &m_Remembered, &tangentPoints))
        return;
    m_LastRadius = radius;

    BasePoint3D<double> side;
    if (!GetFinitePointInput(*this, 5, side))
    {
        AppendCurve(CreateCircleCurve(frame, radius, nullptr), created);
        return;
    }
    // The side point's direction from the centre shows which arc it chooses.
    AddUILine({frame.origin, side});
    // The hints are added before the angles are checked, so they are there even when no arc
    // results.
    AddUIPoint(frame.origin);
    AddUIPoints(tangentPoints);

    std::vector<double> angles;
    for (const BasePoint3D<double>& point : tangentPoints)
    {
        double angle = 0;
        if (AngleInFrame(frame, point, angle))
            angles.push_back(angle);
    }
    double sideAngle = 0;
    // A tangent point without an angle would shift the others' places in GetSectors, so one
    // missing angle stops the arc.
    if (angles.size() != tangentPoints.size() || !AngleInFrame(frame, side, sideAngle))
        return;
    const std::vector<SectorEntry> sectors = GetSectors(angles);
    if (const SectorEntry* chosen = FindSector(sectors, sideAngle))
        AppendCurve(CreateArcCurve(frame, radius, chosen->start, chosen->end, nullptr), created);
}

QorVariant ArcTangentFactory::get_frame()
{
    return GetCircleTangentFrameValue(*this);
}

QorVariant ArcTangentFactory::get_lastRadius()
{
    return m_LastRadius;
}
