#pragma once

// The document's unit systems in the translator kit's unit codes: millimetres, centimetres, metres,
// kilometres, inches, feet and miles have one; no unit system and any other unit give "not specified".

#include "runtime/Units.h"

#include "platform/translator/HwTranslator.h"

HwUnits ToHwUnits(UnitSystem_Type units);
// Kit units without a unit system of the document (mils, micrometres, microinches, not specified) give none.
UnitSystem_Type FromHwUnits(HwUnits units);
