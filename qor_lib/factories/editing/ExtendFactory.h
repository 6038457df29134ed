#pragma once

// "extend": curves lengthened (or cut back) to meet boundary objects; without boundaries, two curves
// extended or cut back to their common crossing.  Standalone originals are replaced; an edge curve stays
// in its B-rep and gets an extended standalone copy.

#include "commands/GeometryFactory.h"

class ExtendFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"extend"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

private:
    void Replace(Curve* original, Curve* result, ObjectVector& removed, ObjectVector& created);
};
