/*
 * Builds spheres, cylinders and cones from circle inputs shared with the circle commands.
 * GetCircleParams supplies the centre and radius; for the two axis-based solids GetCylinderParams
 * then replaces the circle's axes with ones along the line to the end point. AxisSolid tries the
 * full solid first and falls back to the base circle, so a preview exists before the axis is
 * known.
 */
#include "factories/drawing/PrimitiveSolidFactories.h"

#include "factories/drawing/CircleFactories.h"
#include "factories/drawing/DrawingFactory.h"
#include "objects/BRep.h"
#include "objects/CurveConstructors.h"
#include "objects/Primitives.h"

#include <cmath>

namespace
{
constexpr GeometryFactoryBase::InputData c_SphereInputs[] = {{FactoryInput_Bool, L"Is radius"},
                                                             {FactoryInput_CoordinateFrame, L"Center"},
                                                             {FactoryInput_Point, L"Radius pt"},
                                                             {FactoryInput_Double, L"Radius"}};
// Cylinder and cone share this table. GetCylinderParams reads the end point as number 4 and the
// height as number 5, so the order is fixed.
constexpr GeometryFactoryBase::InputData c_AxisInputs[] = {
    {FactoryInput_Bool, L"Is radius"}, {FactoryInput_CoordinateFrame, L"Base pt"}, {FactoryInput_Point, L"Radius pt"},
    {FactoryInput_Double, L"Radius"},  {FactoryInput_Point, L"End pt"},            {FactoryInput_Double, L"Height"}};

const bool c_Registered = RegisterDrawingFactory<SphereFactory>() && RegisterDrawingFactory<CylinderFactory>() &&
                          RegisterDrawingFactory<ConeFactory>();

void AppendSolid(BRep* solid, GeometryFactoryBase::ObjectVector& created)
{
    // A constructor that yields no solid adds nothing, which keeps null entries out of the created
    // list.
    if (solid)
        created.emplace_back(solid);
}

// The solid along the axis, or the base circle while the end point is missing.
template <BRep* (*Make)(const BaseParamPlane<double>&, double, double)>
void AxisSolid(const GeometryFactoryBase& factory, GeometryFactoryBase::ObjectVector& created)
{
    // The circle is read afresh in the second branch because the first attempt may have stopped
    // partway. An end point on the centre also leads there, as it gives no axis.
    BaseParamPlane<double> frame;
    double radius = 0, height = 0;
    if (GetCylinderParams(factory, frame, radius, height))
        AppendSolid(Make(frame, radius, height), created);
    else if (GetCircleParams(factory, frame, radius))
        AppendCurve(CreateCircleCurve(frame, radius, nullptr), created);
}
} // namespace

bool GetCylinderParams(const GeometryFactoryBase& factory, BaseParamPlane<double>& frame, double& radius,
                       double& height)
{
    BasePoint3D<double> end;
    if (!GetCircleParams(factory, frame, radius) || !GetFinitePointInput(factory, 4, end))
        return false;
    const BasePoint3D<double> axis = end - frame.origin;
    if (axis.LengthSq() < 1e-24)
        return false;
    const BasePoint3D<double> z = axis.Normalized();
    // An axis along world z has no cross product with it, so world y takes over: z = (0,0,1) gives
    // x = (1,0,0) and y = (0,1,0). For z = (1,0,0) the first formula gives x = (0,-1,0).
    BasePoint3D<double> x = z.Cross({0, 0, 1});
    if (x.LengthSq() < 1e-24)
        x = BasePoint3D<double>{0, 1, 0}.Cross(z);
    x.Normalize();
    frame.xaxis = x;
    frame.zaxis = z;
    frame.yaxis = z.Cross(x).Normalized();
    height = 0;
    GetFiniteDoubleInput(factory, 5, height);
    // A missing or zero height means the distance to the end point. A typed one overrides that
    // distance, and the end point then sets just the direction.
    if (std::abs(height) < 1e-12)
    {
        height = axis.Length();
        if (height < 1e-12)
            return false;
    }
    if (height < 0)
    {
        // Turning x along with z keeps the frame right-handed while y stays. With the end point 5
        // above the base and a typed height of -3, the solid reaches 3 below it.
        frame.zaxis = -frame.zaxis;
        frame.xaxis = -frame.xaxis;
        height = -height;
    }
    return true;
}

void SphereFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_SphereInputs, table, count);
}

void SphereFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    BaseParamPlane<double> frame;
    double radius = 0;
    if (GetCircleParams(*this, frame, radius))
        AppendSolid(CreateSphere(frame, radius), created);
}

void CylinderFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_AxisInputs, table, count);
}

void CylinderFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    AxisSolid<CreateCylinder>(*this, created);
}

void ConeFactory::GetInputData(const InputData** table, unsigned long* count) const
{
    AnswerInputTable(c_AxisInputs, table, count);
}

void ConeFactory::ProcessObjects(ObjectVector&, ObjectVector& created)
{
    AxisSolid<CreateCone>(*this, created);
}
