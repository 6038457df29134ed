// links: qor_lib
// The window's handling of a result from the command processor on outside bytes: each input is the payload
// of a result message, read and applied as the preview of a factory whose inputs are document objects, then
// taken back.  Covers the factory text, objects, removed ids and relation records the processor sends.
#include "commands/AsyncFactoryCalculation.h"
#include "commands/ProcessorMessages.h"
#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "objects/Primitives.h"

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

GeomObjectBase* Target()
{
    static GeomObjectBase* target = [] {
        GeometryDatabase* database = CreateDocumentGeometryDatabase();
        GeomObjectBase* box = CreateBox({}, 1, 1, 1);
        box->AddRef();
        database->AddObject(box);
        return box;
    }();
    return target;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GeomObjectBase* target = Target();
    CRefPtr<GeometryFactoryBase> factory(new ResultFactory);
    factory->SetDoubleInput(1, 1.0);
    factory->SetInput(2, QorVariant(target));

    ProcessorMessageHeader header{ProcessorMessage_Result, ProcessorMessages::c_Magic, 1, size};
    InterProcessMemoryReceiver receiver;
    receiver.SetMessage(header, std::vector<uint8_t>(data, data + size));
    AsyncFactoryCalculation::CompleteAsyncUpdate(factory, receiver);
    factory->Cancel();
    factory->ClearObjectRefs();
    target->SetFlagBits(ObjectFlags::Hidden, false);
    return 0;
}
