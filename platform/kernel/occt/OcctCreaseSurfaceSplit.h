#pragma once

// The crease division's surface tools: OCCT's split of a surface into patches, whose grid finds whether it closes
// up without measuring every joint. OCCT's grid, given its patches, measures 23 points on each side of every joint
// between neighbouring patches and keeps of that only whether the joints across the grid's ends meet (its
// closedness); its split drops the rest (v3_Camera: 35 M instructions, nearly all of them for inner joints or for
// points after the first that lies apart). Only kernel sources include this.

#include <GeomAbs_Shape.hxx>
#include <Geom_Surface.hxx>
#include <ShapeExtend_CompositeSurface.hxx>
#include <ShapeUpgrade_SplitSurfaceContinuity.hxx>
#include <TColStd_HSequenceOfReal.hxx>

// OCCT's build of a B-spline `surface` split at the values `u` and `v` (the bounds among them) into more than one
// patch: the status it reports, the split values moved onto the knots, the patches' counts, each patch a copy of
// the surface segmented (trimmed where segmenting fails), and a grid of them whose closedness is measured across
// its ends alone, at OCCT's points in OCCT's order, up to the first that lies apart. False, with nothing changed,
// for other surfaces and a single patch.
bool BuildBSplinePatches(const Handle(Geom_Surface)& surface, TColStd_HSequenceOfReal& u, TColStd_HSequenceOfReal& v,
                         Standard_Integer& status, Standard_Integer& rows, Standard_Integer& cols,
                         Handle(ShapeExtend_CompositeSurface)& grid);

// A surface split tool of OCCT's whose build is the one above where that applies, OCCT's own otherwise.
template <typename Split>
class OcctGridClosedApart : public Split
{
public:
    void Build(const Standard_Boolean segment) override
    {
        if (!BuildBSplinePatches(this->mySurface, *this->myUSplitValues, *this->myVSplitValues, this->myStatus,
                                 this->myNbResultingRow, this->myNbResultingCol, this->myResSurfaces))
            Split::Build(segment);
    }
};

// The continuity division's surface tool.
class OcctCreaseSurfaceSplit : public OcctGridClosedApart<ShapeUpgrade_SplitSurfaceContinuity>
{
public:
    // The tool as OCCT's continuity division sets it up, at its default tolerance.
    explicit OcctCreaseSurfaceSplit(GeomAbs_Shape criterion);
};
