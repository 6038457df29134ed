#pragma once

// A face as OCCT's checker is given it when only the face is checked (with its wires, edges and vertices).
// The checker compares every wire of a face with every other one, a point classified against a polygon
// each time: a plate with 200 holes takes tens of thousands of classifications. Two holes whose boxes in
// the parameter plane are apart can neither cross nor lie in one another, and the checker itself skips
// crossing tests for them, so such a face goes as several faces on its surface, each with its outer wire
// and a part of the holes, holes whose boxes meet always in one part. The parts pass exactly when the face
// would, but for the classifier's rounding of a hole far apart from the one it is tested against. Each part
// has a wire of its own over the outer wire's edges, so that the checker may run the parts on several
// threads.

#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>

#include <vector>

// Adds the face to the compound: whole, or as such parts when it has many holes, its outer wire bounds it
// (its box holds every other wire's, and it runs about the face's material) and its wires are plain. True
// when it went in parts.
bool AddFaceToCheck(const TopoDS_Face& face, const BRep_Builder& builder, TopoDS_Compound& compound);

// The compound's faces, each once as first met: the checker keys its records by the shape without its
// orientation, so a face met again is not checked again.
std::vector<TopoDS_Face> DistinctFaces(const TopoDS_Compound& faces);

// Whether every face of the compound (faces and parts as AddFaceToCheck adds them) passes the checker with
// its wires, edges and vertices: the checker's verdict on the compound. Each face, once as first met, is checked
// alone as the checker would check it (occt/OcctFaceCheck), an edge they share taking its own steps in the first
// of them holding it (occt/OcctSharedEdges), spread over the calling thread's kernel parallelism (IwParallel.h);
// one analyzer of all the faces on several threads spends more time in its locks than in the faces, and checks
// its sub-shapes and collects its verdict on one thread.
// Ends at the first refusal; the checker's exceptions pass to the caller.
bool FacesToCheckPass(const TopoDS_Compound& faces);
