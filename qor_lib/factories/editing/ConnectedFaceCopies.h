#pragma once

// Copies of chosen faces of a B-rep as separate kernel B-reps, one for each group of faces that touch
// through shared edges, so that transformed faces become surfaces of their own.

#include <vector>

class BRep;
class Face;
class IwBrep;

// New kernel B-reps (the caller owns them) in the order the groups' first faces are listed; faces of other
// B-reps and repeats are ignored, and groups that cannot be copied are left out.
std::vector<IwBrep*> CopyConnectedFaceGroups(const BRep& brep, const std::vector<Face*>& faces);
