/*
 * Prepares fillet and chamfer factories without running them: a shared helper puts the objects
 * into input 0, the two makers add their sizes, and the caller calculates the factory it gets
 * back.
 */
#pragma once

// "fillet" and "chamfer" made by name with their objects and sizes, for checks of their geometry.

#include "drawing/DrawingFixture.h"

#include "database/ObjectList.h"

#include <string>
#include <vector>

class FilletTestBase : public DrawingTest
{
protected:
    // An empty vector still sets input 0, to an empty list; inputs 1 and 2 stay as Make leaves
    // them.
    static CRefPtr<GeometryFactoryBase> Factory(const wchar_t* name, const std::vector<GeomObjectBase*>& objects)
    {
        CRefPtr<GeometryFactoryBase> factory = Make(name);
        CRefPtr<ObjectList> list(CreateObjectList());
        for (GeomObjectBase* object : objects)
            list->Add(object);
        factory->SetObjectListInput(0, list);
        return factory;
    }
    static CRefPtr<GeometryFactoryBase> Fillet(const std::vector<GeomObjectBase*>& objects, double radius,
                                               const wchar_t* shape = nullptr)
    {
        CRefPtr<GeometryFactoryBase> factory = Factory(L"fillet", objects);
        factory->SetDoubleInput(3, radius);
        // With a null shape input 4 stays unset, which gives circular rounds; L"G2" gives a blend
        // instead.
        if (shape)
            factory->SetInput(4, QorVariant(std::wstring(shape)));
        return factory;
    }
    static CRefPtr<GeometryFactoryBase> Chamfer(const std::vector<GeomObjectBase*>& objects, double a, double b)
    {
        CRefPtr<GeometryFactoryBase> factory = Factory(L"chamfer", objects);
        factory->SetDoubleInput(3, a);
        // Input 4 is a number here, but the section's name for a fillet.
        factory->SetDoubleInput(4, b);
        return factory;
    }
};
