#pragma once

// Telling that a closed solid's faces look out of it without OCCT's classifier, whose set-up (an
// intersector for every face) costs more than the face copies and shell grouping around it.

#include <TopoDS_Solid.hxx>

// True when the solid's faces are shown to look out of it: every edge is used once each way (so all faces
// look the same way), and from a point inside one of its planar faces the ray along that face's normal
// passes clear of every other face's bound, so it leaves the solid there. False says nothing either way:
// the solid is then left to the classifier.
bool OcctFacesLookOutwards(const TopoDS_Solid& solid);
