#pragma once

// Makes factories by name: scripts, the factory text reader and a few interactive tools go through here.
// Names are matched without regard to the case of ASCII letters and otherwise exactly.  The table lists
// every registered name in a fixed order; a name's class is filled in as the subsystem that owns it is
// built, and until then the name creates nothing.  Main thread (or the command processor's calculation
// thread); never from two threads of one process at once.

#include "commands/GeometryFactory.h"

#include <string>
#include <string_view>

using FactoryCreatorFunc = GeometryFactoryBase* (*)(GeometryFactoryBase::InputList* inputs);

// Sets the behaviour flags that the registered classes take away from the factory defaults (calculation
// in the command processor, history, selection of results, picking while previewing, re-hiding originals,
// empty results), by registered name.  Nothing for other names.
void ApplyFactoryClassDefaults(std::wstring_view name, GeometryFactoryBase* factory);

// Constructs the class, gives it its class defaults and initialises it with the inputs.
template <class T> GeometryFactoryBase* FactoryCreator(GeometryFactoryBase::InputList* inputs)
{
    T* factory = new T;
    ApplyFactoryClassDefaults(factory->GetName(), factory);
    factory->Initialize(inputs);
    return factory;
}

// A new factory (count 0: the caller takes the first reference), or null for an empty or unknown name or a
// name whose class is not built.
GeometryFactoryBase* CreateFactory(const std::wstring& name, GeometryFactoryBase::InputList* inputs);

// The registered names, in table order.
const std::vector<std::wstring_view>& GetRegisteredFactoryNames();

// Installs the class of a registered name (or, for classes that live outside the table such as the test
// factories, of a new name).  A name that already has a class keeps it.  Must run before the first
// CreateFactory that needs it.
void RegisterFactoryClass(const wchar_t* name, FactoryCreatorFunc creator);
