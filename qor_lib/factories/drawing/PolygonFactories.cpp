/*
 * Turns the numbered inputs of three drawing commands into closed polygon and star curves. Each
 * ProcessObjects reads its inputs, returns without creating anything when they form no valid
 * figure, and otherwise prepares a frame centred on the figure for the curve constructors. The two
 * centre-based commands share GetPolygonInputs, while the edge form derives centre and radius from
 * one side. Picked points are projected into the frame's plane before they are measured, so a pick
 * above the plane counts by its foot point.
 */
#include "factories/drawing/PolygonFactories.h"

#include "factories/drawing/DrawingFactory.h"
#include "objects/CurveConstructors.h"

#include <cmath>
#include <numbers>

namespace
{
// The position in a table is the input number that the code below reads by literal index.
// GetSideCount reads number 2 for all three commands, so the side count has to stay third in each
// table.
constexpr GeometryFactoryBase::InputData c_PolygonInputs[] = {{FactoryInput_CoordinateFrame, L"Center"},
                                                              {FactoryInput_Point, L"Radius"},
                                                              {FactoryInput_Int, L"Num sides"},
                                                              {FactoryInput_Bool, L"Circumscribed"}};
constexpr GeometryFactoryBase::InputData c_EdgeInputs[] = {{FactoryInput_CoordinateFrame, L"Pt A"},
                                                           {FactoryInput_Point, L"Pt B"},
                                                           {FactoryInput_Int, L"Num sides"},
                                                           {FactoryInput_Bool, L"Flip"}};
constexpr GeometryFactoryBase::InputData c_StarInputs[] = {{FactoryInput_CoordinateFrame, L"Center"},
                                                           {FactoryInput_Point, L"Radius"},
                                                           {FactoryInput_Int, L"Num sides"},
                                                           {FactoryInput_Point, L"Second radius"}};

const bool c_Registered = RegisterDrawingFactory<PolygonFactory>() && RegisterDrawingFactory<PolygonEdgeFactory>() &&
                          RegisterDrawingFactory<PolygonStarFactory>();

bool GetSideCount(const GeometryFactoryBase& factory, int& sides)
{
    return factory.GetIntInput(2, sides) && sides >= 3 && sides <= c_MaxPolygonSides;
}
} // namespace

bool GetPolygonInputs(const GeometryFactoryBase& factory, BaseParamPlane<double>& frame, double& radius, int& sides)
{
    BasePoint3D<double> r;
    if (!GetSideCount(factory, sides) || !GetFiniteFrameInput(factory, 0, frame) || !GetFinitePointInput(factory, 1, r))
        return false;
    const BasePoint3D<double> onPlane = IntoPlane(frame, r);
    radius = (onPlane - frame.origin).Length();
    // Written as a negated comparison so that a NaN radius is turned away together with a
    // vanishing one, before the division in Normalized.
    if (!(radius > 1e-12))
        return false;
    frame.xaxis = (onPlane - frame.origin).Normalized();
    // Built from the new x axis, so this has to come second; z cross x keeps the frame
    // right-handed while the plane's normal stays as it was.
    frame.yaxis = frame.zaxis.Cross(frame.xaxis).Normalized();
    return true;
}

void PolygonFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_PolygonInputs, table, count);
}

void PolygonFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    BaseParamPlane<double> frame;
    double radius = 0;
    int sides = 0;
    if (!GetPolygonInputs(*this, frame, radius, sides))
        return;
    bool circumscribed = false;
    GetBoolInput(3, circumscribed);
    AppendCurve(CreatePolygonCurve(frame, radius, sides, circumscribed), created);
}

void PolygonEdgeFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_EdgeInputs, table, count);
}

void PolygonEdgeFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    int n = 0;
    BaseParamPlane<double> frame;
    BasePoint3D<double> b;
    if (!GetSideCount(*this, n) || !GetFiniteFrameInput(*this, 0, frame) || !GetFinitePointInput(*this, 1, b))
        return;
    const BasePoint3D<double> a = frame.origin;
    b = IntoPlane(frame, b);
    const double length = (b - a).Length();
    if (!(length > 1e-12))
        return;
    // Half the edge is seen from the centre under the angle pi / n. For a square on A = (0,0) and
    // B = (2,0) the circumradius is 1 / sin 45° = 1.414 and the apothem sqrt(2 - 1) = 1.
    const double circumradius = (length / 2) / std::sin(std::numbers::pi / n);
    const double apothem = std::sqrt(std::max(0.0, circumradius * circumradius - length * length / 4));
    // Points to the left of the direction from A to B as seen with z towards the viewer. In the
    // square above the centre lands on (1,1), and with flip on (1,-1).
    BasePoint3D<double> side = frame.zaxis.Cross((b - a).Normalized()).Normalized();
    bool flip = false;
    GetBoolInput(3, flip);
    if (flip)
        side = -side;
    BaseParamPlane<double> polygon = frame;
    polygon.origin = (a + b) * 0.5 + side * apothem;
    // Aiming x at A makes A a corner of the polygon; the circumradius then carries the
    // neighbouring corner onto B.
    polygon.xaxis = (a - polygon.origin).Normalized();
    polygon.yaxis = frame.zaxis.Cross(polygon.xaxis).Normalized();
    AppendCurve(CreatePolygonCurve(polygon, circumradius, n, false), created);
}

void PolygonStarFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_StarInputs, table, count);
}

void PolygonStarFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    BaseParamPlane<double> frame;
    double outer = 0;
    int tips = 0;
    if (!GetPolygonInputs(*this, frame, outer, tips))
        return;
    double inner = CalculateAutoPolygonStarRadius2(outer, tips);
    BasePoint3D<double> second;
    if (GetFinitePointInput(*this, 3, second))
    {
        // Just the distance from the centre counts, not the direction. Without a second point, or
        // with one on the centre, the automatic inner radius stays.
        const double distance = (IntoPlane(frame, second) - frame.origin).Length();
        if (distance > 1e-12)
            inner = distance;
    }
    AppendCurve(CreatePolygonStarCurve(frame, outer, inner, tips), created);
}
