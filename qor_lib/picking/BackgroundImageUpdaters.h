#pragma once

// What the editor's drags do with each point the picker gives: move an image with the pointer, scale it by
// a corner grip keeping the picture's proportions, and turn it about its centre by the rotation grip.  Each
// updater holds its image and is called with every new point.  Main thread only.

#include "runtime/ParamPlane.h"
#include "script/RefCounted.h"
#include "views/BackgroundImage.h"

// origin = the origin at the drag's start + (point - base point).
class DragImageUpdater
{
public:
    DragImageUpdater(BackgroundImage* image, const BasePoint3D<double>& basePoint);
    void operator()(const BasePoint3D<double>& point) const;

private:
    CRefPtr<BackgroundImage> m_Image;
    BasePoint3D<double> m_BasePoint;
    BasePoint3D<double> m_StartOrigin;
};

// Corner grip 0 to 3 at (0, 0), (w, 0), (0, h), (w, h), scaled about the opposite corner (mode 1) or the
// centre (mode 0); crossing the anchor mirrors the picture.  An image without pixels is not scaled.
class ScaleGripUpdater
{
public:
    ScaleGripUpdater(BackgroundImage* image, int corner);
    void operator()(const BasePoint3D<double>& point) const;

private:
    CRefPtr<BackgroundImage> m_Image;
    int m_Corner;
};

// The rotation plane of an image: origin at its centre, x along its y axis, y along minus its x axis.
BaseParamPlane<double> GetBackgroundImageRotationPlane(const BackgroundImage& image);

// The angle from the rotation grip's start to the point, always measured from the frame at the start.
class RotateImageUpdater
{
public:
    explicit RotateImageUpdater(BackgroundImage* image);
    void operator()(const BasePoint3D<double>& point) const;

private:
    CRefPtr<BackgroundImage> m_Image;
    BaseParamPlane<double> m_Plane;
    BaseParamPlane<double> m_StartFrame;
    BasePoint3D<double> m_StartPoint;
};
