#pragma once

// One part of a joined curve: the document object over exactly one kernel B-spline curve.  A segment never
// stands in the document by itself; its Curve creates, numbers and releases it.  At creation it classifies
// its kernel curve once as a straight line, a circle or circular arc, an ellipse or none of these (with the
// frame and radii of the conic), and boxes it; its rational Bezier spans and accurate tight boxes are
// cached on first use and may be asked for from display worker threads.

#include "kernel/Bezier.h"
#include "objects/GeomObjectBase.h"
#include "objects/KernelBackPointer.h"
#include "runtime/BoundingBox.h"
#include "runtime/Line.h"

#include <memory>
#include <mutex>

class Curve;
class CurveMotion;
class IwBrep;
class IwBSplineCurve;
class IwCurve;
struct IwExtent1d;

enum CurveAnalytic_Type : int32_t
{
    CurveAnalytic_None = 0,
    CurveAnalytic_Line = 1,
    CurveAnalytic_Arc = 2,
    CurveAnalytic_Ellipse = 3,
};

class CurveSegment : public GeomObjectBase
{
    QOR_SCRIPTABLE_CLASS(CurveSegment)
public:
    // Bit 0: the segment owns its kernel curve.  Bits 1 and 2 belong to the point picker's intersection
    // snaps: an apparent-intersection or self-intersection solve ran out of time on the segment, which is
    // then not tried again for its life.
    static constexpr uint8_t c_OwnsCurve = 0x01;
    static constexpr uint8_t c_ApparentSearchAbandoned = 0x02;
    static constexpr uint8_t c_SelfSearchAbandoned = 0x04;

    explicit CurveSegment(const QUuid& id);
    ~CurveSegment() override;

    // A new segment (count 0) over the kernel curve.  Unless the caller keeps the curve or asks for it as
    // given, a line of two control points or a rational circle or arc is replaced by the kernel's
    // analytic form.
    static CurveSegment* Create(Curve* parent, IwBSplineCurve* curve, const QUuid& id, bool callerOwnsCurve,
                                bool keepCurveAsGiven);
    // A new segment over the moved copy of the original's kernel curve (see CurveMotion): the original's kind,
    // conic frame and radii moved along, without classifying the curve again.
    static CurveSegment* CreateMoved(Curve* parent, IwBSplineCurve* curve, const QUuid& id, bool callerOwnsCurve,
                                     const CurveSegment& original, const CurveMotion& motion);
    // Deletes the kernel curve when the segment owns it, and forgets it.
    void ReleaseCurve();

    Curve* GetParentCurve() const { return m_Parent; }
    int32_t GetIndex() const { return m_Index; }
    IwBSplineCurve* GetCurve() const { return m_Curve; }
    const std::shared_ptr<IwBrep>& GetSharedBRep() const { return m_SharedBRep; }
    void SetSharedBRep(std::shared_ptr<IwBrep> brep) { m_SharedBRep = std::move(brep); }
    uint8_t GetSegmentFlags() const { return m_SegmentFlags; }
    // Sets one of the picker's abandon flags; they are never cleared.
    void SetSnapSearchAbandoned(uint8_t flag);

    CurveAnalytic_Type GetAnalyticType() const { return m_AnalyticType; }
    const BaseParamPlane<double>& GetConicFrame() const { return m_ConicFrame; }
    double GetRadius() const { return m_Radius; }
    double GetRadius2() const { return m_Radius2; }

    // The first and last control points (divided by their weights).
    BasePoint3D<double> GetStartPoint() const;
    BasePoint3D<double> GetEndPoint() const;
    IwExtent1d GetDomain() const;
    BasePoint3D<double> EvaluatePoint(double t) const;
    BasePoint3D<double> EvaluateTangent(double t, bool fromBelow) const;
    bool EvaluatePointAndTangent(double t, BasePoint3D<double>& point, BasePoint3D<double>& tangent,
                                 bool fromBelow) const;
    BasePoint3D<double> GetStartTangent() const;
    BasePoint3D<double> GetEndTangent() const;
    double GetClosestPoint(const BasePoint3D<double>& point) const;
    bool IsPointOnCurve(const BasePoint3D<double>& point, double* t = nullptr) const;
    void GetControlPoints(std::vector<BasePoint3D<double>>& points) const;
    // The cached spans (each owning its points); null and 0 when the curve cannot be decomposed.
    void GetBeziers(const RationalBezier*& first, size_t& count) const;
    BoundingBox GetTightBoundingBox(const BaseParamPlane<double>& frame) const;

    bool IsLine() const { return m_AnalyticType == CurveAnalytic_Line; }
    bool IsLine(BaseLine3D<double>& line) const;
    bool IsSimpleLine() const;
    // The parent exists, has this one segment and is closed.
    bool IsClosed() const;
    bool IsPeriodic() const;
    bool IsDegenerate() const;
    bool IsCircle(BaseParamPlane<double>* frame, double* radius) const;
    // sweep in radians, [0, 2π); the frame runs counter-clockwise from the start point.
    bool IsArc(BaseParamPlane<double>* frame, double* radius, double* sweep) const;
    bool IsEllipse(BaseParamPlane<double>* frame, double* radiusX, double* radiusY) const;
    bool IsPlanar() const;
    bool IsPlanar(BasePoint3D<double>& point, BasePoint3D<double>& normal) const;
    bool IsOnPlane(const BasePlane<double>& plane) const;
    bool IsOnParallelPlane(const BasePlane<double>& plane) const;
    // Tangent continuity with the next segment (next ≠ 0) or the previous one, within one degree.
    bool IsG1ToAdjacentSegment(unsigned next) const;
    CurveSegment* GetPrevSegment() const;
    CurveSegment* GetNextSegment() const;
    // Whether edit points come from a substitute curve (periodic curves, rational circles, ellipses and
    // arcs), and that curve when asked; the caller deletes it.
    bool HasReplacementEditPoints(IwBSplineCurve** replacement) const;

    bool GetBoundingBox(BoundingBox& box) const override;
    bool GetTightBoundingPoints(IBoundingPointCallback* callback,
                                Buffer<BasePoint3D<double>>& scratch) const override;
    bool GetAccurateTightBoundingBox(BoundingBox& box, const BaseParamPlane<double>& frame) const override;

    // Script members (CurveSegmentScript.cpp).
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
    QorVariant get_databaseState();
    QorVariant getIsG1ToAdjacentSegment(MethodArgs& args);

private:
    friend class Curve;

    static CurveSegment* CreateOver(Curve* parent, IwBSplineCurve* curve, const QUuid& id, bool callerOwnsCurve);
    // Boxes and classifies the kernel curve; reads nothing but the curve and writes nothing but the segment.
    void Measure();
    void Classify();
    void ReplaceByAnalyticForm();
    void SetParent(Curve* parent);

    Curve* m_Parent = nullptr;
    int32_t m_Index = 0;
    IwBSplineCurve* m_Curve = nullptr;
    std::shared_ptr<IwBrep> m_SharedBRep;
    mutable std::once_flag m_BeziersFilled;
    mutable std::vector<RationalBezier> m_Beziers;
    BoundingBox m_Box;
    mutable std::mutex m_TightBoxLock;
    mutable BoundingBox m_WorldTightBox;
    mutable BoundingBox m_FrameTightBox;
    mutable BaseParamPlane<double> m_TightBoxFrame;
    CurveAnalytic_Type m_AnalyticType = CurveAnalytic_None;
    BaseParamPlane<double> m_ConicFrame;
    double m_Radius = 0;
    double m_Radius2 = 0;
    uint8_t m_SegmentFlags = 0;
    KernelBackPointer m_BackPointer;
};

CurveSegment* CastToCurveSegment(GeomObjectBase* object);
const CurveSegment* CastToCurveSegment(const GeomObjectBase* object);
// The segment whose kernel curve this is (its back pointer), or null.
CurveSegment* GetQorCurveSegment(const IwCurve* curve);
