#pragma once

// Fitting-library records to and from OCCT B-splines. Only kernel sources include this.

#include "platform/kernel/NLib.h"

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>

// A periodic OCCT B-spline is written out in its unclamped open form.
bool ToNLib(const Geom_BSplineCurve& curve, NLibCurve& record);
bool ToNLib(const Geom_BSplineSurface& surface, NLibSurface& record);
// Null when the record does not describe a valid B-spline.
Handle(Geom_BSplineCurve) FromNLib(const NLibCurve& record);
Handle(Geom_BSplineSurface) FromNLib(const NLibSurface& record);
