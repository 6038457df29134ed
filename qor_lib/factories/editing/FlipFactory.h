#pragma once

// "flip": standalone curves reversed in direction and open B-reps turned over (their normals point the
// other way), each replaced by its flipped copy.  Closed solids, faces picked alone and edge curves stay.

#include "commands/GeometryFactory.h"

class FlipFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"flip"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};
