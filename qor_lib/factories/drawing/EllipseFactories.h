#pragma once

// Ellipses from picked points: "ellipse" from the centre, the end of the first axis and a point that sets
// the second radius (with typed width and height); "ellipsediameter" from both ends of the first axis and
// such a point; "ellipsecorner" from two opposite corners of its bounding rectangle.  While the second
// point is still missing, the first two commands preview the first axis as a line.

#include "commands/GeometryFactory.h"

class EllipseFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(EllipseFactory)
public:
    static const wchar_t* GetFactoryName() { return L"ellipse"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

    // The full width and height of the last calculation, for the script to show.
    double GetLastCalculatedWidth() const { return m_LastCalculatedWidth; }
    double GetLastCalculatedHeight() const { return m_LastCalculatedHeight; }
    QorVariant get_lastCalculatedWidth();
    QorVariant get_lastCalculatedHeight();

private:
    double m_LastCalculatedWidth = 0;
    double m_LastCalculatedHeight = 0;
};

class EllipseDiameterFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"ellipsediameter"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};

class EllipseCornerFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"ellipsecorner"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};

// The ellipse's frame from A (where the first axis is measured from), the first axis end B and the second
// axis point P: x along A→B, y in the plane of the three points towards P; secondRadius is P's distance from
// the first axis line.  False when points coincide or are collinear.  The origin is A.
bool EllipseAxisFrame(const BasePoint3D<double>& a, const BasePoint3D<double>& b, const BasePoint3D<double>& p,
                      BaseParamPlane<double>& frame, double& secondRadius);
