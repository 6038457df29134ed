#pragma once

// Full circles: "circle" from its centre frame and a radius point or typed radius (or diameter),
// "circlediameter" from both ends of a diameter, "circle3pt" through three points.  "Vertical" stands the
// first two upright through the picked point.

#include "commands/GeometryFactory.h"

class CircleFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"circle"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};

class CircleDiameterFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"circlediameter"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};

class Circle3PtFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"circle3pt"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};

// The centre frame (input 1) and the radius from inputs 0 to 3 of the circle's table, which the sphere,
// cylinder and cone share: a typed "Radius" (a diameter when "Is radius" is false), else the distance to
// "Radius pt", the frame then turned to contain that point.  False below 1e-12.
bool GetCircleParams(const GeometryFactoryBase& factory, BaseParamPlane<double>& frame, double& radius);
