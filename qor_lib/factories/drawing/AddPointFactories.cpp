/*
 * Adds a control point to a curve or a surface and puts an edited copy in the original's place.
 * For curves, a script first hands over its point picker; during picking the snap function looks
 * for the nearest leg of a shown control polygon and remembers the curve, the leg and the point.
 * When the objects are processed, a remembered leg gets a new polygon vertex, which changes the
 * shape, while an ordinary snap on a curve segment becomes a knot or a split there. Surfaces take
 * the knot route only, from a point and a direction given as inputs.
 */
#include "factories/drawing/AddPointFactories.h"

#include "database/GeometryDatabase.h"
#include "factories/drawing/DrawingFactory.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "kernel/KernelTolerance.h"
#include "kernel/NLibRecords.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveSegment.h"
#include "objects/CurveUtilities.h"
#include "objects/Face.h"
#include "objects/ObjectOwners.h"
#include "picking/DrawingAids.h"
#include "picking/ObjectSnaps.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwTopology.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"
#include "views/Viewport.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr GeometryFactoryBase::InputData c_AddPointInputs[] = {{FactoryInput_Bool, L"Is corner"}};
constexpr GeometryFactoryBase::InputData c_AddPointSrfInputs[] = {{FactoryInput_Object, L"Surface"},
                                                                  {FactoryInput_Point, L"Point"},
                                                                  {FactoryInput_String, L"Direction"},
                                                                  {FactoryInput_Bool, L"Symmetrical"}};

const bool c_Registered = RegisterDrawingFactory<AddPointFactory>() && RegisterDrawingFactory<AddPointSrfFactory>();

using Point3 = BasePoint3D<double>;
using Point4 = BasePoint4D<double>;

// The segments of a new curve, owned until the curve takes them.
struct Segments
{
    // Plain pointers that the destructor deletes, so a Segments is passed by reference; a copy of
    // it would delete the same curves twice.
    std::vector<IwBSplineCurve*> curves;
    ~Segments()
    {
        for (IwBSplineCurve* curve : curves)
            delete curve;
    }
    void AddCopy(const IwBSplineCurve* curve)
    {
        if (IwBSplineCurve* copy = NewIwBSplineCurve(curve))
            curves.push_back(copy);
    }
    Curve* Make(const Curve& source)
    {
        Curve* made = CreateCurve(curves, &source);
        // The pieces belong to the new curve now; without the clear the destructor would delete
        // them a second time.
        curves.clear();
        return made;
    }
};

// The poles with x, y and z multiplied by the weight: (2, 0, 0) with weight 0.5 becomes (1, 0, 0,
// 0.5). Euclidean divides the weight out again and needs it to be nonzero.
std::vector<Point4> Homogeneous(const IwBSplineCurve& curve)
{
    IwTArray<IwPoint3d> points;
    IwTArray<double> weights;
    curve.GetControlPoints(points);
    curve.GetWeights(weights);
    std::vector<Point4> result;
    for (std::size_t i = 0; i < points.GetSize(); ++i)
    {
        // Poles without a stored weight count as weight 1.
        const double w = i < weights.GetSize() ? weights[i] : 1.0;
        result.push_back({points[i].x * w, points[i].y * w, points[i].z * w, w});
    }
    return result;
}

Point3 Euclidean(const Point4& p)
{
    return {p.x / p.w, p.y / p.w, p.z / p.w};
}

// The curve cut at a knot of full multiplicity into the part before and the part after it.
bool SplitAtFullKnot(const IwBSplineCurve& curve, double t, Segments& out)
{
    IwTArray<double> knots, weights;
    IwTArray<IwPoint3d> points;
    curve.GetKnots(knots);
    curve.GetControlPoints(points);
    curve.GetWeights(weights);
    const long p = curve.GetDegree();
    // The first of the p repeated knots at t: the pole there is the curve's point at t.
    std::size_t first = 0;
    // Takes the first knot within 1e-10 of t; when none matches, first ends at the knot count and
    // the range check below refuses the split.
    while (first < knots.GetSize() && std::abs(knots[first] - t) > 1e-10)
        ++first;
    // For a cubic with knots 0 0 0 0 1 1 1 2 2 2 2 and t = 1, first is 4 and split is 3: poles 0
    // to 3 go left, poles 3 to 6 go right, and each part gets 8 knots.
    const std::size_t split = first - 1; // index of the shared pole

    // A t at the very first knot makes split wrap around, so first == 0 is tested before split is
    // used.
    if (first == 0 || first + p > knots.GetSize() || split + 1 >= points.GetSize())
        return false;
    // Each part ends (or starts) with t repeated p + 1 times, so both stay clamped.
    const auto part = [&](std::size_t from, std::size_t to, std::size_t knotFrom, std::size_t knotTo, bool left)
    {
        IwTArray<double> k, w;
        IwTArray<IwPoint3d> pts;
        if (!left)
            k.Add(t);
        for (std::size_t i = knotFrom; i < knotTo; ++i)
            k.Add(knots[i]);
        if (left)
            k.Add(t);
        for (std::size_t i = from; i < to; ++i)
        {
            pts.Add(points[i]);
            if (curve.IsRational())
                w.Add(weights[i]);
        }
        IwBSplineCurve* made = nullptr;
        if (IwBSplineCurve::CreateFromData(*GetIwContext(), 3, p, k, pts, w, made) == IW_SUCCESS && made)
            out.curves.push_back(made);
    };
    // Counts from here because out may already hold other segments. If just one part could be made
    // it stays in out, whose destructor frees it unless a curve takes it.
    const std::size_t before = out.curves.size();
    part(0, split + 1, 0, first + p, true);
    part(split, points.GetSize(), first, knots.GetSize(), false);
    return out.curves.size() == before + 2;
}
} // namespace

// Puts the point between the ends of one polygon leg and builds new splines through
// CreateUniformSpline or its closed counterpart from the enlarged polygon. Legs are numbered along
// the whole curve, over all its segments. A leg number that no segment owns gives a plain copy of
// the curve, except one beyond the count of edit points, which gives null.
Curve* InsertPolygonPoint(const Curve& curve, size_t leg, const Point3& point, bool corner)
{
    if (leg > curve.GetEditPoints().size())
        return nullptr;
    const double tolerance = GetRelativeTolerance(curve.GetJoinedSpline()) / 1000;
    Segments segments;
    size_t offset = 0;
    // Neighbouring segments share their joint, so a segment with n points accounts for n - 1 legs.
    // With two segments of 4 points each, the first owns legs 0 to 2 and the second legs 3 to 5;
    // leg 3 is then j = 0 in the second.
    for (size_t s = 0; s < curve.GetSegmentCount(); ++s)
    {
        const CurveSegment* segment = curve.GetSegment(s);
        const IwBSplineCurve* own = segment->GetCurve();
        if (!own)
            continue;
        // Periodic curves, circles, ellipses and arcs show the points of a substitute curve.
        IwBSplineCurve* substitute = nullptr;
        // The substitute, when there is one, is a new curve that this function has to delete.
        segment->HasReplacementEditPoints(&substitute);
        const std::unique_ptr<IwBSplineCurve> substituteOwner(substitute);
        const IwBSplineCurve* kernel = substitute ? substitute : own;
        std::vector<Point4> points = Homogeneous(*kernel);
        const long degree = kernel->GetDegree();
        // An unclamped (periodic) curve repeats its first points at its end: one copy closes the polygon.
        const bool clamped = IsClamped(kernel);
        // A cubic with 6 distinct poles stores 9 of them; dropping degree - 1 = 2 leaves 7, the
        // last one equal to the first, so the closing leg is there to be found.
        if (!clamped && degree > 1 && points.size() > size_t(degree - 1))
            points.resize(points.size() - size_t(degree - 1));
        const bool owns = leg >= offset && leg + 1 <= offset + points.size() - 1;
        if (!owns)
        {
            // Copies the segment's own curve and not its substitute, so that an arc which isn't
            // edited stays as it was.
            segments.AddCopy(own);
            offset += points.size() - 1;
            continue;
        }
        const size_t j = leg - offset;
        // A point practically on an end of the leg would give a double vertex, so the segment is
        // copied unchanged.
        if (Euclidean(points[j]).DistanceTo(point) < tolerance || Euclidean(points[j + 1]).DistanceTo(point) < tolerance)
        {
            segments.AddCopy(own);
            offset += points.size() - 1;
            continue;
        }
        // The new vertex gets the mean of its neighbours' weights: between weights 1 and 0.5 it
        // gets 0.75. Its coordinates are multiplied by that weight to match the other entries.
        const double w = (points[j].w + points[j + 1].w) / 2;
        points.insert(points.begin() + static_cast<long>(j) + 1, Point4{point.x * w, point.y * w, point.z * w, w});
        // A line asks for degree 3 here, while a quintic keeps its 5.
        const long newDegree = std::max(degree, 3L);
        const bool nonRational = !kernel->IsRational();
        const auto add = [&](const Point4* from, size_t count, bool closed)
        {
            if (IwBSplineCurve* made = closed ? CreateClosedUniformSpline(from, count, newDegree, nonRational)
                                              : CreateUniformSpline(from, count, newDegree, nonRational))
                segments.curves.push_back(made);
        };
        if (!clamped && corner)
        {
            // The closed curve starts and ends at the new corner.
            points.pop_back();
            // With A B C D and the closing A, a point N on leg 1 gives A B N C D A; without the
            // closing copy and rotated it reads N C D A B, and N is then added again to close it.
            std::rotate(points.begin(), points.begin() + static_cast<long>(j) + 1, points.end());
            points.push_back(points.front());
            add(points.data(), points.size(), false);
        }
        else if (!clamped)
            add(points.data(), points.size() - 1, true);
        else if (corner)
        {
            // Both parts include the new vertex at index j + 1. With 4 points and j = 1 there are
            // now 5: the first part takes points 0 to 2 and the second points 2 to 4.
            add(points.data(), j + 2, false);
            add(points.data() + j + 1, points.size() - j - 1, false);
        }
        else
            add(points.data(), points.size(), false);
        // The insertion added one point, so subtracting 2 gives the segment's former number of
        // legs, which is what leg counts in.
        offset += points.size() - 2;
    }
    return segments.Make(curve);
}

// Adds a knot at t in one segment and copies the others. With corner set, the segment is cut there
// instead, so that its two pieces can be moved apart in direction. Null when a kernel step fails;
// the pieces gathered so far are then freed by Segments.
Curve* InsertCurveKnot(const Curve& curve, size_t segment, double t, bool corner)
{
    Segments segments;
    for (size_t s = 0; s < curve.GetSegmentCount(); ++s)
    {
        const CurveSegment* piece = curve.GetSegment(s);
        const IwBSplineCurve* kernel = piece->GetCurve();
        if (!kernel)
            continue;
        if (s != segment)
        {
            segments.AddCopy(kernel);
            continue;
        }
        // Periodic curves, circles, ellipses and arcs are edited through their substitute, at the
        // substitute's parameter of the picked point.
        IwBSplineCurve* substitute = nullptr;
        piece->HasReplacementEditPoints(&substitute);
        std::unique_ptr<IwBSplineCurve> copy(substitute ? substitute : NewIwBSplineCurve(kernel));
        if (!copy)
            return nullptr;
        bool periodic = false;
        if (substitute)
        {
            // Asked before the clamping, which would hide that the curve was periodic.
            periodic = !IsClamped(copy.get());
            ClampCurve(copy.get());
            // The parameter belongs to the segment's own curve, so it is carried over by way of
            // the point in space.
            t = GetClosestPoint(copy.get(), piece->EvaluatePoint(t));
        }
        IwTArray<double> knots;
        copy->GetKnots(knots);
        long multiplicity = 0;
        for (std::size_t i = 0; i < knots.GetSize(); ++i)
            if (std::abs(knots[i] - t) < 1e-10)
            {
                // Takes the knot's exact value, so that a following insertion adds to this knot
                // and doesn't create a second one a hair away.
                t = knots[i];
                ++multiplicity;
            }
        IwExtent1d interval = copy->GetNaturalInterval();
        const long p = copy->GetDegree();
        // A knot at an end, or one already repeated p times, can't add a corner or a pole here, so
        // the segment is copied as it is.
        if (t <= interval.min || t >= interval.max || multiplicity >= p)
        {
            segments.AddCopy(kernel);
            continue;
        }
        if (corner)
        {
            // A periodic curve starts and ends at the corner once its seam lies there; it is cut in two at
            // the knot nearest its middle.
            double cut = t;
            long cutMultiplicity = multiplicity;
            if (periodic)
            {
                // Moving the seam changes the curve's range, which is why the interval and the
                // knots are read again.
                ChangePeriodicSeam(copy.get(), t);
                interval = copy->GetNaturalInterval();
                const double middle = (interval.min + interval.max) / 2;
                IwTArray<double> seamKnots;
                copy->GetKnots(seamKnots);
                // The middle itself serves when there is no inner knot. With a range of 0 to 6 and
                // inner knots 1, 2.5 and 5, the middle is 3 and the cut falls at 2.5.
                cut = middle;
                double nearest = std::numeric_limits<double>::infinity();
                for (std::size_t i = 0; i < seamKnots.GetSize(); ++i)
                    if (seamKnots[i] > interval.min && seamKnots[i] < interval.max &&
                        std::abs(seamKnots[i] - middle) < nearest)
                    {
                        nearest = std::abs(seamKnots[i] - middle);
                        cut = seamKnots[i];
                    }
                cutMultiplicity = 0;
                // An exact comparison is enough, as cut was copied from this array or matches no
                // knot in it.
                for (std::size_t i = 0; i < seamKnots.GetSize(); ++i)
                    cutMultiplicity += seamKnots[i] == cut ? 1 : 0;
            }
            // Fills the knot up to multiplicity p, which SplitAtFullKnot relies on: a cubic with a
            // single knot at the cut gets 2 more.
            if ((cutMultiplicity < p && copy->InsertOneKnot(cut, p - cutMultiplicity) != IW_SUCCESS) ||
                !SplitAtFullKnot(*copy, cut, segments))
                return nullptr;
            continue;
        }
        // Degrees 1 and 2 are raised by one instead of getting a knot: a single quadratic span
        // goes from 3 poles to 4 and keeps its shape.
        const IwStatus status = periodic || p > 2 ? copy->InsertOneKnot(t, 1) : copy->RaiseDegree(p + 1);
        if (status != IW_SUCCESS)
            return nullptr;
        if (periodic)
        {
            // The insertion was made on the clamped form, so the curve is made periodic again and
            // then clamped once more for the segment. The flag says which half of the range the
            // new knot lies in: with 0 to 6, t = 4 gives true.
            UnclampCurve(copy.get());
            MakePeriodic(copy.get(), t > (interval.min + interval.max) / 2);
            ClampCurve(copy.get());
        }
        segments.curves.push_back(copy.release());
    }
    return segments.Make(curve);
}

// Adds one knot line to the surface in place; direction 0 is u and 1 is v. Nothing happens for a
// null surface or a parameter that already has a knot.
void InsertKnot(IwBSplineSurface* surface, double parameter, int direction)
{
    if (!surface)
        return;
    IwTArray<double> knots;
    surface->GetKnots(direction, knots);
    if (knots.GetSize() >= 2)
    {
        const double span = knots[knots.GetSize() - 1] - knots[0];
        // The margin scales with the knot range: for 0 to 10 it is 0.0001. The end knots count
        // too, so a point on the surface's border adds no knot.
        for (std::size_t i = 0; i < knots.GetSize(); ++i)
            if (std::abs(parameter - knots[i]) <= span * 1e-5)
                return;
    }
    // Raised before the insertion, because raising the degree afterwards would also raise the
    // multiplicity of the new knot.
    if ((direction == 0 ? surface->GetDegreeU() : surface->GetDegreeV()) <= 2)
        surface->RaiseDegree(direction, 3);
    surface->InsertOneKnot(parameter, 1, direction);
}

namespace
{
constexpr ObjectSnap_Type c_MidSnap = 4, c_OnSnap = 13;

// One leg (first, first + 1) of a shown control polygon, the last one closing it on a closed curve.
struct PolygonLeg
{
    Curve* curve;
    size_t first;
    BaseLine3D<double> line;
};

// Gathers the legs of the curves that show their points and are neither hidden nor locked. The
// curve pointers are plain ones, so the list is built afresh for each search and not kept.
std::vector<PolygonLeg> GetShownPolygonLegs()
{
    std::vector<PolygonLeg> legs;
    const GeometryDatabase* database = GetGeometryDatabase();
    if (!database)
        return legs;
    for (GeomObjectBase* object : database->GetCurves())
    {
        Curve* curve = CastToCurve(object);
        if (!curve || !curve->IsShowingPoints() || curve->IsHidden() || curve->IsLocked())
            continue;
        const std::vector<EditPoint>& points = curve->GetEditPoints();
        const size_t n = points.size();
        for (size_t i = 0; i + 1 < n; ++i)
            legs.push_back({curve, i, {points[i].point, points[i + 1].point}});
        // Three shown points on a closed curve give legs 0 and 1 from the loop and leg 2 from the
        // last point back to the first.
        if (curve->IsClosed() && n > 1)
            legs.push_back({curve, n - 1, {points[n - 1].point, points[0].point}});
    }
    return legs;
}

// Whether the point lies in front of the eye (always in a parallel view).
bool InFrontOfEye(const View& view, const Point3& point)
{
    return !view.Perspective || (point - view.Camera).Dot(view.Direction) > 0;
}

// Whether the object or an owner above it is locked.
bool IsLockedOrInLockedOwner(const GeomObjectBase* object)
{
    for (; object; object = GetParentObject(object))
        if (object->IsLocked())
            return true;
    return false;
}
} // namespace

QOR_SCRIPTABLE_MEMBERS(AddPointFactory, GeometryFactoryBase)
{
    table.Method(L"setSnapFunc", &AddPointFactory::setSnapFunc);
}

AddPointFactory::AddPointFactory()
{
    // The curves being edited stay pickable and snappable while the command runs.
    SetNotPickableWhilePreviewing(false);
    SetKeepPickMap(false);
}

AddPointFactory::~AddPointFactory()
{
    m_SnappedCurve.Reset();
    m_Picker.Reset();
    m_SnapThunk.Reset();
}

// Has to run before the objects are processed, which does nothing without a picker. The picker is
// kept because ProcessObjects reads from it whether the snap function or an ordinary snap supplied
// the point.
QorVariant AddPointFactory::setSnapFunc(MethodArgs& args)
{
    QorScriptable* argument = nullptr;
    PointPicker* picker = args.GetArg(0, argument) ? AsPointPicker(argument) : nullptr;
    if (!picker)
    {
        m_Picker.Reset();
        return ThrowInvalidArgument(1);
    }
    m_Picker = picker;
    m_SnapThunk = new Thunk(this, m_LifeToken, &AddPointFactory::SnapFunc);
    picker->AddSnapFunc(m_SnapThunk.Get());
    return {};
}

// Searches in two rounds: leg midpoints first, and points anywhere on a leg only when no midpoint
// is near enough. A midpoint in reach therefore wins even if another leg runs closer to the mouse.
void AddPointFactory::SnapFunc(PointPicker* picker)
{
    Viewport* viewport = picker ? picker->GetViewport() : nullptr;
    if (!viewport)
        return;
    const DrawingAids aids = GetDrawingAids();
    const double r = aids.objectSnapRadius;
    // Cleared before the search, so that a search without a hit doesn't leave the curve of an
    // earlier one behind.
    m_SnappedCurve.Reset();
    const View& view = viewport->GetView();
    const BasePoint2D<double> mouse = picker->screenPt;
    const std::vector<PolygonLeg> legs = GetShownPolygonLegs();
    // Points into legs, which must not change until the function is done with it.
    const PolygonLeg* found = nullptr;
    Point3 foundPoint;
    ObjectSnap_Type kind = 0;
    // A candidate within the limit (pixels squared) that is nearer than the best so far wins.
    double best = 0;
    const auto offer = [&](const PolygonLeg& leg, const Point3& point, double limitSq)
    {
        if (!InFrontOfEye(view, point))
            return false;
        BasePoint2D<double> screen;
        view.ProjectPointToScreen(point, screen);
        const double d = (screen - mouse).LengthSq();
        if (d >= limitSq || (found && d >= best))
            return false;
        found = &leg;
        foundPoint = point;
        best = d;
        return true;
    };
    if (aids.objectSnap && aids.objectSnapMid)
    {
        // Midpoints have two thirds of the snap radius: with 15 pixels they attract within 10,
        // which leaves room to reach the rest of a short leg.
        const double limit = 2 * r / 3;
        for (const PolygonLeg& leg : legs)
            if (offer(leg, (leg.line.start + leg.line.end) * 0.5, limit * limit))
                kind = c_MidSnap;
    }
    if (!found)
    {
        const double x = std::round(mouse.x), y = std::round(mouse.y);
        for (const PolygonLeg& leg : legs)
        {
            Point3 point;
            double t = 0;
            // t runs from 0 to 1 along the leg; values outside lie on the line's extension, where
            // there is no leg to split.
            if (viewport->CalculateScreenRayLineClosestPoint(x, y, leg.line, point, &t) && t >= 0 && t <= 1 &&
                offer(leg, point, r * r))
                kind = c_OnSnap;
        }
    }
    if (!found)
        return;
    picker->SetSnapFuncPoint(foundPoint, GetObjectSnapText(kind).value_or(L""));
    // These three are what ProcessObjects hands to InsertPolygonPoint, so they are set together
    // with the picker's point.
    m_SnapPoint = foundPoint;
    m_SnappedCurve = found->curve;
    m_SegmentIndex = found->first;
}

void AddPointFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_AddPointInputs, table, count);
}

// Chooses between the two kinds of edit by where the picker's point came from. An early return
// leaves both lists untouched, so the source curve stays.
void AddPointFactory::ProcessObjects(ObjectVector& removed, ObjectVector& created)
{
    if (!m_Picker)
        return;
    bool corner = false;
    GetBoolInput(0, corner);
    Curve* source = nullptr;
    CRefPtr<Curve> made;
    if (m_Picker->snapFuncPointSet)
    {
        if (!m_SnappedCurve)
            return;
        source = m_SnappedCurve.Get();
        made = InsertPolygonPoint(*source, m_SegmentIndex, m_SnapPoint, corner);
    }
    else
    {
        if (m_Picker->osnaps.empty())
            return;
        // A copy of the first snap, so that the parameter used further down is worked out without
        // touching the picker's list.
        OsnapPoint snap = m_Picker->osnaps.front();
        if ((snap.kind != c_OnSnap && snap.kind != c_MidSnap) || !CalculateOsnapParameters(snap))
            return;
        // Only segments of free curves pass: an edge of a B-rep is refused, since replacing its
        // curve alone would not change the B-rep.
        const CurveSegment* segment = CastToCurveSegment(dynamic_cast<GeomObjectBase*>(snap.object.Get()));
        if (!segment || IsLockedOrInLockedOwner(segment) || !segment->GetParentCurve() ||
            segment->GetParentCurve()->GetParentBRep())
            return;
        source = segment->GetParentCurve();
        made = InsertCurveKnot(*source, size_t(segment->GetIndex()), snap.parameter, corner);
    }
    if (!made)
        return;
    created.emplace_back(made.Get());
    removed.emplace_back(source);
    RelateObjects(source, made.Get(), Relation_Replaces);
}

void AddPointSrfFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_AddPointSrfInputs, table, count);
}

// Adds the knots to a copy of the face's surface, puts that into a copy of the whole B-rep and
// replaces the original with it. Without a point input the surface goes in with its knots
// unchanged, and the result still shows its points.
void AddPointSrfFactory::ProcessObjects(ObjectVector& removed, ObjectVector& created)
{
    CRefPtr<Face> face;
    if (!GetFaceInput(0, face) || !face || !face->GetIwFace())
        return;
    BRep* parent = face->GetParentBRep();
    const IwSurface* surface = face->GetIwFace()->GetSurface();
    if (!parent || !parent->GetIwBrep() || !surface || !surface->IsKindOf(IW_TYPE_BSPLINE_SURFACE))
        return;
    std::wstring direction = L"both";
    GetStringInput(2, direction);
    std::transform(direction.begin(), direction.end(), direction.begin(), [](wchar_t c) { return std::towlower(c); });
    // Any text other than u or v means both directions; the lowering above lets U and V work as
    // well.
    const bool inU = direction != L"v", inV = direction != L"u";
    bool symmetrical = false;
    GetBoolInput(3, symmetrical);

    std::unique_ptr<IwBSplineSurface> edited(
        static_cast<IwBSplineSurface*>(surface->Copy(*GetIwContext())));
    if (!edited)
        return;
    if (Point3 point; GetFinitePointInput(*this, 1, point))
    {
        Point3 closest;
        IwPoint2d uv;
        if (!face->GetClosestPoint(point, closest, uv))
            return;
        const IwExtent2d domain = edited->GetNaturalUVDomain();
        if (inU)
            InsertKnot(edited.get(), uv.x, 0);
        if (inV)
            InsertKnot(edited.get(), uv.y, 1);
        // Mirrored about the middle of the domain: with 0 to 10, a point at 3 also gets a knot at
        // 7. At 5 the mirror image is the same value, and InsertKnot skips it because the knot is
        // already there.
        if (symmetrical && inU)
            InsertKnot(edited.get(), domain.u.min + domain.u.max - uv.x, 0);
        if (symmetrical && inV)
            InsertKnot(edited.get(), domain.v.min + domain.v.max - uv.y, 1);
    }
    std::unique_ptr<IwBrep> copy(NewIwBrep(parent->GetIwBrep()));
    if (!copy)
        return;
    IwTArray<IwFace*> faces;
    copy->GetFaces(faces);
    // Finds the face in the copy by its index in the original, which relies on the copy listing
    // its faces in the same order.
    if (face->GetIndex() >= faces.GetSize() || faces[face->GetIndex()]->SetSurface(edited.get()) != IW_SUCCESS)
        return;
    // Released only after SetSurface has succeeded, when the face holds the surface; on the
    // failing path above it is still deleted here.
    edited.release();
    BRep* made = CreateBRep(copy.release(), parent);
    if (!made)
        return;
    made->SetShowPoints(true);
    created.emplace_back(made);
    removed.emplace_back(parent);
}
