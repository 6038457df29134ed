#pragma once

// Circular arcs: "arccenter" from the centre, the start point and the end point or a typed angle (the arc
// follows the way the end point went round the centre; "Elliptical" makes an elliptical arc through the
// end point), "arc3pt" through three points, "arccontinue" continuing tangentially from the end of a curve.
// Angles are in degrees, counter-clockwise about the frame's z axis from its x axis.

#include "commands/GeometryFactory.h"

class ArcCenterFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(ArcCenterFactory)
public:
    static const wchar_t* GetFactoryName() { return L"arccenter"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

    // The frame turned to the start point, the radius and the arc's angles; remembers where the end point
    // was, to tell which way round it went.
    bool GetArcCenterParams(BaseParamPlane<double>& frame, double& radius, double& start, double& end);
    // The radius and the signed sweep (negative clockwise).
    bool GetArcCenterRadiusAngle(double& radius, double& sweep);

    QorVariant get_angle();
    QorVariant get_length();
    void put_length(QorVariant& value);

private:
    double m_LastEndAngle = 0;
    bool m_Clockwise = false;
};

class Arc3ptFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"arc3pt"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};

class ArcContinueFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(ArcContinueFactory)
public:
    static const wchar_t* GetFactoryName() { return L"arccontinue"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

    // The circle through the start pick, tangent to the curve it snapped onto, and through the end point.
    bool GetArcContinueParams(BaseParamPlane<double>& frame, double& radius, double& start, double& end) const;

    QorVariant get_angle();
};

// The point's angle about the frame's z axis, in degrees in [0, 360); false on the axis.
bool AngleInFrame(const BaseParamPlane<double>& frame, const BasePoint3D<double>& point, double& degrees);

// The circle through A tangent to T there and through B: its frame (origin the centre, x along T, y towards
// B's side) and radius.  False when B lies on the tangent line.
bool CalculateCirclePointTangentPoint(const BasePoint3D<double>& a, const BasePoint3D<double>& tangent,
                                      const BasePoint3D<double>& b, BaseParamPlane<double>& frame, double& radius);
