#pragma once

// Primitive solids from a picked or typed circle: "sphere" from its centre and radius, "cylinder" and "cone"
// from their base circle and an end point or height along the axis.  While the end point is missing the
// cylinder and cone show their base circle.

#include "commands/GeometryFactory.h"

class SphereFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"sphere"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};

class CylinderFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"cylinder"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};

class ConeFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"cone"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};

// The base frame with z along the axis, the radius and a positive height; a negative typed height builds
// the other way.  False while the circle or the end point is missing or the axis has no length.
bool GetCylinderParams(const GeometryFactoryBase& factory, BaseParamPlane<double>& frame, double& radius,
                       double& height);
