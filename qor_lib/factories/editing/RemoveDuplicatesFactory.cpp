/*
 * Finds duplicates by comparing pairs, first among the standalone curves and then among the
 * points; a curve is never compared with a point. The earlier item of a matching pair stays and
 * the later one goes into the removed list. Curves must pass EndsMatch before SamplesMatch does
 * its closest point searches, and a single tolerance serves all the tests.
 */
#include "factories/editing/RemoveDuplicatesFactory.h"

#include "database/ObjectList.h"
#include "factories/drawing/DrawingFactory.h"
#include "objects/Curve.h"
#include "objects/PointObject.h"
#include "platform/kernel/IwBase.h"

namespace
{
constexpr GeometryFactoryBase::InputData c_Inputs[] = {{FactoryInput_ObjectList, L"Objects"},
                                                       {FactoryInput_Double, L"Tolerance"}};
constexpr double c_DefaultTolerance = 0.00001;
constexpr int c_Samples = 10;

// Compares squares to avoid a square root. The comparison is strict, so with a tolerance of zero
// even identical points do not match.
bool Closer(const BasePoint3D<double>& a, const BasePoint3D<double>& b, double tolerance)
{
    return (a - b).LengthSq() < tolerance * tolerance;
}

struct Ends
{
    BasePoint3D<double> start, end;
};

// Each end of either curve lies strictly closer than the tolerance to an end of the other.  Cheap, so it
// turns nearly every pair away before the sampling is paid for.
bool EndsMatch(const Ends& a, const Ends& b, double tolerance)
{
    // Both directions are needed. If a is closed at P and b runs from P to Q, both ends of a find
    // b's start, and only the check of b's end turns the pair away.
    return (Closer(a.start, b.start, tolerance) || Closer(a.start, b.end, tolerance)) &&
           (Closer(a.end, b.start, tolerance) || Closer(a.end, b.end, tolerance)) &&
           (Closer(b.start, a.start, tolerance) || Closer(b.start, a.end, tolerance)) &&
           (Closer(b.end, a.start, tolerance) || Closer(b.end, a.end, tolerance));
}

// Ten points spread over a's domain each have a point of b no farther than the tolerance.
bool SamplesMatch(const Curve& a, const Curve& b, double tolerance)
{
    const IwExtent1d domain = a.GetDomain();
    for (int k = 0; k < c_Samples; ++k)
    {
        // The last sample takes the domain's maximum directly, so rounding cannot push it past the
        // end. A domain from 0 to 9 is sampled at 0, 1, 2 and so on up to 9.
        const double t = k == c_Samples - 1 ? domain.GetMax()
                                            : domain.GetMin() + domain.GetLength() * k / (c_Samples - 1);
        const BasePoint3D<double> point = a.EvaluatePoint(t);
        if ((b.EvaluatePoint(b.GetClosestPoint(point)) - point).Length() > tolerance)
            return false;
    }
    return true;
}
} // namespace

void RemoveDuplicatesFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_Inputs, table, count);
}

void RemoveDuplicatesFactory::ProcessObjects(ObjectVector& removed, ObjectVector&)
{
    CRefPtr<ObjectList> list;
    if (!GetObjectListInput(0, list) || !list)
        return;
    double tolerance = c_DefaultTolerance;
    GetDoubleInput(1, tolerance);

    std::vector<Curve*> curves;
    list->GetStandaloneCurves(curves);
    // The ends once per curve: the pairs are many.
    std::vector<Ends> ends;
    // Entry i belongs to curves[i], so the two lists must keep the same order and length.
    ends.reserve(curves.size());
    for (const Curve* curve : curves)
        ends.push_back({curve->GetStartPoint(), curve->GetEndPoint()});
    std::vector<bool> gone(curves.size(), false);
    for (size_t i = 0; i < curves.size(); ++i)
    {
        // An item already removed takes no others with it. With points at 0, 0.8 and 1.6 on a line
        // and a tolerance of 1, the second goes because of the first, while the third stays
        // because it is compared only with the first.
        if (gone[i])
            continue;
        for (size_t j = i + 1; j < curves.size(); ++j)
        {
            if (gone[j] || !EndsMatch(ends[i], ends[j], tolerance) ||
                !SamplesMatch(*curves[i], *curves[j], tolerance))
                continue;
            gone[j] = true;
            removed.emplace_back(curves[j]);
        }
    }

    std::vector<GeomObjectBase*> points;
    list->GetPoints(points);
    // The flags are reused for the points, so both their number and their values are reset.
    gone.assign(points.size(), false);
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (gone[i])
            continue;
        // The cast relies on GetPoints listing nothing but PointObject instances.
        const BasePoint3D<double> a = static_cast<PointObject*>(points[i])->GetPoint();
        for (size_t j = i + 1; j < points.size(); ++j)
        {
            if (gone[j] || !Closer(static_cast<PointObject*>(points[j])->GetPoint(), a, tolerance))
                continue;
            gone[j] = true;
            removed.emplace_back(points[j]);
        }
    }
}
