#pragma once

// "shrinktrimmedsrf": the underlying surfaces of B-reps shrunk to the extent of their trims; each B-rep is
// replaced by its shrunk copy, which has the same shape.

#include "commands/GeometryFactory.h"

class ShrinkTrimmedSrfFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"shrinktrimmedsrf"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};
