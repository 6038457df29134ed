#pragma once

// What the background-image commands and editor ask of the point picker and the grips, which are built
// beside them and install these entries.  Until then any object is taken for a point picker, no snap point
// is offered, every pick the editor asks for is cancelled (so a drag, scale or rotation restores the image),
// no grip is hit and the rotation wheels do nothing.  Main thread only.

#include "runtime/ParamPlane.h"
#include "runtime/Point.h"

#include <functional>
#include <string>

class BackgroundImage;
class GeometryFactoryBase;
class QorScriptable;
class View;
class Viewport;

// One pick the editor waits for: a point picker made for it, set up as described, that calls onPoint with
// every new point while the user drags.
struct BackgroundImagePick
{
    Viewport* viewport = nullptr;
    bool hasBasePoint = false;
    BasePoint3D<double> basePoint;
    // The plane the pick is restricted to, and whether snapped points are projected onto it.
    BaseParamPlane<double> plane;
    bool projectToPlane = false;
    bool disableObjectSnap = false;
    bool disableTanPerpObjectSnap = false;
    bool disableVerticalStraightSnap = false;
    // Angles below the base direction count as negative.
    bool signedAngles = false;
    // The other images' snap points are offered.
    bool offerImageSnaps = false;
    // Shown beside the moving point; empty for none.
    std::wstring dragLabel;
    std::function<void(const BasePoint3D<double>&)> onPoint;
};

struct BackgroundImagePickerLinks
{
    // Whether the script object is a point picker.
    bool (*isPointPicker)(QorScriptable* object) = nullptr;
    // Offers a custom snap point with its label to the picker.
    void (*addSnapPoint)(QorScriptable* picker, const BasePoint3D<double>& point, const std::wstring& label) = nullptr;
    // Waits on a picker made for the pick, with "finishOnMouseUp", until it finishes (true) or is cancelled
    // or gets a user-interface event (false).
    bool (*pick)(BackgroundImagePick& pick) = nullptr;
    // The index (0 to 4) of the image's grip nearest to the pixel and its squared pixel distance; -1 when no
    // grip is shown.
    int (*hitTestGrips)(const View& view, int x, int y, const BackgroundImage& image, double& distanceSquared) = nullptr;
    // Runs the rotation wheels around the image's grip frame, driving the factory's "Frame" input, Update
    // and Commit.
    void (*doRotationWheels)(Viewport* viewport, const BackgroundImage& image, GeometryFactoryBase* factory) = nullptr;
};

BackgroundImagePickerLinks& GetBackgroundImagePickerLinks();
