#pragma once

// What the surface command tests share: section and network curves, the B-reps the commands make as OCCT
// shapes, and the geometric checks (validity, area and volume, free boundaries, distance of curves from
// a shape).

#include "drawing/DrawingFixture.h"

#include "database/ObjectList.h"
#include "objects/BRep.h"

#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>

#include <vector>

class BRep;

class SurfaceTest : public DrawingTest
{
protected:
    // A factory with the objects as its object list input.
    static CRefPtr<GeometryFactoryBase> WithList(const wchar_t* name, const std::vector<GeomObjectBase*>& objects,
                                                 size_t index = 0);
    // Adds the objects to the document, selected in order.
    void AddSelected(const std::vector<GeomObjectBase*>& objects);
};

Curve* Circle(const Point3& centre, double radius, const Point3& normal = {0, 0, 1});

// The edge curve of the B-rep whose middle is nearest the point.
Curve* EdgeNear(const BRep& brep, const Point3& point);
// The one B-rep of the created objects, or null (and a failure).
CRefPtr<BRep> OneBRep(const GeometryFactoryBase::ObjectVector& created);
TopoDS_Shape ShapeOf(const BRep& brep);
double AreaOf(const TopoDS_Shape& shape);
// Integrated adaptively to the relative error given.
double VolumeOf(const TopoDS_Shape& shape, double relativeError = 1e-11);
// OCCT's own analyser over the whole shape, the independent judge of what the kernel made. Named apart from
// the kernel's check, which the test binary would otherwise take the place of inside the library.
bool AnalyzerAccepts(const TopoDS_Shape& shape);
// The number of free boundary wires (edges used by one face only), closed and open.
size_t FreeBoundaries(const TopoDS_Shape& shape);
// The largest distance from the shape of points sampled along the curve.
double CurveOffShape(const Curve& curve, const TopoDS_Shape& shape, int samples = 16);
double PointOffShape(const Point3& point, const TopoDS_Shape& shape);
// An OCCT wire of the curve's joined spline.
TopoDS_Wire WireOf(const Curve& curve);
