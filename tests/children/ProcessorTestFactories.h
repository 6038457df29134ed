#pragma once

// Factories that a test command processor calculates, and that window-side tests write as text for it.
// RegisterProcessorTestFactories installs them under their names in the calling process.

#include "commands/FactoryRegistry.h"
#include "commands/GeometryFactory.h"
#include "objects/BRep.h"
#include "objects/Primitives.h"

#include <QThread>

#include <csignal>
#include <iterator>

// A box of the given size (none for 0 or less) with a guide point on its top; a target input is replaced
// by the box, and the relation also names the target itself, which is not among the created objects.
class ProcessorTestBox : public GeometryFactoryBase
{
public:
    static constexpr InputData c_Inputs[] = {{FactoryInput_Double, L"Size"}, {FactoryInput_Object, L"Target"}};
    const wchar_t* GetName() const override { return L"processortestbox"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        *table = c_Inputs;
        *count = std::size(c_Inputs);
    }
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override
    {
        double size = 0;
        if (GetDoubleInput(0, size) && size > 0)
            created.emplace_back(CreateBox({}, size, size, size));
        AddUIPoint({0, 0, size});
        CRefPtr<GeomObjectBase> target;
        if (GetObjectInput(1, target) && !created.empty())
        {
            removed.push_back(target);
            RelateObjects(std::vector<GeomObjectBase*>{target.Get()},
                          std::vector<GeomObjectBase*>{created.front().Get(), target.Get()}, Relation_Replaces);
        }
    }
};

// Sleeps for its input's milliseconds, then makes a box; a calculation to supersede or kill.
class ProcessorTestSleep : public GeometryFactoryBase
{
public:
    static constexpr InputData c_Inputs[] = {{FactoryInput_Double, L"Milliseconds"}};
    const wchar_t* GetName() const override { return L"processortestsleep"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        *table = c_Inputs;
        *count = std::size(c_Inputs);
    }
    void ProcessObjects(ObjectVector&, ObjectVector& created) override
    {
        double milliseconds = 0;
        GetDoubleInput(0, milliseconds);
        QThread::msleep(static_cast<unsigned long>(milliseconds));
        created.emplace_back(CreateBox({}, 1, 1, 1));
    }
};

// Dies of a crash signal in its calculation.
class ProcessorTestCrash : public GeometryFactoryBase
{
public:
    const wchar_t* GetName() const override { return L"processortestcrash"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        *table = nullptr;
        *count = 0;
    }
    void ProcessObjects(ObjectVector&, ObjectVector&) override { std::raise(SIGSEGV); }
};

// Makes nothing.
class ProcessorTestEmpty : public GeometryFactoryBase
{
public:
    const wchar_t* GetName() const override { return L"processortestempty"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        *table = nullptr;
        *count = 0;
    }
};

inline void RegisterProcessorTestFactories()
{
    RegisterFactoryClass(L"processortestbox", &FactoryCreator<ProcessorTestBox>);
    RegisterFactoryClass(L"processortestsleep", &FactoryCreator<ProcessorTestSleep>);
    RegisterFactoryClass(L"processortestcrash", &FactoryCreator<ProcessorTestCrash>);
    RegisterFactoryClass(L"processortestempty", &FactoryCreator<ProcessorTestEmpty>);
}
