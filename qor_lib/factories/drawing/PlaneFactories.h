#pragma once

// Rectangular planar surfaces picked like rectangles: "plane" corner to corner, "planecenter" from the centre
// and a corner, "plane3pts" from two points of one side and a point towards the other.

#include "commands/GeometryFactory.h"

class PlaneFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(PlaneFactory)
public:
    static const wchar_t* GetFactoryName() { return L"plane"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
    QorVariant squareSnap(MethodArgs& args);
};

class PlaneCenterFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(PlaneCenterFactory)
public:
    static const wchar_t* GetFactoryName() { return L"planecenter"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
    QorVariant squareSnap(MethodArgs& args);
};

class Plane3ptFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(Plane3ptFactory)
public:
    static const wchar_t* GetFactoryName() { return L"plane3pts"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
    QorVariant get_rectWidth();
    QorVariant get_rectHeight();
    QorVariant customSnap(MethodArgs& args);
};
