#pragma once

#include "commands/GeometryFactory.h"
#include "database/ObjectList.h"
#include "objects/BRep.h"
#include "objects/Primitives.h"

#include <algorithm>
#include <iterator>
#include <new>

// Replaces every object of its list input by a box of the given size at the origin (none for a size of 0
// or less) and shows a guide point; optionally runs out of memory after making its box.
class TestBoxFactory : public GeometryFactoryBase
{
public:
    static constexpr InputData c_Inputs[] = {{FactoryInput_ObjectList, L"Objects"},
                                             {FactoryInput_Double, L"Size"},
                                             {FactoryInput_Object, L"Target"}};

    TestBoxFactory() { Initialize(nullptr); }

    const wchar_t* GetName() const override { return L"testbox"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        if (table)
            *table = c_Inputs;
        if (count)
            *count = std::size(c_Inputs);
    }

    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override
    {
        ++calculations;
        CRefPtr<ObjectList> list;
        if (GetObjectListInput(0, list))
            for (const CRefPtr<GeomObjectBase>& object : list->GetItems())
                removed.push_back(object);
        if (reverseRemoved)
            std::reverse(removed.begin(), removed.end());
        double size = 0;
        if (GetDoubleInput(1, size) && size > 0)
            created.emplace_back(CreateBox({}, size, size, size));
        AddUIPoint({0, 0, size});
        if (runOutOfMemory)
            throw std::bad_alloc();
    }

    int calculations = 0;
    bool runOutOfMemory = false;
    bool reverseRemoved = false;
};

inline CRefPtr<ObjectList> ListOf(std::initializer_list<GeomObjectBase*> objects)
{
    CRefPtr<ObjectList> list(CreateObjectList());
    for (GeomObjectBase* object : objects)
        list->Add(object);
    return list;
}
