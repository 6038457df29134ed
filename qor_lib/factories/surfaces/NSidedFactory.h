#pragma once

// "nsided": fills a hole bounded by a closed loop of naked edges with n bicubic patches that meet the
// edges and, where the faces around the hole meet smoothly, continue them tangentially.

#include "commands/GeometryFactory.h"

class NSidedFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"nsided"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};
