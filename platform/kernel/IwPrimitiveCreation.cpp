#include "platform/kernel/IwPrimitiveCreation.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <Standard_Failure.hxx>

#include <numbers>

namespace
{
template <class F>
IwStatus Import(IwRegion* region, F&& make)
{
    if (!region)
        return IW_ERR_GENERAL;
    try
    {
        ImportOcctShape(*region->GetBrep(), make());
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

// The frame turned about its z axis so that its x axis points at the start angle.
IwAxis2Placement TurnedFrame(const IwAxis2Placement& frame, double startDegrees)
{
    IwAxis2Placement start = frame;
    if (startDegrees != 0)
    {
        const double a = startDegrees * std::numbers::pi / 180.0;
        start.SetCanonical(frame.GetOrigin(), frame.GetXAxis() * std::cos(a) + frame.GetYAxis() * std::sin(a),
                           frame.GetYAxis() * std::cos(a) - frame.GetXAxis() * std::sin(a));
    }
    return start;
}
}

IwStatus IwPrimitiveCreation::CreateBox(double x, double y, double z, const IwAxis2Placement& frame)
{
    return Import(m_region, [&] { return BRepPrimAPI_MakeBox(ToOcct(frame), x, y, z).Solid(); });
}

IwStatus IwPrimitiveCreation::CreateSphere(double radius, double startDegrees, double endDegrees,
                                           const IwAxis2Placement& frame)
{
    const double angle = (endDegrees - startDegrees) * std::numbers::pi / 180.0;
    IwAxis2Placement start = TurnedFrame(frame, startDegrees);
    return Import(m_region, [&] { return BRepPrimAPI_MakeSphere(ToOcct(start), radius, angle).Solid(); });
}

IwStatus IwPrimitiveCreation::CreateCone(double height, double bottomRadius, double topRadius, double startDegrees,
                                         double endDegrees, const IwAxis2Placement& frame)
{
    const double angle = (endDegrees - startDegrees) * std::numbers::pi / 180.0;
    IwAxis2Placement start = TurnedFrame(frame, startDegrees);
    return Import(m_region, [&]() -> TopoDS_Shape {
        if (bottomRadius == topRadius)
            return BRepPrimAPI_MakeCylinder(ToOcct(start), bottomRadius, height, angle).Solid();
        return BRepPrimAPI_MakeCone(ToOcct(start), bottomRadius, topRadius, height, angle).Solid();
    });
}
