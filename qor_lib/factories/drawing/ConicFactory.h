#pragma once

// "conic": a conic arc (one rational quadratic span) from its start and end, the apex where its end
// tangents meet, and either a rho value or a point it passes through.  Two helpers serve the script while
// it picks: the apex offered where the tangents at the start and end picks meet, and the plane of the three
// points to keep later picks in.

#include "commands/GeometryFactory.h"

class IwBSplineCurve;

class ConicFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(ConicFactory)
public:
    static const wchar_t* GetFactoryName() { return L"conic"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

    // The rho of the last conic made through a point (0 before one was).
    double GetRho() const { return m_Rho; }

    // Where the tangent lines at the start and end picks meet, from the curves those picks snapped to.
    bool FindTanTanPoint(BasePoint3D<double>& point) const;
    // The plane of the start, end and apex points, replaced by a standard plane of the construction plane
    // when it coincides with one.  False while a point is missing or the three are collinear.
    bool GetConicPlane(const BaseParamPlane<double>& constructionPlane, BaseParamPlane<double>& frame) const;

    QorVariant get_rho();
    QorVariant setTanTanSnapPt(MethodArgs& args);
    QorVariant setPlane(MethodArgs& args);

private:
    double m_Rho = 0;
};

// The conic from start to end with end tangents towards the apex: for positive rho the span with the middle
// weight rho / (1 − rho), for negative rho the one through the shoulder point on the far side of the chord.
// Null for rho of 0.999999999999 or more or with a magnitude below 1e-12.
IwBSplineCurve* CreateRhoConic(const BasePoint3D<double>& start, const BasePoint3D<double>& end,
                               const BasePoint3D<double>& apex, double rho);
