// The bounds a viewport sets its clip planes from hold the grips that are drawn at a size in pixels: those
// of the background images that show them, and those of the object frame around the selection.

#include "PointPickerFixture.h"

#include "objects/Primitives.h"
#include "picking/BackgroundImageEditor.h"
#include "picking/GripLayout.h"
#include "picking/ObjectEditFrame.h"
#include "runtime/BoundingBox.h"
#include "views/BackgroundImage.h"
#include "views/ViewDependentBounds.h"

#include <QImage>

namespace
{
// A box that is not valid on either side gives false, which is why the grip boxes are asserted to
// exist before they are compared. Sides that coincide count as held, and the slack only absorbs
// rounding.
bool Holds(const BoundingBox& outer, const BoundingBox& inner)
{
    constexpr double slack = 1e-12;
    return outer.valid && inner.valid && outer.min.x <= inner.min.x + slack && outer.min.y <= inner.min.y + slack &&
           outer.min.z <= inner.min.z + slack && outer.max.x >= inner.max.x - slack &&
           outer.max.y >= inner.max.y - slack && outer.max.z >= inner.max.z - slack;
}

// Asks the viewport afresh on each call, so a switch, flag or selection changed between two checks
// shows in the second.
BoundingBox ViewDependentBounds(Viewport& viewport)
{
    BoundingBox box;
    GetViewDependentBounds(viewport, box, nullptr);
    return box;
}
} // namespace

TEST_F(PointPickerViewportTest, TheClipBoundsHoldTheGripsOfImagesShowingThemAndOfTheObjectFrame)
{
    StartWithAnEmptyDocument();
    CRefPtr<BackgroundImage> image(new BackgroundImage);
    image->image = QImage(40, 20, QImage::Format_ARGB32);
    image->frame.origin = {0.2, 0.2, 0};
    image->width = 0.6;
    image->height = 0.3;
    AddBackgroundImage(image.Get());
    BoundingBox imageGrips;
    // The grips are measured from the image itself while they are still switched off, so this one
    // box serves all three checks below.
    ASSERT_TRUE(GetGripsBoundingBox(viewport->GetView(), GetBackgroundImageGripData(*image), imageGrips));
    EXPECT_FALSE(Holds(ViewDependentBounds(*viewport), imageGrips)) << "grips not shown";
    ShowImageGrips(true);
    EXPECT_TRUE(Holds(ViewDependentBounds(*viewport), imageGrips));
    // The switch stays on here, so only the hidden flag can take the grips out of the bounds.
    image->hidden = true;
    EXPECT_FALSE(Holds(ViewDependentBounds(*viewport), imageGrips)) << "a hidden image shows no grips";
    // Switched off and cleared so that no image grips can account for the bounds checked around
    // the object frame.
    ShowImageGrips(false);
    ClearAllBackgroundImages();

    CRefPtr<GeomObjectBase> box(CreateBox({}, 1, 0.5, 0.25));
    GetGeometryDatabase()->AddObject(box);
    box->SetSelected(true);
    BoundingBox frameGrips;
    ASSERT_TRUE(GetObjectFrameBoundingBox(viewport, frameGrips, nullptr));
    EXPECT_TRUE(Holds(ViewDependentBounds(*viewport), frameGrips));
    GetGeometryDatabase()->RemoveObject(box);
    GetGripManager().InvalidateGrips();
}
