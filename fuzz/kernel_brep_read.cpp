// links: qor_platform_kernel
// The kernel's storage reader on outside bytes: a stored B-rep or curve.
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepIO.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwCurve.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static IwContext context(nullptr, 1000, 200, 200, 200);
    std::unique_ptr<IwBrep> brep(IwReadBrep(context, data, size));
    if (brep)
        brep->CheckLinks();
    std::unique_ptr<IwCurve> curve(IwReadCurve(context, data, size));
    return 0;
}
