#pragma once

// The crease division's face tool: OCCT's face division, whose split of the face's surface into patches takes the
// face's bounds from occt/OcctFaceUVBounds, OCCT's own values found for less. Only kernel sources include this.

#include <ShapeUpgrade_FaceDivide.hxx>

class OcctCreaseFaceDivide : public ShapeUpgrade_FaceDivide
{
public:
    // OCCT's steps: the surface split over the face's bounds widened by a hundredth where the surface goes on,
    // the face's vertices copied where the split changed the surface, the face composed anew on the patches;
    // the composition and the edge division after it transfer parameters through occt/OcctLinearTransfer.
    Standard_Boolean SplitSurface() override;
};
