#pragma once

// The forms a written file gives its geometry: with analytic surfaces, B-spline faces that are planes,
// cylinders, cones, spheres or tori within the tolerance become those surfaces; with analytic curves,
// B-spline edges that are lines or circles become those curves (parameter-plane curves made again on the
// new geometry); what is not to be analytic is written as B-splines, elementary geometry included.  A shape
// that does not come out valid, or that changes its size, is written as it was.

#include <TopoDS_Shape.hxx>

#include <functional>

// The converted shape (the given one when the result fails its check); `moved` (may be empty) is told where
// each face of the given shape went.
TopoDS_Shape MakeAnalytic(const TopoDS_Shape& shape, bool curves, bool surfaces, double tolerance,
                          const std::function<void(const TopoDS_Shape& from, const TopoDS_Shape& to)>& moved);
