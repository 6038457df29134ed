#pragma once

// Joining, splitting and compacting mesh records. Each returns false, changing
// nothing, when an input record is unsound (CheckMesh) or the result would not fit
// the record's 32-bit counts.

#include "objects/Mesh.h"

#include <list>
#include <vector>

// When any of the four summed counts is 0 the result is left as it was (true).
bool CombineMeshes(const std::vector<Mesh>& meshes, Mesh& result);
// Polygons first..last (inclusive) as a self-contained mesh; polygons of three
// vertices also become triangles. Nothing happens when last < first or a bound is
// not below the polygon count.
bool ExtractFaces(const Mesh& mesh, unsigned first, unsigned last, Mesh& result);
// Appends sub-meshes, in polygon order, of at most 65535 vertices and 65535 polygons
// each. False, appending nothing, when one polygon alone has more than 65535 vertices.
bool SeparateMesh16bit(const Mesh& mesh, std::list<Mesh>& subMeshes);
// Drops vertices that no polygon index and no triangle refers to, keeping the order.
bool PurgeUnusedVertices(Mesh& mesh);
