#pragma once

// "revolve": profile curves turned about an axis through an angle (a full turn by default), their open ends
// capped on request; and the trimming of a profile at the axis it crosses.

#include "commands/GeometryFactory.h"

class RevolveFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"revolve"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};

// A profile that crosses the axis from axisStart to axisEnd is cut at every crossing and one part kept: the
// longest by control polygon, or, of two parts within 80 % of each other, the one on the negative side of
// the plane through the axis across the profile's plane. A planar profile less than twice the tolerance off
// the axis's plane is first moved onto it. The curve is replaced in place, or left as it is.
void TrimByAxis(const BasePoint3D<double>& axisStart, const BasePoint3D<double>& axisEnd, CRefPtr<Curve>& curve);
