/*
 * Turns the script inputs into what the base class needs for its fillets: a solver for each edge,
 * one parameter set for a pair of faces, and an arc or blend curve for a pair of curves.
 * GetParameters has to succeed first, because it fills the radius and point sets the other steps
 * read, while shape and blend scale are read from the inputs at each use. For edges, the point
 * sets become radius stations, and these decide between a constant and a varying radius. Edge and
 * face sizes are multiplied by GetScaleFactor, since the base class may work on an enlarged copy;
 * curve fillets use the radius as given.
 */
#include "factories/surfaces/FilletFactory.h"

#include "factories/drawing/DrawingFactory.h"
#include "kernel/CurveDistance.h"
#include "objects/Curve.h"
#include "objects/CurveBlend.h"
#include "objects/CurveConstructors.h"
#include "kernel/FilletConstruction.h"
#include "kernel/KernelContext.h"
#include "kernel/KernelTolerance.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwCurveLength.h"
#include "platform/kernel/IwFilletDefinitions.h"
#include "platform/kernel/IwTopology.h"
#include "runtime/Units.h"
#include "script/List.h"
#include "script/PointOM.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

namespace
{
// The order is fixed: the code reads these inputs by position, with radius at 3, shape at 4 and
// blend scale at 5.
constexpr GeometryFactoryBase::InputData c_Inputs[] = {
    {FactoryInput_ObjectList, L"Objects"}, {FactoryInput_Bool, L"Straight corners"},
    {FactoryInput_List, L"Corners"},       {FactoryInput_Double, L"Radius"},
    {FactoryInput_String, L"Shape"},       {FactoryInput_Double, L"BlendScale"}};
constexpr size_t c_FirstPointSetInput = 6;

// The two angle values every fillet definition is made with, in radians.
constexpr double c_Angle1 = 0.5235987755982988;
constexpr double c_Angle2 = 0.03490658503988659;

// Initialising this constant is what registers the factory.
const bool c_Registered = RegisterDrawingFactory<FilletFactory>();

bool SameNoCase(const std::wstring& a, const wchar_t* b)
{
    // The sizes are compared first because this form of std::equal takes the second range to be at
    // least as long as the first.
    const std::wstring other(b);
    return a.size() == other.size() &&
           std::equal(a.begin(), a.end(), other.begin(),
                      [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

double Distance(const IwPoint3d& a, const IwPoint3d& b)
{
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

// The normalised parameter of the edge at half its length.
double ArcLengthMiddle(const IwCurve& curve, const IwExtent1d& interval)
{
    double total = 0;
    if (IwCurveLength(curve, interval, 1e-9, total) != IW_SUCCESS || !(total > 0))
        return 0.5;
    // Bisects on the length measured from the start; 60 halvings narrow the interval to about the
    // precision of a double.
    double low = interval.min, high = interval.max;
    for (int i = 0; i < 60; ++i)
    {
        const double middle = (low + high) / 2;
        double length = 0;
        IwCurveLength(curve, {interval.min, middle}, 1e-9, length);
        (length < total / 2 ? low : high) = middle;
    }
    // The result is a fraction of the parameter range, not of the length: on an interval from 2 to
    // 6 whose half length falls at 3, it is 0.25.
    return ((low + high) / 2 - interval.min) / interval.GetLength();
}
} // namespace

void FilletFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

bool FilletFactory::GetParameters()
{
    // Written as a negated comparison so that NaN is refused along with negative radii. Zero
    // passes here and is refused below only when there are no point sets to supply a radius.
    if (!GetDoubleInput(3, m_Radius) || !(m_Radius >= 0))
        return false;
    m_PointSets = ReadPointSets();
    return !(m_PointSets.empty() && m_Radius == 0);
}

std::vector<FilletFactory::PointSet> FilletFactory::ReadPointSets() const
{
    // The comparison keeps the unsigned subtraction from wrapping when there are fewer than six
    // inputs. An incomplete last triple is dropped: 11 inputs give one set.
    std::vector<PointSet> sets(GetNumInputs() > c_FirstPointSetInput ? (GetNumInputs() - c_FirstPointSetInput) / 3 : 0);
    for (size_t k = 0; k < sets.size(); ++k)
    {
        PointSet& set = sets[k];
        const size_t first = c_FirstPointSetInput + 3 * k;
        CRefPtr<QorList> list;
        double radius = 0;
        // An unreadable triple stays in the list as a set without points, so later sets keep their
        // index for GetPointSetPoints.
        if (!GetListInput(first, list) || !list || !GetDoubleInput(first + 1, radius))
            continue;
        set.radius = radius;
        std::wstring flag;
        set.linear = GetStringInput(first + 2, flag) && flag.find(L"linear") != std::wstring::npos;
        for (const QorVariant& item : list->Items())
            if (BasePoint3D<double> point; PointFromInterface(point, item))
                set.points.push_back(point);
    }
    return sets;
}

unsigned FilletFactory::GetBlendContinuity() const
{
    std::wstring shape;
    if (!GetStringInput(4, shape))
        return 0;
    for (unsigned continuity : {1u, 2u, 3u})
        if (SameNoCase(shape, (L"G" + std::to_wstring(continuity)).c_str()))
            return continuity;
    return 0;
}

bool FilletFactory::IsConstantDistance() const
{
    std::wstring shape;
    return GetStringInput(4, shape) && SameNoCase(shape, L"ConstantDistance");
}

IwFilletSurfaceGenerator* FilletFactory::CreateFilletSurfaceGenerator()
{
    // A blend generator is not handed to the kernel's solvers: FilletBrepEdges lets them make
    // circular rounds and takes only the continuity and bulge from it, for replacing those rounds.
    if (const unsigned continuity = GetBlendContinuity())
    {
        double bulge = 1.0;
        GetDoubleInput(5, bulge);
        return NewIwBlendCurveCrossSectionFSG(continuity, bulge);
    }
    return NewIwCircularCrossSectionFSG(false, 0.05, false, false);
}

std::vector<RadiusStation> FilletFactory::GetRadiusStations(const IwEdge* edge, double radius, bool& linear) const
{
    linear = false;
    std::vector<RadiusStation> stations;
    const IwCurve* curve = edge ? edge->GetCurve() : nullptr;
    if (!curve)
        return stations;
    const IwExtent1d interval = edge->GetInterval();
    const double rho = GetRelativeTolerance(edge);
    IwPoint3d start, end;
    curve->EvaluatePoint(interval.min, start);
    curve->EvaluatePoint(interval.max, end);
    const bool closed = Distance(start, end) <= rho;
    const double scale = GetScaleFactor();

    for (const PointSet& set : m_PointSets)
    {
        bool onEdge = false;
        for (const BasePoint3D<double>& given : set.points)
        {
            // The points are in model units but the edge belongs to the possibly enlarged copy, so
            // they are scaled before being measured against it.
            const IwPoint3d p{given.x * scale, given.y * scale, given.z * scale};
            double t = 0, distance = 0;
            if (!ClosestPointOnCurve(*curve, p, interval, t, distance) || distance > rho)
                continue;
            // Points near an end snap to exactly 0 or 1, which the exact comparisons below depend
            // on.
            const double u = Distance(p, start) < 2 * rho ? 0
                             : Distance(p, end) < 2 * rho ? 1
                                                          : std::clamp((t - interval.min) / interval.GetLength(), 0.0, 1.0);
            stations.push_back({u, set.radius * scale});
            // The seam of a closed edge is both its start and its end, so one point there sets the
            // radius at both.
            if (u == 0 && closed)
                stations.push_back({1, set.radius * scale});
            onEdge = true;
        }
        linear = linear || (onEdge && set.linear);
    }
    if (stations.empty())
        return stations;

    std::stable_sort(stations.begin(), stations.end());
    // Ends without a station take the edge's own radius: with radius 1 and a single point of
    // radius 3 at 0.5, the stations are 1, 3, 1.
    if (stations.front().parameter != 0)
        stations.insert(stations.begin(), {0, radius});
    if (stations.back().parameter != 1)
        stations.push_back({1, radius});
    // With stations only at the ends of a closed edge, the main radius would have no place in the
    // law, so it is put at half the length.
    if (stations.size() == 2 && closed)
        stations.insert(stations.begin() + 1, {ArcLengthMiddle(*curve, interval), radius});
    // Lifts vanishing radii inside the edge to the tolerance; the first and last stations may stay
    // at zero.
    for (size_t i = 1; i + 1 < stations.size(); ++i)
        if (stations[i].parameter > 0.1 && stations[i].parameter < 0.99 && stations[i].radius < rho)
            stations[i].radius = rho;
    return stations;
}

IwFilletSolver* FilletFactory::CreateFilletRailGenerator(IwEdgeuse* use, std::vector<std::unique_ptr<IwFilletLaw>>& laws)
{
    const double tolerance = GetTolerance();
    const double radius = m_Radius * GetScaleFactor();
    // Constant distance takes no account of point sets.
    if (IsConstantDistance())
        return NewIwConstantDistanceFS(tolerance, c_Angle1, c_Angle2, radius, use);

    bool linear = false;
    const std::vector<RadiusStation> stations = GetRadiusStations(use->GetEdge(), radius, linear);
    if (stations.empty())
        return NewIwConstantRadiusFS(tolerance, c_Angle1, c_Angle2, radius, use, nullptr);
    // Equal stations need no law, but their radius replaces the main one: 2 at both ends gives a
    // constant 2 even if the Radius input is 1.
    if (std::all_of(stations.begin(), stations.end(),
                    [&](const RadiusStation& s) { return s.radius == stations.front().radius; }))
        return NewIwConstantRadiusFS(tolerance, c_Angle1, c_Angle2, stations.front().radius, use, nullptr);
    // Linear applies only between exactly two stations; a further point along the edge brings in
    // the cubic law even for a linear set.
    IwFilletLaw* law = linear && stations.size() == 2
                           ? static_cast<IwFilletLaw*>(NewIwLinearFilletLaw(stations[0].radius, stations[1].radius))
                           : new CubicBlendFilletLaw(*GetIwContext(), stations);
    // The caller's vector owns the law, while the solver gets a plain pointer, so the vector must
    // outlast the filleting.
    laws.emplace_back(law);
    return NewIwVariableRadiusFS(tolerance, c_Angle1, c_Angle2, use, law, 0);
}

void FilletFactory::GetPointSetPoints(size_t k, std::vector<BasePoint3D<double>>& points) const
{
    // As the inputs hold them now, also before any calculation.
    const std::vector<PointSet> sets = ReadPointSets();
    points.clear();
    if (k < sets.size())
        points = sets[k].points;
}

void FilletFactory::GetCurveFilletSolutions(CurvePair curves, bool meets, const double params[2],
                                            std::vector<CurveFilletInfo>& solutions)
{
    // A tangent arc is sought whether or not the curves meet, a constant distance solution only
    // where they do.
    if (!IsConstantDistance())
        GetTangentArcCandidates(curves, params, m_Radius, solutions);
    else if (meets)
        GetConstantDistanceCandidate(curves, params, m_Radius, solutions);
}

bool FilletFactory::GetCurveKeepHalf(CurvePair curves, bool, const double*, const CurveFilletInfo& solution,
                                     KeepHalf_Type keep[2], BaseParamPlane<double>& plane)
{
    return GetArcKeepHalf(curves, solution, keep, plane);
}

Curve* FilletFactory::CreateFilletCurve(const BaseParamPlane<double>& plane, const CurveFilletInfo& solution,
                                        CurvePair curves, const KeepHalf_Type keep[2])
{
    if (const unsigned continuity = GetBlendContinuity())
    {
        double bulge = 1.0;
        GetDoubleInput(5, bulge);
        // The blend leaves curve A along the part that goes, towards the part of B that stays.
        IwBSplineCurve* blend = CreateBlendCurve(curves[0], solution.params[0], keep[0] == 1, curves[1],
                                                 solution.params[1], keep[1] == 0, static_cast<int>(continuity), bulge);
        return blend ? CreateCurve(blend) : nullptr;
    }
    BasePoint3D<double> u = solution.points[0] - solution.centre, w = solution.points[1] - solution.centre;
    double degrees = 0;
    // The clamp keeps rounding from pushing the cosine outside the domain of acos. The angle is
    // between 0 and 180 degrees: perpendicular directions from the centre give 90.
    if (u.Length() >= 1e-12 && w.Length() >= 1e-12)
        degrees = std::acos(std::clamp(u.Normalized().Dot(w.Normalized()), -1.0, 1.0)) * 57.29577951308232;
    // For constant distance the input is not the arc's radius, so that is measured from the centre
    // to the first contact point.
    const double radius = IsConstantDistance() ? u.Length() : m_Radius;
    return CreateArcCurve(plane, radius, 0, degrees, nullptr);
}

bool FilletFactory::GetSurfaceSurfaceParams(std::vector<double>&, std::vector<double>& second, unsigned long&,
                                            unsigned long& b, double& c, unsigned long& d)
{
    second = {m_Radius * GetScaleFactor()};
    b = IsConstantDistance() ? 1 : 0;
    std::wstring shape;
    double bulge = 1.0;
    c = GetStringInput(4, shape) && GetDoubleInput(5, bulge) ? bulge : 1.0;
    const unsigned continuity = GetBlendContinuity();
    // FilletFaces undoes this offset: G1, G2 and G3 travel as 3, 4 and 5, and 0 leaves the
    // kernel's round in place.
    d = continuity ? continuity + 2 : 0;
    return true;
}
