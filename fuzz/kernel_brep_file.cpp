// links: qor_lib
// The B-rep dump reader on outside bytes.
#include "kernel/BrepFiles.h"

#include "platform/kernel/IwBrep.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<IwBrep> brep(ReadBrepFromBytes(data, size));
    if (brep)
        brep->CheckLinks();
    return 0;
}
