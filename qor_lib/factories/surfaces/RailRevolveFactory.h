#pragma once

// "railrevolve": a profile swung around an axis along a rail, following the rail's distance from the axis
// and, for an open profile, its height along the axis.

#include "commands/GeometryFactory.h"

class RailRevolveFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"railrevolve"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};
