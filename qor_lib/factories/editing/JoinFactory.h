#pragma once

// "join": touching curves chained into joined curves, and open B-reps (surfaces, open polysurfaces) sewn
// together along their naked edges.  Closed curves and closed solids take no part; edge curves join but
// stay in their B-reps.

#include "commands/GeometryFactory.h"

class JoinFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"join"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};
