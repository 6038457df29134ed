#pragma once

// Faces of closed surfaces whose trims run across the surface's seam: their
// parameters leave the surface's natural domain (a cylinder over [0, 2π]
// holding a face from 3π/2 to 5π/2; GetFaceTrimExtent finds them). Such a face is meshed over a copy of the
// surface that repeats it for as many periods as its trims span.

#include "platform/kernel/IwBase.h"

#include <memory>

class IwBSplineSurface;
class IwFace;

// A copy of the surface over the extent, repeated past its seam where the
// extent leaves the natural domain; null when the extent lies inside the
// domain, winds round the surface too often, or the surface is not closed
// (with equal weights) along that seam.
std::unique_ptr<IwBSplineSurface> ExtendAcrossSeam(const IwBSplineSurface* surface, const IwExtent2d& extent);

// The parameter box the face is meshed over: the box of its trims within the
// surface's domain or, for a face across the seam, the domain of the repeated
// copy it is meshed on. False when the face has no surface.
bool GetFaceMeshDomain(const IwFace* face, IwExtent2d& domain);
