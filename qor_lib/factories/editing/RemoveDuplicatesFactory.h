#pragma once

// "removeduplicates": standalone curves and point objects that lie on top of an earlier one of the list
// are removed; the earlier one stays.  A curve and its reversed copy are duplicates.  Nothing is made.

#include "commands/GeometryFactory.h"

class RemoveDuplicatesFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"removeduplicates"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};
