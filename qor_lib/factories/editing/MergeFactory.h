#pragma once

// "merge": chosen edges of a B-rep merged into longer edges by removing the vertices between them where
// two chosen edges continue each other smoothly.  Each B-rep with chosen edges is replaced by its merged
// copy, also when no vertex could go.

#include "commands/GeometryFactory.h"

class MergeFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"merge"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};
