#include "fileio/HWUnits.h"

#include <utility>

namespace
{
constexpr std::pair<UnitSystem_Type, HwUnits> c_Table[] = {
    {UnitSystem_Millimeters, HwUnits_Millimeters}, {UnitSystem_Centimeters, HwUnits_Centimeters},
    {UnitSystem_Meters, HwUnits_Meters},           {UnitSystem_Kilometers, HwUnits_Kilometers},
    {UnitSystem_Inches, HwUnits_Inches},           {UnitSystem_Feet, HwUnits_Feet},
    {UnitSystem_Miles, HwUnits_Miles},
};
} // namespace

HwUnits ToHwUnits(UnitSystem_Type units)
{
    for (const auto& [system, code] : c_Table)
        if (system == units)
            return code;
    return HwUnits_NotSpecified;
}

UnitSystem_Type FromHwUnits(HwUnits units)
{
    for (const auto& [system, code] : c_Table)
        if (code == units)
            return system;
    return UnitSystem_None;
}
