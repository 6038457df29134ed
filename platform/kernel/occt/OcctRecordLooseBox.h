#pragma once

// The loose box of a B-rep from its own records, without converting the B-rep (which costs far more than
// the box on freeform bodies): each face's surface over the parameter rectangle its trims' boxes span, a
// face on a plane, cylinder or cone by its edges' boxes, as BRepBndLib::Add bounds a converted face.

#include <Bnd_Box.hxx>

#include <vector>

class IwEdge;
class IwFace;
class IwVertex;

// Adds to `box` a box holding every face within its tolerance, every edge and every vertex, grown by the
// widest tolerance and the box search's own margin. False (the box to be ignored) where the records cannot
// tell it: no faces, an edge outside the faces, a trim without its parameter-plane curve (the conversion
// computes one), or a kind of surface whose box over a rectangle is sampled rather than bounded.
bool OcctRecordLooseBox(const std::vector<IwFace*>& faces, const std::vector<IwEdge*>& edges,
                        const std::vector<IwVertex*>& vertices, double brepTolerance, Bnd_Box& box);
