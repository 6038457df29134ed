#include "kernel/FaceOrientation.h"
#include "objects/DisplayTessellation.h"
#include "tessellation/FaceTessellation.h"

#include <map>

namespace
{
// Faces of one B-rep share one edge map, so that neighbours mesh their common edges alike and
// the display shows no cracks; the settings are read once so every face of the B-rep uses the same.
// A face used against its surface's normal is meshed reversed, so that its normals point out of the solid
// and its triangles turn towards the outside, as shading needs.
void TessellateDisplayFaces(IwBrep* brep, IwFace* const* faces, size_t count, Mesh* meshes)
{
    TessEdgeMap edgeMap;
    PrepareEdgeMap(brep, edgeMap);
    MeshSettings settings;
    GetMeshSettings(settings);
    std::map<IwFace*, bool> reversed;
    CalculateReversedFlags(brep, reversed);
    for (size_t i = 0; i < count; ++i)
    {
        const auto found = reversed.find(faces[i]);
        DisplayTessellateFace(faces[i], found != reversed.end() && found->second, settings, nullptr, edgeMap,
                              meshes[i], nullptr);
    }
}

const bool s_Installed = []
{
    SetDisplayTessellateFaces(&TessellateDisplayFaces);
    return true;
}();
} // namespace
