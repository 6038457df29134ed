#pragma once

// OCCT's checker on a whole shape with its faces spread over the calling thread's kernel parallelism
// (IwParallel.h). The checker's costly part is each face with its wires, edges and vertices, which needs no
// other face; so every face is checked alone, on its own analyzer, and the shells and solids as the checker
// checks them (occt/OcctShapeCheck). A face's verdict depends on that face only, an edge the faces share
// taking its own steps in the first face holding it in the shape's order (occt/OcctSharedEdges), so the
// answer is the same on any number of threads.

#include "platform/kernel/occt/OcctTraceMeasures.h"

#include <TopoDS_Shape.hxx>

#include <string>

// The checker's verdict; its exceptions pass to the caller. A shape with edges or vertices outside its
// faces goes whole to one analyzer. On refusal, problem has the checker's first complaint in words, sub-shapes
// before the shapes they make up: within the first face refused, else on the shells and solids, else on the
// whole shape. With `costliestFirst`, for a shape expected to pass, the faces whose trims have the most spans are
// begun first, so that its check ends with its costliest face rather than after it; a refused shape waits for
// those begun, and which faces are asked and which one's words are given stay as in the shape's order. Trims
// found within their edges by `measured` (the calling thread's kept measures unless given) are not compared again.
bool PassesFaceByFace(const TopoDS_Shape& shape, std::string& problem, bool costliestFirst = false,
                      const OcctTraceMeasures* measured = KeptTraceMeasures());
