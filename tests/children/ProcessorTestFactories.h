#pragma once

// Factories that a test command processor calculates, and that window-side tests write as text for it.
// RegisterProcessorTestFactories installs them under their names in the calling process.

#include "commands/FactoryRegistry.h"
#include "commands/GeometryFactory.h"
#include "objects/BRep.h"
#include "objects/PointObject.h"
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

// A point one unit above its input point, kept up to date by construction history; counts the
// calculations made in the calling process.
class ProcessorTestRaise : public GeometryFactoryBase
{
public:
    static constexpr InputData c_Inputs[] = {{FactoryInput_Object, L"Source"}};
    const wchar_t* GetName() const override { return L"processortestraise"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        *table = c_Inputs;
        *count = std::size(c_Inputs);
    }
    void ProcessObjects(ObjectVector&, ObjectVector& created) override
    {
        ++s_Calculations;
        CRefPtr<GeomObjectBase> source;
        auto* point = GetObjectInput(0, source) ? dynamic_cast<PointObject*>(source.Get()) : nullptr;
        if (!point)
            return;
        CRefPtr<PointObject> raised(CreatePointObject(point->GetPoint() + BasePoint3D<double>{0, 0, 1}));
        raised->SetFlagBits(ObjectFlags::UpdateWithHistory, true);
        created.emplace_back(raised.Get());
        RelateObjects(point, raised.Get(), Relation_MadeFrom);
    }
    static inline int s_Calculations = 0;
};

// Replaces its point by the point moved along x; what a history run starts from.
class ProcessorTestMovePoint : public GeometryFactoryBase
{
public:
    static constexpr InputData c_Inputs[] = {{FactoryInput_Object, L"Point"}, {FactoryInput_Double, L"Offset"}};
    const wchar_t* GetName() const override { return L"processortestmovepoint"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        *table = c_Inputs;
        *count = std::size(c_Inputs);
    }
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override
    {
        CRefPtr<GeomObjectBase> input;
        double offset = 0;
        auto* point = GetObjectInput(0, input) ? dynamic_cast<PointObject*>(input.Get()) : nullptr;
        if (!point || !GetDoubleInput(1, offset))
            return;
        CRefPtr<PointObject> moved(CreatePointObject(point->GetPoint() + BasePoint3D<double>{offset, 0, 0}));
        removed.emplace_back(point);
        created.emplace_back(moved.Get());
        RelateObjects(point, moved.Get(), Relation_Replaces);
    }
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
    RegisterFactoryClass(L"processortestraise", &FactoryCreator<ProcessorTestRaise>);
    RegisterFactoryClass(L"processortestmovepoint", &FactoryCreator<ProcessorTestMovePoint>);
}
