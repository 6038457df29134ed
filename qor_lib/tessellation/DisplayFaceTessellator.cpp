#include "objects/DisplayTessellation.h"
#include "tessellation/FaceTessellation.h"

namespace
{
// Faces of one B-rep share one edge map, so that neighbours mesh their common edges alike and
// the display shows no cracks; the settings are read once so every face of the B-rep uses the same.
void TessellateDisplayFaces(IwBrep* brep, IwFace* const* faces, size_t count, Mesh* meshes)
{
    TessEdgeMap edgeMap;
    PrepareEdgeMap(brep, edgeMap);
    MeshSettings settings;
    GetMeshSettings(settings);
    for (size_t i = 0; i < count; ++i)
        DisplayTessellateFace(faces[i], false, settings, nullptr, edgeMap, meshes[i], nullptr);
}

const bool s_Installed = []
{
    SetDisplayTessellateFaces(&TessellateDisplayFaces);
    return true;
}();
} // namespace
