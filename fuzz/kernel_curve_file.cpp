// links: qor_lib
// The curve dump reader on outside bytes.
#include "kernel/CurveFiles.h"

#include "platform/kernel/IwCurve.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<IwCurve> curve(ReadCurveFromBytes(data, size));
    if (curve)
    {
        IwPoint3d point;
        curve->EvaluatePoint(curve->GetNaturalInterval().min, point);
    }
    return 0;
}
