/*
 * Tells a circle by the type of the curve's geometry, with no measuring and no tolerance.
 */
#include "platform/kernel/IwCircleForm.h"

#include "platform/kernel/IwCurve.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <Geom_Circle.hxx>
#include <Geom_TrimmedCurve.hxx>

bool IwGetCircle(const IwCurve& curve, IwAxis2Placement& frame, double& radius)
{
    Handle(Geom_Curve) basis = OcctGeometry(curve).curve3d;
    // Trims may nest, so they are peeled off until none is left; null geometry also ends the loop
    // and then fails the cast below.
    while (auto trimmed = Handle(Geom_TrimmedCurve)::DownCast(basis))
        basis = trimmed->BasisCurve();
    const auto circle = Handle(Geom_Circle)::DownCast(basis);
    if (circle.IsNull())
        return false;
    frame = FromOcct(circle->Position());
    radius = circle->Radius();
    return true;
}
