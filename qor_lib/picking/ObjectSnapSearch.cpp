// The object-snap search of one point calculation: which snap kinds are gathered from which objects, in
// which order, and how their candidates compete.  Every calculator feeds one running list and one best
// squared pixel distance (SnapCandidateSearch::FindClosestSnaps), so the list always holds the snaps that
// tie for the nearest distance found so far; the radius decides at the end.

#include "picking/PointPicker.h"

#include "database/GeometryDatabase.h"
#include "database/VisibleObjectCaches.h"
#include "objects/BRep.h"
#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "objects/PointObject.h"
#include "picking/DrawingAids.h"
#include "picking/PointPickerData.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "picking/SnapRanking.h"
#include "picking/PickerSnapSolutions.h"
#include "render/FrameSettings.h"
#include "render/HitTestMap.h"
#include "render/ObjectSnapSwitches.h"
#include "render/ViewportHitTestMaps.h"
#include "runtime/InputState.h"
#include "runtime/StringUtils.h"
#include "runtime/Units.h"
#include "views/Viewport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using P2 = BasePoint2D<double>;
using P3 = BasePoint3D<double>;

constexpr KeyStateSource_t c_EventKeys = 0;
constexpr KeyStateSource_t c_LiveKeys = 1;
// Stands for "no candidate yet": any real pixel distance beats it, and it fails the radius test
// for as long as nothing has been found.
constexpr double c_Unset = std::numeric_limits<double>::max();
// At most this many objects under the mouse enter the tangent and intersection steps.
constexpr int c_MaxNearObjects = 4;
// Faces farther than this (pixels squared) from the mouse offer no "On srf".
constexpr double c_OnSrfMaxDistanceSq = 99;
// The cosine of one degree. Two unit directions count as parallel, whichever way they point, when
// the absolute value of their dot product is above it.
constexpr double c_ParallelCos = 0.9998476951563913;

// The kinds this search names when it hands records to FindClosestSnaps. Cen and quad have no
// entry because the curve and face calculators are told about them through flags instead.
enum : ObjectSnap_Type
{
    Snap_Origin = 1,
    Snap_OnAxis = 2,
    Snap_End = 3,
    Snap_Mid = 4,
    Snap_Pairs = 6,
    Snap_StraightSnapInt = 7,
    Snap_Self = 8,
    Snap_CPlaneInt = 9,
    Snap_Point = 11,
    Snap_On = 13,
    Snap_OnSrf = 14,
    Snap_Perp = 15,
    Snap_Tan = 16,
    Snap_PerpPerp = 17,
    Snap_TanTan = 18,
    Snap_Div = 19,
};

// The kinds one search gathers, after the user's switches and the picker's own settings are
// combined. GetEnabledKinds fills it from a positional list, so the order of the members must
// match that list; all are bool, and a swapped pair would still compile.
struct EnabledKinds
{
    bool origin = false, axis = false, end = false, mid = false, cen = false, intersection = false, quad = false,
         point = false, on = false, onSrf = false, perp = false, tan = false, perpPerp = false, tanTan = false;

    // The kinds that need the hit-test map to tell which objects are near the mouse. The others
    // walk the database's objects or use the construction plane's origin.
    bool AnyNearMouse() const { return tan || perp || intersection || tanTan || perpPerp || on || axis || onSrf; }
};

// Picks one of three sources. A picker that disables object snap keeps just its own "on" and "on
// srf" requests, plus mid if it allows it; otherwise the user's switches count, with the picker's
// requests added; with object snap off, the requests stand alone. Construction-line mode ignores
// the picker's disabling flags.
EnabledKinds GetEnabledKinds(const PointPicker& picker, const ObjectSnapSwitches& s, bool objectSnap)
{
    EnabledKinds k;
    const bool lineMode = picker.IsConstructionLineMode();
    if (!lineMode && picker.disableObjectSnap)
    {
        k.on = picker.enableOnObjectSnap;
        k.onSrf = picker.enableOnSrfObjectSnap;
        k.mid = objectSnap && picker.enableOnObjectSnap && picker.allowMidObjectSnap && s.mid;
    }
    else if (objectSnap)
    {
        // Filled by position, in the order in which EnabledKinds declares its members.
        k = {s.origin, s.axis, s.end,      s.mid,   s.cen, s.intersection, s.quad,
             s.point,  s.on,   s.onSrf,    s.perp,  s.tan, s.perpPerp,     s.tanTan};
        k.on = k.on || picker.enableOnObjectSnap;
        k.onSrf = k.onSrf || picker.enableOnSrfObjectSnap;
    }
    else
    {
        k.on = picker.enableOnObjectSnap;
        k.onSrf = picker.enableOnSrfObjectSnap;
    }
    // Comes last so that it overrides whatever the switches turned on above.
    if (!lineMode && picker.disableTanPerpObjectSnap)
        k.tan = k.perp = k.tanTan = k.perpPerp = false;
    return k;
}

// Projects the point on the segment and clamps to its ends. For a = (0, 0), b = (10, 0) and p =
// (13, 4), t is 1.3 clamped to 1, and the result is 9 + 16 = 25. A segment of zero length gives
// the distance to a.
double DistanceToSegmentSq(const P2& p, const P2& a, const P2& b)
{
    const P2 ab = b - a;
    const double lengthSq = ab.LengthSq();
    const double t = lengthSq > 0 ? std::clamp((p - a).Dot(ab) / lengthSq, 0.0, 1.0) : 0.0;
    return (p - (a + ab * t)).LengthSq();
}

// The hit list's curve-like objects: curve segments and construction lines.
bool IsCurveLike(const GeomObjectBase* object)
{
    return CastToCurveSegment(object) || CastToConstructionLine(object);
}

// Looks upward through the owners: a segment counts through its curve or that curve's B-rep, and a
// face or an edge curve through its B-rep. The "on" searches use it when they are limited to
// selected objects.
bool IsSelectedOrParentSelected(const GeomObjectBase* object)
{
    if (object->IsSelected())
        return true;
    if (const CurveSegment* segment = CastToCurveSegment(object))
    {
        const Curve* curve = segment->GetParentCurve();
        if (curve && (curve->IsSelected() || (curve->GetParentBRep() && curve->GetParentBRep()->IsSelected())))
            return true;
    }
    if (const Face* face = dynamic_cast<const Face*>(object))
        return face->GetParentBRep() && face->GetParentBRep()->IsSelected();
    if (const Curve* curve = CastToCurve(object))
        return curve->GetParentBRep() && curve->GetParentBRep()->IsSelected();
    return false;
}

// A highlighted edge counts like a selected one. GatherPointSnaps then treats the whole B-rep as
// one whose hidden lines are shown.
bool HasSelectedEdge(const BRep& brep)
{
    for (const CRefPtr<Curve>& edge : brep.GetEdgeCurves())
        if (edge->IsSelected() || edge->HasFlag(ObjectFlags::EdgeHighlight))
            return true;
    return false;
}

// The screen ray through the pixel as a point and a unit direction.
void ScreenRay(const View& view, int x, int y, P3& start, P3& direction)
{
    BaseLine3D<double> ray;
    view.CreateScreenRay(x, y, ray);
    start = ray.start;
    direction = ray.end - ray.start;
    const double length = direction.Length();
    // A ray of zero length keeps its zero direction rather than being divided by zero.
    if (length > 0)
        direction = direction * (1 / length);
}

} // namespace

namespace
{

// The state of one search and the steps that feed it.
class ObjectSnapSearch
{
public:
    // The view, the lines and the picker's solutions are held by reference, so a search must not
    // outlive the call that makes it. The switches are copied and stay the same through all its
    // steps.
    ObjectSnapSearch(PointPicker& picker, Viewport* viewport, int x, int y, const std::vector<StraightSnapInfo>& lines,
                     PointPicker::IntersectionCandidates* intersectionCandidates,
                     const BasePoint3D<double>* fixedPoint, const BaseLine3D<double>* onLine)
        : m_Picker(picker), m_Viewport(viewport), m_View(viewport->GetView()), m_X(x), m_Y(y),
          m_Mouse{double(x), double(y)}, m_Lines(lines), m_IntersectionCandidates(intersectionCandidates),
          m_Fixed(fixedPoint), m_OnLine(onLine), m_Switches(GetObjectSnapSwitches()),
          m_Solutions(picker.GetSnapSolutions())
    {
        // Distances are compared squared, in pixels: a radius of 12 becomes 144.
        m_RadiusSq = double(m_Switches.radius) * m_Switches.radius;
    }

    bool Run(bool straightActive, BasePoint3D<double>& point);

private:
    // Sends one batch of records into the running best and list, under the search's fixed point
    // and line. The objects a and b are given for pair records; single-object records name their
    // own object and pass null here. An empty batch is skipped.
    template <typename Record>
    void Compete(GeomObjectBase* a, GeomObjectBase* b, ObjectSnap_Type type, const std::vector<Record>& records)
    {
        if (!records.empty())
            m_Picker.FindClosestSnaps(m_View, m_Mouse, a, b, type, records.data(), records.size(), m_Best, m_Snaps,
                                      m_Fixed, m_OnLine, nullptr, false, nullptr);
    }

    void GatherPointSnaps();
    void GatherConstructionLineSnaps();
    void GatherPointObjectSnaps();
    bool BuildHitTestMap();
    void UpdateAxisLine();
    void GatherTangentsAndPerpendiculars();
    void GatherIntersections(bool straightActive);
    void ProcessStraightSnapIntersection(bool straightActive, const std::vector<GeomObjectBase*>& candidates);
    // The pair-intersection cache: kind 6, or kind 7 for a straight-snap line while its kind is on.
    void CompetePairIntersections();
    void UpdateDistanceCircle();
    void GatherApparentIntersections(const std::vector<GeomObjectBase*>& involved);
    void RunOnSearch(bool blocked);
    void OnSnapsOfObject(GeomObjectBase* object, double& best, std::vector<OsnapPoint>& snaps);
    void GridAlongStraightOn(std::vector<OsnapPoint>& snaps);
    void RunOnSrfSearch(bool blocked);
    // On or on-surface results replace the list, unless it holds snaps and the results are no speculative
    // snap worth taking.
    void TakeOnResults(std::vector<OsnapPoint>& found, double best);
    // Grid snap within a planar face that lies in a plane of the snap plane's axes.
    void GridOnPlanarFace(const Face& face, OsnapPoint& snap);
    void RankAndConstrain();
    void AddConstrainedOnSnap(std::vector<OsnapPoint>& snaps)
    {
        m_Solutions.AddConstrainedOnSnap(m_Viewport, m_X, m_Y, snaps);
    }
    bool ShouldTrySpeculativeSnap() { return m_Solutions.ShouldTrySpeculativeSnap(m_Viewport, m_Snaps); }
    // The tan/tan and perp/perp lines of every cached pair compete; taking one moves the base point.
    void FindClosestTanTanPerpPerpSnaps()
    {
        const auto compete = [&](ObjectSnap_Type kind, const ObjectPairKey& key, TanTanPerpPerpEntry& entry)
        {
            m_Solutions.FindClosestTanTanPerpPerpSnaps(m_View, m_Mouse, key.object.Get(), key.otherObject.Get(), kind,
                                                       entry.solutions.data(), entry.solutions.size(), m_Best,
                                                       m_Snaps);
        };
        // Goes through the whole cache, so pairs worked out for earlier mouse positions compete as
        // well.
        if (m_Kinds.tanTan)
            m_Solutions.tanTanEntries.ForEach([&](const ObjectPairKey& key, TanTanPerpPerpEntry& entry)
                                              { compete(Snap_TanTan, key, entry); });
        if (m_Kinds.perpPerp)
            m_Solutions.perpPerpEntries.ForEach([&](const ObjectPairKey& key, TanTanPerpPerpEntry& entry)
                                                { compete(Snap_PerpPerp, key, entry); });
    }
    // Drops the snaps when the best is beyond the radius.
    void ApplyRadius()
    {
        // Clearing the list matters to the steps that follow, since the "on" searches hold back
        // when it is not empty. With a radius of 12, an end point 40 pixels away (1600 > 144)
        // would otherwise stand in the way of a curve right under the mouse.
        if (m_Best > m_RadiusSq)
        {
            m_Snaps.clear();
            m_Best = c_Unset;
        }
    }

    PointPicker& m_Picker;
    Viewport* m_Viewport;
    const View& m_View;
    int m_X, m_Y;
    P2 m_Mouse;
    const std::vector<StraightSnapInfo>& m_Lines;
    // Filled by ProcessStraightSnapIntersection when the caller wants the candidates; may be null.
    PointPicker::IntersectionCandidates* m_IntersectionCandidates;
    // The straight-snap lines of the kind 7 snap taken last.
    std::vector<StraightSnapInfo> m_StraightResult;
    // Optional constraints on the snap, null when there are none. Either one rules out tan/tan and
    // perp/perp and blocks the "on" searches the picker did not ask for.
    const BasePoint3D<double>* m_Fixed;
    const BaseLine3D<double>* m_OnLine;
    ObjectSnapSwitches m_Switches;
    PickerSnapSolutions& m_Solutions;
    EnabledKinds m_Kinds;
    double m_RadiusSq = 0;
    // Belongs to the list below: whatever replaces or clears one must set the other too.
    double m_Best = c_Unset;
    std::vector<OsnapPoint> m_Snaps;
    std::vector<HitTestObjectEntry> m_Hits;
    // RankAndConstrain can run up to three times in a search; this lets it add the constrained
    // snap to the running list just once.
    bool m_ConstrainedAdded = false;
};

// Runs the steps from exact points to looser ones: points from the database, then tangents,
// perpendiculars and intersections near the mouse, then "on", then "on srf". The last two start
// from what the earlier steps left in the list. On success the front snap gives the point and the
// whole list goes to the picker; on failure the point is not written.
bool ObjectSnapSearch::Run(bool straightActive, BasePoint3D<double>& point)
{
    m_Picker.osnaps.clear();
    // Holding Alt switches the user's object snaps off, but the picker's own "on" and "on srf"
    // requests survive it.
    const bool objectSnap = m_Switches.objectSnap && !IsAltDown(c_EventKeys);
    if (!objectSnap && !m_Picker.enableOnObjectSnap && !m_Picker.enableOnSrfObjectSnap)
        return false;
    m_Kinds = GetEnabledKinds(m_Picker, m_Switches, objectSnap);

    if (m_Kinds.origin)
        Compete(nullptr, nullptr, Snap_Origin,
                std::vector<CurveOsnapPoint>{{m_Viewport->GetCPlane().origin, c_UnsetOsnapParameter, nullptr}});
    if (m_Kinds.end || m_Kinds.mid || m_Kinds.cen || m_Kinds.quad)
        GatherPointSnaps();
    if (m_Kinds.end || m_Kinds.mid)
        GatherConstructionLineSnaps();
    if (m_Kinds.point)
        GatherPointObjectSnaps();

    // The map is not asked for unless a kind needs it. If it can't be made, these steps are
    // skipped and the point snaps gathered above still stand.
    if (m_Kinds.AnyNearMouse() && BuildHitTestMap())
    {
        // With the axis kind off, the axis line is dropped, because the perpendicular and
        // intersection steps would otherwise go on using it.
        if (m_Kinds.axis)
            UpdateAxisLine();
        else
            m_Picker.axisConstructionLine.Reset();
        // The larger radius brings in objects whose markers may show; their snaps are still judged
        // by the snap radius alone.
        const unsigned radius = unsigned(std::max(m_Switches.radius, m_Switches.markerDisplayRadius));
        GetViewportHitTestMap(*m_Viewport).FindObjects(m_X, m_Y, radius, m_Hits);

        GatherTangentsAndPerpendiculars();
        if (m_Kinds.intersection)
            GatherIntersections(straightActive);
        if (!m_Fixed && !m_OnLine && (m_Kinds.tanTan || m_Kinds.perpPerp))
            FindClosestTanTanPerpPerpSnaps();
        ApplyRadius();

        // Reasons to hold back the loose "on" snaps, which could break the constraint in force.
        // The picker's own requests can pass this, and so can a face restriction in
        // RunOnSrfSearch.
        const bool blocked = m_Fixed || m_OnLine || m_Picker.restriction == 3 ||
                             m_Picker.projectToActiveConstructionLine ||
                             (straightActive && !m_Picker.IsChangeableSnapPlaneMode(m_Viewport));
        if (m_Kinds.on || m_Kinds.axis)
            RunOnSearch(blocked);
        ApplyRadius();
        if (m_Kinds.onSrf)
            RunOnSrfSearch(blocked);
    }

    // Tests the radius again because ApplyRadius does not run when the steps near the mouse were
    // skipped.
    if (m_Snaps.empty() || m_Best > m_RadiusSq)
        return false;
    RankAndConstrain();
    // May take snaps away, hence the second test for an empty list.
    m_Picker.SuppressPlanarModeProjectiveSnaps(m_Viewport, m_Snaps, m_Best);
    if (m_Snaps.empty())
        return false;
    // Stale lines are dropped first. The lines kept from the pair step are handed over just when a
    // kind 7 snap is still in the final list, as a later step may have replaced it.
    m_Picker.straightSnaps.clear();
    if (std::any_of(m_Snaps.begin(), m_Snaps.end(),
                    [](const OsnapPoint& snap) { return snap.kind == Snap_StraightSnapInt; }))
        m_Picker.straightSnaps = m_StraightResult;
    // Must be read before the list is moved into the picker on the next line.
    point = m_Snaps.front().point;
    m_Picker.osnaps = std::move(m_Snaps);
    return true;
}

void ObjectSnapSearch::RankAndConstrain()
{
    ProcessClosestSnaps(m_Viewport, m_Snaps);
    if (!m_ConstrainedAdded)
    {
        AddConstrainedOnSnap(m_Snaps);
        m_ConstrainedAdded = true;
    }
}

// Reuses the viewport's snapping map while it is valid and creates it otherwise. False means there
// is no map to read from.
bool ObjectSnapSearch::BuildHitTestMap()
{
    HitTestMap& map = GetViewportHitTestMap(*m_Viewport);
    return map.IsValid(m_Viewport, HitTestUse_Snapping) || map.Create(m_Viewport, HitTestUse_Snapping);
}

void ObjectSnapSearch::GatherPointSnaps()
{
    const GeometryDatabase* database = GetGeometryDatabase();
    if (!database)
        return;
    // Snap points hidden behind surfaces are read from the hit-test map's visibility bytes.  With hidden
    // lines shown for selected objects only, the bytes apply to the B-reps that show none; the others read
    // a mask of ones that only keeps the running position in step.
    const FrameSettings& view = GetFrameSettings();
    const bool maskAll = !view.showHiddenLines;
    const bool maskSomeBReps = view.showHiddenLines && view.hiddenLinesSelectedOnly;
    const std::vector<uint8_t>* mask = nullptr;
    std::vector<uint8_t> ones;
    // If the map can't be made or holds no visibility bytes, the mask stays null and the points
    // are taken without a visibility test.
    if ((maskAll || maskSomeBReps) && BuildHitTestMap() &&
        !GetViewportHitTestMap(*m_Viewport).GetOsnapVisible().empty())
    {
        mask = &GetViewportHitTestMap(*m_Viewport).GetOsnapVisible();
        ones.assign(mask->size(), 1);
    }
    // Used for objects whose hidden points may be snapped to. It has as many bytes as the real
    // mask, so the same position works in both.
    const std::vector<uint8_t>* unmasked = mask ? &ones : nullptr;
    // Index into the mask, carried through all the calls below. Curves come first, then each
    // B-rep's edges and faces; changing this order would match points with other points'
    // visibility bytes.
    size_t position = 0;
    const EnabledKinds& k = m_Kinds;
    for (GeomObjectBase* object : database->GetCurves())
        m_Picker.CalculateCurvePointOsnaps(static_cast<const Curve*>(object), k.end, k.mid, k.cen, k.quad, m_Viewport,
                                           m_Mouse, m_Best, m_Snaps, m_Fixed, m_OnLine, position,
                                           maskAll ? mask : unmasked);
    for (GeomObjectBase* object : database->GetBReps())
    {
        auto* brep = static_cast<BRep*>(object);
        if (!OffersSnaps(*brep))
            continue;
        // With hidden lines shown for selected objects only, an unselected B-rep without a
        // selected edge reads the real mask and a selected one reads the ones. When there is no
        // mask both pointers are null and the choice changes nothing.
        const bool masked = maskAll || (!brep->IsSelected() && !HasSelectedEdge(*brep));
        const std::vector<uint8_t>* brepMask = masked ? mask : unmasked;
        for (const CRefPtr<Curve>& edge : brep->GetEdgeCurves())
            m_Picker.CalculateCurvePointOsnaps(edge.Get(), k.end, k.mid, k.cen, k.quad, m_Viewport, m_Mouse, m_Best,
                                               m_Snaps, m_Fixed, m_OnLine, position, brepMask);
        for (const CRefPtr<Face>& face : brep->GetFaces())
        {
            // A face's snap points are made on first need and kept by the face, so later searches
            // find them ready.
            if (OffersSnaps(*face) && face->GetOsnapPoints().empty())
                face->CreateOsnapPoints();
            m_Picker.CalculateFacePointOsnaps(face.Get(), k.cen, m_Viewport, m_Mouse, m_Best, m_Snaps, m_Fixed,
                                              m_OnLine, position, brepMask);
        }
    }
    // The map lays out no annotation points: annotations are not masked.
    for (const VisibleObjectCache* cache : {&GetStaticVisibleCache(), &GetDynamicVisibleCache()})
        for (GeomObjectBase* annotation : cache->annotations)
            m_Picker.CalculateAnnotationPointOsnaps(annotation, k.end, m_Viewport, m_Mouse, m_Best, m_Snaps, m_Fixed,
                                                    m_OnLine, position, nullptr);
}

void ObjectSnapSearch::GatherConstructionLineSnaps()
{
    const GeometryDatabase* database = GetGeometryDatabase();
    if (!database)
        return;
    for (GeomObjectBase* object : database->GetConstructionLines())
    {
        ConstructionLine* line = CastToConstructionLine(object);
        if (!line || !OffersSnaps(*line))
            continue;
        const P3 s = line->GetLine().start, e = line->GetLine().end;
        // Besides its two ends, the line offers the points one length beyond each. A line from 0
        // to 10 gives 0, 10, -10 and 20, at parameters 0, 1, -1 and 2.
        if (m_Kinds.end)
            Compete(nullptr, nullptr, Snap_End,
                    std::vector<CurveOsnapPoint>{
                        {s, 0, line}, {e, 1, line}, {s - (e - s), -1, line}, {e + (e - s), 2, line}});
        if (m_Kinds.mid)
            Compete(nullptr, nullptr, Snap_Mid, std::vector<CurveOsnapPoint>{{(s + e) * 0.5, 0.5, line}});
        // The point of the line nearest the mouse is moved to the nearest division. With 4
        // divisions the step is 0.25, so t = 0.6 becomes 0.5, the middle of the line. The lower
        // bound keeps 1 / divisions finite.
        const double divisions = line->GetDivisionSnap();
        P3 closest;
        double t = 0;
        if (line->HasDivisionSnap() && divisions >= 1e-12 &&
            m_Viewport->CalculateScreenRayLineClosestPoint(m_X, m_Y, line->GetLine(), closest, &t))
        {
            t = SnapValue(t, 1 / divisions);
            Compete(nullptr, nullptr, Snap_Div, std::vector<CurveOsnapPoint>{{s + (e - s) * t, t, line}});
        }
    }
}

void ObjectSnapSearch::GatherPointObjectSnaps()
{
    const GeometryDatabase* database = GetGeometryDatabase();
    if (!database)
        return;
    // Point objects, shown edit points and points picked so far compete as one batch. Picked
    // points belong to no object, so their records name none.
    std::vector<CurveOsnapPoint> records;
    for (GeomObjectBase* object : database->GetPointObjects())
        if (const PointObject* point = CastToPointObject(object); point && OffersSnaps(*point))
            records.push_back({point->GetPoint(), c_UnsetOsnapParameter, object});
    for (const CRefPtr<GeomObjectBase>& object : database->GetObjects())
        if (object->IsShowingPoints() && OffersSnaps(*object))
            for (const EditPoint& edit : object->GetEditPoints())
                records.push_back({edit.point, c_UnsetOsnapParameter, object});
    if (m_Switches.snapToPickedPoints)
        for (const P3& picked : GetPointPickerData().points)
            records.push_back({picked, c_UnsetOsnapParameter, nullptr});
    Compete(nullptr, nullptr, Snap_Point, records);
}

void ObjectSnapSearch::UpdateAxisLine()
{
    const BaseParamPlane<double>& plane = m_Viewport->GetCPlane();
    CRefPtr<ConstructionLine>& axis = m_Picker.axisConstructionLine;
    const double radius = m_Switches.radius;
    P2 origin;
    // In a perspective view a point behind the eye has no useful screen position, so the test
    // against the origin counts just when the origin is in front.
    const bool inFront = !m_View.Perspective || m_View.EyePlanes[0].Value(plane.origin) > 0;
    m_View.ProjectPointToScreen(plane.origin, origin);
    // Within one and a half radii of the origin (2.25 is 1.5 squared) the axis already chosen
    // stays. Both axes are about equally near there, and the choice would jump between them with
    // small mouse moves.
    if (inFront && axis && (origin - m_Mouse).LengthSq() <= 2.25 * radius * radius)
        return;
    const BaseLine3D<double> lines[2] = {{plane.origin, plane.origin + plane.xaxis * 1000},
                                         {plane.origin, plane.origin + plane.yaxis * 1000}};
    double distances[2];
    for (int i = 0; i < 2; ++i)
    {
        P2 a, b;
        m_View.ProjectPointToScreen(lines[i].start, a);
        m_View.ProjectPointToScreen(lines[i].end, b);
        distances[i] = DistanceToSegmentSq(m_Mouse, a, b);
    }
    // A tie goes to the y axis, since the comparison is strict.
    const int nearer = distances[0] < distances[1] ? 0 : 1;
    if (distances[nearer] > radius * radius)
    {
        axis.Reset();
        return;
    }
    const BaseLine3D<double>& line = lines[nearer];
    // The same line object is used again for the same axis, because the snap solutions are cached
    // by object; a new object each time would miss those entries.
    for (const CRefPtr<ConstructionLine>& cached : m_Picker.axisLineCache)
        if (cached->GetLine().start == line.start && cached->GetLine().end == line.end)
        {
            axis = cached;
            return;
        }
    axis = CreateConstructionLine(line, true);
    m_Picker.axisLineCache.push_back(axis);
}

// Works out the points for the first four curve-like hits, then lets every cached entry compete,
// including those of objects the mouse has since left.
void ObjectSnapSearch::GatherTangentsAndPerpendiculars()
{
    const bool tan = m_Kinds.tan || m_Kinds.tanTan, perp = m_Kinds.perp || m_Kinds.perpPerp;
    int seen = 0;
    for (const HitTestObjectEntry& hit : m_Hits)
    {
        if (seen == c_MaxNearObjects)
            break;
        if (CurveSegment* segment = CastToCurveSegment(hit.object))
        {
            if (tan)
                m_Solutions.CalculateTanPoints(segment);
            if (perp)
                m_Solutions.CalculatePerpPoints(segment);
        }
        else if (ConstructionLine* line = CastToConstructionLine(hit.object))
        {
            if (perp)
                m_Solutions.CalculatePerpPoint(line);
        }
        else
        {
            // Faces and other hits are passed over without using up one of the four places.
            continue;
        }
        // Pair solutions cost more, so they are limited to the first two curve-like hits.
        if (seen < 2 && (m_Kinds.tanTan || m_Kinds.perpPerp))
            m_Solutions.CalculateTanTanPerpPerpPoints(m_View, m_Mouse, hit.object, m_Kinds.tanTan, m_Kinds.perpPerp);
        ++seen;
    }
    // The axis line is not in the hit list, so its perpendicular is added separately.
    if (m_Kinds.perp && m_Picker.axisConstructionLine)
        m_Solutions.CalculatePerpPoint(m_Picker.axisConstructionLine.Get());

    if (m_Kinds.tan)
        m_Solutions.tanPoints.ForEach([&](const CRefPtr<GeomObjectBase>&, std::vector<CurveOsnapPoint>& points)
                                      { Compete(nullptr, nullptr, Snap_Tan, points); });
    if (m_Kinds.perp)
        m_Solutions.perpPoints.ForEach([&](const CRefPtr<GeomObjectBase>&, std::vector<CurveOsnapPoint>& points)
                                       { Compete(nullptr, nullptr, Snap_Perp, points); });
}

// Keeps the circle of the distance constraint in step with its radius; a constraint that is off
// counts as radius 0. An unchanged radius returns early and keeps the circle together with the
// intersections cached for it.
void ObjectSnapSearch::UpdateDistanceCircle()
{
    const double radius = m_Picker.distanceConstraintOn ? m_Picker.distanceConstraint : 0;
    if (radius == m_Picker.distanceCircleRadiusCache)
        return;
    // Goes first, since those cached snaps were found on the circle that is about to be dropped.
    m_Picker.ClearCachedDistanceConstraintOsnaps();
    m_Picker.distanceCircle.Reset();
    BasePoint3D<double> base;
    if (radius > 1e-12 && m_Picker.GetBasePoint(&base, nullptr))
    {
        // The circle lies parallel to the snap plane and is centred on the base point.
        BaseParamPlane<double> plane = m_Picker.GetSnapPlane(m_Viewport, false);
        plane.origin = base;
        m_Picker.distanceCircle = CreateCircleCurve(plane, radius, nullptr);
    }
    m_Picker.distanceCircleRadiusCache = radius;
}

// First fills the solution caches for the objects near the mouse, the axis and the temporary
// circles, then lets the cached intersections compete: pairs, self-intersections, those with the
// construction plane, and last the apparent ones.
void ObjectSnapSearch::GatherIntersections(bool straightActive)
{
    std::vector<GeomObjectBase*> candidates;
    for (const HitTestObjectEntry& hit : m_Hits)
        if (IsCurveLike(hit.object) && candidates.size() < size_t(c_MaxNearObjects))
            candidates.push_back(hit.object);
    GeomObjectBase* axis = m_Picker.axisConstructionLine.Get();
    if (axis)
        candidates.push_back(axis);

    // Each pair is taken once. Four hits and the axis make five candidates and ten pairs.
    for (size_t i = 0; i < candidates.size(); ++i)
        for (size_t j = i + 1; j < candidates.size(); ++j)
            m_Solutions.CalculateIntersectionPoints(m_Viewport, candidates[i], candidates[j], false);
    // The axis is left out because it lies in the construction plane and has no single point of
    // intersection with it.
    for (GeomObjectBase* candidate : candidates)
        if (candidate != axis)
            m_Solutions.CalculateCPlaneIntersectionPoints(m_Viewport, candidate);

    UpdateDistanceCircle();
    std::vector<GeomObjectBase*> circles;
    for (const CRefPtr<Curve>& circle : {m_Picker.distanceCircle, m_Picker.radialIntersectionCircle})
        if (circle && circle->GetSegmentCount() > 0)
            circles.push_back(circle->GetSegment(0));
    for (GeomObjectBase* circle : circles)
        for (GeomObjectBase* candidate : candidates)
            m_Solutions.CalculateIntersectionPoints(m_Viewport, circle, candidate, false);

    ProcessStraightSnapIntersection(straightActive, candidates);

    for (GeomObjectBase* candidate : candidates)
        if (CurveSegment* segment = CastToCurveSegment(candidate))
            m_Solutions.CalculateSelfIntersectionPoints(segment);

    CompetePairIntersections();
    m_Solutions.selfIntersections.ForEach([&](const CRefPtr<GeomObjectBase>&, std::vector<CurveOsnapPoint>& points)
                                          { Compete(nullptr, nullptr, Snap_Self, points); });
    const BaseParamPlane<double>& cplane = m_Viewport->GetCPlane();
    m_Solutions.cplaneIntersections.ForEach(
        [&](const ObjectPlanePairKey& key, std::vector<CurveOsnapPoint>& points)
        {
            // The cache can hold entries for other planes; those of the current construction plane
            // are the ones that compete.
            if (key.HasPlaneOf(cplane))
                Compete(nullptr, nullptr, Snap_CPlaneInt, points);
        });

    std::vector<GeomObjectBase*> involved = circles;
    involved.insert(involved.end(), candidates.begin(), candidates.end());
    if (m_Switches.useApparentIntersections && involved.size() >= 2)
        GatherApparentIntersections(involved);

    // The temporary circles are no objects of the document: their snaps name none.
    for (OsnapPoint& snap : m_Snaps)
        for (GeomObjectBase* circle : circles)
        {
            if (snap.object.Get() == circle)
                snap.object.Reset();
            if (snap.otherObject.Get() == circle)
                snap.otherObject.Reset();
        }
}

void ObjectSnapSearch::ProcessStraightSnapIntersection(bool straightActive,
                                                       const std::vector<GeomObjectBase*>& candidates)
{
    // An angle constraint takes the place of the straight-snap angle and is used as it is, while
    // the setting is converted from degrees: 45 becomes about 0.785.
    const double angle = m_Picker.angleConstraintOn ? m_Picker.angleConstraint
                                                    : GetDrawingAids().straightSnapAngle * M_PI / 180;
    m_Solutions.UpdateStraightSnapAngleCache(angle, m_Picker.angleConstraintOn);
    const PointPicker::IntersectionCandidates held(candidates.begin(), candidates.end());
    // Handed out ahead of the test below, so the caller gets the candidates even when the
    // intersection step does not run.
    if (m_IntersectionCandidates)
        *m_IntersectionCandidates = held;
    // Runs while Shift is held during a straight snap, or whenever the picker's snap plane mode is
    // not a changeable one.
    if ((straightActive && IsShiftDown(c_LiveKeys)) || !m_Picker.IsChangeableSnapPlaneMode(m_Viewport))
        m_Solutions.ProcessStraightSnapIntersection(m_Viewport, m_Mouse, m_Lines, held, m_Fixed, m_OnLine, &m_Best,
                                                    &m_Snaps, &m_StraightResult);
}

// Sorts the cached pairs into ordinary intersections and those with a straight-snap line, looking
// for the line on either side of the pair. Construction-line mode ignores the picker's flags that
// disable straight snaps.
void ObjectSnapSearch::CompetePairIntersections()
{
    const DrawingAids aids = GetDrawingAids();
    const bool lineMode = m_Picker.IsConstructionLineMode();
    const bool straightOn = aids.straightSnap && (lineMode || !m_Picker.disableStraightSnap);
    const bool verticalOn = aids.straightSnapVertical && (lineMode || !m_Picker.disableVerticalStraightSnap);
    m_Solutions.pairIntersections.ForEach(
        [&](const ObjectPairKey& key, std::vector<DualCurveOsnapPoint>& points)
        {
            const std::vector<StraightSnapInfo>* lines = nullptr;
            if (!m_Solutions.IsStraightSnapConstructionLine(key.object.Get(), &lines))
                m_Solutions.IsStraightSnapConstructionLine(key.otherObject.Get(), &lines);
            if (!lines)
                return Compete(key.object.Get(), key.otherObject.Get(), Snap_Pairs, points);
            // The cached points stay but do not compete while straight snap is off, or while the
            // vertical one is off for a line of kind 2.
            if (!straightOn || points.empty() || (!lines->empty() && lines->front().kind == 2 && !verticalOn))
                return;
            // Called directly rather than through Compete because the result is needed: when one
            // of these points is taken, its lines are remembered for Run to hand over.
            if (m_Picker.FindClosestSnaps(m_View, m_Mouse, key.object.Get(), key.otherObject.Get(),
                                          Snap_StraightSnapInt, points.data(), points.size(), m_Best, m_Snaps, m_Fixed,
                                          m_OnLine, nullptr, false, nullptr))
                m_StraightResult = *lines;
        });
}

// Looks up apparent intersections already in the cache and computes none. They depend on the view,
// so points from another view revision are cleared instead of used.
void ObjectSnapSearch::GatherApparentIntersections(const std::vector<GeomObjectBase*>& involved)
{
    for (size_t i = 0; i < involved.size(); ++i)
        for (size_t j = i + 1; j < involved.size(); ++j)
        {
            ViewDependentPointList* entry =
                m_Solutions.apparentIntersections.Find({m_Viewport, involved[i], involved[j]});
            if (!entry)
                continue;
            if (entry->viewRevision == m_View.Revision)
                Compete(involved[i], involved[j], Snap_Pairs, entry->points);
            else
                entry->points.clear();
        }
}

// Lets the point of the object nearest the screen ray compete in the caller's own best and list,
// leaving the search's alone. The fixed point and line are not passed on. An object that is
// neither a curve, a segment nor a construction line adds nothing.
void ObjectSnapSearch::OnSnapsOfObject(GeomObjectBase* object, double& best, std::vector<OsnapPoint>& snaps)
{
    const auto compete = [&](ObjectSnap_Type type, const CurveOsnapPoint& record)
    { m_Picker.FindClosestSnaps(m_View, m_Mouse, nullptr, nullptr, type, &record, 1, best, snaps, nullptr, nullptr,
                                nullptr, false, nullptr); };
    if (ConstructionLine* line = CastToConstructionLine(object))
    {
        P3 point;
        double t = 0;
        if (m_Viewport->CalculateScreenRayLineClosestPoint(m_X, m_Y, line->GetLine(), point, &t))
            compete(line == m_Picker.axisConstructionLine.Get() ? Snap_OnAxis : Snap_On, {point, t, line});
        return;
    }
    // A restriction object may be a whole curve, in which case all its segments compete and the
    // nearest wins.
    std::vector<CurveSegment*> segments;
    if (CurveSegment* segment = CastToCurveSegment(object))
        segments.push_back(segment);
    else if (Curve* curve = CastToCurve(object))
        for (size_t i = 0; i < curve->GetSegmentCount(); ++i)
            segments.push_back(curve->GetSegment(i));
    P3 rayStart, rayDirection;
    ScreenRay(m_View, m_X, m_Y, rayStart, rayDirection);
    for (CurveSegment* segment : segments)
    {
        double t = 0;
        P3 point;
        if (segment->GetCurve() && FindClosestPointToScreenRay(segment->GetCurve(), rayStart, rayDirection, t, point))
            compete(Snap_On, {point, t, segment});
    }
}

// Rounds a single "on" snap on a straight object to the grid step. The line must run along an axis
// of the snap plane, within one degree; on a slanted line the steps would not match the grid.
void ObjectSnapSearch::GridAlongStraightOn(std::vector<OsnapPoint>& snaps)
{
    if (snaps.size() != 1 || !PointPicker::IsGridSnapActive() || snaps.front().screenDistanceSq > m_RadiusSq)
        return;
    OsnapPoint& snap = snaps.front();
    BaseLine3D<double> line;
    auto* object = dynamic_cast<GeomObjectBase*>(snap.object.Get());
    const ConstructionLine* constructionLine = CastToConstructionLine(object);
    const CurveSegment* segment = CastToCurveSegment(object);
    if (constructionLine)
        line = constructionLine->GetLine();
    else if (!segment || !segment->IsLine(line))
        return;
    P3 direction = line.end - line.start;
    const double length = direction.Length();
    if (length <= 1e-12)
        return;
    direction = direction * (1 / length);
    const BaseParamPlane<double> plane = m_Picker.GetSnapPlane(m_Viewport, false);
    bool parallel = false;
    for (const P3& axis : {plane.xaxis, plane.yaxis, plane.zaxis})
        parallel = parallel || std::abs(direction.Dot(axis)) > c_ParallelCos;
    if (!parallel)
        return;
    const double step = PointPicker::GetGridSnapSize();
    const double along = SnapValue((snap.point - line.start).Dot(direction), step);
    const P3 moved = line.start + direction * along;
    if (constructionLine)
    {
        snap.point = moved;
        snap.parameter = along / length;
        return;
    }
    // Rounding can carry the point past the end of the segment, say to 15 on one that is 14 long.
    // The nearest point of the segment is then too far away, and the snap stays where it was.
    const double t = segment->GetClosestPoint(moved);
    if ((segment->EvaluatePoint(t) - moved).Length() <= GetTolerance() / 10)
    {
        snap.point = moved;
        snap.parameter = t;
    }
}

// Looks for a point on a curve when nothing better was found, or when the ranked snaps leave room
// for a speculative one. While blocked, it goes on just if the list is empty and the picker itself
// asked for "on" snaps.
void ObjectSnapSearch::RunOnSearch(bool blocked)
{
    bool tryOn = m_Snaps.empty();
    if (m_Kinds.on && !m_Snaps.empty() && !blocked)
    {
        RankAndConstrain();
        tryOn = ShouldTrySpeculativeSnap();
    }
    if (!tryOn || (blocked && !m_Picker.enableOnObjectSnap))
        return;

    // Slightly tighter than the search radius: a radius of 10 accepts "on" snaps up to 8 pixels
    // away, 64 squared.
    const double limit = 0.8 * m_Switches.radius;
    double best = limit * limit;
    std::vector<OsnapPoint> found;
    // Under this restriction nothing but the restriction object is asked; neither the hit list nor
    // the axis is tried.
    if (m_Picker.restriction == 4)
    {
        if (m_Kinds.on && m_Picker.restrictionObject)
            OnSnapsOfObject(m_Picker.restrictionObject.Get(), best, found);
    }
    else
    {
        if (m_Kinds.on)
            for (const HitTestObjectEntry& hit : m_Hits)
            {
                if (m_Switches.onSnapOnlyToSelected && !IsSelectedOrParentSelected(hit.object))
                    continue;
                OnSnapsOfObject(hit.object, best, found);
                // One eligible hit is enough, even if it gave no snap; unselected ones skipped
                // above do not count.
                break;
            }
        if (found.empty() && m_Kinds.axis && m_Picker.axisConstructionLine)
            OnSnapsOfObject(m_Picker.axisConstructionLine.Get(), best, found);
    }
    // The grid step accepts a list of exactly one snap, so it has to come before the constrained
    // snap is added.
    GridAlongStraightOn(found);
    AddConstrainedOnSnap(found);
    TakeOnResults(found, best);
}

// Replaces list and best together. The two distances are not compared: once
// ShouldUseSpeculativeSnap agrees, the new snaps win even if the old ones were nearer.
void ObjectSnapSearch::TakeOnResults(std::vector<OsnapPoint>& found, double best)
{
    if (!m_Snaps.empty() && !m_Picker.ShouldUseSpeculativeSnap(m_Viewport, found))
        found.clear();
    if (found.empty())
        return;
    m_Snaps = std::move(found);
    m_Best = best;
}

// Rounds the snap's two coordinates within the face and leaves the third alone. This works just
// when the face's normal runs along one of the snap plane's axes; on any other face the snap is
// left as found.
void ObjectSnapSearch::GridOnPlanarFace(const Face& face, OsnapPoint& snap)
{
    P3 origin, normal;
    if (!face.IsPlanar(origin, normal) || normal.LengthSq() <= 1e-24)
        return;
    normal.Normalize();
    const BaseParamPlane<double> plane = m_Picker.GetSnapPlane(m_Viewport, false);
    const P3 axes[3] = {plane.xaxis, plane.yaxis, plane.zaxis};
    int along = -1;
    for (int i = 0; i < 3; ++i)
        if (std::abs(normal.Dot(axes[i])) > c_ParallelCos)
            along = i;
    if (along < 0)
        return;
    // The coordinates in the face's plane, measured along the snap plane's other two axes.
    const double step = PointPicker::GetGridSnapSize();
    P3 rounded = snap.point;
    for (int i = 0; i < 3; ++i)
        if (i != along)
        {
            // Coordinates are measured from the plane's origin. With a step of 5, c = 11 rounds to
            // 10 and the point moves by -1 along that axis.
            const double c = (snap.point - plane.origin).Dot(axes[i]);
            rounded += axes[i] * (SnapValue(c, step) - c);
        }
    IwPoint2d uv;
    // The rounded point may fall outside the face or into a hole in it; the snap then keeps its
    // unrounded place.
    if (face.IsPointOnFace(rounded, GetTolerance() / 10, &uv))
    {
        snap.point = rounded;
        snap.parameter = uv.x;
        snap.otherParameter = uv.y;
    }
}

// Finds the point of a face under the mouse. It runs last and gives way to snaps already in the
// list unless they leave room for a speculative one.
void ObjectSnapSearch::RunOnSrfSearch(bool blocked)
{
    const bool gridSnap = PointPicker::IsGridSnapActive();
    const bool planOrtho = m_Viewport->IsPlanOrthoView();
    const Face* restrictionFace =
        m_Picker.restriction == 4 ? dynamic_cast<const Face*>(m_Picker.restrictionObject.Get()) : nullptr;
    blocked = blocked || (m_Switches.disableOnSrfInOrtho && planOrtho) ||
              (m_Switches.disableOnSrfWhenGridSnap && gridSnap);
    // A restriction to a face lifts every block, including those from the switches just above.
    if (restrictionFace)
        blocked = false;
    if (blocked && !m_Picker.enableOnSrfObjectSnap)
        return;
    if (!m_Snaps.empty())
    {
        RankAndConstrain();
        const bool haveOnSrf = std::any_of(m_Snaps.begin(), m_Snaps.end(),
                                           [](const OsnapPoint& s) { return s.kind == Snap_OnSrf; });
        // An "on srf" snap already in the list is not searched for a second time.
        if (!ShouldTrySpeculativeSnap() || haveOnSrf)
            return;
    }

    const Face* face = restrictionFace;
    if (!face && m_Picker.restriction != 4)
        for (const HitTestObjectEntry& hit : m_Hits)
        {
            const Face* candidate = dynamic_cast<const Face*>(hit.object);
            if (!candidate || hit.distance > c_OnSrfMaxDistanceSq)
                continue;
            if (!m_Switches.onSnapOnlyToSelected || IsSelectedOrParentSelected(candidate))
                face = candidate;
            // The first face near enough settles the search. If it is not selected while just
            // selected objects count, no face behind it is tried, unlike in the curve search.
            break;
        }
    if (!face)
        return;
    // In such a view with grid snap on, a face is used just when it is planar and square to an
    // axis of the snap plane, which is also what GridOnPlanarFace needs. The restriction face is
    // exempt.
    if (m_Switches.disableOnSrfInOrthoWhenGridSnap && gridSnap && planOrtho && face != restrictionFace)
    {
        P3 origin, normal;
        const BaseParamPlane<double> plane = m_Picker.GetSnapPlane(m_Viewport, false);
        bool parallel = false;
        if (face->IsPlanar(origin, normal))
            for (const P3& axis : {plane.xaxis, plane.yaxis, plane.zaxis})
                parallel = parallel || std::abs(normal.Normalized().Dot(axis)) > c_ParallelCos;
        if (!parallel)
            return;
    }
    BaseLine3D<double> ray;
    m_View.CreateScreenRay(m_X, m_Y, ray);
    P3 hit;
    IwPoint2d uv;
    if (!face->IntersectWithScreenRay(ray, m_View.Perspective, hit, uv))
        return;
    const FaceOsnapPoint record{hit, uv.x, uv.y};
    // The hit lies on the ray through the mouse, so its distance is close to zero and the full
    // radius is enough as a limit.
    double best = m_RadiusSq;
    std::vector<OsnapPoint> found;
    m_Picker.FindClosestSnaps(m_View, m_Mouse, const_cast<Face*>(face), nullptr, Snap_OnSrf, &record, 1, best, found,
                              nullptr, nullptr, nullptr, false, nullptr);
    // Comes after the distance test, so the move to the grid does not change the best distance
    // that is passed on.
    if (gridSnap && found.size() == 1)
        GridOnPlanarFace(*face, found.front());
    TakeOnResults(found, best);
}

} // namespace

// Makes a search for this one call and runs it; what has to last between mouse moves is kept in
// the picker. Without a view the old snaps are cleared and the point is left unwritten.
bool PointPicker::CalculateObjectSnap(Viewport* view, int x, int y, const std::vector<StraightSnapInfo>& lines,
                                      IntersectionCandidates* intersectionCandidates, bool straightActive,
                                      BasePoint3D<double>& point, const BasePoint3D<double>* fixedPoint,
                                      const BaseLine3D<double>* onLine)
{
    if (!view)
    {
        osnaps.clear();
        return false;
    }
    return ObjectSnapSearch(*this, view, x, y, lines, intersectionCandidates, fixedPoint, onLine)
        .Run(straightActive, point);
}
