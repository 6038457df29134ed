#pragma once

// The services of the object-snap record: the labels of the snap kinds and the completion of the curve
// parameters that snap calculators leave unset.  A calculator that knows only a point on a curve segment
// makes its snap with the unset parameter; the parameter is computed when somebody asks for it (the
// record's GetParameter, the object restriction of the picker, the script object).  Installed into the
// record when the library loads.  Main thread only.

#include "script/OsnapPoint.h"

#include <optional>
#include <string>

// The English key of the kind's display name ("End", "Quad", "On srf", …); null outside 1 to 19.
const wchar_t* GetObjectSnapLabel(ObjectSnap_Type type);
// The translated label of the kind; none outside 1 to 19.
std::optional<std::wstring> GetObjectSnapText(ObjectSnap_Type type);
// False for kinds without parameters (0, "Cen" and "Pt"); otherwise every unset parameter whose object is
// a curve segment becomes the parameter of the segment's point nearest to the snap point, and true.  A
// parameter on another kind of object is left as it is.
bool CalculateOsnapParameters(OsnapPoint& osnap);
