// links: qor_lib
// The factory text reader on outside text (construction history in 3DM files, command-processor
// payloads), with the object streams of kept inputs (the only objects found: the fuzzer makes no
// document).  Each input is read as text of one character per byte and, when its size allows, of one
// character per four bytes; a factory it gives is written again, and that text must read back to the
// same text.
#include "commands/FactoryRegistry.h"
#include "commands/FactoryText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace
{
class FuzzFactory : public GeometryFactoryBase
{
public:
    static constexpr InputData c_Inputs[] = {{FactoryInput_Point, L"Pt"},
                                             {FactoryInput_CoordinateFrame, L"Frame"},
                                             {FactoryInput_Double, L"Width"},
                                             {FactoryInput_List, L"List"},
                                             {FactoryInput_ObjectList, L"Objects"}};
    const wchar_t* GetName() const override { return L"fuzzfactory"; }
    void GetInputData(const InputData** table, unsigned long* count) const override
    {
        if (table)
            *table = c_Inputs;
        if (count)
            *count = std::size(c_Inputs);
    }
};

void Read(const std::wstring& text)
{
    std::set<QUuid> ids;
    std::wistringstream idStream(text);
    GetFactoryInputIds(idStream, ids);

    CRefPtr<GeometryFactoryBase> factory(UnserializeFactory(text, nullptr));
    if (!factory)
        return;
    const std::wstring written = SerializeFactory(factory);
    CRefPtr<GeometryFactoryBase> again(UnserializeFactory(written, nullptr));
    if (!again || SerializeFactory(again) != written)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        RegisterFactoryClass(L"fuzzfactory", &FactoryCreator<FuzzFactory>);
        return true;
    }();
    (void)registered;

    Read(std::wstring(data, data + size));
    if (size % 4 == 0)
    {
        std::wstring wide(size / 4, L'\0');
        std::memcpy(wide.data(), data, size);
        for (wchar_t& c : wide)
            c = static_cast<wchar_t>(static_cast<uint32_t>(c) % 0x110000);
        Read(wide);
    }
    return 0;
}
