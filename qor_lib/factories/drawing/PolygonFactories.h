#pragma once

// Closed regular polygons and stars on a plane: "polygon" from its centre frame and a corner (or, when
// circumscribed, an edge midpoint), "polygonedge" from the two ends of one edge, "polygonstar" from its
// centre frame, an outer tip and optionally a point at the inner radius.

#include "commands/GeometryFactory.h"

// More sides or tips than this make nothing: such a polygon is a circle to every eye and would only cost
// memory and time.
inline constexpr int c_MaxPolygonSides = 10000;

class PolygonFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"polygon"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};

class PolygonEdgeFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"polygonedge"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};

class PolygonStarFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"polygonstar"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};

// Inputs 0 to 2 of "polygon" and "polygonstar": the centre frame turned so that its x axis points at the
// radius point (projected into its plane), the radius and the side count.  False when they make no
// polygon.
bool GetPolygonInputs(const GeometryFactoryBase& factory, BaseParamPlane<double>& frame, double& radius, int& sides);
