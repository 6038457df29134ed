#pragma once

// Ordering a loose selection of loft profiles (kernel curves) and tip points:
// profiles on parallel planes by their distance along the common normal,
// others by chaining the centres of their control points; up to two points
// then go to the ends, nearest first.

#include "runtime/Point.h"

#include <cstddef>
#include <vector>

class IwBSplineCurve;

// One item of the ordered list: a profile or a tip point, by its position in
// the caller's curve or point vector.
struct LoftItem
{
    bool isPoint = false;
    std::size_t index = 0;

    bool operator==(const LoftItem&) const = default;
};

// Distance of a tip point to the front and to the back of the ordered profiles.
class InsertPointEvaluator
{
public:
    virtual ~InsertPointEvaluator() = default;
    virtual double GetDistToFront(const BasePoint3D<double>& p) const = 0;
    virtual double GetDistToBack(const BasePoint3D<double>& p) const = 0;
};

// Distances to two planes a·x + b·y + c·z + d = 0, given as (a, b, c, d).
class InsertPointByPlaneDistance : public InsertPointEvaluator
{
public:
    InsertPointByPlaneDistance(const double (&front)[4], const double (&back)[4]);
    double GetDistToFront(const BasePoint3D<double>& p) const override;
    double GetDistToBack(const BasePoint3D<double>& p) const override;

private:
    double m_front[4];
    double m_back[4];
};

// Euclidean distances to two points.
class InsertPointByCentroid : public InsertPointEvaluator
{
public:
    InsertPointByCentroid(const BasePoint3D<double>& front, const BasePoint3D<double>& back);
    double GetDistToFront(const BasePoint3D<double>& p) const override;
    double GetDistToBack(const BasePoint3D<double>& p) const override;

private:
    BasePoint3D<double> m_front;
    BasePoint3D<double> m_back;
};

// Whether every curve is planar and all plane normals are parallel within 0.1
// degree (opposite normals count as parallel); when true and `normal` is not
// null, the first curve's normal is written there.
bool AreOnParallelPlanes(const std::vector<IwBSplineCurve*>& curves, BasePoint3D<double>* normal);

// Each ordering replaces `list` by the curves in order and then places up to two
// of the points at its ends; it answers the indices of the points it did not
// place, so that callers can keep or report them.

// False, leaving the list unchanged, when there are no curves or they are not on
// parallel planes; otherwise orders by the distance of each curve's start point
// along the first curve's normal (equal distances keep their input order).
bool SortPlanarCurves(const std::vector<IwBSplineCurve*>& curves, const std::vector<BasePoint3D<double>>& points,
                      std::vector<LoftItem>& list, std::vector<std::size_t>& unplaced);
// Orders by chaining the centres of the curves' control points; nothing happens
// when there are no curves.
void SortByCentroid(const std::vector<IwBSplineCurve*>& curves, const std::vector<BasePoint3D<double>>& points,
                    std::vector<LoftItem>& list, std::vector<std::size_t>& unplaced);
// SortPlanarCurves, else SortByCentroid.
void SortCurvesForLofting(const std::vector<IwBSplineCurve*>& curves, const std::vector<BasePoint3D<double>>& points,
                          std::vector<LoftItem>& list, std::vector<std::size_t>& unplaced);

// Puts the nearest point at the nearer end of a non-empty list (the front on a
// tie) and, when there is another point, the nearest remaining one at the other
// end. Appends the indices of the points not placed to `unplaced`.
void SortInsertPoints(const std::vector<BasePoint3D<double>>& points, std::vector<LoftItem>& list,
                      const InsertPointEvaluator& evaluator, std::vector<std::size_t>& unplaced);
