#pragma once

// The crease division's surface tool: OCCT's split of a surface where it falls below a continuity, whose grid of
// patches finds whether it closes up without measuring every joint. OCCT's grid, given its patches, measures
// 23 points on each side of every joint between neighbouring patches and keeps of that only whether the joints
// across the grid's ends meet (its closedness); its split drops the rest (v3_Camera: 35 M instructions, nearly
// all of them for inner joints or for points after the first that lies apart). Only kernel sources include this.

#include <GeomAbs_Shape.hxx>
#include <ShapeUpgrade_SplitSurfaceContinuity.hxx>

class OcctCreaseSurfaceSplit : public ShapeUpgrade_SplitSurfaceContinuity
{
public:
    // The tool as OCCT's continuity division sets it up, at its default tolerance.
    explicit OcctCreaseSurfaceSplit(GeomAbs_Shape criterion);

    // OCCT's patches, statuses and split values; a grid of them whose closedness is measured across its ends
    // alone, at OCCT's points in OCCT's order, up to the first that lies apart. Surfaces other than B-splines
    // split in more than one patch go to OCCT's own build.
    void Build(const Standard_Boolean segment) override;
};
