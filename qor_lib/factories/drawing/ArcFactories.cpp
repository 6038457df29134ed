/*
 * Builds arc curves from a factory's numbered inputs and supplies two geometry helpers,
 * AngleInFrame and CalculateCirclePointTangentPoint. For the centre arc and the continuing arc,
 * one method turns the inputs into a frame, a radius and two angles, and both ProcessObjects and
 * the script getters call it, so they work from the same numbers. The centre arc also keeps its
 * last end angle and its direction between calls, so its result depends on the path the end point
 * took. Missing or degenerate input makes ProcessObjects return with nothing appended.
 */
#include "factories/drawing/ArcFactories.h"

#include "factories/drawing/DrawingFactory.h"
#include "factories/drawing/SnapTangents.h"
#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveSegment.h"
#include "platform/kernel/IwBase.h"
#include "script/Variant.h"

#include <boost/algorithm/string/predicate.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
// An entry's position is the index the methods below pass to the input getters, such as 3 for
// "Angle" here, so reordering a table means changing those calls too.
constexpr GeometryFactoryBase::InputData c_CenterInputs[] = {
    {FactoryInput_CoordinateFrame, L"Center"}, {FactoryInput_Point, L"Start"}, {FactoryInput_Point, L"End"},
    {FactoryInput_Double, L"Angle"},           {FactoryInput_Bool, L"Elliptical"}};
constexpr GeometryFactoryBase::InputData c_ThreePointInputs[] = {{FactoryInput_Point, L"Pt A"},
                                                                 {FactoryInput_Point, L"Pt B"},
                                                                 {FactoryInput_Point, L"Pt C"},
                                                                 {FactoryInput_String, L"Style"}};
constexpr GeometryFactoryBase::InputData c_ContinueInputs[] = {
    {FactoryInput_Point, L"Start pt"}, {FactoryInput_Point, L"End pt"}, {FactoryInput_Double, L"Angle"}};

// The initialiser does the registering. A false result stops the && chain, and the factories after
// it then stay unregistered.
const bool c_Registered = RegisterDrawingFactory<ArcCenterFactory>() && RegisterDrawingFactory<Arc3ptFactory>() &&
                          RegisterDrawingFactory<ArcContinueFactory>();

constexpr double c_DegreesPerRadian = 180 / std::numbers::pi;
} // namespace

bool AngleInFrame(const BaseParamPlane<double>& frame, const BasePoint3D<double>& point, double& degrees)
{
    const double x = (point - frame.origin).Dot(frame.xaxis), y = (point - frame.origin).Dot(frame.yaxis);
    const double length = std::sqrt(x * x + y * y);
    if (x * x + y * y < 1e-24)
        return false;
    degrees = std::acos(std::clamp(x / length, -1.0, 1.0)) * c_DegreesPerRadian;
    if (y < 0)
        degrees = 360 - degrees;
    // With y just below zero, x / length can round to 1 and acos give 0, so the line above yields
    // exactly 360; it wraps to 0 to keep the range half open.
    if (degrees >= 360)
        degrees -= 360;
    return true;
}

bool CalculateCirclePointTangentPoint(const BasePoint3D<double>& a, const BasePoint3D<double>& tangent,
                                      const BasePoint3D<double>& b, BaseParamPlane<double>& frame, double& radius)
{
    if (tangent.LengthSq() < 1e-24 || (b - a).LengthSq() < 1e-24)
        return false;
    const BasePoint3D<double> x = tangent.Normalized();
    const BasePoint3D<double> n = x.Cross((b - a).Normalized());
    if (n.LengthSq() < 1e-24 || n.Cross(tangent).LengthSq() < 1e-24)
        return false;
    // This is the part of the chord square to the tangent, so y points to B's side and by comes
    // out positive.
    const BasePoint3D<double> y = n.Cross(x).Normalized();
    const double bx = (b - a).Dot(x), by = (b - a).Dot(y);
    if (std::abs(by) < 1e-12)
        return false;
    // The centre lies on y at distance r from A and equally far from B, so bx² + (by - r)² = r²,
    // which solves to this. With bx = 1 and by = 1 the radius is 1. A itself then sits at 270
    // degrees in the frame, where counter-clockwise travel sets out along the tangent.
    radius = (bx * bx + by * by) / (2 * by);
    frame = {a + y * radius, x, y, x.Cross(y)};
    return true;
}

QOR_SCRIPTABLE_MEMBERS(ArcCenterFactory, GeometryFactoryBase)
{
    table.Getter(L"angle", &ArcCenterFactory::get_angle);
    table.Property(L"length", &ArcCenterFactory::get_length, &ArcCenterFactory::put_length);
}

void ArcCenterFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_CenterInputs, table, count);
}

bool ArcCenterFactory::GetArcCenterParams(BaseParamPlane<double>& frame, double& radius, double& start, double& end)
{
    BasePoint3D<double> startPoint;
    if (!GetFiniteFrameInput(*this, 0, frame) || !GetFinitePointInput(*this, 1, startPoint))
        return false;
    const BasePoint3D<double> onPlane = IntoPlane(frame, startPoint);
    radius = onPlane.DistanceTo(frame.origin);
    if (radius < 1e-12)
        return false;
    // With x turned through the start point, that point is at angle 0, and the arc either begins
    // there or ends there at 360.
    frame.xaxis = (onPlane - frame.origin).Normalized();
    frame.yaxis = frame.zaxis.Cross(frame.xaxis).Normalized();

    double angle = 0;
    if (GetFiniteDoubleInput(*this, 3, angle))
    {
        if (std::abs(angle) < 1e-5 || angle < -360 || angle > 360 || std::abs(angle - 360) < 1e-5)
            return false;
        // A typed angle wins over the end point and leaves the remembered direction alone. Start
        // stays below end, so the sign picks the side: 90 gives 0 to 90, -90 gives 270 to 360.
        start = angle > 0 ? 0 : 360 + angle;
        end = angle > 0 ? angle : 360;
        start = std::clamp(start, 0.0, 360.0);
        end = std::clamp(end, 0.0, 360.0);
        return end - start >= 1e-5;
    }

    BasePoint3D<double> endPoint;
    double n = 0;
    if (!GetFinitePointInput(*this, 2, endPoint) || !AngleInFrame(frame, endPoint, n) || n < 1e-5 ||
        std::abs(360 - n) < 1e-5)
        return false;
    // Which way round: the end point crossing the start ray backwards turns the arc clockwise, crossing it
    // forwards turns it back.
    if (m_LastEndAngle == 0)
        m_Clockwise = n >= 180;
    else if (n > 270 && m_LastEndAngle < 90)
        m_Clockwise = true;
    else if (n < 90 && m_LastEndAngle > 270)
        m_Clockwise = false;
    // n is at least 1e-5 here, so a stored 0 can only mean that no end point has been seen yet.
    // Moving from 10 to 350 turns the arc clockwise, 350 to 360; going on to 200 keeps it so, 200
    // to 360. A repeated call with the same point changes nothing, which lets the getters call
    // this as well.
    m_LastEndAngle = n;
    start = m_Clockwise ? n : 0;
    end = m_Clockwise ? 360 : n;
    return true;
}

bool ArcCenterFactory::GetArcCenterRadiusAngle(double& radius, double& sweep)
{
    BaseParamPlane<double> frame;
    double start = 0, end = 0;
    if (!GetArcCenterParams(frame, radius, start, end))
        return false;
    // The exact comparisons hold because GetArcCenterParams puts a plain 0 or 360 at the start
    // point's side. An arc from 270 to 360 is reported as -90.
    if (start == 0)
        sweep = end;
    else if (end == 360)
        sweep = start - 360;
    else
        return false;
    return true;
}

QorVariant ArcCenterFactory::get_angle()
{
    double radius = 0, sweep = 0;
    return GetArcCenterRadiusAngle(radius, sweep) ? QorVariant(sweep) : QorVariant();
}

QorVariant ArcCenterFactory::get_length()
{
    double radius = 0, sweep = 0;
    return GetArcCenterRadiusAngle(radius, sweep) ? QorVariant(sweep / c_DegreesPerRadian * radius) : QorVariant();
}

// Stores the length as the "Angle" input: a length of pi on radius 2 becomes 90 degrees, and a
// negative length a clockwise arc. Without a usable centre and start point the angle is set to 0,
// which GetArcCenterParams refuses.
void ArcCenterFactory::put_length(QorVariant& value)
{
    BaseParamPlane<double> frame;
    BasePoint3D<double> startPoint;
    double angle = 0;
    if (GetFiniteFrameInput(*this, 0, frame) && GetFinitePointInput(*this, 1, startPoint))
    {
        const double radius = IntoPlane(frame, startPoint).DistanceTo(frame.origin);
        if (radius > 1e-12)
            angle = value.ToDouble() / radius * c_DegreesPerRadian;
    }
    SetDoubleInput(3, angle);
}

void ArcCenterFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    BaseParamPlane<double> frame;
    double radius = 0, start = 0, end = 0;
    if (!GetArcCenterParams(frame, radius, start, end))
        return;
    bool elliptical = false;
    if (!GetBoolInput(4, elliptical) || !elliptical)
    {
        AppendCurve(CreateArcCurve(frame, radius, start, end, nullptr), created);
        return;
    }
    // The ellipse with the radius along x that passes through the end point, cut there.
    BasePoint3D<double> endPoint;
    if (!GetFinitePointInput(*this, 2, endPoint) || radius < 1e-12)
        return;
    const double x = (endPoint - frame.origin).Dot(frame.xaxis), y = (endPoint - frame.origin).Dot(frame.yaxis);
    // From x²/r² + y²/b² = 1 follows b² = y² / c. With radius 2 and an end point at (1, 1), c is
    // 0.75 and b about 1.155. At x = ±radius c vanishes and no b can be found.
    const double c = 1 - x * x / (radius * radius);
    if (std::abs(c) < 1e-12)
        return;
    const double b = std::sqrt(std::abs(y * y / c));
    if (!std::isfinite(b) || b < 1e-12)
        return;
    const CRefPtr<Curve> ellipse(CreateEllipseCurve(frame, radius, b));
    if (!ellipse)
        return;
    // The cut splits the ellipse's domain in two, and m_Clockwise, as left by GetArcCenterParams,
    // picks the part after t or the part before it. A cut at either end of the domain would leave
    // one part empty, so nothing is made there.
    const double t = ellipse->GetClosestPoint(IntoPlane(frame, endPoint));
    const IwExtent1d domain = ellipse->GetDomain();
    if (t - domain.GetMin() > 1e-12 && domain.GetMax() - t > 1e-12)
        AppendCurve(CreateTrimmedCurve(ellipse, m_Clockwise ? IwExtent1d{t, domain.GetMax()}
                                                            : IwExtent1d{domain.GetMin(), t}),
                    created);
}

void Arc3ptFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_ThreePointInputs, table, count);
}

void Arc3ptFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    BasePoint3D<double> a, b, c;
    if (!GetFinitePointInput(*this, 0, a) || !GetFinitePointInput(*this, 1, b) || !GetFinitePointInput(*this, 2, c))
        return;
    std::wstring style;
    // In this style, compared without regard to case, the second pick lies on the arc and the
    // third ends it. With another style or none the two swap roles.
    const bool middleSecond = GetStringInput(3, style) && boost::algorithm::iequals(style, L"Start, On, End");
    AppendCurve(middleSecond ? CreateArc3PtCurve(a, b, c, nullptr) : CreateArc3PtCurve(a, c, b, nullptr), created);
}

QOR_SCRIPTABLE_MEMBERS(ArcContinueFactory, GeometryFactoryBase)
{
    table.Getter(L"angle", &ArcContinueFactory::get_angle);
}

void ArcContinueFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_ContinueInputs, table, count);
}

bool ArcContinueFactory::GetArcContinueParams(BaseParamPlane<double>& frame, double& radius, double& start,
                                              double& end) const
{
    BasePoint3D<double> startPoint, endPoint;
    size_t count = 0;
    if (!GetFinitePointInput(*this, 0, startPoint) || !GetFinitePointInput(*this, 1, endPoint) ||
        !GetNumOsnaps(0, count))
        return false;
    OsnapPoint snap;
    bool found = false;
    // The loop ends on the first snap that gives a tangent, so snap still holds that one
    // afterwards.
    for (size_t i = 0; i < count && !found; ++i)
        found = GetOsnap(0, i, snap) && SnapGivesTangent(snap.kind);
    if (!found)
        return false;

    BasePoint3D<double> tangent;
    bool atEnd = false;
    if (const auto* segment = dynamic_cast<const CurveSegment*>(snap.object.Get()))
    {
        if (!CompleteSnapParameters(snap))
            return false;
        const double t = snap.parameter;
        tangent = segment->EvaluateTangent(t, false).Normalized();
        const IwExtent1d domain = segment->GetDomain();
        // At either end of the curve the arc leaves it forwards.
        if (t == domain.GetMin())
            tangent = -tangent;
        // Only an exact match with a domain limit counts as an end, and there the direction is
        // fixed: an end point lying behind it gives an arc of more than 180 degrees.
        atEnd = t == domain.GetMin() || t == domain.GetMax();
    }
    else if (const auto* line = dynamic_cast<const ConstructionLine*>(snap.object.Get()))
        tangent = line->GetLine().GetDir();
    else
        return false;
    // Inside a curve or on a construction line both directions are tangent, so the one facing the
    // end point is taken.
    if (!atEnd && (endPoint - startPoint).Dot(tangent) < 1e-12)
        tangent = -tangent;

    if (!CalculateCirclePointTangentPoint(startPoint, tangent, endPoint, frame, radius) ||
        !AngleInFrame(frame, startPoint, start) || !AngleInFrame(frame, endPoint, end))
        return false;
    double angle = 0;
    if (GetFiniteDoubleInput(*this, 2, angle) && angle > 1e-5 && angle < 359.99999)
    {
        // The end point still sets the radius, and the typed angle replaces only where the arc
        // stops. From 270, an angle of 120 gives 390, wrapped to 30, so end may be smaller than
        // start. An angle out of range is ignored.
        end = start + angle;
        if (end > 360)
            end -= 360;
        end = std::clamp(end, 0.0, 360.0);
    }
    return true;
}

QorVariant ArcContinueFactory::get_angle()
{
    BaseParamPlane<double> frame;
    double radius = 0, start = 0, end = 0;
    if (!GetArcContinueParams(frame, radius, start, end))
        return {};
    // An arc passing through 0 has its end below its start: 270 to 30 gives 360 - 240 = 120.
    return start < end ? end - start : 360 - (start - end);
}

void ArcContinueFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    BaseParamPlane<double> frame;
    double radius = 0, start = 0, end = 0;
    if (GetArcContinueParams(frame, radius, start, end))
        AppendCurve(CreateArcCurve(frame, radius, start, end, nullptr), created);
}
