#pragma once

// "line": a straight line from the start to the end point, or, with "BothSides", centred on the start.

#include "commands/GeometryFactory.h"

class LineFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"line"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};
