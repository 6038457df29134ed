#pragma once

// Kernel B-reps from kernel surfaces. A surface handed to these functions is
// consumed: it ends up in a face of the result or is deleted.

#include "runtime/ParamPlane.h"
#include "script/RefCounted.h"

#include <vector>

class BRep;
class BoundingBox;
class IwBrep;
class IwSurface;

// A one-face B-rep over the surface's natural domain, or null.
IwBrep* CreateIwBrepFromSurface(IwSurface* surface);
// The surface split in the direction (0 u, 1 v) at ascending interior
// parameters, one face per patch, sewn; the one-face form for no parameters.
IwBrep* CreateIwBrepFromSurface(IwSurface* surface, unsigned direction, const std::vector<double>& parameters);
// One sewn B-rep with a face per usable surface, or null. Unusable entries are
// deleted and set to null in the caller's list.
IwBrep* CreateIwBrepFromSurfaces(std::vector<IwSurface*>& surfaces);

// Appends the patches of the surface cut at the parameters in the direction,
// in parameter order; the surface itself stays with the caller. A cut the
// kernel refuses ends the splitting with the patches made so far.
void SplitSurface(IwSurface* surface, const std::vector<double>& parameters, unsigned direction,
                  std::vector<IwSurface*>& patches);

// Replaces the list's content with the patches of the surface between its
// creases (where it is not tangent-continuous), those of the first u patch
// first. The surface is consumed.
void SplitSurfaceAtCreases(IwSurface* surface, std::vector<IwSurface*>& patches);

// Collapses each border row or column of a B-spline surface's control net
// whose points all lie within the surface's relative tolerance onto one point.
void TuneUpSingularities(IwSurface* surface);

// The box of the surface over its natural domain; false (and an invalid box)
// when the kernel cannot compute it.
bool GetBoundingBox(IwSurface* surface, BoundingBox& box);

// A one-face plane on the frame's x and y axes; negative sizes extend the
// plane the other way from the origin.
IwBrep* CreateIwPlane(const BaseParamPlane<double>& frame, double width, double height);

// Document B-reps. The kernel B-rep is taken over; with a template, the new
// object gets the template's properties. Null when nothing could be made.
BRep* CreateBRep(IwBrep* brep, const BRep* properties);
BRep* CreateBRep(IwSurface* surface);
BRep* CreateBRep(std::vector<IwSurface*>& surfaces);

// The B-rep as a document object; with cap, open planar boundary loops are closed by planar
// faces when the solid construction can (the capped object then replaces the first). A single
// planar face is left as it is. Null for a null B-rep.
CRefPtr<BRep> CreateCappedBRep(IwBrep* brep, bool cap);
