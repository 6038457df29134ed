#pragma once

// Telling that a closed solid's faces look out of it without OCCT's classifier, whose set-up (an
// intersector for every face) costs more than the face copies and shell grouping around it.

#include <TopoDS_Solid.hxx>

// True when the solid's faces are shown to look out of it: every edge is used once each way (so all faces
// look the same way), and from a point inside one of its faces a ray that cannot meet that face again
// passes clear of every other face, so it leaves the solid there: along a planar face's normal, or where no
// planar face shows it, straight away from the axis of a cylinder face or the centre of a sphere face that
// holds the material inside its surface. False says nothing either way: the solid is then left to the
// classifier.
bool OcctFacesLookOutwards(const TopoDS_Solid& solid);
