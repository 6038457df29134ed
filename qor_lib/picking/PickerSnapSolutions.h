#pragma once

// The solved snaps of one point picker: tangent and perpendicular points from the base point, lines
// tangent or perpendicular to two curves (which move the base point), intersections of pairs (also
// apparent ones in plan views), self-intersections and construction-plane intersections, the "On" and
// "Pt" companions of a chosen snap, and the construction lines that stand for straight-snap directions.
//
// Each calculation fills its cache for the objects it is given when they have no entry yet; the
// object-snap search calls them for the objects near the cursor and then runs FindClosestSnaps over the
// cached records (pair caches: kind 6, or 7 when one object is a straight-snap line; self: 8; plane: 9;
// tangents 16, perpendiculars 15, tan/tan 18, perp/perp 17).  Kernel solves are slow, so every result is
// kept, also an empty one, until the caches are emptied (ClearBasePointCaches: the four that depend on the
// base point; ClearObjectCaches: the other four; ClearCachedOsnapsForObject).  Each cache holds at most
// SnapCache's capacity, least recently used first out.  Intersection solves stop after 500 ms; a
// self- or apparent-intersection solve that does marks its segment, which is then never tried again.
//
// The picker owns one of these; main thread only.

#include "picking/SnapCache.h"
#include "picking/SnapSolutionRecords.h"
#include "picking/SnapSolutionHarvest.h"

#include <map>
#include <memory>
#include <tuple>
#include <vector>

class ConstructionLine;
class CurveSegment;
class PointPicker;
class View;
class Viewport;
struct StraightSnapInfo;

class PickerSnapSolutions
{
public:
    // The milliseconds an intersection solve may take.
    static constexpr uint64_t c_SolveTimeLimitMs = 500;

    explicit PickerSnapSolutions(PointPicker& picker) : m_Picker(picker) {}

    // A budget for the solves of one mouse move, as a tick count (QorGetTickCount; 0: none): each
    // intersection solve then stops at the earlier of its own limit and this deadline, and one stopped by
    // the deadline is left uncomputed, to be tried again on a later move.
    void SetMoveDeadline(uint64_t tickCount) { m_MoveDeadline = tickCount; }

    // Tangent and perpendicular snaps from the base point (nothing without one).
    void CalculateTanPoints(CurveSegment* segment);
    void CalculatePerpPoints(CurveSegment* segment);
    // The foot of the perpendicular from the base point on the infinite line.
    void CalculatePerpPoint(ConstructionLine* line);
    // Seeds and advances the tan/tan and perp/perp entries of the candidate with every object under the
    // base point, solving only from seeds within the snap radius of the mouse (each seed once).  The seeds
    // are the candidate's cached tangent and perpendicular points, so those are calculated first; an entry
    // made before them stays without seeds until the caches are emptied.  Only while the base point may
    // move: the picker has base-point bindings or is drawing a construction line.
    void CalculateTanTanPerpPerpPoints(const View& view, const BasePoint2D<double>& mouse,
                                       GeomObjectBase* candidate, bool tanTan, bool perpPerp);
    // Chooses among one entry's solutions (kind 18 or 17): only lines that start near the base point on
    // the screen count; the nearest one, when at least as near as best, replaces the snaps, sets best and
    // relocates the picker's base point to the line's start.
    void FindClosestTanTanPerpPerpSnaps(const View& view, const BasePoint2D<double>& mouse,
                                        GeomObjectBase* base, GeomObjectBase* candidate, ObjectSnap_Type kind,
                                        TanTanPerpPerpPoint* solutions, size_t count, double& best,
                                        std::vector<OsnapPoint>& snaps);

    // Meetings of two curve segments or construction lines (with ray, a is a straight-snap line met only
    // ahead of its start), plus their apparent meetings in a plan view.
    void CalculateIntersectionPoints(Viewport* viewport, GeomObjectBase* a, GeomObjectBase* b, bool ray);
    // Where the object crosses the viewport's construction plane.
    void CalculateCPlaneIntersectionPoints(Viewport* viewport, GeomObjectBase* object);
    // Where a segment crosses itself; the seam of a closed curve does not count.
    void CalculateSelfIntersectionPoints(CurveSegment* segment);

    // "On" (with an Origin or Cen snap) and "Pt" (with a Pt snap) companions for the curves under the
    // cursor that pass through the first snap's point.  The caller runs the on-surface companions first.
    void AddConstrainedOnSnap(Viewport* viewport, int x, int y, std::vector<OsnapPoint>& snaps);
    // Whether the search may try a snap that would change the snap plane: never in stickToSurfacesMode "min"
    // or "none" or where the plane cannot change; always without snaps; else when the snaps' point lies off
    // their on-surface snap plane, or, when they give none, when the base point's faces may give one.
    bool ShouldTrySpeculativeSnap(Viewport* viewport, const std::vector<OsnapPoint>& snaps) const;

    // Kernel intersection solutions of a and b as records: a point gives one, an overlap its two ends;
    // meetings at the shared end of two joined segments, at the base point on a straight-snap line, or in
    // the ignore list are left out.  Parameters on construction lines are the lines' own.
    void HarvestIntersectionSolutions(GeomObjectBase* a, const LineFittedCurve& curveA, GeomObjectBase* b,
                                      const LineFittedCurve& curveB,
                                      const std::vector<CurvePairSolution>& solutions,
                                      std::vector<DualCurveOsnapPoint>& out,
                                      const std::vector<DualCurveOsnapPoint>* ignore) const;
    // True for the base point itself, or a point at the base point's own place on the object, when one of
    // the pair is a straight-snap line.
    bool IsDegenerateStraightSnapIntersection(const GeomObjectBase* a, double parameterA,
                                              const GeomObjectBase* b, double parameterB,
                                              const BasePoint3D<double>& point) const;

    // The construction line standing for the first candidate's direction from the base point, made on first
    // use; null without candidates or base point.
    ConstructionLine* GetStraightSnapConstructionLine(const std::vector<StraightSnapInfo>& candidates);
    // With lines, the straight-snap lines the construction line stands for.
    bool IsStraightSnapConstructionLine(const GeomObjectBase* object,
                                        const std::vector<StraightSnapInfo>** lines = nullptr) const;
    // Forgets the straight-snap construction lines and every cached intersection of one of them.
    void ClearCachedStraightSnaps();
    // The straight-snap lines depend on the effective angle and on whether it was typed: a change of either
    // clears them.
    void UpdateStraightSnapAngleCache(double angle, bool typed);
    // Meetings of the nearest straight-snap line (a ray from the base point) with the construction plane and
    // with the candidates, cached; with best and snaps, the line's cached apparent meetings in this view
    // compete as kind 7 (those of an older view are dropped), and straightOut, when given, becomes lines
    // when one was taken.  Nothing when the line is farther from the mouse than the marker radius.
    void ProcessStraightSnapIntersection(Viewport* viewport, const BasePoint2D<double>& mouse,
                                         const std::vector<StraightSnapInfo>& lines,
                                         const std::vector<CRefPtr<GeomObjectBase>>& candidates,
                                         const BasePoint3D<double>* fixedPoint, const BaseLine3D<double>* onLine,
                                         double* best, std::vector<OsnapPoint>* snaps,
                                         std::vector<StraightSnapInfo>* straightOut);

    // Emptying the caches.
    void ClearBasePointCaches();
    void ClearObjectCaches();
    // Every entry that involves the object, from every cache but the self-intersections.
    void ClearCachedOsnapsForObject(const GeomObjectBase* object);

    // The caches, read by the object-snap search.
    SnapCache<CRefPtr<GeomObjectBase>, std::vector<CurveOsnapPoint>> tanPoints, perpPoints;
    SnapCache<ObjectPairKey, TanTanPerpPerpEntry> tanTanEntries, perpPerpEntries;
    // Parameters in key order; the key's lower address first.
    SnapCache<ObjectPairKey, std::vector<DualCurveOsnapPoint>> pairIntersections;
    // Parameters in call order.
    SnapCache<ViewDependentObjectPairKey, ViewDependentPointList> apparentIntersections;
    SnapCache<CRefPtr<GeomObjectBase>, std::vector<CurveOsnapPoint>> selfIntersections;
    SnapCache<ObjectPlanePairKey, std::vector<CurveOsnapPoint>> cplaneIntersections;

    // The key under which a pair's intersections are cached.
    static ObjectPairKey OrderedPair(GeomObjectBase* a, GeomObjectBase* b);

private:
    enum class SolveEnd
    {
        Finished,
        TimedOut,
        OutOfMoveBudget
    };
    // Runs the solve under the time limit and the move's deadline.
    template <typename Solve> SolveEnd RunBounded(Solve solve) const;

    void CalculateTanOrPerpPoints(CurveSegment* segment, bool tangent);
    void CalculateApparentIntersectionPoints(Viewport* viewport, GeomObjectBase* a, GeomObjectBase* b,
                                             bool ray, double tolerance);

    struct StraightSnapLine
    {
        CRefPtr<ConstructionLine> line;
        std::vector<StraightSnapInfo> candidates;
    };

    struct DirectionLess
    {
        bool operator()(const BasePoint3D<double>& x, const BasePoint3D<double>& y) const
        {
            return std::make_tuple(x.x, x.y, x.z) < std::make_tuple(y.x, y.y, y.z);
        }
    };

    PointPicker& m_Picker;
    uint64_t m_MoveDeadline = 0;
    std::map<BasePoint3D<double>, std::shared_ptr<StraightSnapLine>, DirectionLess>
        m_StraightLinesByDirection;
    std::map<const GeomObjectBase*, std::shared_ptr<StraightSnapLine>> m_StraightLinesByObject;
    // The angle (radians) and typed-angle flag the straight-snap lines were made for; unset after a clear.
    bool m_StraightSnapAngleCached = false;
    double m_StraightSnapAngleCache = 0;
    bool m_StraightSnapAngleFlagCache = false;
};

// Both points of the line moved along the view direction into the plane through the camera; false when
// they then coincide (a line seen end on).
bool ProjectConstructionLineToViewPlane(const Viewport* viewport, const BaseLine3D<double>& line,
                                        BaseLine3D<double>& out);
