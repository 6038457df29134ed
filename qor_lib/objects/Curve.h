#pragma once

// The document object of every curve a user sees, and of the edges of B-reps: a chain of CurveSegments,
// consecutive segments joined end to start.  Curve::Create is the single road from kernel curves into
// curve objects; a curve never changes its segments afterwards, so its caches (box, closed flag, snap
// points, joined spline, joined control points) are never invalidated.  The snap points are computed at
// creation; the joined spline and control points on first use, under a once-only guard, so that display
// worker threads may be the first to ask.

#include "objects/CurveSegment.h"
#include "platform/kernel/IwTArray.h"

#include <limits>
#include <memory>
#include <mutex>

class CurveMotion;
class IwCompositeCurve;
class IwEdge;

// One snap candidate; the object pointer holds no reference.
struct WeakCurveOsnapPoint
{
    static constexpr double c_NoParameter = std::numeric_limits<double>::max();

    BasePoint3D<double> point;
    // On the segment's kernel curve, or c_NoParameter.
    double parameter = c_NoParameter;
    // The segment, or the curve itself for the centre of a closed polyline.
    GeomObjectBase* object = nullptr;
};

// Which half of a curve a click selected it in: 0 the start half, 1 the end half.
using ClickSelectionSide_Type = int32_t;

class Curve : public GeomObjectBase
{
    QOR_SCRIPTABLE_CLASS(Curve)
public:
    struct CreateOptions
    {
        GeomObjectBase* propertiesSource = nullptr;
        // The kernel curves stay the caller's, taken exactly as they are (B-rep edges, temporary wrappers).
        bool callerOwnsCurves = false;
        // The curve takes the kernel curves over but does not split, re-chain or replace them.
        bool keepCurvesAsGiven = false;
        QUuid id;
        // One id per kernel curve passed; used only when no curve was split.
        const QUuid* segmentIds = nullptr;
        // An edge's B-rep: the curve belongs to it before its stored state is read, so that it takes the
        // edge's visibility too.
        GeomObjectBase* parentBRep = nullptr;
        // The kernel curves, taken as given, are those of this curve moved in place by motion (see
        // CurveMotion): the segments take over their originals' kinds and the curve its closedness, and boxes
        // and snap points follow the motion instead of being computed again.  Ignored unless the curves are
        // as many as the original's segments, and none is null.
        const Curve* movedFrom = nullptr;
        const CurveMotion* motion = nullptr;
        // The caller measures the curve with Measure() before anything else looks at it, so that many curves
        // can be measured side by side; until then its segments have neither boxes nor kinds and the curve
        // no box, closedness or snaps.  Ignored for a curve moved in place, which takes its original's.
        bool measuredByCaller = false;
    };

    explicit Curve(const QUuid& id);
    ~Curve() override;

    // A new curve (count 0).  Unless the caller keeps the curves or asks for them as given, each curve is
    // split at its interior kinks, the parts' intervals are chained end to start, and the caller's array
    // entries become null.  A null array or a count of 0 gives a curve without segments.
    static Curve* Create(IwBSplineCurve** curves, size_t count, const CreateOptions& options);
    static Curve* Create(IwBSplineCurve* curve, const CreateOptions& options);
    static Curve* Create(std::vector<IwBSplineCurve*>& curves, const CreateOptions& options);
    // Box, closed flag, end, mid and centre snaps, in this order.
    void Update();
    // Each segment's box and kind, then Update: what a curve created to be measured by its caller lacks.
    // It reads the kernel curves and writes only this curve and its segments, so different curves may be
    // measured on different threads.
    void Measure();

    size_t GetSegmentCount() const { return m_Segments.size(); }
    CurveSegment* GetSegment(size_t index) const { return m_Segments[index].Get(); }

    BasePoint3D<double> GetStartPoint() const;
    BasePoint3D<double> GetEndPoint() const;
    BasePoint3D<double> GetStartTangent() const;
    BasePoint3D<double> GetEndTangent() const;
    IwExtent1d GetDomain() const;
    // One kernel curve for the whole chain (the segment's own for one segment); null when joining fails.
    // The curve keeps ownership.
    IwBSplineCurve* GetJoinedSpline() const;
    BasePoint3D<double> EvaluatePoint(double t) const;
    BasePoint3D<double> EvaluateTangent(double t, bool fromBelow) const;
    bool EvaluatePointAndTangent(double t, BasePoint3D<double>& point, BasePoint3D<double>& tangent,
                                 bool fromBelow) const;
    double GetClosestPoint(const BasePoint3D<double>& point) const;
    bool IsPointOnCurve(const BasePoint3D<double>& point, double* t = nullptr) const;
    // The segments' control points, each joint once; a closed curve's last point repeats its first.
    const std::vector<BasePoint3D<double>>& GetControlPoints() const;
    BasePoint3D<double> GetControlPointsCentroid() const;
    double GetControlPolygonLength() const;
    BoundingBox GetTightBoundingBox(const BaseParamPlane<double>& frame) const;

    bool IsClosed() const { return m_Closed; }
    bool IsPeriodic() const;
    bool IsDegenerate() const;
    bool IsPlanar() const;
    bool IsPlanar(BasePoint3D<double>& point, BasePoint3D<double>& normal) const;
    bool IsOnPlane(const BasePlane<double>& plane) const;
    bool IsOnParallelPlane(const BasePlane<double>& plane) const;
    bool IsLine() const;
    bool IsLine(BaseLine3D<double>& line) const;
    bool IsSimpleLine() const;
    // Every segment a line (true without segments).
    bool IsPolyline() const;
    bool IsCircle(BaseParamPlane<double>* frame, double* radius) const;
    bool IsArc(BaseParamPlane<double>* frame, double* radius, double* sweep) const;
    bool IsEllipse(BaseParamPlane<double>* frame, double* radiusX, double* radiusY) const;
    bool AnyRationalSegments(bool alsoAboveCubic) const;
    bool HasMergeableLines() const;

    // The segments' own kernel curves, appended.
    void GetSegments(IwTArray<IwCurve*>& curves) const;
    void GetSegments(IwTArray<IwBSplineCurve*>& curves) const;
    // Copies the caller owns, appended.
    void CopySegments(IwTArray<IwCurve*>& curves) const;
    void CopySegments(IwTArray<IwBSplineCurve*>& curves) const;
    // The first segment whose interval holds t, or −1 / null.
    int FindSegmentIndex(double t) const;
    CurveSegment* FindSegment(double t) const;
    IwCompositeCurve* CreateCompositeCurve() const;

    const std::vector<WeakCurveOsnapPoint>& GetEndSnaps() const { return m_EndSnaps; }
    const std::vector<WeakCurveOsnapPoint>& GetMidSnaps() const { return m_MidSnaps; }
    const std::vector<WeakCurveOsnapPoint>& GetCenterSnaps() const { return m_CenterSnaps; }

    bool IsClickSelected() const { return GetPickKind() == 1; }
    bool GetClickSelectionPoint(BasePoint3D<double>* point, double* t) const;
    bool GetClickSelectionSide(ClickSelectionSide_Type& side, BasePoint3D<double>* point, double* t) const;
    bool IsClickSelectedNearEnd() const;

    // Edge links, written by the B-rep that made the curve for one of its edges.
    GeomObjectBase* GetParentBRep() const { return GetOwner(); }
    void SetParentBRep(GeomObjectBase* brep) { SetOwner(brep); }
    const std::shared_ptr<IwBrep>& GetSharedBRep() const { return m_SharedBRep; }
    // Also hands the owner to every segment, so the kernel B-rep outlives each of them.
    void SetSharedBRep(const std::shared_ptr<IwBrep>& brep);
    int32_t GetEdgeIndex() const { return m_EdgeIndex; }
    void SetEdgeIndex(int32_t index) { m_EdgeIndex = index; }
    GeomObjectBase* GetFirstFace() const { return m_Faces[0]; }
    GeomObjectBase* GetSecondFace() const { return m_Faces[1]; }
    void SetFaces(GeomObjectBase* first, GeomObjectBase* second);
    IwEdge* GetKernelEdge() const { return m_KernelEdge; }
    void SetKernelEdge(IwEdge* edge) { m_KernelEdge = edge; }
    bool IsNewEdge() const { return m_NewEdge; }
    void SetNewEdge(bool isNew) { m_NewEdge = isNew; }
    // The curve whose stored state this curve took over; null for none.
    QUuid sourceCurveId;

    void SetObjectDatabaseState(ObjectDatabaseState_Type state) override;
    void SetSelectionLock(bool lock) override;
    GeomObjectBase* GetFirstSubObject() const override;
    GeomObjectBase* GetNextSubObject(GeomObjectBase* previous) const override;
    bool GetBoundingBox(BoundingBox& box) const override;
    bool GetTightBoundingPoints(IBoundingPointCallback* callback,
                                Buffer<BasePoint3D<double>>& scratch) const override;
    bool GetAccurateTightBoundingBox(BoundingBox& box, const BaseParamPlane<double>& frame) const override;
    bool HasEditPoints() const override;

    // Editing and conversion.  None of these changes the curve: each answers a new curve (count 0) over
    // new kernel curves, or null, for the caller to put in place of this one.
    // One edit point per control point of the segments (their substitutes where they have one), each
    // joint once, a closed curve's repeated first point left out; built on first use.
    const std::vector<EditPoint>& GetEditPoints() const override;
    void UpdateEditPoints(const std::vector<BasePoint3D<double>>& points, CRefPtr<GeomObjectBase>& result,
                          const BaseMatrix<double>* transform) const override;
    // The points in edit-point order; segments whose points did not move, or moved by the rigid motion
    // (with uniform scale) of the transform, are copied or moved exactly.  Null when the list is short.
    Curve* UpdateEditPoints(const std::vector<BasePoint3D<double>>& points,
                            const BaseMatrix<double>* transform) const;
    // Only the selected edit points moved; null when none or all are selected.
    Curve* TransformEditPoints(const BaseMatrix<double>& matrix) const;
    Curve* Transform(const BaseMatrix<double>& matrix) const;
    void Transform(const BaseMatrix<double>& m, const BaseMatrix<double>& m2, TransformMode_t mode,
                   CRefPtr<GeomObjectBase>& result) const override;
    void Transform(const BaseMatrix<double>& m, const BaseMatrix<double>& m2, TransformMode_t mode,
                   CRefPtr<Curve>& result) const;
    void Clone(CRefPtr<GeomObjectBase>& result) const override;
    // The joined control points as GetControlPoints lists them; null when the list does not fit.
    Curve* UpdateControlPoints(const std::vector<BasePoint3D<double>>& points) const;
    // Runs of collinear consecutive lines become single lines.
    Curve* MergeLines() const;
    // Line segments become plain two-point lines over the same intervals.
    Curve* SimplifyLines() const;
    // Without rational segments (and, when asked, without segments above cubic); null when one segment
    // cannot be converted.
    Curve* ConvertRationals(double tolerance, bool refitAboveCubic, bool useKernelApproximation) const;
    // Each segment parameterised by its control-polygon length, chained.
    Curve* ReparameterizeArcLength() const;
    // The domain mapped linearly onto the interval (reversed when it runs backwards).
    Curve* Reparameterize(const IwExtent1d& interval) const;

    // Stores the curve's document state on its kernel curves before a modelling operation takes them.
    void PrepareGeometryFactoryInput() const override;

    // Script members (CurveScript.cpp).
    QorVariant getStartPt(MethodArgs& args);
    QorVariant getEndPt(MethodArgs& args);
    QorVariant getLength(MethodArgs& args);
    QorVariant get_domainMin();
    QorVariant get_domainMax();
    QorVariant evaluatePoint(MethodArgs& args);
    QorVariant evaluateTangent(MethodArgs& args);
    QorVariant evaluateCurvature(MethodArgs& args);
    QorVariant evaluateDerivatives(MethodArgs& args);
    QorVariant dropPoint(MethodArgs& args);
    QorVariant get_isPlanar();
    QorVariant get_planarFrame();
    QorVariant isOnPlane(MethodArgs& args);
    QorVariant isOnParallelPlane(MethodArgs& args);
    QorVariant get_isClosed();
    QorVariant get_isPeriodic();
    QorVariant get_isDegenerate();
    QorVariant get_isLine();
    QorVariant get_isSimpleLine();
    QorVariant get_isCircle();
    QorVariant get_isArc();
    QorVariant get_isEllipse();
    QorVariant get_conicFrame();
    QorVariant get_conicRadius();
    QorVariant get_conicRadiusY();
    QorVariant get_conicEndAngleRadians();
    QorVariant getFacesOfEdge(MethodArgs& args);
    QorVariant getUVCurvesOfEdge(MethodArgs& args);
    QorVariant get_isClickSelected();
    QorVariant get_clickSelectionPoint();
    QorVariant get_clickSelectionParam();
    QorVariant get_isClickSelectedNearEnd();
    QorVariant getEdgeIsoType(MethodArgs& args);
    QorVariant getIsTangentEdge(MethodArgs& args);
    QorVariant get_isNewEdge();
    QorVariant changeClosedCurveSeam(MethodArgs& args);

protected:
    std::vector<EditPoint>* GetSelectableEditPoints() override;

private:
    void CalculateBBox();
    void CalculateIsClosed();
    void CalculateOsnapEndPoints();
    void CalculateOsnapMidPoints();
    void CalculateOsnapCenPoints();
    // Update for a moved copy of the original (see CreateOptions::movedFrom).
    void UpdateMoved(const Curve& original, const CurveMotion& motion);

    std::vector<CRefPtr<CurveSegment>> m_Segments;
    BoundingBox m_Box;
    bool m_Closed = false;
    std::vector<WeakCurveOsnapPoint> m_EndSnaps;
    std::vector<WeakCurveOsnapPoint> m_MidSnaps;
    std::vector<WeakCurveOsnapPoint> m_CenterSnaps;
    std::shared_ptr<IwBrep> m_SharedBRep;
    int32_t m_EdgeIndex = 0;
    GeomObjectBase* m_Faces[2] = {nullptr, nullptr};
    IwEdge* m_KernelEdge = nullptr;
    mutable std::once_flag m_JoinedSplineMade;
    mutable std::unique_ptr<IwBSplineCurve> m_JoinedSpline;
    mutable std::once_flag m_ControlPointsMade;
    mutable std::vector<BasePoint3D<double>> m_ControlPoints;
    bool m_NewEdge = false;
    mutable bool m_EditPointsMade = false;
    mutable std::vector<EditPoint> m_EditPoints;
};

// Curve::Create with default options except the properties source.
Curve* CreateCurve(IwBSplineCurve* curve, const Curve* propertiesSource = nullptr);
Curve* CreateCurve(IwBSplineCurve** curves, size_t count, const Curve* propertiesSource = nullptr);
Curve* CreateCurve(std::vector<IwBSplineCurve*>& curves, const Curve* propertiesSource = nullptr);

// Whether the curve has an interior knot of full multiplicity (a possible kink).
bool HasInteriorFullyMultipleKnots(const IwBSplineCurve* curve);
// The mean of the points when they lie in one plane (within 1e-12); false otherwise.
bool GetPolylineCenterOsnap(const BasePoint3D<double>* points, size_t count, BasePoint3D<double>& centre);
// The point of the curve nearest to the ray through rayPoint along the unit rayDirection.
bool FindClosestPointToScreenRay(const IwCurve* curve, const BasePoint3D<double>& rayPoint,
                                 const BasePoint3D<double>& rayDirection, double& t,
                                 BasePoint3D<double>& point);

Curve* CastToCurve(GeomObjectBase* object);
const Curve* CastToCurve(const GeomObjectBase* object);
// The edge curve whose segment holds this kernel curve, or null.
Curve* GetQorEdgeCurve(const IwCurve* curve);
// Of the curve's box.
double GetRelativeTolerance(const Curve* curve);
