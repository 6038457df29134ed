#pragma once

// The 3D Studio mesh writer (lib3ds): every export mesh split into objects of at most 65535 vertices and
// faces, named "obj0", "obj1", ... across the file, each with its object node. Welded, points are shared and every face carries the
// smoothing bit of its group, the lowest bit no neighbouring group uses around its points; unwelded, every
// vertex is its own with its texture coordinates and every face has the smoothing mask 1. Writes `path`
// whole and returns true, or false when the library reports an error. Main thread only.

#include "objects/MeshObject.h"
#include "script/RefCounted.h"

#include <list>
#include <string>

bool Save3DSFile(const std::wstring& path, const std::list<CRefPtr<MeshObject>>& meshes, bool weld);
