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

void DisplayTessellateFaces(IwBrep* brep, IwFace* const* faces, size_t count, Mesh* meshes,
                            const DisplayFaceMeshed& meshed)
{
    static const DisplayFaceMeshed nobody = [](size_t) {};
    const DisplayFaceMeshed& told = meshed ? meshed : nobody;
    if (DisplayTessellateFacesFunction tessellate = s_Tessellate.load())
    {
        tessellate(brep, faces, count, meshes, told);
        return;
    }
    // Every face is left with its empty record.
    for (size_t i = 0; i < count; ++i)
        told(i);
}
