// Export cells: the face's surface cut by knot insertion into a grid of small
// B-spline surfaces over the unit square, chosen along divisions of two
// iso-curves through the middle of the surface so that every cell starts nearly
// flat.

#include "kernel/GwSurfaceRecords.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelTolerance.h"
#include "kernel/LinearizeHighDensity.h"
#include "objects/ArcLength.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveUtilities.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwGwSurfaceRecord.h"
#include "platform/kernel/NLib.h"
#include "tessellation/ExactCurveLengths.h"
#include "tessellation/NurbsRecord.h"
#include "tessellation/UVKdTree.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace
{
constexpr uint64_t c_MaxInnerDivisions = 80;
constexpr double c_ArcToleranceFactor = 10.5;
constexpr long c_ArcSamples = 10;

// The surface's clamped B-spline form as a record over the unit square.
IwGwSurfaceHeader* RecordFromSurface(const IwBSplineSurface* surface, std::vector<uint8_t>& storage)
{
    long countU = 0, countV = 0;
    surface->GetControlPointCounts(countU, countV);
    const long degreeU = surface->GetDegreeU();
    const long degreeV = surface->GetDegreeV();
    if (countU < 2 || countV < 2 || degreeU < 1 || degreeV < 1 || uint64_t(degreeU) > c_MaxNurbsDegree ||
        uint64_t(degreeV) > c_MaxNurbsDegree)
    {
        return nullptr;
    }
    const long knotsU = countU + degreeU + 1;
    const long knotsV = countV + degreeV + 1;
    storage.resize(GetGwSurfaceDataSize(countU, countV, knotsU, knotsV));
    InitGwSurfaceMemoryBlock(storage.data(), countU, countV, degreeU, degreeV, knotsU, knotsV);
    auto* record = reinterpret_cast<IwGwSurfaceHeader*>(storage.data());
    surface->CopyHomogeneousData(GwSurfaceKnotsU(record), GwSurfaceKnotsV(record), GwSurfacePoints(record));
    ReparametrizeToUnitSquare(record);
    return record;
}

// The iso-curve of the record at a fixed parameter of the other direction
// (direction 0: the curve along u at v = fixed), parametrised like the record;
// closed tells whether its ends meet, which for the clamped curve are its end
// control points.
IwBSplineCurve* IsoCurve(IwGwSurfaceHeader* record, int direction, double fixed, bool& closed)
{
    const NurbsRecordView view(record);
    const bool alongU = direction == 0;
    const uint64_t count = alongU ? view.countU : view.countV;
    NLibCurve curve;
    curve.controlCount = long(count);
    curve.degree = long(alongU ? view.degreeU : view.degreeV);
    const double* knots = alongU ? view.knotsU : view.knotsV;
    curve.knots.assign(knots, knots + (alongU ? view.knotCountU : view.knotCountV));
    // Each control point blends a line of the other direction's control points
    // with that direction's basis functions at the fixed parameter.
    double basis[c_MaxNurbsDegree + 1];
    const uint64_t otherDegree = alongU ? view.degreeV : view.degreeU;
    const uint64_t first = EvaluateBasis(alongU ? view.knotsV : view.knotsU,
                                         alongU ? view.countV : view.countU, otherDegree, fixed, basis);
    curve.points.assign(4 * count, 0.0);
    for (uint64_t k = 0; k < count; ++k)
    {
        for (uint64_t l = 0; l <= otherDegree; ++l)
        {
            const BasePoint4D<double>& p = alongU ? view.At(k, first + l) : view.At(first + l, k);
            curve.points[4 * k] += basis[l] * p.x;
            curve.points[4 * k + 1] += basis[l] * p.y;
            curve.points[4 * k + 2] += basis[l] * p.z;
            curve.points[4 * k + 3] += basis[l] * p.w;
        }
        curve.rational = curve.rational || curve.points[4 * k + 3] != 1;
    }
    const auto end = [&](uint64_t k)
    {
        return BasePoint4D<double>{curve.points[4 * k], curve.points[4 * k + 1], curve.points[4 * k + 2],
                                   curve.points[4 * k + 3]}
            .Dehomogenize();
    };
    closed = count > 0 && (end(0) - end(count - 1)).Length() <= 1e-10;
    return NewIwBSplineCurve(3, curve);
}

// A point of an iso-curve with its unit tangent and the surface's unit normal.
struct IsoSample
{
    BasePoint3D<double> point;
    BasePoint3D<double> tangent;
    BasePoint3D<double> normal;
    bool hasNormal = false;
};

bool Within(const BasePoint3D<double>& a, const BasePoint3D<double>& b, double cosLimit)
{
    return a.Dot(b) > cosLimit;
}

// On an iso-curve that is one circular arc turning by `turning`, pieces of
// equal length turning by at least angleLimit (and by no more than a full turn
// less angleLimit) fail the tangent test between their ends, so the search for
// the division count can start at the first count whose pieces turn by less.
// The first inner division count worth testing; 0 when none can be skipped.
uint64_t FirstInnerWorthTesting(double turning, double angleLimit)
{
    // Far above the rounding of the sampled tangents and of the arc's angles.
    constexpr double margin = 1e-6;
    const double limit = angleLimit + margin;
    if (!(turning > limit) || turning > 2 * std::numbers::pi - limit)
    {
        return 0;
    }
    return std::min(uint64_t(std::floor(turning / limit)), c_MaxInnerDivisions);
}

// Whether the record is a single flat parallelogram patch (degree 1 both ways,
// 2 by 2 control points of one weight, opposite sides equal, sides long and
// clearly apart in direction). Its iso-curves are straight and its tangents
// and normals the same everywhere but for rounding, so the division search
// takes its first count, one part, in both directions.
bool IsFlatParallelogram(IwGwSurfaceHeader* record)
{
    const NurbsRecordView view(record);
    if (view.degreeU != 1 || view.degreeV != 1 || view.countU != 2 || view.countV != 2)
    {
        return false;
    }
    const double w = view.At(0, 0).w;
    if (!(w > 0) || view.At(1, 0).w != w || view.At(0, 1).w != w || view.At(1, 1).w != w)
    {
        return false;
    }
    const BasePoint3D<double> p00 = view.At(0, 0).Dehomogenize();
    const BasePoint3D<double> a = view.At(1, 0).Dehomogenize() - p00;
    const BasePoint3D<double> b = view.At(0, 1).Dehomogenize() - p00;
    const BasePoint3D<double> opposite = view.At(1, 1).Dehomogenize() - view.At(0, 1).Dehomogenize();
    const double aa = a.LengthSq();
    const double bb = b.LengthSq();
    // Sides far above the 1e-10 at which an iso-curve counts as closed, and at
    // least a thousandth of a radian apart, so that rounding cannot turn a
    // normal by anything near the surface angle.
    constexpr double c_MinSideSq = 1e-12;
    constexpr double c_MinSineSq = 1e-6;
    constexpr double c_SideMismatchSq = 1e-18;
    return aa > c_MinSideSq && bb > c_MinSideSq && (opposite - a).LengthSq() <= c_SideMismatchSq * aa &&
           a.Cross(b).LengthSq() >= c_MinSineSq * aa * bb;
}
} // namespace

bool UVKdTree::InitializeFromNURBSIsoTess(IwBSplineSurface* surface)
{
    std::vector<uint8_t> storage;
    IwGwSurfaceHeader* record = RecordFromSurface(surface, storage);
    if (record == nullptr)
    {
        return false;
    }
    vars.splitParamsU.clear();
    vars.splitParamsV.clear();
    const auto makeCells = [&]
    {
        std::vector<SurfaceNode*> cells;
        SplitSurfaceFast(record, vars.splitParamsU, vars.splitParamsV, &cells, nullptr);
        useNURBSNodes = true;
        InitializeFromSurfaces(vars.splitParamsU.size(), vars.splitParamsV.size(), vars.splitParamsU.data(),
                               vars.splitParamsV.data(), cells);
    };
    const bool maxEdgeApplies = MaxEdgeLengthApplies(maxEdgeLengthApplyTo, isPlanar);
    // Only a largest-edge limit could divide a flat parallelogram (planes' cells).
    if (!(maxEdgeApplies && maxEdgeLength > 0) && IsFlatParallelogram(record))
    {
        vars.splitParamsU.assign({0.0, 1.0});
        vars.splitParamsV.assign({0.0, 1.0});
        makeCells();
        return true;
    }
    const double angle = 0.95 * srfAngle;
    const double cosA = std::cos(angle);
    const double cosB = std::cos(std::max(angle, 0.95 * roughAngle));
    const uint64_t nSeg = uint64_t(std::ceil(2 * std::numbers::pi / angle));
    const double step = 2 * std::numbers::pi / double(nSeg);
    std::vector<double>& divisions = vars.newKnots;

    for (int direction = 0; direction < 2; ++direction)
    {
        const double fixed = 0.5;
        bool closed = false;
        std::unique_ptr<IwBSplineCurve> curve(IsoCurve(record, direction, fixed, closed));
        if (!curve)
        {
            return false;
        }
        // Lines and circular arcs are divided by their exact lengths; other
        // curves by lengths along a dense polyline (0.5 degrees a chord): finer
        // than the divisions need, without integrating along the curve.
        ExactCurveLengths exact;
        ArcLengthTable table;
        const bool isExact = exact.Build(curve.get());
        const IwExtent1d interval = curve->GetNaturalInterval();
        if (!isExact)
        {
            LinearizeCurveHighDensity(curve.get(), 0, GetControlPolygonLength(curve.get()) / 100, 0.5,
                                      *table.info.points, *table.info.params);
            PrepareArcLength(interval, *table.info.points, *table.info.params, table.info);
        }
        const double length = isExact ? exact.TotalLength() : table.info.totalLength;
        auto divide = [&](uint64_t parts, std::vector<double>& params)
        {
            return isExact ? exact.Divide(uint32_t(parts), params)
                           : GetArcLengthParams(table.info, uint32_t(parts), params);
        };
        // The curve's point and unit tangent and the surface's unit normal, all
        // from one evaluation of the record; the curve's own tangent where the
        // record's derivative vanishes.
        NurbsBasis fixedBasis, alongBasis;
        EvaluateNurbsBasis(record, 1 - direction, fixed, fixedBasis);
        auto sampleAt = [&](double t, bool fromBelow, IsoSample& sample)
        {
            BasePoint3D<double> pu, pv;
            EvaluateNurbsBasis(record, direction, t, alongBasis);
            if (direction == 0)
            {
                EvaluateNurbsRecord(record, alongBasis, fixedBasis, sample.point, pu, pv);
            }
            else
            {
                EvaluateNurbsRecord(record, fixedBasis, alongBasis, sample.point, pu, pv);
            }
            const BasePoint3D<double>& along = direction == 0 ? pu : pv;
            bool found = true;
            if (along.LengthSq() < c_ZeroLengthSq)
            {
                found = EvaluatePointAndTangent(curve.get(), t, sample.point, sample.tangent, fromBelow);
            }
            else
            {
                sample.tangent = along.Normalized();
            }
            sample.normal = pu.Cross(pv);
            sample.hasNormal = sample.normal.LengthSq() >= c_ZeroLengthSq;
            if (sample.hasNormal)
            {
                sample.normal.Normalize();
            }
            return found;
        };

        uint64_t inner = 0;
        double radius = 0;
        if (closed &&
            curve->IsArc(c_ArcSamples, c_ArcToleranceFactor * GetRelativeTolerance(curve.get()), radius))
        {
            const double chord = radius * std::sqrt((std::cos(step) - 1) * (std::cos(step) - 1) +
                                                    std::sin(step) * std::sin(step));
            const bool tooFine = minEdgeLength > 0 && minEdgeLength / 3 > chord;
            inner = (nSeg < 5 || nSeg > 500 || tooFine) ? 0 : nSeg - 1;
        }
        else if (isExact && exact.CircleTurning() > 0 && length / exact.CircleTurning() > 1e-6)
        {
            // Counts below the first worth testing could only end the search at a
            // sample without a surface normal. Surfaces carrying circular iso-curves
            // (revolutions, sweeps) lose their normal at a pole, an end of the curve,
            // and every count samples the ends: they are checked here once.
            IsoSample first, last;
            const bool regularStart = sampleAt(interval.min, false, first) &&
                                      first.tangent.LengthSq() >= c_ZeroLengthSq && first.hasNormal;
            if (regularStart && sampleAt(interval.max, true, last) && last.hasNormal)
            {
                inner = FirstInnerWorthTesting(exact.CircleTurning(), std::acos(cosB));
            }
        }

        divisions.clear();
        while (true)
        {
            std::vector<double> params;
            if (!divide(inner + 1, params))
            {
                break;
            }
            const double cosLimit =
                minEdgeLength > 0 && minEdgeLength > length / double(inner + 1) ? cosB : cosA;
            IsoSample start;
            if (!sampleAt(params[0], false, start) || start.tangent.LengthSq() < c_ZeroLengthSq)
            {
                divisions = params;
                break;
            }
            const uint64_t parts = inner + 1;
            uint64_t fine = 0;
            // Once more than half the parts (and more than five) are fine the count
            // is taken: the parts after them cannot change that.
            const auto settled = [&] { return fine > 5 && fine > parts / 2; };
            bool degenerate = false;
            for (size_t k = 1; k < params.size() && !degenerate && !settled(); ++k)
            {
                IsoSample end, mid;
                sampleAt(params[k], true, end);
                const double middle = 0.5 * (params[k - 1] + params[k]);
                sampleAt(middle, false, mid);
                if ((mid.point - start.point).LengthSq() < c_ZeroLengthSq &&
                    (mid.point - end.point).LengthSq() < c_ZeroLengthSq)
                {
                    degenerate = true;
                    break;
                }
                if (mid.tangent.LengthSq() < c_ZeroLengthSq)
                {
                    degenerate = true;
                    break;
                }
                if (!start.hasNormal || !end.hasNormal || !mid.hasNormal)
                {
                    degenerate = true;
                    break;
                }
                const bool partFine = Within(start.tangent, end.tangent, cosLimit) &&
                                      Within(mid.tangent, start.tangent, cosLimit) &&
                                      Within(mid.tangent, end.tangent, cosLimit) &&
                                      Within(start.normal, end.normal, cosLimit) &&
                                      Within(mid.normal, start.normal, cosLimit) &&
                                      Within(mid.normal, end.normal, cosLimit);
                fine += partFine ? 1 : 0;
                start = end;
            }
            divisions = params;
            if (degenerate || fine == parts || settled() || inner >= c_MaxInnerDivisions)
            {
                break;
            }
            ++inner;
        }

        if (maxEdgeApplies && inner <= 9 && maxEdgeLength > 0 &&
            length / double(inner + 1) - 1e-12 > maxEdgeLength)
        {
            const uint64_t k = uint64_t(std::floor(length / maxEdgeLength));
            std::vector<double> params;
            if (k >= 1 && k <= 9 && inner < k && divide(k + 1, params))
            {
                divisions = params;
            }
        }

        std::vector<double>& out = direction == 0 ? vars.splitParamsU : vars.splitParamsV;
        out.clear();
        const double t0 = interval.min;
        const double scale = 1 / (interval.max - interval.min);
        for (double t : divisions)
        {
            out.push_back((t - t0) * scale);
        }
        if (out.size() < 2)
        {
            out.assign({0.0, 1.0});
        }
        out.front() = 0;
        out.back() = 1;
    }
    makeCells();
    return true;
}

void UVKdTree::InitializeFromNURBSSplitSurface(IwBSplineSurface* surface, std::vector<double>& uParams,
                                               std::vector<double>& vParams)
{
    std::vector<uint8_t> storage;
    IwGwSurfaceHeader* record = RecordFromSurface(surface, storage);
    if (record == nullptr)
    {
        return;
    }
    std::vector<SurfaceNode*> cells;
    SplitSurfaceFast(record, uParams, vParams, &cells, nullptr);
    useNURBSNodes = true;
    InitializeFromSurfaces(uParams.size(), vParams.size(), uParams.data(), vParams.data(), cells);
}

void UVKdTree::InitializeFromNURBSSingleSurface(IwBSplineSurface* surface)
{
    std::vector<double> params{0, 1};
    InitializeFromNURBSSplitSurface(surface, params, params);
}

void UVKdTree::SplitSurfaceFast(IwGwSurfaceHeader* unitSurface, std::vector<double>& uParams,
                                std::vector<double>& vParams, std::vector<SurfaceNode*>* cells,
                                NurbsRecord* pieces)
{
    if (cells != nullptr)
    {
        cells->clear();
        cells->reserve(uParams.size() * vParams.size());
    }
    IwGwSurfaceHeader* source = unitSurface;
    {
        const NurbsRecordView view(source);
        SnapToKnots(uParams, view.knotsU, view.knotCountU);
        SnapToKnots(vParams, view.knotsV, view.knotCountV);
    }
    // Every inner cut raised to full multiplicity, first in u, then in v.
    for (int direction = 1; direction <= 2; ++direction)
    {
        const NurbsRecordView view(source);
        const bool alongU = direction == 1;
        GatherNewKnots(alongU ? uParams : vParams, alongU ? view.knotsU : view.knotsV,
                       alongU ? view.knotCountU : view.knotCountV, alongU ? view.degreeU : view.degreeV,
                       vars.newKnots);
        if (vars.newKnots.empty())
        {
            continue;
        }
        const uint64_t extra = vars.newKnots.size();
        IwGwSurfaceHeader* target =
            SetUpInsertKnotsTargetSurface(source, alongU ? extra : 0, alongU ? 0 : extra,
                                          alongU ? vars.knotInsertBlockU : vars.knotInsertBlockV);
        // A cut outside the knot range would leave the target half written: no cells.
        if (!InsertKnots(source, vars.newKnots, direction, target))
        {
            return;
        }
        source = target;
    }

    const NurbsRecordView view(source);
    uint64_t made = 0;
    uint64_t searchV = 0;
    for (size_t j = 0; j + 1 < vParams.size(); ++j)
    {
        uint64_t firstV = 0;
        if (!FindKnotSpan(view.knotsV, view.knotCountV, vParams[j], vParams[j + 1], view.degreeV, firstV,
                          searchV))
        {
            continue;
        }
        const uint64_t lastV = searchV;
        uint64_t searchU = 0;
        for (size_t i = 0; i + 1 < uParams.size(); ++i)
        {
            uint64_t firstU = 0;
            if (!FindKnotSpan(view.knotsU, view.knotCountU, uParams[i], uParams[i + 1], view.degreeU, firstU,
                              searchU))
            {
                continue;
            }
            const uint64_t lastU = searchU;
            const uint64_t countU = lastU - firstU + view.degreeU;
            const uint64_t countV = lastV - firstV + view.degreeV;
            Buffer<BasePoint4D<double>>& points = vars.subSurfacePoints;
            points.clear();
            points.reserve(countU * countV);
            for (uint64_t l = 0; l < countV; ++l)
            {
                for (uint64_t k = 0; k < countU; ++k)
                {
                    points.push_back(view.At(firstU - view.degreeU + k, firstV - view.degreeV + l));
                }
            }
            NurbsRecord piece = CreateNURBSSurface(
                vars.surfaceBlockPool, view.degreeU, view.degreeV, countU + view.degreeU + 1,
                view.knotsU + firstU - view.degreeU, countV + view.degreeV + 1,
                view.knotsV + firstV - view.degreeV, points.data());
            // Clamp both ends of the piece at its cut parameters.
            NurbsRecordView pieceView(piece.header);
            pieceView.knotsU[0] = uParams[i];
            pieceView.knotsU[pieceView.knotCountU - 1] = uParams[i + 1];
            pieceView.knotsV[0] = vParams[j];
            pieceView.knotsV[pieceView.knotCountV - 1] = vParams[j + 1];
            ReparametrizeToUnitSquare(piece.header);
            if (cells != nullptr)
            {
                NURBSNode& cell = AddNURBSNode(nullptr);
                cell.surface = piece;
                cells->push_back(&cell);
            }
            else if (made < 2)
            {
                pieces[made] = piece;
            }
            else
            {
                piece.Release();
            }
            ++made;
        }
    }
}
