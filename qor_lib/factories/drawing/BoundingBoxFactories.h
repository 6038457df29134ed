#pragma once

// The box around selected objects, measured along the construction plane's axes: "boundingbox" makes it as
// a solid box (or a rectangle when the objects are flat), "boundingboxcenter" a point at its centre.

#include "commands/GeometryFactory.h"

class BoundingBox;

class BoundingBoxFactoryBase : public GeometryFactoryBase
{
public:
    void GetInputData(const InputData** table, unsigned long* count) const override;

    // The global construction plane and the union of the objects' tight boxes in its coordinates; false
    // without an object list or when no object has a box.
    bool GetBoundingBox(BaseParamPlane<double>& frame, BoundingBox& box) const;
};

class BoundingBoxFactory : public BoundingBoxFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"boundingbox"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};

class BoundingBoxCenterFactory : public BoundingBoxFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"boundingboxcenter"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};
