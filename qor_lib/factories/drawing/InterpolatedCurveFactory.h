#pragma once

// "interpcurve": a curve through the picked points, with sharp corners at the flagged ones.

#include "commands/GeometryFactory.h"

class InterpolatedCurveFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"interpcurve"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};
