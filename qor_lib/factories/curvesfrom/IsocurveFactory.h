#pragma once

// "isocurve": the isoparametric curves of a face through a picked point, trimmed to the face: along u (v
// constant), along v (u constant) or both.  The new curves join the selection without deselecting anything,
// so the face being worked on stays selected.

#include "commands/GeometryFactory.h"

class IsocurveFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"isocurve"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
    void SelectCreatedObjects(bool flash) override;
};
