#pragma once

// "twist" turns the selection about an axis by an angle that grows along it, without limit or limited to
// the axis with eased ends.  The results replace the originals.

#include "factories/deform/DeformFactoryBase.h"

class TwistFactory : public DeformFactoryBase
{
public:
    static constexpr InputData c_Inputs[] = {
        {FactoryInput_ObjectList, L"Objects"}, {FactoryInput_Point, L"Axis start"},
        {FactoryInput_Point, L"Axis end"},     {FactoryInput_Double, L"Angle"},
        {FactoryInput_Bool, L"Limit to axis"}, {FactoryInput_Double, L"Ease in"},
        {FactoryInput_Double, L"Ease out"}};

    TwistFactory();
    const wchar_t* GetName() const override { return L"twist"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        ReturnInputTable(c_Inputs, table, count);
    }
    bool TransformObjects(const ObjectVector& originals, ObjectVector& created) override;
};
