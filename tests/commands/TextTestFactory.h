#pragma once

#include "commands/FactoryRegistry.h"
#include "commands/GeometryFactory.h"

#include <iterator>

// A factory with one declared input of every kind and no calculation, registered as "texttest".
class TextTestFactory : public GeometryFactoryBase
{
public:
    static constexpr InputData c_Inputs[] = {
        {FactoryInput_Point, L"Pt"},       {FactoryInput_CoordinateFrame, L"Frame"},
        {FactoryInput_Bool, L"Flag"},      {FactoryInput_Double, L"Width"},
        {FactoryInput_Int, L"Count"},      {FactoryInput_String, L"Label"},
        {FactoryInput_Object, L"Target"},  {FactoryInput_ObjectList, L"Objects"},
        {FactoryInput_List, L"Items"}};

    const wchar_t* GetName() const override { return L"texttest"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        if (table)
            *table = c_Inputs;
        if (count)
            *count = std::size(c_Inputs);
    }
};

inline void RegisterTextTestFactory()
{
    RegisterFactoryClass(L"texttest", &FactoryCreator<TextTestFactory>);
}
