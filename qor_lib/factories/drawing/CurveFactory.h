#pragma once

// "curve": clamped uniform B-splines with the picked points as control points, split at corner points and
// joined into one curve with kinks there; a run that closes smoothly becomes one periodic cubic.

#include "commands/GeometryFactory.h"

class CurveFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"curve"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};
