#pragma once

// Copies of chosen faces of a B-rep as separate kernel B-reps, one for each piece of faces that touch
// through shared edges, so that transformed faces become surfaces of their own.

#include <vector>

class BRep;
class Face;
class IwBrep;

// New kernel B-reps (the caller owns them) in the order the pieces' first faces are listed; faces of other
// B-reps and repeats are ignored, and pieces that cannot be copied are left out.
std::vector<IwBrep*> CopyFacesAsPieces(const BRep& brep, const std::vector<Face*>& faces);
