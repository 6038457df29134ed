#pragma once

// "planarsrf": trimmed planar surfaces from closed planar curves (loops inside loops become holes, loops
// inside holes new surfaces), and selected surfaces with open planar ends capped into closed ones.

#include "commands/GeometryFactory.h"

class PlanarSrfFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"planarsrf"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};
