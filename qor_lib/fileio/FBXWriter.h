#pragma once

// The FBX writer (assimp's exporter): one node per export mesh, named after its object or "obj1", "obj2",
// ... for unnamed ones, holding one mesh per material its polygons use; points and normals turned from
// Z-up to the format's Y-up ((x, y, z) to (x, z, -y)), texture coordinates, optional vertex colours, one
// Lambert material per used style ("FBX Export" settings) and the document's unit as the scene's unit
// scale. Writes `path` whole and returns true, or false when the exporter reports an error. Main thread
// only.

#include "objects/MeshObject.h"
#include "script/RefCounted.h"

#include <list>
#include <string>

bool SaveFBXFile(const std::wstring& path, const std::list<CRefPtr<MeshObject>>& meshes, bool weld);
