/*
 * Connects the rectangle commands and their script members to the geometry and snap helpers. The
 * corner and centre forms share one class, whose mode selects how the inputs are read; the
 * three-point form has its own input table and helpers. Both routes reduce the inputs to a frame,
 * a width and a height before CreateRectangleCurve makes the sharp or rounded outline. The script
 * getters recompute from the current inputs on each call, so they keep no state that could go
 * stale.
 */
#include "factories/drawing/RectangleFactories.h"

#include "factories/drawing/DrawingFactory.h"
#include "factories/drawing/RectangleGeometry.h"
#include "factories/drawing/RectangleSnaps.h"
#include "objects/Curve.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"

namespace
{
// The rounding flag, round point and round radius must stay adjacent and in this order:
// CreateRectangleCurve gets the flag's index, here 4, and finds the others at plus 1 and plus 2.
constexpr GeometryFactoryBase::InputData c_RectangleInputs[] = {
    {FactoryInput_CoordinateFrame, L"Base pt"}, {FactoryInput_Point, L"Corner pt"}, {FactoryInput_Double, L"Width"},
    {FactoryInput_Double, L"Height"},           {FactoryInput_Bool, L"Rounded"},    {FactoryInput_Point, L"Round pt"},
    {FactoryInput_Double, L"Round radius"}};
// The third point shifts the later inputs by one against the table above, so the flag is number 5
// and the round point number 6.
constexpr GeometryFactoryBase::InputData c_ThreePointInputs[] = {
    {FactoryInput_Point, L"Pt A"},      {FactoryInput_Point, L"Pt B"},   {FactoryInput_Point, L"Pt C"},
    {FactoryInput_Double, L"Width"},    {FactoryInput_Double, L"Height"}, {FactoryInput_Bool, L"Rounded"},
    {FactoryInput_Point, L"Round pt"}, {FactoryInput_Double, L"Round radius"}};

const bool c_Registered = RegisterDrawingFactory<RectangleFactory>() && RegisterDrawingFactory<RectCenterFactory>() &&
                          RegisterDrawingFactory<Rect3ptFactory>();

// The corner radius that the round point gives the rectangle, or the script's failure.
QorVariant PointRadius(bool formed, const BaseParamPlane<double>& frame, double width, double height,
                       const GeometryFactoryBase& factory, size_t roundPoint)
{
    // The formed flag is tested first, so the frame and extents are not used unless the inputs
    // gave a rectangle. Neither the rounding flag nor a typed radius is looked at: the answer is
    // what the point alone would give.
    BasePoint3D<double> point;
    double radius = 0;
    if (!formed || !GetFinitePointInput(factory, roundPoint, point) ||
        !RoundRectRadiusFromPoint(frame, width, height, point, radius))
        return ThrowOperationFailed();
    return radius;
}
} // namespace

QOR_SCRIPTABLE_MEMBERS(BaseRectangleFactory, GeometryFactoryBase)
{
    table.Getter(L"pointRadius", &BaseRectangleFactory::get_pointRadius);
    table.Method(L"squareSnap", &BaseRectangleFactory::squareSnap);
}

void BaseRectangleFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_RectangleInputs, table, count);
}

bool BaseRectangleFactory::GetParams(BaseParamPlane<double>& frame, double& width, double& height) const
{
    // Mode 1 reads input 0 as the centre and any other mode reads it as a corner. Both return the
    // frame at a corner, so callers need not know the mode.
    return m_Mode == 1 ? GetRectCenterParams(*this, frame, width, height)
                       : GetRectCornerParams(*this, frame, width, height);
}

void BaseRectangleFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    BaseParamPlane<double> frame;
    double width = 0, height = 0;
    if (GetParams(frame, width, height))
        AppendCurve(CreateRectangleCurve(*this, 4, frame, width, height), created);
}

QorVariant BaseRectangleFactory::get_pointRadius()
{
    BaseParamPlane<double> frame;
    double width = 0, height = 0;
    const bool formed = GetParams(frame, width, height);
    return PointRadius(formed, frame, width, height, *this, 5);
}

QorVariant BaseRectangleFactory::squareSnap(MethodArgs&)
{
    RectSquareSnap(*this, m_Mode == 1);
    return {};
}

QOR_SCRIPTABLE_MEMBERS(Rect3ptFactory, GeometryFactoryBase)
{
    table.Getter(L"pointRadius", &Rect3ptFactory::get_pointRadius);
    table.Getter(L"rectFrame", &Rect3ptFactory::get_rectFrame);
    table.Getter(L"rectWidth", &Rect3ptFactory::get_rectWidth);
    table.Getter(L"rectHeight", &Rect3ptFactory::get_rectHeight);
    table.Method(L"customSnap", &Rect3ptFactory::customSnap);
}

void Rect3ptFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_ThreePointInputs, table, count);
}

void Rect3ptFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    BaseParamPlane<double> frame;
    double width = 0, height = 0;
    // Without a full rectangle the first side is offered as a line, which gives a preview while
    // the third point is still open.
    if (GetRect3ptParams(*this, frame, width, height))
        AppendCurve(CreateRectangleCurve(*this, 5, frame, width, height), created);
    else
        AppendCurve(CreateRect3ptLine(*this), created);
}

QorVariant Rect3ptFactory::get_pointRadius()
{
    BaseParamPlane<double> frame;
    double width = 0, height = 0;
    const bool formed = GetRect3ptParams(*this, frame, width, height);
    return PointRadius(formed, frame, width, height, *this, 6);
}

QorVariant Rect3ptFactory::get_rectFrame()
{
    // With no rectangle yet this answers a null object, whereas the height getter raises the
    // script failure.
    return GetRect3ptFrame(*this);
}

QorVariant Rect3ptFactory::get_rectWidth()
{
    // Works from the first two points or a typed width, so a script can ask before the third point
    // exists.
    return GetRect3ptWidth(*this);
}

QorVariant Rect3ptFactory::get_rectHeight()
{
    return GetRect3ptHeight(*this);
}

QorVariant Rect3ptFactory::customSnap(MethodArgs&)
{
    Rect3ptCustomSnap(*this);
    return {};
}
