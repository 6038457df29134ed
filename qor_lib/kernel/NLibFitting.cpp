#include "kernel/NLibFitting.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "kernel/KernelConstruction.h"
#include "kernel/ClosedExtension.h"
#include "kernel/KernelContext.h"
#include "kernel/NLibRecords.h"
#include "kernel/PeriodicInterpolation.h"
#include "runtime/PolylineAlgorithms.h"
#include "runtime/Units.h"

#include <algorithm>
#include <memory>

namespace
{
int MethodOf(IwCurveParameterizationType type)
{
    return type == IW_CP_CHORDLENGTH ? 1 : type == IW_CP_CENTRIPETAL ? 2 : 3;
}

std::vector<double> Flat(const std::vector<BasePoint3D<double>>& points)
{
    std::vector<double> flat;
    flat.reserve(3 * points.size());
    for (const BasePoint3D<double>& p : points)
        flat.insert(flat.end(), {p.x, p.y, p.z});
    return flat;
}

std::unique_ptr<IwBSplineCurve> ToKernel(const NLibCurve* record)
{
    auto curve = std::make_unique<IwBSplineCurve>(*GetIwContext());
    if (!record || curve->ReplaceFromRecord(*record, 3) != IW_SUCCESS)
        return nullptr;
    return curve;
}

// Cuts an interpolation of an extended closed list back to [t0, t1] and closes it smoothly.
bool CloseExtended(IwBSplineCurve& curve, double t0, double t1)
{
    const double epsilon = 1e-6 * (t1 - t0);
    IwTArray<double> knots;
    curve.GetKnots(knots);
    double start = t0, end = t1;
    for (double knot : knots)
    {
        if (std::abs(knot - start) <= epsilon)
            start = knot;
        if (std::abs(knot - end) <= epsilon)
            end = knot;
    }
    return curve.Trim({start, end}) == IW_SUCCESS && curve.EditParameterization({t0, t1}) == IW_SUCCESS &&
           UnclampCurve(&curve) && MakePeriodic(&curve, false) && ClampCurve(&curve);
}
}

namespace
{
using Row = std::vector<BasePoint3D<double>>;

// The end of an extended direction [t0, t1], each end snapped to a knot within 1e-6 of it.
IwExtent1d SnappedRange(const std::vector<double>& knots, double t0, double t1)
{
    for (double knot : knots)
    {
        if (std::abs(knot - t0) <= 1e-6)
            t0 = knot;
        if (std::abs(knot - t1) <= 1e-6)
            t1 = knot;
    }
    return {t0, t1};
}

// Closes a grid direction whose last item does not repeat the first: false when
// that cannot be done (parameters were given for the open list).
template <class T> bool CloseList(std::vector<T>& items, bool parametersGiven)
{
    if (items.front() == items.back())
        return true;
    if (parametersGiven)
        return false;
    items.push_back(items.front());
    return true;
}

// A tangent list of a grid boundary, or empty when it is not used.
Row UsedTangents(const Row& list, std::size_t expected)
{
    return list.size() == expected ? list : Row();
}
} // namespace

bool ParameterizeGrid(const BasePoint3D<double>* points, std::size_t nu, std::size_t nv,
                      IwCurveParameterizationType type, std::vector<double>& uParameters,
                      std::vector<double>& vParameters)
{
    const std::vector<double> flat = Flat(Row(points, points + nu * nv));
    return N_fitspa(flat.data(), static_cast<long>(nu), static_cast<long>(nv), MethodOf(type), uParameters,
                    vParameters) == 0;
}

IwBSplineSurface* NLibInterpolatePoints(const BasePoint3D<double>* grid, std::size_t nu, std::size_t nv,
                                        long degreeU, long degreeV, bool closedU, bool closedV,
                                        const std::vector<double>* uParameters,
                                        const std::vector<double>* vParameters,
                                        const InterpolatePointsTangentInfo* tangentInfo)
{
    if (!grid || nu < 2 || nv < 2 || degreeU <= 0 || degreeV <= 0)
        return nullptr;
    if ((uParameters && uParameters->size() != nu) || (vParameters && vParameters->size() != nv))
        return nullptr;
    closedU = closedU && nu > 2;
    closedV = closedV && nv > 2;
    std::vector<Row> rows(nv);
    for (std::size_t j = 0; j < nv; ++j)
        rows[j].assign(grid + j * nu, grid + (j + 1) * nu);
    Row uStart, uEnd, vStart, vEnd;
    if (tangentInfo)
    {
        // A closed direction has no boundary in it, so its tangents are not used.
        if (!closedU)
        {
            uStart = UsedTangents(tangentInfo->uStart, nv);
            uEnd = UsedTangents(tangentInfo->uEnd, nv);
        }
        if (!closedV)
        {
            vStart = UsedTangents(tangentInfo->vStart, nu);
            vEnd = UsedTangents(tangentInfo->vEnd, nu);
        }
    }
    std::vector<double> u = uParameters ? *uParameters : std::vector<double>();
    std::vector<double> v = vParameters ? *vParameters : std::vector<double>();

    // Closing by extension: a closed direction is interpolated open over a list
    // that continues around at both ends, then cut back and made periodic.
    const std::size_t extraU = closedU ? static_cast<std::size_t>(degreeU) + 2 : 0;
    const std::size_t extraV = closedV ? static_cast<std::size_t>(degreeV) + 2 : 0;
    std::size_t givenU = nu, givenV = nv;
    if (closedU)
    {
        const bool repeated =
            std::all_of(rows.begin(), rows.end(), [](const Row& r) { return r.front() == r.back(); });
        if (!repeated && uParameters)
            return nullptr;
        for (Row& r : rows)
        {
            if (!repeated)
                r.push_back(r.front());
            r = ExtendClosed(r, extraU);
        }
        givenU = rows.front().size() - 2 * extraU;
        for (Row* list : {&vStart, &vEnd})
        {
            if (list->empty())
                continue;
            if (!repeated)
                list->push_back(list->front());
            *list = ExtendClosed(*list, extraU);
        }
        if (!u.empty())
            u = ExtendClosedParameters(u, extraU);
    }
    if (closedV)
    {
        if (!CloseList(rows, vParameters != nullptr))
            return nullptr;
        givenV = rows.size();
        rows = ExtendClosed(rows, extraV);
        for (Row* list : {&uStart, &uEnd})
        {
            if (list->empty())
                continue;
            if (givenV > nv)
                list->push_back(list->front());
            *list = ExtendClosed(*list, extraV);
        }
        if (!v.empty())
            v = ExtendClosedParameters(v, extraV);
    }
    const std::size_t countU = rows.front().size(), countV = rows.size();
    Row points;
    points.reserve(countU * countV);
    for (const Row& r : rows)
        points.insert(points.end(), r.begin(), r.end());
    CollapseSingularPoints(points.data(), countU, countV, GetRelativeTolerance(points));
    degreeU = std::min(degreeU, static_cast<long>(countU) - 1);
    degreeV = std::min(degreeV, static_cast<long>(countV) - 1);

    const std::vector<double> flat = Flat(points);
    if (u.empty() || v.empty())
    {
        std::vector<double> computedU, computedV;
        if (N_fitspa(flat.data(), static_cast<long>(countU), static_cast<long>(countV), 3, computedU,
                     computedV) != 0)
            return nullptr;
        if (u.empty())
            u = computedU;
        if (v.empty())
            v = computedV;
    }

    NLibScope scope;
    NLibSurface* record = nullptr;
    int status = 1;
    if (tangentInfo)
    {
        const std::vector<double> us = Flat(uStart), ue = Flat(uEnd), vs = Flat(vStart), ve = Flat(vEnd);
        NLibGridTangents tangents;
        tangents.uStart = us.empty() ? nullptr : us.data();
        tangents.uEnd = ue.empty() ? nullptr : ue.data();
        tangents.vStart = vs.empty() ? nullptr : vs.data();
        tangents.vEnd = ve.empty() ? nullptr : ve.data();
        tangents.mode = tangentInfo->mode ? 2 : 1;
        status = N_fitsit(scope.Workspace(), flat.data(), u, v, degreeU, degreeV, tangents, record);
    }
    else
    {
        std::vector<double> knotsU, knotsV;
        status = N_fitkni(u, degreeU, knotsU) || N_fitkni(v, degreeV, knotsV) ||
                 N_fitsiu(scope.Workspace(), flat.data(), u, v, knotsU, knotsV, degreeU, degreeV, record);
    }
    if (status != 0 || !record)
        return nullptr;
    std::unique_ptr<IwBSplineSurface> surface(IwBSplineSurface::CreateFromRecord(*GetIwContext(), *record));
    if (!surface || !(closedU || closedV))
        return surface.release();

    IwExtent2d domain = surface->GetNaturalUVDomain();
    if (closedU)
        domain.u = SnappedRange(record->knotsU, u[extraU], u[extraU + givenU - 1]);
    if (closedV)
        domain.v = SnappedRange(record->knotsV, v[extraV], v[extraV + givenV - 1]);
    const int direction = closedU && closedV ? 2 : closedU ? 0 : 1;
    if (surface->TrimWithDomain(domain) != IW_SUCCESS || !UnclampSurface(surface.get(), direction) ||
        !MakePeriodic(surface.get(), direction) || !ClampSurface(surface.get()))
        return nullptr;
    return surface.release();
}

bool Parameterize(const BasePoint3D<double>* points, std::size_t count, IwCurveParameterizationType type,
                  std::vector<double>& parameters)
{
    parameters.resize(count);
    const std::vector<double> flat = Flat(std::vector<BasePoint3D<double>>(points, points + count));
    return N_fitcpa(flat.data(), static_cast<long>(count), MethodOf(type), parameters) == 0;
}

IwBSplineCurve* NLibInterpolateCurve(const BasePoint3D<double>* points, const BasePoint3D<double>* tangents,
                                     std::size_t count, long degree, bool closed, IwCurveParameterizationType type,
                                     const double* parameters, const BasePoint3D<double>* startTangent,
                                     const BasePoint3D<double>* endTangent)
{
    if (!points || count < 2 || degree <= 0 || (tangents && degree != 2 && degree != 3))
        return nullptr;
    std::vector<BasePoint3D<double>> p(points, points + count);
    std::vector<BasePoint3D<double>> d = tangents ? std::vector<BasePoint3D<double>>(tangents, tangents + count)
                                                  : std::vector<BasePoint3D<double>>();
    std::vector<double> t = parameters ? std::vector<double>(parameters, parameters + count) : std::vector<double>();
    std::size_t extra = 0;
    if (closed && count > 2)
    {
        // A closed cubic passes exactly through every point as a periodic spline; other closed forms come
        // from an interpolation of the list extended round the seam, closed afterwards.  A last point that
        // misses the first only by rounding closes the list itself.
        if (degree == 3 && !tangents)
        {
            double length = 0;
            for (std::size_t i = 1; i < p.size(); ++i)
                length += p[i].DistanceTo(p[i - 1]);
            if ((p.back() - p.front()).LengthSq() < c_ZeroLengthSq || p.back().DistanceTo(p.front()) <= 1e-12 * length)
                p.back() = p.front();
            else if (parameters)
                return nullptr;
            else
                p.push_back(p.front());
            if (t.empty() && !Parameterize(p.data(), p.size(), type, t))
                return nullptr;
            return InterpolatePeriodicCubic(p, t);
        }
        // A closed list repeats its first item as its last; one that does not is closed here.
        if (!(p.front() == p.back()))
        {
            if (parameters)
                return nullptr;
            p.push_back(p.front());
            if (tangents)
                d.push_back(d.front());
        }
        extra = static_cast<std::size_t>(degree) + 4;
        const std::size_t given = p.size();
        p = ExtendClosed(p, extra);
        if (tangents)
            d = ExtendClosed(d, extra);
        if (parameters)
            t = ExtendClosedParameters(t, extra);
        startTangent = endTangent = nullptr;
        count = given;
    }
    const long total = static_cast<long>(p.size());
    degree = std::min(degree, total - 1);
    if (degree < 2)
        startTangent = endTangent = nullptr;
    if (t.empty() && !Parameterize(p.data(), p.size(), type, t))
        return nullptr;

    NLibScope scope;
    NLibCurve* record = nullptr;
    const std::vector<double> flat = Flat(p);
    std::vector<double> knots;
    int status = 1;
    if (tangents)
    {
        const std::vector<double> derivatives = Flat(d);
        status = N_fitkad(t, degree, knots) ||
                 N_fitcfu(scope.Workspace(), flat.data(), derivatives.data(), t, knots, degree, record);
    }
    else if (startTangent || endTangent)
    {
        const double start[3] = {startTangent ? startTangent->x : 0, startTangent ? startTangent->y : 0,
                                 startTangent ? startTangent->z : 0};
        const double end[3] = {endTangent ? endTangent->x : 0, endTangent ? endTangent->y : 0,
                               endTangent ? endTangent->z : 0};
        status = N_fitcik(scope.Workspace(), flat.data(), t, degree, startTangent ? start : nullptr,
                          endTangent ? end : nullptr, record);
    }
    else
    {
        status = N_fitkni(t, degree, knots) || N_fitciu(scope.Workspace(), flat.data(), t, knots, degree, record);
    }
    if (status != 0)
        return nullptr;
    std::unique_ptr<IwBSplineCurve> curve = ToKernel(record);
    if (curve && extra && !CloseExtended(*curve, t[extra], t[extra + count - 1]))
        return nullptr;
    return curve.release();
}

IwBSplineCurve* NLibLeastSquaresFitCurve(const BasePoint3D<double>* points, const BasePoint3D<double>* tangents,
                                         std::size_t count, long controlPointCount, long degree, bool flag,
                                         IwCurveParameterizationType type, const double* parameters)
{
    if (!points || count < 2 || degree <= 0)
        return nullptr;
    // Held ends (flag clear) are constraints, and with tangents so are the end
    // tangents; every tangent adds equations to fit.
    const long n = static_cast<long>(count);
    const long constraints = flag ? 0 : tangents ? 4 : 2;
    const long m = std::max(2L, std::min(controlPointCount, n));
    const long a = constraints < m ? m - 1 : constraints;
    const long u = n - (flag ? 0 : 2) + (tangents ? (flag ? n : n - 2) : 0);
    const long controlCount = std::max(2L, (a + constraints - 1 < u ? a : u - constraints) + 1);
    degree = std::min({degree, controlPointCount - 1, controlCount - 1});

    // The straight line needs no degree: asking for one control point or fewer still gives it.
    if (controlCount == 2)
    {
        IwBSplineCurve* line = NewLine(points[0], points[count - 1], 3);
        if (line && parameters && line->EditParameterization({parameters[0], parameters[count - 1]}) != IW_SUCCESS)
        {
            delete line;
            return nullptr;
        }
        return line;
    }
    if (degree <= 0)
        return nullptr;
    std::vector<double> t = parameters ? std::vector<double>(parameters, parameters + count) : std::vector<double>();
    if (t.empty() && !Parameterize(points, count, type, t))
        return nullptr;
    std::vector<double> weights(count, 1.0);
    if (!flag)
        weights.front() = weights.back() = -1;
    NLibScope scope;
    std::vector<double> knots;
    NLibCurve* record = nullptr;
    const std::vector<double> flat = Flat(std::vector<BasePoint3D<double>>(points, points + count));
    const std::vector<double> derivatives =
        tangents ? Flat(std::vector<BasePoint3D<double>>(tangents, tangents + count)) : std::vector<double>();
    if (N_fitkna(t, controlCount, degree, knots) != 0 ||
        N_fitcwu(scope.Workspace(), flat.data(), weights, t, knots, degree, record,
                 tangents ? derivatives.data() : nullptr) != 0)
        return nullptr;
    return ToKernel(record).release();
}

bool NLibLeastSquaresFitPlane(const BasePoint3D<double>* points, std::size_t count, BasePlane<double>& plane)
{
    const std::vector<double> flat = Flat(std::vector<BasePoint3D<double>>(points, points + count));
    double result[4];
    if (G_lsqpln(flat.data(), static_cast<long>(count), result) != 0)
        return false;
    plane = BasePlane<double>(result[0], result[1], result[2], result[3]);
    return true;
}
