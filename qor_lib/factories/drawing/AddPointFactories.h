#pragma once

// "addpoint": a control point added to a curve where the user picks, on its control polygon (a new edit
// point) or on the curve itself (a new knot), optionally as a corner; "addpointsrf": knot lines added to a
// face's surface through a picked point, in u, v or both, optionally mirrored.

#include "commands/GeometryFactory.h"
#include "picking/PointPickerCallbacks.h"

#include <memory>

class Curve;
class IwBSplineSurface;

class AddPointFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(AddPointFactory)
public:
    AddPointFactory();
    ~AddPointFactory() override;

    static const wchar_t* GetFactoryName() { return L"addpoint"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    // Reads the picker's point: a snap-function point adds a polygon point to the snapped curve, an "On"
    // or "Mid" snap on a curve a knot.  Without a picker nothing is made.
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

    // The picker's snap function: the nearest midpoint of a shown control polygon's leg within two thirds
    // of the snap radius ("Mid", with midpoint snaps on), else the nearest point of a leg within the
    // radius ("On").
    void SnapFunc(PointPicker* picker);

    // Script: hands the point picker to the factory, which then serves as its snap function.
    QorVariant setSnapFunc(MethodArgs& args);

private:
    using Thunk = PointPickerCallbackThunk<AddPointFactory>;

    CRefPtr<Thunk> m_SnapThunk;
    CRefPtr<PointPicker> m_Picker;
    BasePoint3D<double> m_SnapPoint;
    CRefPtr<Curve> m_SnappedCurve;
    // The edit point that starts the polygon leg holding the snap point.
    size_t m_SegmentIndex = 0;
    std::shared_ptr<int> m_LifeToken = std::make_shared<int>(0);
};

class AddPointSrfFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"addpointsrf"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};

// A new curve with a control point at `point` inserted after edit point `leg` of the curve's control
// polygon (degree raised to at least 3 where the points allow); as a corner, the curve gets a kink there.
// The curve unchanged (a copy) when the point lies within its relative tolerance / 1000 of a polygon
// point; null when the leg is past the polygon.
Curve* InsertPolygonPoint(const Curve& curve, size_t leg, const BasePoint3D<double>& point, bool corner);
// A new curve with a knot at parameter t of the segment: smooth (a knot, or for degree 2 or less a degree
// raised by one) or as a corner (the segment split there). The curve unchanged (a copy) at the segment's
// ends or at a knot of full multiplicity.
Curve* InsertCurveKnot(const Curve& curve, size_t segment, double t, bool corner);
// One knot line at the parameter in direction 0 (u) or 1 (v), the degree raised to 3 first where it is
// lower; nothing where the parameter lies within a hundred-thousandth of the span of a knot.
void InsertKnot(IwBSplineSurface* surface, double parameter, int direction);
