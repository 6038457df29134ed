#include "runtime/ViewVolume.h"

void ViewVolume::SetClipPlanes(const BasePlane<double> (&clipPlanes)[c_PlaneCount])
{
    for (int i = 0; i < c_PlaneCount; ++i)
    {
        const BasePlane<double>& p = clipPlanes[i];
        planes[i] = p;
        maxCorner[i] = uint8_t((p.a >= 0 ? 4 : 0) | (p.b >= 0 ? 2 : 0) | (p.c >= 0 ? 1 : 0));
        minCorner[i] = uint8_t(~maxCorner[i] & 7);
    }
}
