#pragma once

// The marker of the orientation picker's locked axis: a picture 150 pixels from the frame's origin along the
// locked axis, whatever the drawn length of the axis lines.  Main thread only.

#include "render/Textures.h"
#include "runtime/Point.h"

class LockedAxisSprite : public Sprite
{
public:
    LockedAxisSprite(const BasePoint3D<double>& anchor, const BasePoint3D<double>& direction);

    // The anchor moved by the transform, then 150 pixels of world length along the direction; false when
    // that length is zero or the point is behind the camera.
    bool GetScreenCoordinates(const View& view, const BaseMatrix<double>* transform,
                              BasePoint2D<double>& screenPoint) const override;

private:
    BasePoint3D<double> m_Anchor;
    BasePoint3D<double> m_Direction;
};
