#pragma once

// The B-spline form of a trimmed surface, as GeomConvert gives it. An offset surface that has no
// elementary equivalent is approximated from evaluations of the offset, and where its basis has no
// normal (a point where the basis collapses, which stored data may hold) OCCT's evaluation throws
// out of the middle of its approximation, which then leaks the work arrays it had allocated. Here
// such an evaluation is noted instead and the approximation left to finish; a surface with a point
// so noted has no B-spline form and Geom_UndefinedValue is thrown once OCCT's work is freed. So has
// an offset whose basis lacks a normal over so much of its domain that OCCT's steps off such points
// pass a bound (they would take minutes). Every other surface gets GeomConvert's form unchanged.

#include <Geom_BSplineSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>

Handle(Geom_BSplineSurface) OcctBSplineForm(const Handle(Geom_RectangularTrimmedSurface) & surface);
