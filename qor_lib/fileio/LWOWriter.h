#pragma once

// The LightWave object writer ("LWO2", big-endian IFF): the tags of the used styles (or "Default") and
// optionally of the parts; one layer per name group with its points (y and z exchanged), texture and
// normal maps per point, or per corner once welding joined points, its polygons and their surface and part
// tags; one surface per used style. "LWO" settings choose scaling to metres, part tags, texture
// coordinates, material assignments and the vertex-normal axes. Writes `path` whole and returns true, or
// false after a write error. Main thread only.

#include "fileio/MeshWelding.h"
#include "objects/MeshObject.h"
#include "script/RefCounted.h"

#include <list>
#include <string>

bool SaveLWOFile(const std::wstring& path, const std::list<CRefPtr<MeshObject>>& meshes, bool weld);

// The corner a polygon starts with in the file: the one whose texture-space corner is convex and whose two
// 3D edges are closest to a right angle; the first corner when none qualifies.
uint32_t GetLWOStartCorner(const OBJFace& polygon, const OBJIndex* corners, const OBJMeshView& view);
