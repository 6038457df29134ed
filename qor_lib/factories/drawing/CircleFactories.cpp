/*
 * Reads a frame, points and numbers from the inputs, works out a plane and a radius, and passes
 * them to CreateCircleCurve. When an input is missing or the geometry is degenerate, the commands
 * mostly return early and create nothing. The upright option is applied last, by turning the frame
 * about its origin, so it leaves the radius as it was.
 */
#include "factories/drawing/CircleFactories.h"

#include "factories/drawing/DrawingFactory.h"
#include "objects/CurveConstructors.h"

#include <cmath>

namespace
{
// GetCircleParams reads the first four entries by index, so other commands that call it need the
// same order at the start of their own tables.
constexpr GeometryFactoryBase::InputData c_CircleInputs[] = {{FactoryInput_Bool, L"Is radius"},
                                                             {FactoryInput_CoordinateFrame, L"Center"},
                                                             {FactoryInput_Point, L"Radius pt"},
                                                             {FactoryInput_Double, L"Radius"},
                                                             {FactoryInput_Bool, L"Vertical"}};
constexpr GeometryFactoryBase::InputData c_DiameterInputs[] = {
    {FactoryInput_CoordinateFrame, L"Pt A"}, {FactoryInput_Point, L"Pt B"}, {FactoryInput_Bool, L"Vertical"}};
constexpr GeometryFactoryBase::InputData c_ThreePointInputs[] = {
    {FactoryInput_Point, L"Pt A"}, {FactoryInput_Point, L"Pt B"}, {FactoryInput_Point, L"Pt C"}};

const bool c_Registered = RegisterDrawingFactory<CircleFactory>() &&
                          RegisterDrawingFactory<CircleDiameterFactory>() &&
                          RegisterDrawingFactory<Circle3PtFactory>();

// Stands the frame upright through the point: x towards it, z across the old normal.  False when the point
// is on the centre or straight along the normal.
bool TurnUpright(BaseParamPlane<double>& frame, const BasePoint3D<double>& point)
{
    // The frame is changed only after both checks pass. With z (0,0,1) and a point along (1,0,0),
    // the new normal is (0,1,0) and y becomes (0,0,-1), so the circle's plane holds both the point
    // and the old normal.
    const BasePoint3D<double> toPoint = point - frame.origin;
    if (toPoint.LengthSq() < 1e-24)
        return false;
    const BasePoint3D<double> d = toPoint.Normalized();
    const BasePoint3D<double> n = frame.zaxis.Cross(d);
    if (n.LengthSq() < 1e-24)
        return false;
    frame.xaxis = d;
    frame.zaxis = n.Normalized();
    frame.yaxis = frame.zaxis.Cross(frame.xaxis).Normalized();
    return true;
}
} // namespace

bool GetCircleParams(const GeometryFactoryBase& factory, BaseParamPlane<double>& frame, double& radius)
{
    if (!GetFiniteFrameInput(factory, 1, frame))
        return false;
    double typed = 0;
    // A typed value decides alone: when it is zero, negative or tiny the call fails and does not
    // fall back to the point. A typed 10 with "Is radius" false gives radius 5. The frame is left
    // untilted in this case.
    if (GetFiniteDoubleInput(factory, 3, typed))
    {
        bool isRadius = true;
        factory.GetBoolInput(0, isRadius);
        radius = isRadius ? typed : typed / 2;
        return radius >= 1e-12;
    }
    BasePoint3D<double> point;
    if (!GetFinitePointInput(factory, 2, point))
        return false;
    radius = point.DistanceTo(frame.origin);
    if (radius < 1e-12)
        return false;
    // The difference of the two projections on the normal is the point's height above the plane.
    if (std::abs(point.Dot(frame.zaxis) - frame.origin.Dot(frame.zaxis)) > 1e-12)
    {
        // Off the plane: the circle tilts to pass through the point.
        frame.xaxis = (point - frame.origin).Normalized();
        // Crossing with the world's z axis keeps y horizontal. For a vertical x that product
        // vanishes, so the world's y axis is used: x (0,0,1) gives y (1,0,0) and z (0,1,0).
        BasePoint3D<double> y = frame.xaxis.Cross({0, 0, 1});
        if (y.LengthSq() < 1e-24)
            y = BasePoint3D<double>{0, 1, 0}.Cross(frame.xaxis);
        frame.yaxis = y.Normalized();
        frame.zaxis = frame.xaxis.Cross(frame.yaxis);
    }
    return true;
}

void CircleFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_CircleInputs, table, count);
}

void CircleFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    BaseParamPlane<double> frame;
    double radius = 0;
    if (!GetCircleParams(*this, frame, radius))
        return;
    bool vertical = false;
    if (GetBoolInput(4, vertical) && vertical)
    {
        // Standing upright needs a direction, so "Radius pt" is required here even when the radius
        // was typed.
        BasePoint3D<double> point;
        if (!GetFinitePointInput(*this, 2, point) || !TurnUpright(frame, point))
            return;
    }
    AppendCurve(CreateCircleCurve(frame, radius, nullptr), created);
}

void CircleDiameterFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_DiameterInputs, table, count);
}

void CircleDiameterFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    BaseParamPlane<double> frame;
    BasePoint3D<double> b;
    if (!GetFiniteFrameInput(*this, 0, frame) || !GetFinitePointInput(*this, 1, b))
        return;
    // The first end is copied because the frame's origin is about to move to the middle. Ends
    // (0,0,0) and (6,0,0) in the plane give radius 3 and centre (3,0,0).
    const BasePoint3D<double> a = frame.origin;
    const BasePoint3D<double> onPlane = IntoPlane(frame, b);
    const double radius = onPlane.DistanceTo(a) / 2;
    frame.origin = (a + b) * 0.5;
    bool vertical = false;
    if (GetBoolInput(2, vertical) && vertical && !TurnUpright(frame, onPlane))
        return;
    AppendCurve(CreateCircleCurve(frame, radius, nullptr), created);
}

void Circle3PtFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_ThreePointInputs, table, count);
}

void Circle3PtFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    BasePoint3D<double> a, b, c;
    BaseParamPlane<double> frame;
    double radius = 0;
    // The conditions run in order, so the circle is worked out only once all three points are
    // read. Points that define no circle create nothing.
    if (GetFinitePointInput(*this, 0, a) && GetFinitePointInput(*this, 1, b) && GetFinitePointInput(*this, 2, c) &&
        CircleFrom3Points(a, b, c, frame, radius))
        AppendCurve(CreateCircleCurve(frame, radius, nullptr), created);
}
