/*
 * Builds a surface from two crossing families of curves. In "exact" mode, three or four suitable
 * boundary curves become a Coons patch; otherwise MakeGordonSurface orients the curves, aligns
 * closed ones, adds collapsed curves at shared poles, fills a grid of crossing parameters and fits
 * the surface through it. The order of those steps matters, since the grid is sized and indexed by
 * the final curve lists. Kernel curves are copied before they are changed, and the finished B-rep
 * is related to the input curves.
 */
#include "factories/surfaces/NetworkFactory.h"

#include "database/ObjectList.h"
#include "factories/drawing/DrawingFactory.h"
#include "factories/surfaces/NetworkCurves.h"
#include "factories/surfaces/SurfaceInputs.h"
#include "kernel/GordonSurface.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelTolerance.h"
#include "kernel/OwnedCurves.h"
#include "objects/ArcLength.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Curve.h"
#include "objects/CurveClusters.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveOrientation.h"
#include "objects/CurveUtilities.h"
#include "kernel/KernelContext.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwCoonsPatch.h"
#include "objects/CurveClosestPoints.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "runtime/BoundingBox.h"
#include "runtime/Units.h"

#include <QString>

#include <algorithm>
#include <limits>
#include <list>

namespace
{
// Inputs are read by position: 0 and 1 are the curve lists, 2 and 3 their orientations, 4 the
// mode, 5 the custom tolerance and 6 the uniform point count.
constexpr GeometryFactoryBase::InputData c_Inputs[] = {
    {FactoryInput_ObjectList, L"U curves"},      {FactoryInput_ObjectList, L"V curves"},
    {FactoryInput_List, L"U orientations"},      {FactoryInput_List, L"V orientations"},
    {FactoryInput_String, L"Mode"},              {FactoryInput_Double, L"Custom tolerance"},
    {FactoryInput_Int, L"Uniform Num Points"},
};

const bool c_Registered = RegisterDrawingFactory<NetworkFactory>();

// Marks a grid entry on a collapsed curve, where every parameter gives the same point and none can
// be measured. SnapToKnots skips it, and MakeGordonSurface later overwrites the entries of the
// pole curves it added.
constexpr double c_NoCrossing = std::numeric_limits<double>::max();

// A missing list gives an empty vector, so callers test for emptiness instead of an error.
std::vector<Curve*> CurvesOf(const GeometryFactoryBase& factory, size_t index)
{
    CRefPtr<ObjectList> list;
    std::vector<Curve*> curves;
    if (factory.GetObjectListInput(index, list) && list)
        list->GetCurves(curves);
    return curves;
}

// Lower-cased, so the comparisons with mode names ignore case. Without a mode the text stays
// empty, matches no name and leaves the default Gordon settings.
QString ModeOf(const GeometryFactoryBase& factory)
{
    std::wstring mode;
    factory.GetStringInput(4, mode);
    return QString::fromStdWString(mode).toLower();
}

// These are the curves' own splines, in the same order; code that trims, reverses or collapses one
// works on a copy.
std::vector<IwBSplineCurve*> SplinesOf(const std::vector<Curve*>& curves)
{
    std::vector<IwBSplineCurve*> splines;
    for (const Curve* curve : curves)
        splines.push_back(curve->GetJoinedSpline());
    return splines;
}

// Both directions are measured together, so that one tolerance holds for the whole network.
double RelativeTolerance(const std::vector<Curve*>& u, const std::vector<Curve*>& v)
{
    std::vector<IwBSplineCurve*> splines = SplinesOf(u);
    const std::vector<IwBSplineCurve*> more = SplinesOf(v);
    splines.insert(splines.end(), more.begin(), more.end());
    return GetRelativeTolerance(splines, true);
}

// Whether every curve is closed, or every one open; `closed` tells which.
bool AlikeClosed(const std::vector<Curve*>& curves, bool& closed)
{
    // The first curve sets the expected state and the rest must agree. An empty list counts as
    // open and alike.
    closed = !curves.empty() && curves.front()->IsClosed();
    return std::all_of(curves.begin(), curves.end(), [&](const Curve* c) { return c->IsClosed() == closed; });
}

IwExtent1d IntervalOf(const IwBSplineCurve& curve)
{
    return curve.GetNaturalInterval();
}

// A curve whose box can't be computed counts as degenerate too, as does one whose box diagonal is
// under 1e-12.
bool IsDegenerate(const IwBSplineCurve& curve)
{
    IwExtent3d box;
    return curve.CalcBoundingBox(box) != IW_SUCCESS || (box.max - box.min).Length() < 1e-12;
}

// The point projected onto the curve: its parameter, when the curve passes within the tolerance.
bool DropPoint(const IwBSplineCurve& curve, const BasePoint3D<double>& point, double tolerance, double& t)
{
    t = GetClosestPoint(&curve, point);
    return (PointAt(curve, t) - point).Length() <= tolerance;
}

// All curves of the list start (end) within s of the first one's start (end), which `pole` receives.
bool SharePole(const std::vector<IwBSplineCurve*>& curves, bool atEnd, double s, BasePoint3D<double>& pole)
{
    // A single curve's end is no pole: it would trivially agree with itself and collapse a side of
    // an ordinary network.
    if (curves.size() < 2)
        return false;
    const auto end = [atEnd](const IwBSplineCurve* c)
    {
        const IwExtent1d interval = IntervalOf(*c);
        return PointAt(*c, atEnd ? interval.max : interval.min);
    };
    pole = end(curves.front());
    return std::all_of(curves.begin(), curves.end(), [&](const IwBSplineCurve* c) { return (end(c) - pole).Length() <= s; });
}

// The copy keeps its model's knots and interval while its shape shrinks to the point, so
// parameters found on the model can be reused on it. On failure it returns null, which the caller
// must look for in its list.
IwBSplineCurve* CollapsedCopy(const IwBSplineCurve* curve, const BasePoint3D<double>& point)
{
    IwBSplineCurve* copy = NewIwBSplineCurve(curve);
    if (copy && !CollapseToPoint(copy, point))
    {
        delete copy;
        return nullptr;
    }
    return copy;
}

// Crossing parameters on one curve that lie on one of its knots move onto it: those within a ten-millionth
// of the interval, and those at a kink (a knot of full multiplicity) whose point is within r2.
void SnapToKnots(const IwBSplineCurve& curve, const std::vector<double*>& crossings, double r2)
{
    IwTArray<double> all;
    curve.GetKnots(all);
    const long degree = curve.GetDegree();
    const IwExtent1d interval = IntervalOf(curve);
    // On an interval from 0 to 10 this is 1e-6, so a crossing at 4.9999995 moves onto a knot at 5.
    const double epsilon = interval.GetLength() * 1e-7;
    std::vector<std::pair<double, long>> knots;
    // Folds repeated knots into value and count. For degree 3, the knots 0 0 0 0 1 1 1 2 2 2 2
    // become (0, 4), (1, 3), (2, 4), so the kink at 1 and both ends have full multiplicity.
    for (size_t k = 0; k < all.GetSize(); ++k)
        if (!knots.empty() && all[k] == knots.back().first)
            ++knots.back().second;
        else
            knots.emplace_back(all[k], 1);
    for (double* t : crossings)
    {
        if (*t == c_NoCrossing)
            continue;
        const BasePoint3D<double> p = PointAt(curve, *t);
        double snapped = *t;
        // Each knot is compared with the unsnapped parameter and point, so a crossing can't creep
        // from knot to knot. If several knots qualify, the last one wins.
        for (const auto& [knot, multiplicity] : knots)
            if (std::abs(*t - knot) < epsilon ||
                (multiplicity >= degree && (PointAt(curve, knot) - p).Length() < r2))
                snapped = knot;
        *t = snapped;
    }
}

// The distance between the closest points of two kernel curves.
double SplineDistance(const IwBSplineCurve* a, const IwBSplineCurve* b)
{
    double ta = 0, tb = 0;
    GetClosestPoint(a, b, ta, tb);
    return (PointAt(*a, ta) - PointAt(*b, tb)).Length();
}

// The counterpart of the Curve overload for bare kernel splines: the result is a parameter on the
// first argument.
double ParameterNearest(const IwBSplineCurve* curve, const IwBSplineCurve* other)
{
    double t = 0, to = 0;
    GetClosestPoint(curve, other, t, to);
    return t;
}

// The boundary in loop order: from the first curve on, each time the remaining curve nearest to the last
// one (the earlier on ties).
void ChainBoundary(const std::vector<CRefPtr<Curve>>& curves, OwnedCurves& chain)
{
    // The pool only borrows the splines, while the chain receives copies that can be trimmed and
    // reversed. At least one curve is required, which CanDoCoonsPatch guarantees by accepting only
    // three or four.
    std::vector<const IwBSplineCurve*> pool;
    for (const CRefPtr<Curve>& curve : curves)
        pool.push_back(curve->GetJoinedSpline());
    chain.curves.push_back(NewIwBSplineCurve(pool.front()));
    pool.erase(pool.begin());
    while (!pool.empty())
    {
        size_t nearest = 0;
        double best = std::numeric_limits<double>::max();
        for (size_t i = 0; i < pool.size(); ++i)
            if (const double d = SplineDistance(chain.curves.back(), pool[i]); d < best)
            {
                best = d;
                nearest = i;
            }
        chain.curves.push_back(NewIwBSplineCurve(pool[nearest]));
        // Erasing in place keeps the remaining curves in input order, on which the tie rule
        // depends.
        pool.erase(pool.begin() + long(nearest));
    }
}
} // namespace

QOR_SCRIPTABLE_MEMBERS(NetworkFactory, GeometryFactoryBase)
{
    table.Getter(L"canDoCoonsPatch", &NetworkFactory::get_canDoCoonsPatch);
}

void NetworkFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

// The distance within which curve ends count as one pole: a hundredth of the network's box
// diagonal, at least the general tolerance, but at most a twentieth of the shortest curve. With a
// diagonal of 200, a tolerance of 0.01 and a shortest curve of 10, it is first 2 and then 0.5.
double NetworkFactory::GetSingularityTol() const
{
    const double tolerance = GetTolerance();
    BoundingBox box;
    double shortest = -1;
    for (size_t index : {0u, 1u})
        for (const Curve* curve : CurvesOf(*this, index))
        {
            BoundingBox curveBox;
            if (curve->GetBoundingBox(curveBox) && curveBox.valid)
            {
                if (box.valid)
                    box.Union(curveBox);
                else
                    box = curveBox;
            }
            const double length = GetArcLength(curve);
            if (shortest < 0 || length < shortest)
                shortest = length;
        }
    double s = tolerance;
    if (box.valid)
        s = std::max(box.DiagonalLength() / 100, tolerance);
    // This cap comes last and can go below the general tolerance: a shortest curve of 0.1 gives
    // 0.005 even when the tolerance is 0.01. Otherwise both ends of a short curve could fall
    // within one pole.
    if (shortest >= 0)
        s = std::min(shortest / 20, s);
    return s;
}

// Appends the U curves and then the V curves to the given list, which should arrive empty because
// its total size is tested. The list is filled even when the answer is false.
bool NetworkFactory::CanDoCoonsPatch(std::vector<Curve*>& curves) const
{
    for (size_t index : {0u, 1u})
    {
        const std::vector<Curve*> some = CurvesOf(*this, index);
        curves.insert(curves.end(), some.begin(), some.end());
    }
    if (curves.size() < 3 || curves.size() > 4 ||
        std::any_of(curves.begin(), curves.end(), [](const Curve* c) { return c->IsClosed(); }))
        return false;
    const double r = GetRelativeTolerance(SplinesOf(curves), true);
    for (size_t i = 0; i < curves.size(); ++i)
        for (size_t j = i + 1; j < curves.size(); ++j)
        {
            const BasePoint3D<double> si = curves[i]->GetStartPoint(), ei = curves[i]->GetEndPoint();
            const BasePoint3D<double> sj = curves[j]->GetStartPoint(), ej = curves[j]->GetEndPoint();
            // Two curves that join the same two points, in either direction, would close a loop
            // between themselves and can't be separate sides of one boundary.
            if (((sj - si).Length() < r && (ej - ei).Length() < r) || ((ej - si).Length() < r && (sj - ei).Length() < r))
                return false;
        }
    // With four curves, no three may already form a closed loop, as the fourth would then be no
    // side of it. Each curve is left out in turn and the other three are clustered.
    if (curves.size() == 4)
        for (size_t i = 0; i < 4; ++i)
        {
            std::vector<Curve*> others;
            for (size_t j = 0; j < 4; ++j)
                if (j != i)
                    others.push_back(curves[j]);
            std::list<CurveCluster> clusters;
            CalculateCurveClusters(others, clusters);
            if (clusters.size() == 1 && clusters.front().members.size() == 3 && clusters.front().closed)
                return false;
        }
    return true;
}

QorVariant NetworkFactory::get_canDoCoonsPatch()
{
    std::vector<Curve*> curves;
    return CanDoCoonsPatch(curves);
}

void NetworkFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    // Once the curves qualify, a failed Coons patch ends the command without trying a Gordon
    // surface. Curves that don't qualify go on to the Gordon surface, where "exact" has the
    // default tolerances.
    if (ModeOf(*this) == "exact")
    {
        std::vector<Curve*> curves;
        if (CanDoCoonsPatch(curves))
        {
            MakeCoonsPatch(curves, created);
            return;
        }
    }
    // Only the U records are looked at here; MakeGordonSurface reads both lists again after Sort
    // and gives up if either count differs from its curves.
    std::vector<CurveOrientationData> records;
    if (!GetOrientationListInput(2, records) || records.empty())
        Sort();
    MakeGordonSurface(created);
}

bool NetworkFactory::MakeGordonSurface(ObjectVector& created)
{
    const std::vector<Curve*> uInput = CurvesOf(*this, 0), vInput = CurvesOf(*this, 1);
    std::vector<CurveOrientationData> uRecords, vRecords;
    if (uInput.empty() || vInput.empty() || !GetOrientationListInput(2, uRecords) ||
        !GetOrientationListInput(3, vRecords) || uRecords.size() != uInput.size() ||
        vRecords.size() != vInput.size())
        return false;

    // Working curves: reversed copies of the flipped ones.
    const auto working = [](const std::vector<Curve*>& curves, const std::vector<CurveOrientationData>& records)
    {
        std::vector<CRefPtr<Curve>> result;
        for (size_t i = 0; i < curves.size(); ++i)
            result.emplace_back(records[i].flipped ? CreateReversedCurve(curves[i]) : curves[i]);
        return result;
    };
    std::vector<CRefPtr<Curve>> uWork = working(uInput, uRecords), vWork = working(vInput, vRecords);
    const auto raw = [](const std::vector<CRefPtr<Curve>>& curves)
    {
        std::vector<Curve*> result;
        for (const CRefPtr<Curve>& c : curves)
            result.push_back(c.Get());
        return result;
    };
    const auto missing = [](const CRefPtr<Curve>& c) { return !c; };
    if (std::any_of(uWork.begin(), uWork.end(), missing) || std::any_of(vWork.begin(), vWork.end(), missing))
        return false;

    const double r = RelativeTolerance(raw(uWork), raw(vWork));
    // With r = 0.001 the defaults are 0.001 and 0.01, and "lighter" gives 0.015 and 0.03. A custom
    // value replaces both, but one that is missing or not above 1e-12 leaves the defaults. None of
    // these affect the pole distance s or the snapping distance r2.
    double tol = r, tol2 = 10 * r;
    RefitCurveGridMode_t refitMode = RefitToTolerance;
    unsigned long pointCount = 5;
    const QString mode = ModeOf(*this);
    if (mode == "lighter")
    {
        tol = 15 * r;
        tol2 = 30 * r;
    }
    else if (double custom = 0; mode == "custom" && GetDoubleInput(5, custom) && custom > 1e-12)
        tol = tol2 = custom;
    else if (int32_t uniform = 0; mode == "uniform" && GetIntInput(6, uniform))
    {
        if (!GetPointCountInput(*this, 6, pointCount, 2))
            return false;
        refitMode = RefitUniform;
    }
    const double s = GetSingularityTol();

    // A direction that mixes open and closed curves is refused, because the grid is either
    // periodic in that direction or it isn't.
    bool uClosed = false, vClosed = false;
    if (!AlikeClosed(raw(uWork), uClosed) || !AlikeClosed(raw(vWork), vClosed))
        return false;
    // A closed direction has its seams where the first curve of the other direction crosses it.
    const auto moveSeams = [](std::vector<CRefPtr<Curve>>& curves, const Curve& across)
    {
        for (CRefPtr<Curve>& curve : curves)
        {
            CRefPtr<Curve> moved(ChangeClosedCurveSeam(curve.Get(), ParameterNearest(*curve, across), true));
            if (!moved)
                return false;
            curve = moved;
        }
        return true;
    };
    // The U seams move first, so the V seams are then placed against the U curve in its final
    // form. Afterwards the curves of a closed direction start at the first crossing curve, which
    // lets that crossing be pinned to the interval's ends below.
    if ((uClosed && !moveSeams(uWork, *vWork.front())) || (vClosed && !moveSeams(vWork, *uWork.front())))
        return false;

    // Measured again because moving seams replaced the working curves; it only serves SnapToKnots.
    const double r2 = RelativeTolerance(raw(uWork), raw(vWork));
    OwnedCurves us, vs;
    for (const CRefPtr<Curve>& c : uWork)
        us.curves.push_back(NewIwBSplineCurve(c->GetJoinedSpline()));
    for (const CRefPtr<Curve>& c : vWork)
        vs.curves.push_back(NewIwBSplineCurve(c->GetJoinedSpline()));

    // Slots 0 and 1 are the starts and ends of the U curves, 2 and 3 those of the V curves. A pole
    // of the U curves needs an extra V curve there, and the other way round.
    BasePoint3D<double> poles[4];
    bool k[4] = {SharePole(us.curves, false, s, poles[0]), SharePole(us.curves, true, s, poles[1]),
                 SharePole(vs.curves, false, s, poles[2]), SharePole(vs.curves, true, s, poles[3])};
    // A closed direction has no free ends, so its poles are dropped. The first crossing curve is
    // repeated at the end instead, so that three V curves become four and the grid has a row for
    // each end of the closed U interval.
    if (uClosed)
    {
        k[0] = k[1] = false;
        vs.curves.push_back(NewIwBSplineCurve(vs.curves.front()));
    }
    if (vClosed)
    {
        k[2] = k[3] = false;
        us.curves.push_back(NewIwBSplineCurve(us.curves.front()));
    }
    // The collapsed curve goes first for a start pole and last for an end pole, so that list order
    // still follows the parameter direction. It is modelled on its neighbour, whose parameters it
    // takes over further down.
    if (k[0])
        vs.curves.insert(vs.curves.begin(), CollapsedCopy(vs.curves.front(), poles[0]));
    if (k[1])
        vs.curves.push_back(CollapsedCopy(vs.curves.back(), poles[1]));
    if (k[2])
        us.curves.insert(us.curves.begin(), CollapsedCopy(us.curves.front(), poles[2]));
    if (k[3])
        us.curves.push_back(CollapsedCopy(us.curves.back(), poles[3]));
    if (std::find(us.curves.begin(), us.curves.end(), nullptr) != us.curves.end() ||
        std::find(vs.curves.begin(), vs.curves.end(), nullptr) != vs.curves.end())
        return false;

    // Sizes are taken only now, after the repeated and collapsed curves have joined the lists;
    // adding a curve later would break the indexing of the grid.
    const size_t nU = us.curves.size(), nV = vs.curves.size();
    if (nU < 2 || nV < 2)
        return false;
    // Entry i + j * nU belongs to U curve i and V curve j: uP holds the parameter on the U curve,
    // vP the one on the V curve. With nU = 3, curves i = 1 and j = 2 meet at entry 7.
    std::vector<double> uP(nU * nV), vP(nU * nV);
    std::vector<bool> uDegenerate(nU), vDegenerate(nV);
    for (size_t i = 0; i < nU; ++i)
        uDegenerate[i] = IsDegenerate(*us.curves[i]);
    for (size_t j = 0; j < nV; ++j)
        vDegenerate[j] = IsDegenerate(*vs.curves[j]);
    for (size_t i = 0; i < nU; ++i)
        for (size_t j = 0; j < nV; ++j)
        {
            IwBSplineCurve& u = *us.curves[i];
            IwBSplineCurve& v = *vs.curves[j];
            double& tu = uP[i + j * nU];
            double& tv = vP[i + j * nU];
            // A collapsed curve is only a point, so it is projected onto the other curve and must
            // lie within s of it, or the network is refused. Two ordinary curves use their
            // mutually closest points.
            if (!uDegenerate[i] && vDegenerate[j])
            {
                tv = c_NoCrossing;
                if (!DropPoint(u, PointAt(v, IntervalOf(v).min), s, tu))
                    return false;
            }
            else if (!uDegenerate[i])
                GetClosestPoint(&u, &v, tu, tv);
            else
            {
                tu = c_NoCrossing;
                if (!DropPoint(v, PointAt(u, IntervalOf(u).min), s, tv))
                    return false;
            }
        }

    for (size_t i = 0; i < nU; ++i)
        if (!uDegenerate[i])
        {
            std::vector<double*> crossings;
            for (size_t j = 0; j < nV; ++j)
                crossings.push_back(&uP[i + j * nU]);
            // The pointers lead into the grid, so snapping changes the entries in place. Collapsed
            // curves are left out.
            SnapToKnots(*us.curves[i], crossings, r2);
        }
    for (size_t j = 0; j < nV; ++j)
        if (!vDegenerate[j])
        {
            std::vector<double*> crossings;
            for (size_t i = 0; i < nU; ++i)
                crossings.push_back(&vP[i + j * nU]);
            SnapToKnots(*vs.curves[j], crossings, r2);
        }

    // Pins the first and last V crossing of each U curve to its interval ends where U is closed or
    // has a pole. On a closed curve both ends are the same point, so a closest-point search can't
    // tell which end is meant.
    for (size_t i = 0; i < nU; ++i)
    {
        const IwExtent1d interval = IntervalOf(*us.curves[i]);
        if (uClosed || k[0])
            uP[i] = interval.min;
        if (uClosed || k[1])
            uP[i + (nV - 1) * nU] = interval.max;
    }
    // The same for the V curves, whose first and last crossings lie at i = 0 and i = nU - 1.
    for (size_t j = 0; j < nV; ++j)
    {
        const IwExtent1d interval = IntervalOf(*vs.curves[j]);
        if (vClosed || k[2])
            vP[j * nU] = interval.min;
        if (vClosed || k[3])
            vP[nU - 1 + j * nU] = interval.max;
    }
    // A collapsed V curve takes the parameters of the row next to it, which replaces its
    // c_NoCrossing marks with usable values. This follows the pinning, so that pinned values are
    // copied as well.
    for (size_t i = 0; i < nU; ++i)
    {
        if (k[0])
            vP[i] = vP[i + nU];
        if (k[1])
            vP[i + (nV - 1) * nU] = vP[i + (nV - 2) * nU];
    }
    // Likewise a collapsed U curve copies its neighbour: entry 0 of each row comes from entry 1,
    // the last from the one before it.
    for (size_t j = 0; j < nV; ++j)
    {
        if (k[2])
            uP[j * nU] = uP[1 + j * nU];
        if (k[3])
            uP[nU - 1 + j * nU] = uP[nU - 2 + j * nU];
    }

    // Open curves lose what sticks out past their outermost crossings: with crossings from 0.2 to
    // 0.9, the part between them stays. Trimming waits until the grid is finished, because the
    // closest-point searches need the full curves. A curve whose first crossing isn't below its
    // last stays whole.
    if (!uClosed)
        for (size_t i = 0; i < nU; ++i)
            if (uP[i] < uP[i + (nV - 1) * nU])
                us.curves[i]->Trim({uP[i], uP[i + (nV - 1) * nU]});
    if (!vClosed)
        for (size_t j = 0; j < nV; ++j)
            if (vP[j * nU] < vP[nU - 1 + j * nU])
                vs.curves[j]->Trim({vP[j * nU], vP[nU - 1 + j * nU]});

    IwBSplineSurface* surface =
        NLibCreateGordonSurface(us.curves, vs.curves, uP, vP, uClosed, vClosed, refitMode, tol, tol2, pointCount);
    if (!surface)
        return false;
    BRep* brep = CreateBRep(surface);
    if (!brep)
        return false;
    // The relation names the curves the user gave, not the reversed or re-seamed working copies.
    std::vector<GeomObjectBase*> sources(uInput.begin(), uInput.end());
    sources.insert(sources.end(), vInput.begin(), vInput.end());
    RelateObjects(sources, brep, Relation_MadeFrom);
    brep->SetFlagBits(ObjectFlags::UpdateWithHistory, true);
    created.emplace_back(brep);
    return true;
}

// Expects the curves accepted by CanDoCoonsPatch. They are reparameterized by arc length, put in
// loop order, cut at their meeting points and turned to run one after the other.
bool NetworkFactory::MakeCoonsPatch(const std::vector<Curve*>& curves, ObjectVector& created)
{
    std::vector<CRefPtr<Curve>> byLength;
    for (const Curve* curve : curves)
    {
        byLength.emplace_back(curve->ReparameterizeArcLength());
        if (!byLength.back())
            return false;
    }
    OwnedCurves chain;
    ChainBoundary(byLength, chain);
    if (std::find(chain.curves.begin(), chain.curves.end(), nullptr) != chain.curves.end())
        return false;

    // Each side cut to run from where its predecessor meets it to where its successor does.
    const size_t n = chain.curves.size();
    std::vector<IwExtent1d> parts(n);
    std::vector<bool> backwards(n);
    // All meeting parameters are found before any side is cut, since a trimmed neighbour could
    // change the closest points. A side that meets its predecessor at 8 and its successor at 2
    // keeps 2 to 8 and is marked backwards.
    for (size_t k = 0; k < n; ++k)
    {
        // Adding n before the modulo keeps the index from wrapping below zero: side 0 has side n -
        // 1 as predecessor.
        const double tp = ParameterNearest(chain.curves[k], chain.curves[(k + n - 1) % n]);
        const double tn = ParameterNearest(chain.curves[k], chain.curves[(k + 1) % n]);
        parts[k] = {std::min(tp, tn), std::max(tp, tn)};
        backwards[k] = tn < tp;
    }
    for (size_t k = 0; k < n; ++k)
    {
        if (parts[k].min < parts[k].max && chain.curves[k]->Trim(parts[k]) != IW_SUCCESS)
            return false;
        if (backwards[k])
        {
            std::vector<IwBSplineCurve*> one{chain.curves[k]};
            ReverseSegments(one);
        }
    }
    // Three sides: the fourth is a point where the chain closes, else a line across the gap.
    if (n == 3)
    {
        // The gap is measured between the end of the second side and the start of the third, which
        // is valid only once the sides are trimmed and turned. A line goes between those two in
        // the chain; under 1e-12 none is added and three curves are passed on.
        const BasePoint3D<double> p1 = PointAt(*chain.curves[1], IntervalOf(*chain.curves[1]).max);
        const BasePoint3D<double> p2 = PointAt(*chain.curves[2], IntervalOf(*chain.curves[2]).min);
        if ((p1 - p2).Length() >= 1e-12)
            chain.curves.insert(chain.curves.begin() + 2, NewLine(p1, p2, 3));
    }
    // Checked again because the line just added may be null.
    if (std::find(chain.curves.begin(), chain.curves.end(), nullptr) != chain.curves.end())
        return false;

    IwBSplineSurface* surface = nullptr;
    // The tolerance comes from the input curves, the same measure CanDoCoonsPatch used to accept
    // them.
    if (IwCreateCoonsPatch(*GetIwContext(), GetRelativeTolerance(SplinesOf(curves), true),
                           std::vector<const IwBSplineCurve*>(chain.curves.begin(), chain.curves.end()),
                           surface) != IW_SUCCESS)
        return false;
    BRep* brep = CreateBRep(surface);
    if (!brep)
        return false;
    RelateObjects(std::vector<GeomObjectBase*>(curves.begin(), curves.end()), brep, Relation_MadeFrom);
    brep->SetFlagBits(ObjectFlags::UpdateWithHistory, true);
    created.emplace_back(brep);
    return true;
}
