#pragma once

// Kernel curves given chain after chain (each chain's pieces end to end) as OCCT wires, and the planar face
// such loops bound.

#include "platform/kernel/IwTArray.h"
#include "platform/kernel/IwBase.h"

#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>

#include <vector>

class IwCurve;

// One wire per chain, each joint one vertex as wide as the gap it closes; a chain ends where a piece's end
// comes back to the chain's first start (a loop), or, with openChains, where the next piece does not start
// at its end. False when a curve is missing, a chain is open without openChains, or an edge cannot be made.
bool OcctChainWires(const IwTArray<IwCurve*>& curves, double tolerance, bool openChains,
                    std::vector<TopoDS_Wire>& wires);

// The planar face the closed wires bound: the wire reaching farthest is the outer one, the others its holes
// (turned to run against it). The plane is fitted through the wires within the tolerance, or passes through
// planePoint with `normal` when a point is given; a non-zero normal chooses the face's side. Null when the
// wires do not lie in one plane or the face is not valid.
TopoDS_Face OcctPlanarFace(const std::vector<TopoDS_Wire>& wires, double tolerance, const IwVector3d& normal,
                           const IwPoint3d* planePoint);
