#include "objects/DisplayTessellation.h"

#include <atomic>

namespace
{
std::atomic<DisplayTessellateFacesFunction> s_Tessellate{nullptr};
}

DisplayTessellateFacesFunction SetDisplayTessellateFaces(DisplayTessellateFacesFunction function)
{
    return s_Tessellate.exchange(function);
}

void DisplayTessellateFaces(IwBrep* brep, IwFace* const* faces, size_t count, Mesh* meshes)
{
    if (DisplayTessellateFacesFunction tessellate = s_Tessellate.load())
        tessellate(brep, faces, count, meshes);
}
