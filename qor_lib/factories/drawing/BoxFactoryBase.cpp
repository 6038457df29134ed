/*
 * Reads a base rectangle and a height from the inputs and makes a solid box, or the plain
 * rectangle while the height is zero. The corner and centre forms share one class and differ in a
 * flag that picks the rectangle reader, while the three-point form has its own reader and input
 * table. All of them pass through the same helpers for the height, the output and the extrusion
 * base point. The script members recompute the rectangle from the current inputs on each call, so
 * no result is kept between calls.
 */
#include "factories/drawing/BoxFactoryBase.h"

#include "factories/drawing/DrawingFactory.h"
#include "factories/drawing/RectangleGeometry.h"
#include "factories/drawing/RectangleSnaps.h"
#include "objects/BRep.h"
#include "objects/CurveConstructors.h"
#include "objects/Primitives.h"
#include "script/CoordinateFrameOM.h"
#include "script/PointOM.h"
#include "script/Variant.h"

#include <cmath>

namespace
{
// The position in the table is the index the readers use. "Extrusion pt" must directly follow
// "Extrusion" here and in the table below, because the height is read from one index and the next:
// 4 and 5 here, 5 and 6 there.
constexpr GeometryFactoryBase::InputData c_BoxInputs[] = {
    {FactoryInput_CoordinateFrame, L"Base pt"}, {FactoryInput_Point, L"Corner pt"}, {FactoryInput_Double, L"Width"},
    {FactoryInput_Double, L"Height"},           {FactoryInput_Double, L"Extrusion"}, {FactoryInput_Point, L"Extrusion pt"}};
constexpr GeometryFactoryBase::InputData c_ThreePointInputs[] = {
    {FactoryInput_Point, L"Pt A"},       {FactoryInput_Point, L"Pt B"},   {FactoryInput_Point, L"Pt C"},
    {FactoryInput_Double, L"Width"},     {FactoryInput_Double, L"Height"}, {FactoryInput_Double, L"Extrusion"},
    {FactoryInput_Point, L"Extrusion pt"}};

const bool c_Registered = RegisterDrawingFactory<BoxFactory>() && RegisterDrawingFactory<BoxCenterFactory>() &&
                          RegisterDrawingFactory<Box3ptFactory>();

// The typed height, or the measured one along the frame's z axis; 0 without either.
double Extrusion(const GeometryFactoryBase& factory, size_t typed, const BaseParamPlane<double>& frame)
{
    // A typed height below 1e-12 in size counts as missing, so a typed 0 still lets the point
    // decide. The point is projected on the z axis: from origin (0,0,0) with z up, (3,4,5) gives 5
    // and (3,4,-5) gives -5.
    double extrusion = 0;
    GetFiniteDoubleInput(factory, typed, extrusion);
    BasePoint3D<double> point;
    if (std::abs(extrusion) < 1e-12 && GetFinitePointInput(factory, typed + 1, point))
        extrusion = (point - frame.origin).Dot(frame.zaxis);
    // Tiny heights become exactly 0, which lets the callers compare with 0 directly.
    return std::abs(extrusion) < 1e-12 ? 0 : extrusion;
}

// The box, or the base rectangle while it has no height.
void AppendBoxOrBase(const BaseParamPlane<double>& frame, double width, double height, double extrusion,
                     GeometryFactoryBase::ObjectVector& created)
{
    if (extrusion == 0)
        AppendCurve(CreateRectangle(frame, width, height), created);
    else if (BRep* box = CreateBox(frame, width, height, extrusion))
        created.emplace_back(box);
}

QorVariant ExtrusionBasePoint(bool formed, const BaseParamPlane<double>& frame, double width, double height)
{
    // Without a rectangle the script gets an empty value. Otherwise it gets the corner diagonally
    // opposite the frame's origin, so the frame must already start at a corner, in the centre form
    // too.
    if (!formed)
        return {};
    return static_cast<QorScriptable*>(CreatePoint(frame.Evaluate(width, height, 0)));
}
} // namespace

BoxSnapHeights GetBoxSnapHeights(double width, double height)
{
    // Signs are dropped because a rectangle drawn backwards may have negative sides. A base of 3
    // by -3 gives the one height 3 with the cube label; 4 by 2 gives 4 and 2 with the square
    // label.
    const double a = std::abs(width), b = std::abs(height);
    if (std::abs(a - b) < 1e-12)
        return {{(a + b) / 2}, L"Cube snap"};
    return {{a, b}, L"Square snap"};
}

QOR_SCRIPTABLE_MEMBERS(BoxFactoryBase, GeometryFactoryBase)
{
    table.Method(L"setupBoxSnaps", &BoxFactoryBase::setupBoxSnaps);
    table.Getter(L"extrusionBasePt", &BoxFactoryBase::get_extrusionBasePt);
    table.Getter(L"rectFrame", &BoxFactoryBase::get_rectFrame);
    table.Method(L"squareSnap", &BoxFactoryBase::squareSnap);
}

void BoxFactoryBase::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_BoxInputs, table, count);
}

bool BoxFactoryBase::GetRectParams(BaseParamPlane<double>& frame, double& width, double& height) const
{
    return m_Centre ? GetRectCenterParams(*this, frame, width, height)
                    : GetRectCornerParams(*this, frame, width, height);
}

bool BoxFactoryBase::GetBoxParams(BaseParamPlane<double>& frame, double& width, double& height,
                                  double& extrusion) const
{
    // Fails for a missing height as well as for a missing rectangle, unlike ProcessObjects, which
    // still draws the base. The frame, width and height are already filled in when only the height
    // is missing.
    if (!GetRectParams(frame, width, height))
        return false;
    extrusion = Extrusion(*this, 4, frame);
    return extrusion != 0;
}

void BoxFactoryBase::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    BaseParamPlane<double> frame;
    double width = 0, height = 0;
    if (GetRectParams(frame, width, height))
        AppendBoxOrBase(frame, width, height, Extrusion(*this, 4, frame), created);
}

QorVariant BoxFactoryBase::get_extrusionBasePt()
{
    BaseParamPlane<double> frame;
    double width = 0, height = 0;
    const bool formed = GetRectParams(frame, width, height);
    return ExtrusionBasePoint(formed, frame, width, height);
}

QorVariant BoxFactoryBase::get_rectFrame()
{
    BaseParamPlane<double> frame;
    double width = 0, height = 0;
    // A missing frame is handed over as a null object, not as the empty value that
    // get_extrusionBasePt returns.
    if (!GetRectParams(frame, width, height))
        return static_cast<QorScriptable*>(nullptr);
    return static_cast<QorScriptable*>(CreateCoordinateFrame(frame));
}

QorVariant BoxFactoryBase::setupBoxSnaps(MethodArgs& args)
{
    BaseParamPlane<double> frame;
    double width = 0, height = 0;
    // The snaps depend on the size of the base, so nothing is set up until the rectangle can be
    // read. The script gets an empty value either way.
    if (GetRectParams(frame, width, height))
        SetupBoxSnaps(frame, width, height, args);
    return {};
}

QorVariant BoxFactoryBase::squareSnap(MethodArgs&)
{
    RectSquareSnap(*this, m_Centre);
    return {};
}

QOR_SCRIPTABLE_MEMBERS(Box3ptFactory, GeometryFactoryBase)
{
    table.Getter(L"rectFrame", &Box3ptFactory::get_rectFrame);
    table.Getter(L"rectWidth", &Box3ptFactory::get_rectWidth);
    table.Getter(L"rectHeight", &Box3ptFactory::get_rectHeight);
    table.Method(L"customSnap", &Box3ptFactory::customSnap);
    table.Method(L"setupBoxSnaps", &Box3ptFactory::setupBoxSnaps);
    table.Getter(L"extrusionBasePt", &Box3ptFactory::get_extrusionBasePt);
}

void Box3ptFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_ThreePointInputs, table, count);
}

void Box3ptFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    BaseParamPlane<double> frame;
    double width = 0, height = 0;
    // While the three points do not yet form a rectangle, the line from CreateRect3ptLine is shown
    // in its place. The height starts at index 5 because this table has one more entry ahead of
    // it.
    if (GetRect3ptParams(*this, frame, width, height))
        AppendBoxOrBase(frame, width, height, Extrusion(*this, 5, frame), created);
    else
        AppendCurve(CreateRect3ptLine(*this), created);
}

QorVariant Box3ptFactory::get_rectFrame()
{
    return GetRect3ptFrame(*this);
}

QorVariant Box3ptFactory::get_rectWidth()
{
    return GetRect3ptWidth(*this);
}

QorVariant Box3ptFactory::get_rectHeight()
{
    return GetRect3ptHeight(*this);
}

QorVariant Box3ptFactory::get_extrusionBasePt()
{
    BaseParamPlane<double> frame;
    double width = 0, height = 0;
    const bool formed = GetRect3ptParams(*this, frame, width, height);
    return ExtrusionBasePoint(formed, frame, width, height);
}

QorVariant Box3ptFactory::customSnap(MethodArgs&)
{
    Rect3ptCustomSnap(*this);
    return {};
}

QorVariant Box3ptFactory::setupBoxSnaps(MethodArgs& args)
{
    BaseParamPlane<double> frame;
    double width = 0, height = 0;
    if (GetRect3ptParams(*this, frame, width, height))
        SetupBoxSnaps(frame, width, height, args);
    return {};
}
