// links: qor_lib
// The window's handling of a result from the command processor on outside bytes: each input becomes the
// payload of a result message, read and applied as the preview of a factory whose inputs are document
// objects, then taken back.  The first byte says how many of the following bytes stand in the place of the
// factory text value; a valid stream with one point follows as the created objects (the object stream reader
// has a fuzz target of its own), no UI objects, and the rest of the input takes the place of the removed
// ids and the relation records.
#include "commands/AsyncFactoryCalculation.h"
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
    ResultFactory() { Initialize(nullptr); }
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
} // namespace

// The document and the created-objects value are made once, before inputs are checked for leaks.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Previews start timers, which need the application object.
    new QCoreApplication(*argc, *argv);
    Target();
    CreatedObjects();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GeomObjectBase* target = Target();
    CRefPtr<GeometryFactoryBase> factory(new ResultFactory);
    factory->SetDoubleInput(1, 1.0);
    factory->SetInput(2, QorVariant(target));

    if (size == 0)
        return 0;
    const size_t textSize = std::min<size_t>(data[0], size - 1);
    std::vector<uint8_t> payload(data + 1, data + 1 + textSize);
    const std::vector<uint8_t>& created = CreatedObjects();
    payload.insert(payload.end(), created.begin(), created.end());
    payload.insert(payload.end(), 8, 0); // no UI objects
    payload.insert(payload.end(), data + 1 + textSize, data + size);

    ProcessorMessageHeader header{ProcessorMessage_Result, ProcessorMessages::c_Magic, 1, payload.size()};
    InterProcessMemoryReceiver receiver;
    receiver.SetMessage(header, std::move(payload));
    AsyncFactoryCalculation::CompleteAsyncUpdate(factory, receiver);
    factory->Cancel();
    factory->ClearObjectRefs();
    target->SetFlagBits(ObjectFlags::Hidden, false);
    return 0;
}
