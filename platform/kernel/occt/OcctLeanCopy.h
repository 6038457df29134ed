#pragma once

// A copy of a shape for the crease division made without OCCT's general modifier. BRepBuilderAPI_Copy rebuilds
// every element through BRepTools_Modifier, which maps each element's ancestors, asks a modification for every
// curve, surface and parameter and rebuilds each edge's curves on their faces (v5_teapot: 18 M instructions,
// on the one thread the B-rep's division waits for). The copy here is made element by element: the same
// elements in the same order, orientations, flags and tolerances, the same curve representations in the same
// order, each curve and surface copied.
// Only kernel sources include this.

#include "platform/kernel/occt/OcctOwnCopy.h"

#include <optional>

// The copy and its history as CopyForTool makes them; nothing where the shape holds what only OCCT's copy
// makes as it does (placed elements, points on curves, polygons, meshes, a surface shared by faces or a curve
// on a surface of no face of the shape), for which CopyForTool is used.
std::optional<OcctOwnCopy> LeanCopyForTool(const TopoDS_Shape& shape);
