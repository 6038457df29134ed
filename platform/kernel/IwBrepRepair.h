#pragma once

#include "platform/kernel/IwBase.h"

#include <vector>

class IwBrep;
class IwEdge;
class IwFace;
class IwVertex;

// Topology clean-up that keeps the B-rep's shape, done in place (the new
// records are made in the B-rep's context); surviving and merged elements keep
// the attributes of the elements they came from. Each
// answers 1000 when it changed the B-rep, IW_EMPTY_RESULT (1002) when there was
// nothing to do (the B-rep is unchanged) and 1001 on failure (unchanged too).

// Removes the given edges where the faces on both sides lie on one surface
// (within the linear tolerance and the angle in degrees), merging those faces.
// Refused (1001, unchanged) when the merged faces' edges would lie farther off
// than the larger of the tolerance and the B-rep's, or the result is not valid.
IwStatus IwMergeFacesAcrossEdges(IwBrep& brep, const std::vector<IwEdge*>& edges, double tolerance,
                                 double angleDegrees);

// Removes the vertex by joining its two edges into one, when they continue
// each other on one curve.
IwStatus IwDeleteTopologicalVertex(IwBrep& brep, IwVertex& vertex);
// The same for every listed vertex at once (the records of the B-rep are
// replaced, so a list cannot be worked through one vertex at a time).
IwStatus IwDeleteTopologicalVertices(IwBrep& brep, const std::vector<IwVertex*>& vertices);

// Removes those of the listed edges that lie inside a face (slits: the face runs along them on both sides),
// which leaves every face's shape as it was; vertices that only they used go with them. Other edges stay.
IwStatus IwDeleteEdgesIfTopological(IwBrep& brep, const std::vector<IwEdge*>& edges);

// Splits every face that is closed in u or v (a full cylinder, a torus) into
// faces that are not.
IwStatus IwSplitClosedFaces(IwBrep& brep);

// Each listed face gets a copy of its surface with u and v exchanged, which
// turns the surface's normal over, so that the face (whose side stays as it
// was) now runs with its surface's normal; its parameter-plane curves are
// exchanged alike.
IwStatus IwSwapFacesUV(IwBrep& brep, const std::vector<IwFace*>& faces);

// Splits every closed edge (a full circle) in two at the middle.
IwStatus IwSplitClosedEdges(IwBrep& brep);
