#pragma once

// Factories of the drawing commands made by name and driven directly, for checks of their geometry, with the
// document of the command-script harness.

#include "CommandScriptHarness.h"

#include "commands/FactoryRegistry.h"
#include "objects/Curve.h"
#include "objects/CurveSegment.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "runtime/BoundingBox.h"
#include "script/CoordinateFrameOM.h"
#include "script/PickedPointOM.h"
#include "script/PointOM.h"
#include "script/Variant.h"

#include <string>
#include <vector>

using Point3 = BasePoint3D<double>;

class DrawingTest : public CommandScriptTest
{
protected:
    static CRefPtr<GeometryFactoryBase> Make(const wchar_t* name)
    {
        CRefPtr<GeometryFactoryBase> factory(CreateFactory(name, nullptr));
        EXPECT_TRUE(factory) << name;
        return factory;
    }
    static void SetPoint(GeometryFactoryBase* factory, size_t index, const Point3& point)
    {
        factory->SetPointInput(index, point);
    }
    static void AppendPoint(GeometryFactoryBase* factory, const Point3& point)
    {
        factory->CreateInputType(FactoryInput_Point);
        factory->SetPointInput(factory->GetNumInputs() - 1, point);
    }
    static void AppendCorner(GeometryFactoryBase* factory)
    {
        factory->CreateInputType(FactoryInput_Bool);
        factory->SetBoolInput(factory->GetNumInputs() - 1, true);
    }
    static void SetFrame(GeometryFactoryBase* factory, size_t index, const BaseParamPlane<double>& frame = {})
    {
        factory->SetCoordinateFrameInput(index, frame);
    }

    // The factory's calculation, without the document.
    static GeometryFactoryBase::ObjectVector Calculate(GeometryFactoryBase* factory) { return CalculateOf(factory); }
    static CRefPtr<Curve> OneCurve(GeometryFactoryBase* factory) { return OneCurveOf(factory); }

public:
    static GeometryFactoryBase::ObjectVector CalculateOf(GeometryFactoryBase* factory)
    {
        GeometryFactoryBase::ObjectVector removed, created;
        factory->ProcessObjects(removed, created);
        return created;
    }
    // The one curve the calculation makes; null (and a failure) otherwise.
    static CRefPtr<Curve> OneCurveOf(GeometryFactoryBase* factory)
    {
        const GeometryFactoryBase::ObjectVector created = CalculateOf(factory);
        EXPECT_EQ(1u, created.size());
        return created.size() == 1 ? CRefPtr<Curve>(CastToCurve(created.front())) : CRefPtr<Curve>();
    }
protected:
    static std::vector<Point3> ControlPoints(const IwBSplineCurve* curve)
    {
        IwTArray<IwPoint3d> points;
        curve->GetControlPoints(points);
        std::vector<Point3> result;
        for (size_t i = 0; i < points.GetSize(); ++i)
            result.push_back({points[i].x, points[i].y, points[i].z});
        return result;
    }
};

// The one B-rep a calculation makes, as OCCT sees it: valid, its volume and area, and its box.
struct SolidMeasures
{
    bool valid = false;
    double volume = 0, area = 0;
    BoundingBox box;
};
SolidMeasures MeasureOneBRep(GeometryFactoryBase* factory);

inline bool Near(const Point3& a, const Point3& b, double tolerance = 1e-9)
{
    return (a - b).Length() <= tolerance;
}
