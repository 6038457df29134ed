// links: qor_lib
// The command line's text forms on typed or pasted text: absolute points, relative "@" and "r",
// world "w", polar "d<a", angle and distance constraints, expressions, and everything that falls
// through to a command.  Each input is read as UTF-8 text; what it gives must be finite.
#include "ui/CommandLineText.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
// Longer texts add nothing the parsers have not met, and expressions of them only take longer.
constexpr size_t c_MaxLength = 512;

bool IsFinite(const BasePoint3D<double>& point)
{
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > c_MaxLength)
        return 0;
    const std::wstring text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size)).toStdWString();
    const CommandLineText typed = ParseCommandLineText(text);
    switch (typed.type)
    {
    case CommandLineText_Nothing:
        if (!text.empty())
            std::abort();
        break;
    case CommandLineText_Point:
        if (!IsFinite(typed.point) || (typed.relative && typed.world))
            std::abort();
        break;
    case CommandLineText_Distance:
    case CommandLineText_Angle:
        if (!std::isfinite(typed.value))
            std::abort();
        break;
    case CommandLineText_Command:
        break;
    }
    return 0;
}
