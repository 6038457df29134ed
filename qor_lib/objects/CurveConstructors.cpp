#include "objects/CurveConstructors.h"

#include "kernel/KernelConstruction.h"
#include "kernel/NLibRecords.h"
#include "objects/Curve.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveNurbs.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr double c_DegreesPerRadian = 57.29577951308232;

void DeleteAll(std::vector<IwBSplineCurve*>& curves)
{
    for (IwBSplineCurve* curve : curves)
        delete curve;
    curves.clear();
}

// A kernel line whose interval is set to the given one.
IwBSplineCurve* NewLineOver(const BasePoint3D<double>& start, const BasePoint3D<double>& end,
                            const IwExtent1d& interval)
{
    IwBSplineCurve* line = NewLine(start, end, 3);
    if (line && !(line->GetNaturalInterval() == interval) &&
        line->EditParameterization(interval) != IW_SUCCESS)
    {
        delete line;
        return nullptr;
    }
    return line;
}

Curve* CreateFromCurves(std::vector<IwBSplineCurve*>& curves, const Curve* propertiesSource, bool keepAsGiven)
{
    Curve::CreateOptions options;
    options.propertiesSource = const_cast<Curve*>(propertiesSource);
    options.keepCurvesAsGiven = keepAsGiven;
    return Curve::Create(curves, options);
}

double Cross2D(const BasePoint2D<double>& a, const BasePoint2D<double>& b)
{
    return a.x * b.y - a.y * b.x;
}
} // namespace

Curve* CreateLineCurve(const BasePoint3D<double>& start, const BasePoint3D<double>& end)
{
    IwBSplineCurve* line = NewLine(start, end, 3);
    return line ? CreateCurve(line) : nullptr;
}

Curve* CreateLineCurve(const BaseLine3D<double>& line)
{
    return CreateLineCurve(line.start, line.end);
}

Curve* CreatePolylineCurve(const BasePoint3D<double>* points, size_t count)
{
    if (!points || count < 2)
        return nullptr;
    std::vector<IwBSplineCurve*> lines;
    double length = 0;
    for (size_t i = 0; i + 1 < count; ++i)
    {
        const double next = length + points[i].DistanceTo(points[i + 1]);
        IwBSplineCurve* line = NewLineOver(points[i], points[i + 1], {length, next});
        if (!line)
        {
            DeleteAll(lines);
            return nullptr;
        }
        lines.push_back(line);
        length = next;
    }
    return CreateCurve(lines);
}

Curve* CreatePolygonCurve(const BaseParamPlane<double>& plane, double radius, int sides, bool edgeMidpoints)
{
    const int n = sides < 3 ? 3 : sides;
    const double pi = std::numbers::pi;
    const double r = edgeMidpoints ? radius / std::cos(pi / n) : radius;
    const double offset = edgeMidpoints ? pi / n : 0;
    std::vector<BasePoint3D<double>> points;
    for (int i = 0; i < n; ++i)
    {
        const double angle = offset + 2 * pi * i / n;
        points.push_back(plane.Evaluate(r * std::cos(angle), r * std::sin(angle), 0));
    }
    points.push_back(points.front());
    return CreatePolylineCurve(points.data(), points.size());
}

double CalculateAutoPolygonStarRadius2(double radius, int points)
{
    if (points > 4)
    {
        BasePoint3D<double> p[4];
        for (int i = 0; i < 4; ++i)
        {
            const double angle = 2 * std::numbers::pi * i / points;
            p[i] = {radius * std::cos(angle), radius * std::sin(angle), 0};
        }
        BasePoint3D<double> crossing;
        if (BaseLine3D<double>{p[0], p[2]}.Intersect(BaseLine3D<double>{p[1], p[3]}, 1e-5, &crossing))
            return crossing.Length();
    }
    return radius * 0.25;
}

Curve* CreatePolygonStarCurve(const BaseParamPlane<double>& plane, double radius1, double radius2, int points)
{
    if (points < 1)
        return nullptr;
    std::vector<BasePoint3D<double>> vertices;
    for (int i = 0; i < 2 * points; ++i)
    {
        const double angle = 2 * std::numbers::pi * i / (2 * points);
        const double r = i % 2 == 0 ? radius1 : radius2;
        vertices.push_back(plane.Evaluate(r * std::cos(angle), r * std::sin(angle), 0));
    }
    vertices.push_back(vertices.front());
    return CreatePolylineCurve(vertices.data(), vertices.size());
}

bool CircleFrom3Points(const BasePoint3D<double>& p1, const BasePoint3D<double>& p2,
                       const BasePoint3D<double>& p3, BaseParamPlane<double>& plane, double& radius)
{
    if ((p2 - p1).LengthSq() <= 1e-24 || (p3 - p2).Length() <= 1e-24 ||
        !((p1 - p2).Cross(p3 - p2).LengthSq() >= 1e-24))
        return false;
    const BasePoint3D<double> x = (p2 - p1).Normalized();
    const BasePoint3D<double> normal = (p2 - p1).Cross(p3 - p2).Normalized();
    const BasePoint3D<double> y = normal.Cross(x).Normalized();
    BaseParamPlane<double> frame(p1, x, y, x.Cross(y));
    // The centre in the frame's plane, equally far from the three points.
    const BasePoint2D<double> b = frame.ConvertCoordinateBasis2D(p2);
    const BasePoint2D<double> c = frame.ConvertCoordinateBasis2D(p3);
    const double d = 2 * Cross2D(b, c);
    if (d == 0)
        return false;
    const double bb = b.LengthSq(), cc = c.LengthSq();
    const BasePoint2D<double> centre{(c.y * bb - b.y * cc) / d, (b.x * cc - c.x * bb) / d};
    frame.origin = frame.Evaluate(centre.x, centre.y, 0);
    if (!frame.origin.IsFinite())
        return false;
    plane = frame;
    radius = frame.origin.DistanceTo(p1);
    return true;
}

bool ArcFrom3Points(const BasePoint3D<double>& start, const BasePoint3D<double>& middle,
                    const BasePoint3D<double>& end, BaseParamPlane<double>& plane, double& radius,
                    double& startAngle, double& endAngle)
{
    if (!CircleFrom3Points(start, middle, end, plane, radius))
        return false;
    auto angle = [](const BasePoint2D<double>& p)
    {
        const double length = std::sqrt(p.x * p.x + p.y * p.y);
        double a = std::acos(std::clamp(p.x / length, -1.0, 1.0));
        if (p.y < 0)
            a = 2 * std::numbers::pi - a;
        return a * c_DegreesPerRadian;
    };
    const BasePoint2D<double> s = plane.ConvertCoordinateBasis2D(start);
    const BasePoint2D<double> m = plane.ConvertCoordinateBasis2D(middle);
    const BasePoint2D<double> e = plane.ConvertCoordinateBasis2D(end);
    startAngle = angle(s);
    endAngle = angle(e);
    if (!(Cross2D(m - s, e - s) > 0))
        std::swap(startAngle, endAngle);
    return true;
}

Curve* CreateCircleCurve(const BaseParamPlane<double>& plane, double radius, const Curve* propertiesSource)
{
    IwBSplineCurve* circle = radius > 1e-12 ? NewCircle(plane, radius, 3) : nullptr;
    return circle ? CreateCurve(circle, propertiesSource) : nullptr;
}

Curve* CreateArcCurve(const BaseParamPlane<double>& plane, double radius, double startAngle, double endAngle,
                      const Curve* propertiesSource)
{
    IwBSplineCurve* arc = radius > 1e-12 ? NewArc(plane, radius, startAngle, endAngle, 3) : nullptr;
    return arc ? CreateCurve(arc, propertiesSource) : nullptr;
}

Curve* CreateArc3PtCurve(const BasePoint3D<double>& start, const BasePoint3D<double>& middle,
                         const BasePoint3D<double>& end, const Curve* propertiesSource)
{
    BaseParamPlane<double> plane;
    double radius = 0, a0 = 0, a1 = 0;
    if (!ArcFrom3Points(start, middle, end, plane, radius, a0, a1))
        return nullptr;
    return CreateArcCurve(plane, radius, a0, a1, propertiesSource);
}

Curve* CreateEllipseCurve(const BaseParamPlane<double>& plane, double radiusX, double radiusY)
{
    if (!(radiusX > 1e-12) || !(radiusY > 1e-12))
        return nullptr;
    IwBSplineCurve* ellipse = NewEllipse(plane, radiusX, radiusY, 3);
    return ellipse ? CreateCurve(ellipse) : nullptr;
}

namespace
{
// Makes the size positive, moving the origin along the axis for a negative one.
void NormalizeRectangle(BaseParamPlane<double>& plane, double& width, double& height)
{
    if (width < 0)
    {
        plane.origin += plane.xaxis * width;
        width = -width;
    }
    if (height < 0)
    {
        plane.origin += plane.yaxis * height;
        height = -height;
    }
}
} // namespace

Curve* CreateRectangle(const BaseParamPlane<double>& frame, double width, double height)
{
    BaseParamPlane<double> plane = frame;
    NormalizeRectangle(plane, width, height);
    const BasePoint3D<double> points[5] = {plane.Evaluate(0, 0, 0), plane.Evaluate(width, 0, 0),
                                           plane.Evaluate(width, height, 0), plane.Evaluate(0, height, 0),
                                           plane.Evaluate(0, 0, 0)};
    return CreatePolylineCurve(points, 5);
}

Curve* CreateRoundedRectangle(const BaseParamPlane<double>& frame, double width, double height, double radius)
{
    if (!(radius >= 0))
        return nullptr;
    if (radius < 1e-12)
        return CreateRectangle(frame, width, height);
    BaseParamPlane<double> plane = frame;
    NormalizeRectangle(plane, width, height);
    const double w = width, h = height;
    const double r = std::min({radius, w / 2, h / 2});
    std::vector<IwBSplineCurve*> parts;
    bool failed = false;
    auto line = [&](double x0, double y0, double x1, double y1, double length)
    {
        if (failed || !(length > 1e-12))
            return;
        IwBSplineCurve* curve = NewLine(plane.Evaluate(x0, y0, 0), plane.Evaluate(x1, y1, 0), 3);
        failed = !curve;
        if (curve)
            parts.push_back(curve);
    };
    auto arc = [&](double cx, double cy, double a0, double a1)
    {
        if (failed)
            return;
        BaseParamPlane<double> corner = plane;
        corner.origin = plane.Evaluate(cx, cy, 0);
        IwBSplineCurve* curve = NewArc(corner, r, a0, a1, 3);
        failed = !curve;
        if (curve)
            parts.push_back(curve);
    };
    const double a = w - 2 * r, b = h - 2 * r;
    line(w, r, w, h - r, b);
    arc(w - r, h - r, 0, 90);
    line(w - r, h, r, h, a);
    arc(r, h - r, 90, 180);
    line(0, h - r, 0, r, b);
    arc(r, r, 180, 270);
    line(r, 0, w - r, 0, a);
    arc(w - r, r, 270, 360);
    if (failed)
    {
        DeleteAll(parts);
        return nullptr;
    }
    return CreateCurve(parts);
}

void CreateUniformKnotVector(long n, long d, std::vector<double>& knots)
{
    knots.clear();
    knots.insert(knots.end(), d + 1, 0.0);
    for (long i = 1; i <= n - d - 1; ++i)
        knots.push_back(static_cast<double>(i));
    knots.insert(knots.end(), d + 1, static_cast<double>(n - d));
}

void CreateUniformPeriodicKnotVector(long n, long d, std::vector<double>& knots)
{
    knots.clear();
    for (long k = 0; k <= n + d; ++k)
        knots.push_back(static_cast<double>(k - d));
}

namespace
{
IwBSplineCurve* MakeSpline(std::vector<BasePoint4D<double>> points, long degree, bool rational,
                           std::vector<double> knots)
{
    CurveNurbs data;
    data.degree = degree;
    data.rational = rational;
    data.points = std::move(points);
    data.knots = std::move(knots);
    return NewCurveFromNurbs(data);
}

std::vector<BasePoint4D<double>> Homogeneous(const BasePoint3D<double>* points, size_t count)
{
    std::vector<BasePoint4D<double>> result;
    for (size_t i = 0; i < count; ++i)
        result.push_back({points[i].x, points[i].y, points[i].z, 1.0});
    return result;
}

std::vector<BasePoint4D<double>> Homogeneous(const BasePoint4D<double>* points, size_t count,
                                             bool nonRational)
{
    std::vector<BasePoint4D<double>> result(points, points + count);
    if (nonRational)
        for (BasePoint4D<double>& p : result)
            p.w = 1.0;
    return result;
}

IwBSplineCurve* UniformSpline(std::vector<BasePoint4D<double>> points, long degree, bool rational)
{
    const long count = static_cast<long>(points.size());
    if (count < 2 || degree < 1)
        return nullptr;
    degree = std::min(degree, count - 1);
    std::vector<double> knots;
    CreateUniformKnotVector(count, degree, knots);
    return MakeSpline(std::move(points), degree, rational, std::move(knots));
}

IwBSplineCurve* ClosedUniformSpline(std::vector<BasePoint4D<double>> points, long degree, bool rational)
{
    const long count = static_cast<long>(points.size());
    if (count < 3 || degree < 1 || degree > count)
        return nullptr;
    for (long i = 0; i < degree; ++i)
        points.push_back(points[i]);
    std::vector<double> knots;
    CreateUniformPeriodicKnotVector(count + degree, degree, knots);
    IwBSplineCurve* curve = MakeSpline(std::move(points), degree, rational, std::move(knots));
    if (curve && !ClampCurve(curve))
    {
        delete curve;
        return nullptr;
    }
    return curve;
}
} // namespace

IwBSplineCurve* CreateUniformSpline(const BasePoint3D<double>* points, size_t count, long degree)
{
    return points ? UniformSpline(Homogeneous(points, count), degree, false) : nullptr;
}

IwBSplineCurve* CreateUniformSpline(const BasePoint4D<double>* points, size_t count, long degree,
                                    bool nonRational)
{
    return points ? UniformSpline(Homogeneous(points, count, nonRational), degree, !nonRational) : nullptr;
}

IwBSplineCurve* CreateClosedUniformSpline(const BasePoint3D<double>* points, size_t count, long degree)
{
    return points ? ClosedUniformSpline(Homogeneous(points, count), degree, false) : nullptr;
}

IwBSplineCurve* CreateClosedUniformSpline(const BasePoint4D<double>* points, size_t count, long degree,
                                          bool nonRational)
{
    return points ? ClosedUniformSpline(Homogeneous(points, count, nonRational), degree, !nonRational)
                  : nullptr;
}

Curve* CreateUniformCurve(const BasePoint3D<double>* points, size_t count, long degree)
{
    IwBSplineCurve* spline = CreateUniformSpline(points, count, degree);
    return spline ? CreateCurve(spline) : nullptr;
}

Curve* CreateUniformCurve(const BasePoint4D<double>* points, size_t count, long degree)
{
    IwBSplineCurve* spline = CreateUniformSpline(points, count, degree, false);
    return spline ? CreateCurve(spline) : nullptr;
}

Curve* CreateClosedUniformCurve(const BasePoint3D<double>* points, size_t count, long degree)
{
    IwBSplineCurve* spline = CreateClosedUniformSpline(points, count, degree);
    return spline ? CreateCurve(spline) : nullptr;
}

Curve* CreateClosedUniformCurve(const BasePoint4D<double>* points, size_t count, long degree)
{
    IwBSplineCurve* spline = CreateClosedUniformSpline(points, count, degree, false);
    return spline ? CreateCurve(spline) : nullptr;
}

Curve* CreateLinearExtensionCurve(const Curve* curve, bool extendStart, bool extendEnd, double length)
{
    if (!curve || curve->GetSegmentCount() == 0)
        return nullptr;
    const size_t count = curve->GetSegmentCount();
    std::vector<IwBSplineCurve*> parts;
    auto lineData = [](const CurveSegment* segment, BasePoint3D<double>& s, BasePoint3D<double>& e,
                       BasePoint3D<double>& u, IwExtent1d& t, double& scale)
    {
        s = segment->GetStartPoint();
        e = segment->GetEndPoint();
        u = (e - s).Normalized();
        t = segment->GetDomain();
        const double chord = s.DistanceTo(e);
        scale = (t.max - t.min) / (chord < 1e-12 ? 1.0 : chord);
    };
    auto add = [&parts](IwBSplineCurve* part)
    {
        if (!part)
            return false;
        parts.push_back(part);
        return true;
    };
    bool ok = true;
    BasePoint3D<double> s, e, u;
    IwExtent1d t;
    double scale = 1;
    const CurveSegment* first = curve->GetSegment(0);
    const CurveSegment* last = curve->GetSegment(count - 1);
    if (extendStart && extendEnd && count == 1 && first->IsLine())
    {
        lineData(first, s, e, u, t, scale);
        ok = add(
            NewLineOver(s - u * length, e + u * length, {t.min - scale * length, t.max + scale * length}));
    }
    else
    {
        const bool replaceFirst = extendStart && first->IsLine();
        const bool replaceLast = extendEnd && last->IsLine() && !(replaceFirst && count == 1);
        if (extendStart)
        {
            if (replaceFirst)
            {
                lineData(first, s, e, u, t, scale);
                ok = add(NewLineOver(s - u * length, e, {t.min - scale * length, t.max}));
            }
            else
            {
                const BasePoint3D<double> start = first->GetStartPoint();
                const BasePoint3D<double> tangent = first->GetStartTangent();
                IwBSplineCurve* line = NewLine(start - tangent * length, start, 3);
                if (line)
                {
                    const IwExtent1d own = line->GetNaturalInterval();
                    const double t0 = first->GetDomain().min;
                    line->EditParameterization({t0 - (own.max - own.min), t0});
                }
                ok = add(line);
            }
        }
        for (size_t i = 0; ok && i < count; ++i)
        {
            if ((i == 0 && replaceFirst) || (i == count - 1 && replaceLast))
                continue;
            ok = add(NewIwBSplineCurve(curve->GetSegment(i)->GetCurve()));
        }
        if (ok && extendEnd)
        {
            if (replaceLast)
            {
                lineData(last, s, e, u, t, scale);
                ok = add(NewLineOver(s, e + u * length, {t.min, t.max + scale * length}));
            }
            else if (!(replaceFirst && count == 1))
            {
                const BasePoint3D<double> end = last->GetEndPoint();
                const BasePoint3D<double> tangent = last->GetEndTangent();
                IwBSplineCurve* line = NewLine(end, end + tangent * length, 3);
                if (line)
                {
                    const IwExtent1d own = line->GetNaturalInterval();
                    const double t1 = last->GetDomain().max;
                    line->EditParameterization({t1, t1 + (own.max - own.min)});
                }
                ok = add(line);
            }
        }
    }
    if (!ok)
    {
        DeleteAll(parts);
        return nullptr;
    }
    return CreateFromCurves(parts, curve, false);
}

Curve* CreateTrimmedCurve(const Curve* curve, const IwExtent1d& interval)
{
    if (!curve)
        return nullptr;
    const double a = interval.min, b = interval.max;
    std::vector<IwBSplineCurve*> parts;
    for (size_t i = 0; i < curve->GetSegmentCount(); ++i)
    {
        const IwBSplineCurve* source = curve->GetSegment(i)->GetCurve();
        if (!source)
            continue;
        const IwExtent1d domain = source->GetNaturalInterval();
        const double s = domain.min, e = domain.max;
        if (s >= b - 1e-12)
            break;
        if (e <= a + 1e-12)
            continue;
        auto snap = [s, e](double v)
        {
            if (std::abs(v - s) <= 1e-12)
                v = s;
            if (std::abs(v - e) <= 1e-12)
                v = e;
            return v;
        };
        const double lo = snap(std::max(a, s)), hi = snap(std::min(b, e));
        if (!(s <= lo && hi <= e && hi - lo > 1e-12))
            continue;
        IwBSplineCurve* copy = CopyIwBSplineCurve(source);
        if (copy && !(lo == s && hi == e) && copy->Trim({lo, hi}) != IW_SUCCESS)
        {
            delete copy;
            copy = nullptr;
        }
        if (!copy)
        {
            DeleteAll(parts);
            return nullptr;
        }
        parts.push_back(copy);
    }
    return parts.empty() ? nullptr : CreateFromCurves(parts, curve, true);
}

void ReverseCurve(IwBSplineCurve* curve)
{
    CurveNurbs data;
    if (!ReadCurveNurbs(curve, data) || !data.IsConsistent())
        return;
    const double sum = data.knots[data.degree] + data.knots[data.Count()];
    std::vector<double> knots(data.knots.rbegin(), data.knots.rend());
    for (double& k : knots)
        k = sum - k;
    data.knots = std::move(knots);
    std::reverse(data.points.begin(), data.points.end());
    WriteCurveNurbs(curve, data);
}

Curve* CreateReversedCurve(const Curve* curve)
{
    if (!curve)
        return nullptr;
    std::vector<IwBSplineCurve*> parts;
    for (size_t i = curve->GetSegmentCount(); i-- > 0;)
    {
        IwBSplineCurve* copy = NewIwBSplineCurve(curve->GetSegment(i)->GetCurve());
        if (!copy)
        {
            DeleteAll(parts);
            return nullptr;
        }
        ReverseCurve(copy);
        parts.push_back(copy);
    }
    return CreateFromCurves(parts, curve, false);
}

Curve* ReverseByClickSide(Curve* curve)
{
    return curve && curve->IsClickSelectedNearEnd() ? CreateReversedCurve(curve) : curve;
}
