#pragma once

// OCCT's checker on a whole shape with its faces spread over the calling thread's kernel parallelism
// (IwParallel.h). The checker's costly part is each face with its wires, edges and vertices, which needs no
// other face; so every face is checked alone, on its own analyzer, and the shells and solids as the checker
// checks them (occt/OcctShapeCheck). A face's verdict depends on that face only, so the answer is the same
// on any number of threads.

#include <TopoDS_Shape.hxx>

#include <atomic>
#include <string>

// The checker's verdict; its exceptions pass to the caller. A shape with edges or vertices outside its
// faces goes whole to one analyzer. On refusal, problem has the checker's first complaint in words, sub-shapes
// before the shapes they make up: within the first face refused, else on the shells and solids, else on the
// whole shape.
struct FaceByFaceOptions
{
    // The faces whose trims have the most spans are begun first, for a shape expected to pass: its check then
    // ends with its costliest face, not after it. A refused shape waits for those begun; which faces are asked
    // and which one's words are given stay as in the shape's order.
    bool costliestFirst = false;
    // Once set, the faces not begun are passed over and the verdict means nothing.
    const std::atomic<bool>* dropped = nullptr;
};
bool PassesFaceByFace(const TopoDS_Shape& shape, std::string& problem, const FaceByFaceOptions& options = {});
