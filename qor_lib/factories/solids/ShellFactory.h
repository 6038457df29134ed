#pragma once

// "shell": a solid hollowed into a wall of the given thickness: a whole B-rep becomes a closed hollow,
// chosen faces of a B-rep are removed to leave openings. The wall grows inward, outward with "Flip", or
// half on each side of the faces with "Centerline".

#include "commands/GeometryFactory.h"

class ShellFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"shell"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};
