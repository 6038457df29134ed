#pragma once

// The point picker: the object a command script waits on for one point.  While it waits, every mouse move
// in a viewport recalculates the current point with custom snaps, straight snaps, object snaps, grid snap,
// restrictions and typed constraints, pushes it into the bound targets and repaints; a click finishes the
// pick and appends the point to the picked-point history, which gives the next pick its base point.
//
// The state is public: the snap searches, the frame drawing and the other pickers read and set it.  Script
// callbacks (snap functions, bound functions) may re-enter the picker, cancel it or drop the last script
// reference to it; the picker keeps itself alive across every such call and re-checks its state after it.
// Main thread only.

#include "commands/WaitableObject.h"
#include "picking/SnapCache.h"
#include "picking/SnapCandidateSearch.h"
#include "runtime/Line.h"
#include "runtime/ParamPlane.h"
#include "script/OsnapPoint.h"
#include "views/Viewport.h"

#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ConstructionLine;
class Curve;
struct DrawingAids;
class Face;
class GeomObjectBase;
class PickedPoint;
class PickerSnapSolutions;
class Viewport;

// One straight-snap line from the base point.
struct StraightSnapInfo
{
    // 1 angle step, 2 vertical (snap-plane normal), 3 tangent, 4 perpendicular, 5 surface normal, 6 extra
    // angle.
    int32_t kind = 0;
    // Kinds 1 and 6: the angle in the snap plane from its X axis, radians.
    double angle = 0;
    BasePoint3D<double> dir;
    // Pixels from the mouse to the line's screen image.
    double screenDist = 0;
    // The point of the line nearest the mouse's screen ray.
    BasePoint3D<double> closestPt;
    BaseParamPlane<double> plane;
};

class PointPicker : public WaitableObject, public SnapCandidateSearch
{
    QOR_SCRIPTABLE_CLASS(PointPicker)
public:
    struct CustomSnapPoint
    {
        BasePoint3D<double> pt;
        std::wstring label;
    };
    struct CustomStraightSnap
    {
        double angle = 0; // degrees
        std::wstring label;
    };
    // A native function bound to the picker or used as a snap function.
    using NativeFunc = std::function<void(PointPicker*)>;

    PointPicker();
    ~PointPicker() override;

    // Answers weak handles to the picker: empty once it is destroyed.  Script-visible wrappers that must not
    // keep the picker alive hold one and check it before each call.
    std::weak_ptr<void> GetLifeToken() const { return m_LifeToken; }

    // The wait and the viewport input.
    bool WaitForEvent() override;
    void OnViewportLButtonDown(Viewport* viewport, int x, int y, bool fromTouch) override;
    void OnViewportLButtonUp(Viewport* viewport, int x, int y, bool fromTouch) override;
    void OnViewportMouseMove(Viewport* viewport, int x, int y, bool fromTouch) override;
    void OnViewportMouseLeave(Viewport* viewport) override;
    void OnKeyboardMessage(QKeyEvent* event) override;
    // Waits for the press at the point to become a drag (0) or a release (1), or to be cancelled (2): the
    // viewport's wait with the gesture thresholds.  Tests put their own gesture in its place.
    std::function<DragOrUp_Type(Viewport* viewport, const QPoint& press)> waitForDragOrUp;

    // Typed coordinates: each sets one coordinate of the current point; once all three are set the
    // constraints apply and the pick finishes.  Set sets all three at once.
    void SetX(double x);
    void SetY(double y);
    void SetZ(double z);
    void Set(const BasePoint3D<double>& point);
    // Restriction, switches, disabled angles, bindings, snap functions and constraints back to a new
    // picker's; the switches of the pick's gesture, the custom angles and the custom snap points stay.
    void Reset();

    // The pick, the base point and the restrictions.
    void FinishPick();
    void UpdatePoint(const BasePoint3D<double>& point);
    bool GetBasePoint(BasePoint3D<double>* point, std::vector<OsnapPoint>* snaps) const;
    bool HaveBasePoint() const { return GetBasePoint(nullptr, nullptr); }
    bool HaveRelocatedBasePt() const;
    void SetBasePt(const BasePoint3D<double>& point, const std::vector<OsnapPoint>& snaps = {});
    // False, nothing changed but the snaps, when the object gives no point.
    bool SetBasePt(QorScriptable* object);
    void ClearBasePt();
    void RestrictToPlaneThroughPt(const BasePoint3D<double>& point, bool strict);
    void RestrictToPlane(const BaseParamPlane<double>& plane, bool strict);
    void RestrictToLine(const BaseLine3D<double>& line, bool strict);
    void RestrictToObject(GeomObjectBase* object);
    void ClearRestriction() { RestrictToObject(nullptr); }
    void SetDistanceConstraint(double distance);
    void SetAngleConstraint(double degrees);
    // A relative point typed before any point exists: the vector shifts the point picked next.
    void SetPendingRelativeOffset(const BasePoint3D<double>& offset);
    void ApplyPendingDistanceAngleConstraints();
    void SetRadialIntersection(const BaseParamPlane<double>& plane, const BasePoint3D<double>& point);
    void FinishConstructionLine();
    bool IsConstructionLineMode() const { return creatingConstructionLine || editingConstructionLine; }
    PickedPoint* CreatePickedPoint() const;
    // The snap caches of the object-snap search: everything; what depends on the base point; the entries
    // of one object; those of the typed-distance circle.
    void ClearCachedBasePointOsnaps();
    void ClearCachedOsnaps();
    void ClearCachedOsnapsForObject(const GeomObjectBase* object);
    void ClearCachedDistanceConstraintOsnaps();
    // The intersection, tangent and perpendicular snaps with their caches.
    PickerSnapSolutions& GetSnapSolutions() { return *m_SnapSolutions; }
    static void SetActiveConstructionLineId(const QUuid& id);
    static const QUuid& GetActiveConstructionLineId();
    static ConstructionLine* GetActiveConstructionLine();
    // The edits of the active construction line that the drawing aids offer: reposition and reorient
    // follow the mouse until the release, rotate turns it about its start in the construction plane,
    // the division snap offers its division points, and project keeps picked points on it.
    void DoConstructionLineReposition() { StartConstructionLineEdit(false); }
    void DoConstructionLineReorient() { StartConstructionLineEdit(true); }
    void RotateConstructionLine(double degrees);
    void SetDivisionSnap(double divisions);
    void DoConstructionLineProject();
    // The texts drawn beside the cursor: the current straight snap's and the current object snaps'.
    std::wstring GetStraightSnapText() const;
    std::wstring GetObjectSnapText() const;

    // The viewport of the last calculation; null when none or it is gone.
    Viewport* GetViewport() const { return viewport.data(); }

    // Targets and bindings.
    void ApplyToTargets(bool clear);
    void BindFunc(QorScriptable* function) { AppendCallable(boundFuncs, function); }
    void BindFunc(NativeFunc function);
    void BindFuncPostUpdate(QorScriptable* function) { AppendCallable(boundPostFuncs, function); }
    void BindFuncPostUpdate(NativeFunc function);
    void BindResultPt(QorScriptable* target) { AppendTarget(pointTargets, target); }
    void BindResultCPlane(QorScriptable* target) { AppendTarget(planeTargets, target); }
    void BindResultFrame(QorScriptable* target) { AppendTarget(frameTargets, target); }
    void BindResultOrientation(QorScriptable* target) { AppendTarget(orientationTargets, target); }
    void BindBasePt(QorScriptable* target) { AppendTarget(basePointTargets, target); }
    void ClearBindings();

    // Point calculation.
    bool CalculatePoint(Viewport* viewport, int x, int y);
    bool CalculateScreenRayPoint(Viewport* viewport, int x, int y, BasePoint3D<double>& point);
    BaseParamPlane<double> GetSnapPlane(Viewport* viewport, bool skipObjectPlanes,
                                        const std::vector<OsnapPoint>* snaps = nullptr, bool* found = nullptr) const;
    bool IsChangeableSnapPlaneMode(Viewport* viewport, bool* hasBasePoint = nullptr) const;
    // Grid snap depends only on the drawing aids, the same for every picker.
    static bool ApplyGridSnap(const BaseParamPlane<double>& plane, BasePoint3D<double>& point);
    static bool ApplyGridSnap(const BaseLine3D<double>& line, BasePoint3D<double>& point);
    static bool IsGridSnapActive();
    static double GetGridSnapSize();
    static bool IsSnappingSuspended();
    void ApplyConstraints();
    // Whether a snap candidate at the point must be rejected.
    bool IsDegenerateSnap(const BasePoint3D<double>& point) const override;
    // The index of the point that snaps at the picker's cursor in its viewport, or -1.
    using SnapCandidateSearch::HitTestSnapPoints;
    int HitTestSnapPoints(const BasePoint3D<double>* points, size_t count) const;

    // The curve-like objects near the mouse whose meetings with the straight-snap line are searched.
    using IntersectionCandidates = std::vector<CRefPtr<GeomObjectBase>>;

    // The object snaps near the mouse: fills osnaps (ranked, best first) and the point of the best one; with
    // a fixed point only the snaps at it count, with a tracking line only those on it.  False when none was
    // taken.  lines are the straight-snap lines nearest the mouse; intersectionCandidates (optional)
    // receives the objects near the mouse for ProcessStraightSnapIntersection.  A taken snap empties
    // straightSnaps, or, when it is where a straight-snap line meets an object (kind 7), sets that line's.
    bool CalculateObjectSnap(Viewport* viewport, int x, int y, const std::vector<StraightSnapInfo>& lines,
                             IntersectionCandidates* intersectionCandidates, bool straightActive,
                             BasePoint3D<double>& point, const BasePoint3D<double>* fixedPoint,
                             const BaseLine3D<double>* onLine);

    // Frames from what the snaps (or, in the Prev forms, the base point's snaps) lie on: a planar face the
    // base point and the snaps share, two construction lines starting at the point, the surface under the
    // point, the circle or planar curve whose centre was snapped.  The one facing the eye best wins.
    bool FindCommonObjectSnapPlane(Viewport* viewport, const std::vector<OsnapPoint>& snaps,
                                   BaseParamPlane<double>& plane) const;
    bool GetDualCLineSnapFrame(Viewport* viewport, const std::vector<OsnapPoint>& snaps,
                               BaseParamPlane<double>& plane) const;
    bool GetOnSrfSnapFrame(Viewport* viewport, const std::vector<OsnapPoint>& snaps, bool planarOnly,
                           BaseParamPlane<double>& plane) const;
    bool GetCenSnapFrame(Viewport* viewport, const std::vector<OsnapPoint>& snaps, BaseParamPlane<double>& plane) const;
    bool GetPrevDualCLineSnapFrame(Viewport* viewport, BaseParamPlane<double>& plane) const;
    bool GetPrevOnSrfSnapFrame(Viewport* viewport, bool planarOnly, BaseParamPlane<double>& plane) const;
    bool GetPrevCenSnapFrame(Viewport* viewport, BaseParamPlane<double>& plane) const;

    // Surface tests of the snap search.  The closest point of a face to a point, cached with failures.
    bool GetFaceClosestPointCached(const Face* face, const BasePoint3D<double>& point, BasePoint2D<double>* uv,
                                   BasePoint3D<double>* closest) const;
    // Within twice the model tolerance of the face.
    bool IsPointOnFaceCached(const Face* face, const BasePoint3D<double>& point, BasePoint2D<double>& uv) const;
    bool HaveOnSurfaceSnapPlane(Viewport* viewport, const std::vector<OsnapPoint>& snaps) const;
    static bool IsOsnapOnPlane(const std::vector<OsnapPoint>& snaps, const BaseParamPlane<double>& plane);
    bool ShouldUseSpeculativeSnap(Viewport* viewport, const std::vector<OsnapPoint>& snaps) const;
    // Drop the snaps that lie off a plane the pick is restricted to; best becomes the largest double when
    // none remain.
    void SuppressPlanarModeProjectiveOnSnaps(Viewport* viewport, std::vector<OsnapPoint>& snaps, double& best) const;
    void SuppressPlanarModeProjectiveSnaps(Viewport* viewport, std::vector<OsnapPoint>& snaps, double& best) const;
    // The "On srf" snap (or the "On" snaps of the edges) that the first snap's point lies on in the first
    // face under the cursor, appended unless the snaps touch a face already.
    void AddConstrainedOnSrfSnap(Viewport* viewport, int x, int y, std::vector<OsnapPoint>& snaps);
    // The base point lies on a planar face and the snap plane may follow the faces under the cursor.
    bool HavePotentialOnSurfaceSnapPlane(Viewport* viewport) const;
    // The point is the base point on the base point's own object (at nearly its parameter).
    bool IsDegenerateFromBasePoint(const BasePoint3D<double>& point, double parameter,
                                   const GeomObjectBase* object) const;

    // Straight snaps.
    void GetStraightSnapCandidates(Viewport* viewport, int x, int y, std::vector<StraightSnapInfo>& candidates);
    void GetClosestStraightSnapLine(Viewport* viewport, int x, int y, bool keepAll,
                                    const std::vector<StraightSnapInfo>& candidates,
                                    std::vector<StraightSnapInfo>& lines) const;
    bool CalculateStraightSnap(Viewport* viewport, int x, int y, bool wasActive,
                               const std::vector<StraightSnapInfo>& lines, BasePoint3D<double>& point,
                               std::vector<StraightSnapInfo>& chosen);
    void CalculateStraightSnapThroughPoint(const std::vector<StraightSnapInfo>& candidates,
                                           const BasePoint3D<double>& point);
    // Appends a line of length 1e5 from the base point along the direction, projected to the screen, unless
    // its angle is disabled; its screen distance is measured from the mouse of this calculation (screenPt).
    void AddStraightSnapCandidate(Viewport* viewport, const BaseParamPlane<double>& plane,
                                  const BasePoint3D<double>& basePoint, const BasePoint3D<double>& direction,
                                  int32_t kind, std::vector<StraightSnapInfo>& candidates) const;
    bool IsDisabledStraightSnapAngle(const BaseParamPlane<double>& plane, const BasePoint3D<double>& direction) const;
    // The (object, parameter) pairs the snaps lie on, both objects of a two-object snap, skipping centre and
    // point snaps, the first object of Perp/Perp and Tan/Tan snaps and removed objects; unset parameters on
    // curve segments are computed and written back.
    static std::vector<std::pair<const GeomObjectBase*, double>> GetFlattenedOsnapsOnObject(
        std::vector<OsnapPoint>& snaps);

    // Custom snaps and snap functions.
    void AddSnapPoint(const BasePoint3D<double>& point, const std::wstring& label);
    void ClearSnapPoints();
    void AddSnapFunc(QorScriptable* function) { AppendCallable(snapFuncs, function); }
    void AddSnapFunc(NativeFunc function);
    void AddSnapPostFunc(QorScriptable* function) { AppendCallable(snapPostFuncs, function); }
    void AddSnapPostFunc(NativeFunc function);
    void ClearSnapFuncs();
    bool CalculateCustomSnap(Viewport* viewport, int x, int y, BasePoint3D<double>& point);
    void ClearCustomSnap();
    void SetSnapFuncPoint(const BasePoint3D<double>& point, const std::wstring& label);
    void ClearSnapFuncPoint();

    // Script members.
    QorVariant get_pt();
    QorVariant get_cplane();
    QorVariant get_ptframe();
    QorVariant get_orientedptframe();
    QorVariant get_param();
    QorVariant get_basept();
    QorVariant get_hasBasePt();
    QorVariant get_hasStraightSnap();
    QorVariant get_straightSnapDir();
    QorVariant get_hasRelocatedBasePt();
    QorVariant get_relocatedBasePt();
    QorVariant get_stickToSurfacesMode();
    void put_stickToSurfacesMode(QorVariant& value);
    template <bool PointPicker::*Flag> QorVariant get_flag() { return QorVariant(this->*Flag); }
    template <bool PointPicker::*Flag> void put_flag(QorVariant& value) { this->*Flag = value.ToBool(); }
    QorVariant reset(MethodArgs& args);
    QorVariant clearCurrentSnaps(MethodArgs& args);
    QorVariant disableStraightSnapAngle(MethodArgs& args);
    QorVariant addStraightSnapAngle(MethodArgs& args);
    QorVariant clearStraightSnapAngles(MethodArgs& args);
    QorVariant setPt(MethodArgs& args);
    QorVariant setX(MethodArgs& args);
    QorVariant setY(MethodArgs& args);
    QorVariant setZ(MethodArgs& args);
    QorVariant setDistanceConstraint(MethodArgs& args);
    QorVariant setAngleConstraint(MethodArgs& args);
    QorVariant recalc(MethodArgs& args);
    QorVariant restrictToPlaneThroughPt(MethodArgs& args);
    QorVariant restrictToPlane(MethodArgs& args);
    QorVariant restrictToLinePtDir(MethodArgs& args);
    QorVariant restrictToLinePtPt(MethodArgs& args);
    QorVariant restrictToObject(MethodArgs& args);
    QorVariant clearRestriction(MethodArgs& args);
    QorVariant setBasePt(MethodArgs& args);
    QorVariant clearBasePt(MethodArgs& args);
    QorVariant setRadialIntersection(MethodArgs& args);
    QorVariant addSnapPoint(MethodArgs& args);
    QorVariant clearSnapPoints(MethodArgs& args);
    QorVariant addSnapFunc(MethodArgs& args);
    QorVariant addSnapPostFunc(MethodArgs& args);
    QorVariant clearSnapFuncs(MethodArgs& args);
    QorVariant setSnapFuncPoint(MethodArgs& args);
    QorVariant clearSnapFuncPoint(MethodArgs& args);
    QorVariant bindFunc(MethodArgs& args);
    QorVariant bindFuncPostUpdate(MethodArgs& args);
    QorVariant bindResultPt(MethodArgs& args);
    QorVariant bindResultCPlane(MethodArgs& args);
    QorVariant bindResultFrame(MethodArgs& args);
    QorVariant bindResultOrientation(MethodArgs& args);
    QorVariant bindBasePt(MethodArgs& args);
    QorVariant clearBindings(MethodArgs& args);

    // The current point and how it was found.
    bool pointValid = false;
    bool recalcRequested = false;
    bool targetsDirty = false;
    bool xLocked = false, yLocked = false, zLocked = false;
    bool projectToActiveConstructionLine = false;
    BasePoint3D<double> pt;
    BasePoint2D<double> screenPt;
    BaseParamPlane<double> cplane;
    QPointer<Viewport> viewport;
    double param = 0;

    // Restrictions: 0 none, 1 plane through a point, 2 plane, 3 line, 4 object.
    int32_t restriction = 0;
    BasePoint3D<double> restrictionPoint;
    BaseParamPlane<double> restrictionPlane;
    bool restrictionPlaneStrict = false;
    BaseLine3D<double> activeConstructionLineCopy;
    BaseLine3D<double> restrictionLine;
    bool restrictionLineStrict = false;
    bool projectToCPlane = false;
    CRefPtr<GeomObjectBase> restrictionObject;

    // Typed constraints and their copies while a construction line is dragged out.
    bool distanceConstraintOn = false, savedDistanceConstraintOn = false;
    double distanceConstraint = 0, savedDistanceConstraint = 0;
    bool angleConstraintOn = false, savedAngleConstraintOn = false;
    double angleConstraint = 0, savedAngleConstraint = 0; // radians
    bool signedAngles = false;
    // Added to the point when the constraints are applied, until a pick finishes; in the construction
    // plane's axes when coordinates are shown there.
    bool relativeOffsetPending = false;
    BasePoint3D<double> pendingRelativeOffset;
    bool keepCommandStates = false;
    BasePoint3D<double> relocatedBasePt;

    // Per-pick switches.
    bool disableStraightSnap = false, disableVerticalStraightSnap = false, disableObjectStraightSnap = false;
    bool disableObjectSnap = false, enableOnObjectSnap = false, enableOnSrfObjectSnap = false;
    bool allowMidObjectSnap = false, disableTanPerpObjectSnap = false, disableSnapToBasePt = false;
    bool finishOnMouseDown = false, finishOnMouseUp = false;

    std::vector<StraightSnapInfo> straightSnaps;
    std::vector<OsnapPoint> osnaps;
    bool projected = false;
    BasePoint3D<double> projectedFrom, projectedTo;
    bool singleOnSnapStraight = false, snapOffStraightLine = false;
    bool snapPlaneHeld = false;
    BaseParamPlane<double> heldSnapPlane;
    // 0 "default", 1 "max", 2 "maxplanes", 3 "min", 4 "none".
    int32_t stickToSurfacesMode = 0;

    // Construction lines.
    bool creatingConstructionLine = false;
    bool editingConstructionLine = false;
    bool reorientingConstructionLine = false;
    BasePoint3D<double> constructionLineStart;
    BaseLine3D<double> constructionLine;
    std::vector<OsnapPoint> constructionLineStartOsnaps;

    // The seven binding lists.
    using ScriptableList = std::vector<CRefPtr<QorScriptable>>;
    ScriptableList boundFuncs, boundPostFuncs, pointTargets, planeTargets, frameTargets, orientationTargets,
        basePointTargets;

    CRefPtr<Curve> distanceCircle, radialIntersectionCircle;
    // The typed distance the distance circle was made for.
    double distanceCircleRadiusCache = 0;
    // Caches of results, so the const questions that compute them may fill them.
    mutable ObjectSnapCaches snapCaches;
    // The construction-plane axis line the mouse is near ("On axis" and its intersections), and the lines
    // made for each axis so far.
    CRefPtr<ConstructionLine> axisConstructionLine;
    std::vector<CRefPtr<ConstructionLine>> axisLineCache;
    std::vector<double> disabledStraightSnapAngles;
    std::vector<CustomStraightSnap> customStraightSnaps;

    // Custom snaps.
    std::vector<CustomSnapPoint> customSnapPoints;
    int32_t customSnapIndex = -1;
    ScriptableList snapFuncs, snapPostFuncs;
    BasePoint3D<double> snapFuncPoint;
    std::wstring snapFuncLabel;
    bool snapFuncPointSet = false;
    bool onlyUseSnapFunc = false;

    bool customBasePtSet = false;
    BasePoint3D<double> customBasePt;
    std::vector<OsnapPoint> customBasePtOsnaps;
    bool disableBasePt = false, resetOnMouseLeave = false;
    bool finishShiftDown = false, finishControlDown = false, finishAltDown = false;
    bool inMouseDown = false, inMouseUp = false;
    // A point is being typed into a coordinate field: the viewports' mouse is ignored meanwhile.
    bool typedEntry = false;
    // The current point came from typed coordinates.
    bool typedPoint = false;

private:
    void AppendCallable(ScriptableList& list, QorScriptable* function);
    void AppendNative(ScriptableList& list, NativeFunc function);
    void AppendTarget(ScriptableList& list, QorScriptable* target);
    // Calls each function of the list (a copy, so callbacks may change the list) with the picker; false as
    // soon as a call cancelled the wait, with the remaining calls skipped.  With stopAfter, the calls also
    // end (true) once it holds after a call.
    bool CallEach(const ScriptableList& functions, const std::function<bool()>& stopAfter = {});
    // Whether the wait was cancelled, by a script callback among others.
    bool IsCancelled() const { return GetEventState() == WaitableEvent_Cancel; }
    bool CalculatePointSteps(Viewport* viewport, int x, int y);
    void StartConstructionLineEdit(bool reorient);
    void RunPostFunctions(bool& postPointChosen);
    // Grid snap of a straight-snap point along its line.
    void SnapAlongStraightLine(Viewport* viewport, int x, int y, const BasePoint3D<double>& base,
                               const StraightSnapInfo& line, BasePoint3D<double>& point) const;
    // The tangent and perpendicular lines of the curves the base point was snapped to.
    void AddCurveStraightSnapCandidates(Viewport* viewport, const BaseParamPlane<double>& plane,
                                        const BasePoint3D<double>& base, std::vector<OsnapPoint>& baseSnaps,
                                        const DrawingAids& aids, std::vector<StraightSnapInfo>& candidates);
    // The normal of the surface the base point was snapped to, or of the plane of two construction lines.
    void AddSurfaceNormalStraightSnapCandidate(Viewport* viewport, const BaseParamPlane<double>& plane,
                                               const BasePoint3D<double>& base,
                                               const std::vector<OsnapPoint>& baseSnaps, const DrawingAids& aids,
                                               std::vector<StraightSnapInfo>& candidates);
    // A press that moved on: the construction line from the press point follows the mouse.
    void StartDrawingConstructionLine();
    void RecordFinishKeys();
    // Finishes with the point of typed coordinates.
    void FinishTyped();

    std::shared_ptr<int> m_LifeToken;
    std::unique_ptr<PickerSnapSolutions> m_SnapSolutions;
};

// A new picker with no reference held yet: the caller takes the first one.  Scripts get pickers the same
// way (the interface's createPointPicker hands one out).
PointPicker* CreatePointPicker();

// An "On" snap of the segment at the point, parameter unset, unless its curve offers no snaps.
class CurveSegment;
void AddConstrainedOnCurve(CurveSegment* segment, double distanceSq, const BasePoint3D<double>& point,
                           std::vector<OsnapPoint>& snaps);

// The waiting object as a point picker, or null.
PointPicker* AsPointPicker(QorScriptable* object);
// The innermost waiting object when it is a point picker with no event yet, or null.
PointPicker* GetWaitingPicker();

// Typed constraints from outside a pick (the coordinate fields): the waiting picker takes them, else they
// wait in the picked-point history for the next picker.  Both return the value.
double SetDistanceConstraint(double distance);
double SetAngleConstraint(double degrees);
