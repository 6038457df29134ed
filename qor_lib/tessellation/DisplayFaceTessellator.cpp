#include "kernel/FaceOrientation.h"
#include "objects/DisplayTessellation.h"
#include "tessellation/FaceTessellation.h"

#include "platform/kernel/IwParallel.h"

#include <map>

namespace
{
// Faces of one B-rep share one edge map, so that neighbours mesh their common edges alike and
// the display shows no cracks; the settings are read once so every face of the B-rep uses the same.
// A face used against its surface's normal is meshed reversed, so that its normals point out of the solid
// and its triangles turn towards the outside, as shading needs.
// The faces are meshed each on its own, spread over the thread's kernel parallelism (the 3DM loader gives its
// pool threads the pool's width, a command's checked result the machine's cores): the edge map is made for
// faces meshed on different threads.
void TessellateDisplayFaces(IwBrep* brep, IwFace* const* faces, size_t count, Mesh* meshes)
{
    TessEdgeMap edgeMap;
    PrepareEdgeMap(brep, edgeMap);
    MeshSettings settings;
    GetMeshSettings(settings);
    std::map<IwFace*, bool> reversed;
    CalculateReversedFlags(brep, reversed);
    IwParallelRun(static_cast<int>(count), [&](int i) {
        const auto found = reversed.find(faces[i]);
        DisplayTessellateFace(faces[i], found != reversed.end() && found->second, settings, nullptr, edgeMap,
                              meshes[i], nullptr);
    });
}

const bool s_Installed = []
{
    SetDisplayTessellateFaces(&TessellateDisplayFaces);
    return true;
}();
} // namespace
