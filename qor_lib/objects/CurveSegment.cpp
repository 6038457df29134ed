/*
 * Wraps one kernel B-spline as a segment of a parent curve and answers geometric questions about
 * it. Creation either measures the box and classifies the shape as line, arc, ellipse or none, or
 * carries both over from another segment through a motion. The conic queries then read the stored
 * type, frame and radii, but ask the parent whether the segment is closed, so the same stored arc
 * can be a circle or an open arc. Planarity is judged from the control points. Bezier pieces and
 * accurate tight boxes are worked out on request and kept, the first behind a once flag and the
 * second behind a lock.
 */
#include "objects/CurveSegment.h"

#include "kernel/BezierDecomposition.h"
#include "kernel/Conics.h"
#include "kernel/KernelAttributes.h"
#include "kernel/KernelConstruction.h"
#include "kernel/LinearizeBezier.h"
#include "kernel/NLibFitting.h"
#include "kernel/NLibRecords.h"
#include "objects/Curve.h"
#include "objects/CurveClassification.h"
#include "objects/CurveMotion.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveNurbs.h"
#include "objects/CurveUtilities.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "runtime/Planarity.h"
#include "runtime/TightBoundingBox.h"
#include "runtime/Units.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr double c_DegreesPerRadian = 57.29577951308232;
// Compared with the angle from an arc's start to its parameter middle, so an evenly parameterized
// arc has to sweep about 4 degrees to reach it.
constexpr double c_MinArcOpeningDegrees = 2.0;

// The angle in degrees between the 2D directions of a and b from the frame's origin; negative when either
// is too short to have one.
double OpeningDegrees(const BaseParamPlane<double>& frame, const BasePoint3D<double>& a,
                      const BasePoint3D<double>& b)
{
    const BasePoint2D<double> sa = frame.ConvertCoordinateBasis2D(a);
    const BasePoint2D<double> sb = frame.ConvertCoordinateBasis2D(b);
    if (sa.LengthSq() < c_ZeroLengthSq || sb.LengthSq() < c_ZeroLengthSq)
        return -1;
    // Rounding can push the quotient just past 1, where acos gives NaN. The angle has no sign and
    // lies between 0 and 180 degrees.
    const double cosine = std::clamp(sa.Dot(sb) / (sa.Length() * sb.Length()), -1.0, 1.0);
    return std::acos(cosine) * c_DegreesPerRadian;
}
} // namespace

CurveSegment::CurveSegment(const QUuid& id) : GeomObjectBase(GeomObject_CurveSegment, id) {}

CurveSegment::~CurveSegment()
{
    m_BackPointer.Clear();
    ReleaseCurve();
}

// Links segment, parent and curve but leaves the box and the type unset, so both creators have to
// fill them afterwards. The segment deletes the curve later only if the caller gives up ownership
// here.
CurveSegment* CurveSegment::CreateOver(Curve* parent, IwBSplineCurve* curve, const QUuid& id, bool callerOwnsCurve)
{
    auto* segment = new CurveSegment(id);
    segment->SetParent(parent);
    segment->m_Curve = curve;
    if (!callerOwnsCurve)
        segment->m_SegmentFlags |= c_OwnsCurve;
    segment->m_BackPointer.Set(curve, segment);
    return segment;
}

CurveSegment* CurveSegment::Create(Curve* parent, IwBSplineCurve* curve, const QUuid& id,
                                   bool callerOwnsCurve, [[maybe_unused]] bool keepCurveAsGiven)
{
    CurveSegment* segment = CreateOver(parent, curve, id, callerOwnsCurve);
    segment->Measure();
    // The kernel offers no analytic form that keeps a curve's parameters, so lines and arcs stay
    // the B-splines they were given as, and keepCurveAsGiven has nothing further to prevent.
    return segment;
}

// The type is copied and not tested again, so the motion has to be one that keeps lines straight
// and arcs circular. Frame and radii are moved only for the two types whose queries read them.
CurveSegment* CurveSegment::CreateMoved(Curve* parent, IwBSplineCurve* curve, const QUuid& id,
                                        bool callerOwnsCurve, const CurveSegment& original,
                                        const CurveMotion& motion)
{
    CurveSegment* segment = CreateOver(parent, curve, id, callerOwnsCurve);
    segment->m_Box = motion.MoveBox(original.m_Box, curve);
    segment->m_AnalyticType = original.m_AnalyticType;
    if (original.m_AnalyticType == CurveAnalytic_Arc || original.m_AnalyticType == CurveAnalytic_Ellipse)
    {
        segment->m_ConicFrame = motion.MoveFrame(original.m_ConicFrame);
        segment->m_Radius = motion.ScaleLength(original.m_Radius);
        segment->m_Radius2 = motion.ScaleLength(original.m_Radius2);
    }
    return segment;
}

void CurveSegment::ReleaseCurve()
{
    // The back pointer refers to the curve, so it is cleared while the curve still exists. Setting
    // m_Curve to null afterwards makes a second call harmless, since deleting null does nothing.
    m_BackPointer.Clear();
    if (m_SegmentFlags & c_OwnsCurve)
        delete m_Curve;
    m_Curve = nullptr;
}

void CurveSegment::SetParent(Curve* parent)
{
    m_Parent = parent;
    SetOwner(parent);
}

void CurveSegment::SetSnapSearchAbandoned(uint8_t flag)
{
    // Bits outside these two are masked away, and the OR only adds: a bit once set is not cleared
    // here.
    m_SegmentFlags |= flag & (c_ApparentSearchAbandoned | c_SelfSearchAbandoned);
}

void CurveSegment::Measure()
{
    // Classify reads the box for its validity and its tolerance, so the box has to be measured
    // first.
    m_Box = ::GetBoundingBox(m_Curve);
    Classify();
}

void CurveSegment::Classify()
{
    m_AnalyticType = CurveAnalytic_None;
    // A box that is invalid or shrunk to one point gives no size from which to take a relative
    // tolerance, so the segment stays unclassified.
    if (!m_Curve || !m_Box.valid || (m_Box.min == m_Box.max))
        return;
    const double relTol = GetRelativeTolerance(m_Box);
    // Lines and arcs are held to a tolerance a thousand times tighter than the 1e-4 share used for
    // ellipses below.
    const double lineArcTol = relTol * 1e-7;
    CurveSamples samples(m_Curve);
    // Lines go first, so a straight curve is never offered to the arc test, which it could pass
    // with a huge radius.
    if (IsCurveLine(samples, lineArcTol))
    {
        m_AnalyticType = CurveAnalytic_Line;
        return;
    }
    BaseParamPlane<double> frame;
    double radius = 0;
    if (IsCurveArc(m_Curve, samples, lineArcTol, frame, radius))
    {
        // A nearly straight polynomial curve can pass for a very flat arc; such a curve is an arc only
        // when it opens wide enough.
        bool accept = m_Curve->IsRational();
        if (!accept)
        {
            const IwExtent1d t = m_Curve->GetNaturalInterval();
            BasePoint3D<double> middle;
            // A polynomial curve that opens only 1.5 degrees up to its middle is refused here. Not
            // being rational, it skips the ellipse test too and ends with no analytic type. A
            // failed evaluation also refuses it.
            accept = EvaluateCurvePoint(m_Curve, t.min + (t.max - t.min) * 0.5, middle) &&
                     OpeningDegrees(frame, GetStartPoint(), middle) >= c_MinArcOpeningDegrees;
        }
        if (accept)
        {
            // This type covers full circles as well; IsCircle and IsArc tell the two apart by
            // IsClosed when they are asked.
            m_AnalyticType = CurveAnalytic_Arc;
            m_ConicFrame = frame;
            m_Radius = m_Radius2 = radius;
            return;
        }
    }
    // A polynomial span of degree 2 is a parabola or a line, never part of an ellipse, so only
    // rational curves are worth testing.
    if (m_Curve->GetDegree() == 2 && m_Curve->IsRational())
    {
        const RationalBezier* spans = nullptr;
        size_t count = 0;
        // This already fills the stored Bezier pieces during creation; later calls reuse them.
        GetBeziers(spans, count);
        if (count && ::IsEllipse(spans, count, relTol * 1e-4, m_ConicFrame, m_Radius, m_Radius2))
            m_AnalyticType = CurveAnalytic_Ellipse;
    }
}

namespace
{
// The first or last control point of a clamped curve (exactly its end); an unclamped curve is evaluated.
BasePoint3D<double> EndPoint(const IwBSplineCurve* curve, bool atEnd)
{
    if (!curve)
        return {};
    CurveNurbs data;
    if (!ReadCurveNurbs(curve, data) || !IsClamped(data))
        return atEnd ? ::GetEndPoint(curve) : ::GetStartPoint(curve);
    // The stored points carry their weight multiplied in, so it has to be divided out to get a
    // position.
    return data.points.empty() ? BasePoint3D<double>()
                               : (atEnd ? data.points.back() : data.points.front()).Dehomogenize();
}
} // namespace

BasePoint3D<double> CurveSegment::GetStartPoint() const
{
    return EndPoint(m_Curve, false);
}

BasePoint3D<double> CurveSegment::GetEndPoint() const
{
    return EndPoint(m_Curve, true);
}

IwExtent1d CurveSegment::GetDomain() const
{
    return m_Curve ? m_Curve->GetNaturalInterval() : IwExtent1d();
}

BasePoint3D<double> CurveSegment::EvaluatePoint(double t) const
{
    BasePoint3D<double> point;
    EvaluateCurvePoint(m_Curve, t, point);
    return point;
}

BasePoint3D<double> CurveSegment::EvaluateTangent(double t, bool fromBelow) const
{
    return ::EvaluateTangent(m_Curve, t, fromBelow);
}

bool CurveSegment::EvaluatePointAndTangent(double t, BasePoint3D<double>& point, BasePoint3D<double>& tangent,
                                           bool fromBelow) const
{
    return ::EvaluatePointAndTangent(m_Curve, t, point, tangent, fromBelow);
}

BasePoint3D<double> CurveSegment::GetStartTangent() const
{
    // The start takes the limit from above and GetEndTangent the limit from below, so both look at
    // the curve from inside its domain.
    return m_Curve ? ::EvaluateTangent(m_Curve, GetDomain().min, false) : BasePoint3D<double>();
}

BasePoint3D<double> CurveSegment::GetEndTangent() const
{
    return m_Curve ? ::EvaluateTangent(m_Curve, GetDomain().max, true) : BasePoint3D<double>();
}

double CurveSegment::GetClosestPoint(const BasePoint3D<double>& point) const
{
    return ::GetClosestPoint(m_Curve, point);
}

bool CurveSegment::IsPointOnCurve(const BasePoint3D<double>& point, double* t) const
{
    return ::IsPointOnCurve(m_Curve, point, t, 0);
}

void CurveSegment::GetControlPoints(std::vector<BasePoint3D<double>>& points) const
{
    ::GetControlPoints(m_Curve, points);
}

void CurveSegment::GetBeziers(const RationalBezier*& first, size_t& count) const
{
    // The once flag lets several threads call this const method: one fills the vector while the
    // others wait. The pointer handed out refers to the segment's own vector, so it must not
    // outlive the segment. Without pieces the answer is null and 0.
    std::call_once(m_BeziersFilled,
                   [this]
                   {
                       if (m_Curve)
                           CreateBeziers(m_Curve, m_Beziers, true, nullptr);
                   });
    first = m_Beziers.empty() ? nullptr : m_Beziers.data();
    count = m_Beziers.size();
}

BoundingBox CurveSegment::GetTightBoundingBox(const BaseParamPlane<double>& frame) const
{
    return ::GetTightBoundingBox(m_Curve, frame);
}

bool CurveSegment::IsLine(BaseLine3D<double>& line) const
{
    if (!IsLine())
        return false;
    line = BaseLine3D<double>{GetStartPoint(), GetEndPoint()};
    return true;
}

// Looks at how the curve is represented, not at its classification: a cubic with its control
// points in a row can be a line by type and still fail here.
bool CurveSegment::IsSimpleLine() const
{
    return m_Curve && m_Curve->GetDegree() == 1 && m_Curve->GetControlPointCount() == 2;
}

// Only the sole segment of a closed parent counts as closed. A segment without a parent never
// does, even if its ends meet. IsCircle, IsArc, IsEllipse and IsPeriodic build on this, so their
// answers can change when the parent gains or loses segments.
bool CurveSegment::IsClosed() const
{
    return m_Parent && m_Parent->GetSegmentCount() == 1 && m_Parent->IsClosed();
}

bool CurveSegment::IsPeriodic() const
{
    return IsClosed() && ::IsPeriodic(m_Curve);
}

bool CurveSegment::IsDegenerate() const
{
    // With positive weights a curve is never longer than its control polygon, so a polygon of
    // almost no length settles the matter without integrating.
    return !m_Curve || GetControlPolygonLength(m_Curve) <= 1e-12;
}

bool CurveSegment::IsCircle(BaseParamPlane<double>* frame, double* radius) const
{
    if (m_AnalyticType != CurveAnalytic_Arc || !IsClosed())
        return false;
    if (frame)
        *frame = m_ConicFrame;
    if (radius)
        *radius = m_Radius;
    return true;
}

// Answers in a frame built for this arc, not the stored one: x points to the start and z is chosen
// so that the arc runs counterclockwise. Angle 0 is therefore the start, and the sweep is never
// negative. A call with three null pointers only asks for the type and skips this work.
bool CurveSegment::IsArc(BaseParamPlane<double>* frame, double* radius, double* sweep) const
{
    if (m_AnalyticType != CurveAnalytic_Arc || IsClosed())
        return false;
    if (!frame && !radius && !sweep)
        return true;
    const BasePoint3D<double> origin = m_ConicFrame.origin;
    BasePoint3D<double> z = m_ConicFrame.zaxis;
    BasePoint3D<double> x = GetStartPoint() - origin;
    x.Normalize();
    BasePoint3D<double> y = z.Cross(x);
    y.Normalize();
    // A start tangent against y means that the arc runs clockwise about the stored axis. Flipping
    // y and z together reverses the sense and keeps the frame right-handed.
    if (GetStartTangent().Dot(y) < 0)
    {
        y = -y;
        z = -z;
    }
    if (frame)
        *frame = BaseParamPlane<double>(origin, x, y, z);
    if (radius)
        *radius = m_Radius;
    if (sweep)
    {
        const BasePoint3D<double> e = GetEndPoint() - origin;
        BasePoint2D<double> end{e.Dot(x), e.Dot(y)};
        if (end.Length() > 0)
            end = end * (1.0 / end.Length());
        // acos covers only 0 to pi, so the sign of end.y picks the half. An end direction of
        // (0,-1) gives acos 0 = pi/2, and as y is negative the sweep is 3pi/2, or 270 degrees.
        const double angle = std::acos(std::clamp(end.x, -1.0, 1.0));
        *sweep = end.y < 0 ? 2 * std::numbers::pi - angle : angle;
    }
    return true;
}

// An open piece of an ellipse gets false, although its type is stored; there is no counterpart to
// IsArc for it.
bool CurveSegment::IsEllipse(BaseParamPlane<double>* frame, double* radiusX, double* radiusY) const
{
    if (m_AnalyticType != CurveAnalytic_Ellipse || !IsClosed())
        return false;
    if (frame)
        *frame = m_ConicFrame;
    if (radiusX)
        *radiusX = m_Radius;
    if (radiusY)
        *radiusY = m_Radius2;
    return true;
}

// Each curve point is a weighted average of the control points, so control points in one plane put
// the whole curve in it. The other plane tests rest on the same fact.
bool CurveSegment::IsPlanar() const
{
    std::vector<BasePoint3D<double>> points;
    GetControlPoints(points);
    return IsPolygonPlanar(points);
}

bool CurveSegment::IsPlanar(BasePoint3D<double>& point, BasePoint3D<double>& normal) const
{
    std::vector<BasePoint3D<double>> points;
    GetControlPoints(points);
    return IsPolygonPlanar(points, point, normal);
}

bool CurveSegment::IsOnPlane(const BasePlane<double>& plane) const
{
    std::vector<BasePoint3D<double>> points;
    GetControlPoints(points);
    return ArePointsOnPlane(plane, points);
}

bool CurveSegment::IsOnParallelPlane(const BasePlane<double>& plane) const
{
    std::vector<BasePoint3D<double>> points;
    GetControlPoints(points);
    return ArePointsOnParallelPlane(plane, points);
}

// Wraps round only in a closed parent, where a single segment is its own neighbour. m_Index has to
// match the segment's place in the parent.
CurveSegment* CurveSegment::GetPrevSegment() const
{
    if (!m_Parent)
        return nullptr;
    const size_t count = m_Parent->GetSegmentCount();
    if (m_Index > 0)
        return m_Parent->GetSegment(m_Index - 1);
    return m_Parent->IsClosed() && count ? m_Parent->GetSegment(count - 1) : nullptr;
}

CurveSegment* CurveSegment::GetNextSegment() const
{
    if (!m_Parent)
        return nullptr;
    const size_t count = m_Parent->GetSegmentCount();
    // Adding 1 on the left keeps an empty parent right, where count - 1 would wrap to a huge
    // unsigned value.
    if (static_cast<size_t>(m_Index) + 1 < count)
        return m_Parent->GetSegment(m_Index + 1);
    return m_Parent->IsClosed() && count ? m_Parent->GetSegment(0) : nullptr;
}

bool CurveSegment::IsG1ToAdjacentSegment(unsigned next) const
{
    const CurveSegment* neighbour = next ? GetNextSegment() : GetPrevSegment();
    if (!neighbour)
        return false;
    const BasePoint3D<double> mine = next ? GetEndTangent() : GetStartTangent();
    const BasePoint3D<double> theirs = next ? neighbour->GetStartTangent() : neighbour->GetEndTangent();
    // The dot product is compared directly with a cosine, which is an angle test only for unit
    // tangents. Both tangents follow the direction of travel, so a curve that doubles back fails,
    // and so does a zero tangent.
    return mine.Dot(theirs) > c_CosOneDegree;
}

namespace
{
// A non-rational cubic through points of the arc at equal angles, with the arc's end tangents.
IwBSplineCurve* ApproximateArc(const BaseParamPlane<double>& frame, double radius, double sweepDegrees,
                               int count)
{
    const double sweep = sweepDegrees / c_DegreesPerRadian;
    const bool closed = std::abs(sweepDegrees - 360) < 1e-12;
    // This counts intervals, and the loop adds one position more. A closed arc with count 15 gets
    // 16 positions 24 degrees apart, the last repeating the first. An open arc uses count - 2
    // intervals, but at least 2.
    const int points = std::max(2, closed ? count : count - 2);
    std::vector<BasePoint3D<double>> through;
    for (int i = 0; i <= points; ++i)
    {
        const double a = sweep * i / points;
        through.push_back(frame.Evaluate(radius * std::cos(a), radius * std::sin(a), 0));
    }
    // End derivatives of the chord-length parameterization over [0, 1].
    double chords = 0;
    for (size_t i = 1; i < through.size(); ++i)
        chords += through[i].DistanceTo(through[i - 1]);
    // When the parameter runs from 0 to 1 along the whole length, the derivative is about as long
    // as the curve, so the unit directions are scaled by the chord total. The direction is the y
    // axis at angle 0 and (-sin, cos) at the sweep.
    const BasePoint3D<double> startTangent = frame.yaxis * chords;
    const BasePoint3D<double> endTangent =
        frame.EvaluateVector({-std::sin(sweep), std::cos(sweep), 0}) * chords;
    return NLibInterpolateCurve(through.data(), nullptr, through.size(), 3, closed, IW_CP_CHORDLENGTH,
                                nullptr, closed ? nullptr : &startTangent, closed ? nullptr : &endTangent);
}
} // namespace

// With a null replacement this only answers whether edit points differ and builds nothing.
// Otherwise the new curve is handed over, and the segment keeps no hold on it. On the periodic
// path true can come with a null curve when no copy could be made, so callers have to check the
// pointer; the conic path answers false then.
bool CurveSegment::HasReplacementEditPoints(IwBSplineCurve** replacement) const
{
    if (replacement)
        *replacement = nullptr;
    // Tested before the conics, so a periodic circle gets an unclamped copy of its own curve and
    // not an approximation.
    if (IsPeriodic())
    {
        if (replacement)
        {
            *replacement = NewIwBSplineCurve(m_Curve);
            if (*replacement)
                UnclampCurve(*replacement);
        }
        return true;
    }
    if (!m_Curve || !m_Curve->IsRational())
        return false;
    BaseParamPlane<double> frame;
    double radius = 0, radius2 = 0, sweep = 0;
    // At most one of the three matches, and each writes its outputs only when it does, so frame
    // and radius belong to the shape found.
    const bool circle = IsCircle(&frame, &radius);
    const bool ellipse = !circle && IsEllipse(&frame, &radius, &radius2);
    const bool arc = !circle && !ellipse && IsArc(&frame, &radius, &sweep);
    if (!circle && !ellipse && !arc)
        return false;
    double sweepDegrees = 360;
    if (arc)
    {
        sweepDegrees = sweep * c_DegreesPerRadian;
        // An arc of three control points keeps its own.
        if (m_Curve->GetControlPointCount() == 3)
            return false;
    }
    if (!replacement)
        return true;
    const int count = std::abs(sweepDegrees - 360) < 1e-12 ? 15 : GetApproximateArcNumPoints(0, sweepDegrees);
    IwBSplineCurve* approximation = ApproximateArc(frame, radius, sweepDegrees, count);
    if (!approximation)
        return false;
    // The approximation was built as a circle of the first radius. Radii 4 and 2 give a factor of
    // 0.5 along the frame's y axis, which brings the point at 90 degrees from 4 down to 2.
    if (ellipse && radius2 != radius)
        TransformCurve(approximation, BaseMatrix<double>().Scaling(frame, 1.0, radius2 / radius, 1.0));
    // The interpolation ran over its own parameter range, so the segment's domain is put back. The
    // ranges then agree, though the same parameter inside need not give the same point.
    approximation->EditParameterization(GetDomain());
    *replacement = approximation;
    return true;
}

bool CurveSegment::GetBoundingBox(BoundingBox& box) const
{
    box = m_Box;
    return box.valid;
}

// Sends a polyline for each Bezier span, then for arcs the quarter points of the circle, which the
// chords of a polyline would cut off. False means only that the callback refused something; a
// missing curve or callback counts as done.
bool CurveSegment::GetTightBoundingPoints(IBoundingPointCallback* callback,
                                          Buffer<BasePoint3D<double>>& scratch) const
{
    if (!m_Curve || !callback)
        return true;
    std::vector<RationalBezier> spans;
    spans.reserve(20);
    // These pieces are made with another flag than the stored ones, so GetBeziers cannot supply
    // them.
    CreateBeziers(m_Curve, spans, false, nullptr);
    for (const RationalBezier& span : spans)
    {
        scratch.clear();
        Linearize(span, 0.984807753012208, scratch, nullptr, true, nullptr);
        if (!scratch.empty() && !callback->AddPolyline(scratch.data(), scratch.size()))
            return false;
    }
    if (m_AnalyticType != CurveAnalytic_Arc)
        return true;
    const BasePoint3D<double>& z = m_ConicFrame.zaxis;
    BasePoint3D<double> x{z.y, -z.x, 0};
    // The first choice is horizontal and square to z, so on a tilted circle the highest and lowest
    // points lie on the y axis. For z = (0,0,1) it vanishes, and the second choice gives (1,0,0),
    // which puts the quarter points at the extremes in world x and y.
    if (x.LengthSq() < c_ZeroLengthSq)
        x = {z.z, 0, -z.x};
    x.Normalize();
    const BasePoint3D<double> y = z.Cross(x);
    const BaseParamPlane<double> plane(m_ConicFrame.origin, x, y, z);
    const double r = m_Radius;
    const BasePoint3D<double> quadrants[4] = {plane.Evaluate(r, 0, 0), plane.Evaluate(0, r, 0),
                                              plane.Evaluate(-r, 0, 0), plane.Evaluate(0, -r, 0)};
    if (IsClosed())
    {
        for (const BasePoint3D<double>& q : quadrants)
            if (!callback->AddPoints(&q, 1))
                return false;
        return true;
    }
    const IwExtent1d t = GetDomain();
    const BasePoint2D<double> s = plane.ConvertCoordinateBasis2D(GetStartPoint());
    const BasePoint2D<double> m =
        plane.ConvertCoordinateBasis2D(EvaluatePoint(t.min + (t.max - t.min) * 0.5));
    const BasePoint2D<double> e = plane.ConvertCoordinateBasis2D(GetEndPoint());
    // In so flat an arc the middle lies almost on the chord, and the side test below would hang on
    // rounding.
    if (OpeningDegrees(plane, GetStartPoint(), EvaluatePoint(t.min + (t.max - t.min) * 0.5)) <
        c_MinArcOpeningDegrees)
        return true;
    // The chord from start to end cuts the circle in two, and the middle point shows which part is
    // the segment. For a unit quarter arc from (1,0) to (0,1), the middle gives about 0.41 and the
    // quarter point (-1,0) gives -2, so that point is left out.
    auto side = [&](const BasePoint2D<double>& q) { return (q - s).Cross(e - s) > 0; };
    const bool middleSide = side(m);
    for (const BasePoint3D<double>& q : quadrants)
        if (side(plane.ConvertCoordinateBasis2D(q)) == middleSide && !callback->AddPoints(&q, 1))
            return false;
    return true;
}

bool CurveSegment::GetAccurateTightBoundingBox(BoundingBox& box, const BaseParamPlane<double>& frame) const
{
    {
        // The lock covers the stored boxes but not the calculation, so a slow calculation does not
        // hold up other callers. Two threads may then work out the same box, which costs time but
        // no correctness. A failed calculation stores nothing.
        std::lock_guard lock(m_TightBoxLock);
        if (GetCachedTightBoundingBox(box, frame, m_WorldTightBox, m_FrameTightBox, m_TightBoxFrame))
            return true;
    }
    if (!CalculateAccurateTightBoundingBox(m_Curve, box, frame))
        return false;
    std::lock_guard lock(m_TightBoxLock);
    CacheTightBoundingBox(frame, box, m_WorldTightBox, m_FrameTightBox, m_TightBoxFrame);
    return true;
}

CurveSegment* CastToCurveSegment(GeomObjectBase* object)
{
    // The type tag is checked before the static_cast, which checks nothing itself; null or an
    // object of another type gives null.
    return object && object->GetType() == GeomObject_CurveSegment ? static_cast<CurveSegment*>(object)
                                                                  : nullptr;
}

const CurveSegment* CastToCurveSegment(const GeomObjectBase* object)
{
    // The const is dropped only to share the check above and returns with the result type.
    return CastToCurveSegment(const_cast<GeomObjectBase*>(object));
}

CurveSegment* GetQorCurveSegment(const IwCurve* curve)
{
    // The object linked to the curve may be of another type, and the cast then turns it into null.
    return CastToCurveSegment(GetQorPointer(curve));
}
