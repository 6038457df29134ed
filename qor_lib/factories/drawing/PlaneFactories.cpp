/*
 * Three commands that each make one rectangular plane and differ in the function that turns their
 * inputs into a frame, width and height. AppendPlane takes that function as a parameter and does
 * the rest. Its result tells whether the inputs described a rectangle, which Plane3ptFactory uses
 * to fall back to a line. The scriptable members pass snapping and size queries on to the shared
 * rectangle helpers.
 */
#include "factories/drawing/PlaneFactories.h"

#include "factories/drawing/DrawingFactory.h"
#include "factories/drawing/RectangleGeometry.h"
#include "factories/drawing/RectangleSnaps.h"
#include "objects/BRep.h"
#include "objects/Primitives.h"
#include "script/Variant.h"

namespace
{
// Shared by the corner and the centre command, so a change here reaches both.
constexpr GeometryFactoryBase::InputData c_RectangleInputs[] = {{FactoryInput_CoordinateFrame, L"Base pt"},
                                                                {FactoryInput_Point, L"Corner pt"},
                                                                {FactoryInput_Double, L"Width"},
                                                                {FactoryInput_Double, L"Height"}};
constexpr GeometryFactoryBase::InputData c_ThreePointInputs[] = {{FactoryInput_Point, L"Pt A"},
                                                                 {FactoryInput_Point, L"Pt B"},
                                                                 {FactoryInput_Point, L"Pt C"},
                                                                 {FactoryInput_Double, L"Width"},
                                                                 {FactoryInput_Double, L"Height"}};

// The && stops at the first registration that returns false, and the ones after it then do not
// run.
const bool c_Registered = RegisterDrawingFactory<PlaneFactory>() && RegisterDrawingFactory<PlaneCenterFactory>() &&
                          RegisterDrawingFactory<Plane3ptFactory>();

using RectParams = bool (*)(const GeometryFactoryBase&, BaseParamPlane<double>&, double&, double&);

// The plane over the rectangle the inputs give; false when they give none.
bool AppendPlane(const GeometryFactoryBase& factory, RectParams params, GeometryFactoryBase::ObjectVector& created)
{
    BaseParamPlane<double> frame;
    double width = 0, height = 0;
    if (!params(factory, frame, width, height))
        return false;
    // A null plane adds nothing, yet the result below stays true, because it reports on the inputs
    // and not on the surface. A rectangle that CreatePlane refuses therefore brings no line from
    // Plane3ptFactory.
    if (BRep* plane = CreatePlane(frame, width, height))
        created.emplace_back(plane);
    return true;
}
} // namespace

QOR_SCRIPTABLE_MEMBERS(PlaneFactory, GeometryFactoryBase)
{
    table.Method(L"squareSnap", &PlaneFactory::squareSnap);
}

QOR_SCRIPTABLE_MEMBERS(PlaneCenterFactory, GeometryFactoryBase)
{
    table.Method(L"squareSnap", &PlaneCenterFactory::squareSnap);
}

QOR_SCRIPTABLE_MEMBERS(Plane3ptFactory, GeometryFactoryBase)
{
    table.Getter(L"rectWidth", &Plane3ptFactory::get_rectWidth);
    table.Getter(L"rectHeight", &Plane3ptFactory::get_rectHeight);
    table.Method(L"customSnap", &Plane3ptFactory::customSnap);
}

void PlaneFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_RectangleInputs, table, count);
}

void PlaneFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    AppendPlane(*this, GetRectCornerParams, created);
}

void PlaneCenterFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_RectangleInputs, table, count);
}

void PlaneCenterFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    AppendPlane(*this, GetRectCenterParams, created);
}

void Plane3ptFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_ThreePointInputs, table, count);
}

void Plane3ptFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    // Until the inputs give a rectangle, the line takes the place of the surface in created.
    if (!AppendPlane(*this, GetRect3ptParams, created))
        AppendCurve(CreateRect3ptLine(*this), created);
}

QorVariant Plane3ptFactory::get_rectWidth()
{
    // Asked of the helper at each call; the factory class stores no width or height of its own.
    return GetRect3ptWidth(*this);
}

QorVariant Plane3ptFactory::get_rectHeight()
{
    return GetRect3ptHeight(*this);
}

QorVariant PlaneFactory::squareSnap(MethodArgs&)
{
    RectSquareSnap(*this, false);
    return {};
}

QorVariant PlaneCenterFactory::squareSnap(MethodArgs&)
{
    // True where PlaneFactory passes false: the one difference between the two snaps.
    RectSquareSnap(*this, true);
    return {};
}

QorVariant Plane3ptFactory::customSnap(MethodArgs&)
{
    Rect3ptCustomSnap(*this);
    return {};
}
