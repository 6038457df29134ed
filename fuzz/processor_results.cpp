// links: qor_lib
// The window's handling of a result from the command processor on outside bytes: each input becomes the
// payload of a result message, read and applied as the preview of a factory whose inputs are document
// objects, then taken back.  The first byte says how many of the following bytes stand in the place of the
// factory text value; a valid stream with one point follows as the created objects (the object stream reader
// has a fuzz target of its own), no UI objects, and the rest of the input takes the place of the removed
// ids and the relation records.  Each input is applied twice: as the factory's own result, and as a step of
// its construction-history run, where the text becomes the recalculated object's new history.
#include "commands/AsyncFactoryCalculation.h"
#include "commands/FactoryRegistry.h"
#include "commands/FactoryText.h"
#include "commands/ProcessorMessages.h"
#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "objects/PointObject.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace
{
class ResultFactory : public GeometryFactoryBase
{
public:
    static constexpr InputData c_Inputs[] = {{FactoryInput_ObjectList, L"Objects"},
                                             {FactoryInput_Double, L"Size"},
                                             {FactoryInput_Object, L"Target"}};
    const wchar_t* GetName() const override { return L"resultfactory"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        if (table)
            *table = c_Inputs;
        if (count)
            *count = std::size(c_Inputs);
    }
};

// The created-objects value: a point, written once.  Points keep the kernel's own B-rep building, which
// the object stream target covers, out of this target.
const std::vector<uint8_t>& CreatedObjects()
{
    static const std::vector<uint8_t> bytes = [] {
        CRefPtr<PointObject> point(CreatePointObject({1, 2, 3}));
        InterProcessMemorySender sender;
        sender.Begin(nullptr, ProcessorMessage_Result, 1);
        sender.AddObjects({point.Get()}, true, false, false);
        InterProcessMemorySenderData data;
        sender.End(&data);
        std::vector<uint8_t> all;
        for (const SerializationPage& page : data.pages)
            all.insert(all.end(), page.data.get(), page.data.get() + page.used);
        return all;
    }();
    return bytes;
}

GeomObjectBase* Target()
{
    static GeomObjectBase* target = [] {
        GeometryDatabase* database = CreateDocumentGeometryDatabase();
        GeomObjectBase* point = CreatePointObject({0, 0, 0});
        point->AddRef();
        database->AddObject(point);
        return point;
    }();
    return target;
}

CRefPtr<GeometryFactoryBase> MakeFactory()
{
    CRefPtr<GeometryFactoryBase> factory(CreateFactory(L"resultfactory", nullptr));
    factory->SetDoubleInput(1, 1.0);
    factory->SetInput(2, QorVariant(Target()));
    return factory;
}

// A document object built from the target, recalculated whenever a factory replaces the target.
GeomObjectBase* HistoryChild()
{
    static GeomObjectBase* child = [] {
        GeomObjectBase* point = CreatePointObject({0, 0, 1});
        point->AddRef();
        point->SetHistory(SerializeFactory(MakeFactory()));
        point->SetFlagBits(ObjectFlags::UpdateWithHistory, true);
        GetGeometryDatabase()->AddObject(point);
        return point;
    }();
    return child;
}

void Apply(GeometryFactoryBase* factory, const std::vector<uint8_t>& payload)
{
    ProcessorMessageHeader header{ProcessorMessage_Result, ProcessorMessages::c_Magic, 1, payload.size()};
    InterProcessMemoryReceiver receiver;
    receiver.SetMessage(header, std::vector<uint8_t>(payload));
    AsyncFactoryCalculation::CompleteAsyncUpdate(factory, receiver);
    factory->Cancel();
    factory->ClearObjectRefs();
}
} // namespace

// The document and the created-objects value are made once, before inputs are checked for leaks.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Previews start timers, which need the application object.
    new QCoreApplication(*argc, *argv);
    RegisterFactoryClass(L"resultfactory", &FactoryCreator<ResultFactory>);
    Target();
    HistoryChild();
    CreatedObjects();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t textSize = std::min<size_t>(data[0], size - 1);
    std::vector<uint8_t> payload(data + 1, data + 1 + textSize);
    const std::vector<uint8_t>& created = CreatedObjects();
    payload.insert(payload.end(), created.begin(), created.end());
    payload.insert(payload.end(), 8, 0); // no UI objects
    payload.insert(payload.end(), data + 1 + textSize, data + size);

    GeomObjectBase* target = Target();
    Apply(MakeFactory(), payload);
    target->SetFlagBits(ObjectFlags::Hidden, false);

    // The factory replaced the target, so the child's recalculation is the step under way.
    CRefPtr<GeometryFactoryBase> factory = MakeFactory();
    CRefPtr<PointObject> moved(CreatePointObject({1, 0, 0}));
    factory->RelateObjects(target, moved.Get(), Relation_Replaces);
    factory->InitializeHistoryProcessing();
    CRefPtr<GeometryFactoryBase> next;
    CRefPtr<GeomObjectBase> object;
    if (!factory->ProcessHistory(next, object))
        __builtin_trap();
    next->ClearObjectRefs();
    factory->OnRequestSent(1, true);
    Apply(factory, payload);
    HistoryChild()->SetFlagBits(ObjectFlags::Hidden, false);
    return 0;
}
