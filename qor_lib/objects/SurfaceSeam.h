#pragma once

// Moving the seam of a closed surface in one parameter direction, for surfaces built through closed
// sections.  Any thread; the new surface is made in the calling thread's kernel context.

class IwBSplineSurface;
class IwSurface;

// A new B-spline surface whose seam in the direction (0 = u, 1 = v) lies at the parameter: a plain copy
// when the parameter is at either end of the domain.  The surface must close in that direction (its first
// and last rows of control points alike); null otherwise, or when the parameter lies outside the domain.
IwSurface* ChangeSurfaceSeam(const IwSurface* surface, int direction, double parameter);
