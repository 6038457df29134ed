#pragma once

// The first pass of the crease split of faces creased many times across one direction of their surface:
// OCCT's division of one face costs more than that of its bands one by one (camera's face of 61 creases,
// divided into its 59 patches in one pass, takes 1.7 times the instructions of a division into bands at
// every eighth crease and then band by band, which gives the same patches). Only kernel sources include this.

#include <ShapeBuild_ReShape.hxx>
#include <TopoDS_Shape.hxx>

// Divides each face of `faces` whose surface is a B-spline creased at 16 knots or more across one direction
// and at none across the other (a crease leaves less than `order` derivatives continuous: 0, 1 or 2) into
// bands at every eighth crease, recording the bands in `context`. True when a face was divided; the bands
// are then divided at their own creases as any face is.
bool DivideIntoBands(const TopoDS_Shape& faces, int order, const Handle(ShapeBuild_ReShape)& context);
