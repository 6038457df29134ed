#pragma once

// Whether OCCT's checker (BRepCheck_Analyzer) accepts a face alone, told without the checker's records of the
// face, its wire, edges and vertices, which, made and torn down for each face, cost more than the comparisons
// they hold: in closed form for the commonest faces a modelling operation makes, planes bounded by one wire
// of lines, and from the proofs that stand in for the checker's costliest steps for other faces.
// Only kernel sources include this.

#include <TopoDS_Face.hxx>

class OcctOuterWireClassifiers;
class OcctEdgeSet;

// True only where every step of the checker surely finds nothing: the face, not infinite, lies on an unplaced
// plane and holds one wire, forward or reversed, of at least three lines, each edge met once, forward or
// reversed, unplaced, not degenerated, with its one curve in space and one trim on the plane and no polygons,
// its two vertices (one forward, one reversed) carrying no points given; the edges follow one another in one
// cycle, every vertex starting one edge and ending one; each edge's trim and vertices lie on it within its
// tolerance (occt/OcctEdgeInFace, occt/OcctVertexOnEdge); no two edges' trims meet in the plane but near the
// vertex they share, told in closed form with a margin above the crossing search's own tolerance; and the
// wire goes anticlockwise about an area of at least a tenth of its box, as occt/OcctWireOrientation asks of
// any wire. False hands the face to the full check, which gives the verdict then; an exception of OCCT's is
// taken as false.
bool IsPlainlyValidLinePlane(const TopoDS_Face& face);

// True only where every step of the checker surely finds nothing, for a face on any surface: each of its
// wires' edges with one curve in space and no polygons, its trims on the face and its vertices, which carry no
// points given, lying on it (occt/OcctEdgeInFace, occt/OcctVertexOnEdge), each wire free of crossings
// (occt/OcctWireSelfCrossing) and plainly closed and oriented (occt/OcctPlainOrientation,
// occt/OcctPlainClosure), and the wires clearly about the material (occt/OcctWireOrientation); with holes, no
// edge met twice and no two wires crossing (occt/OcctWireCrossing): the proofs the full check takes in place of
// those steps, without the checker's records around them. The outer wire's classifier comes from
// `classifiers` where given, as in the full check. The vertices of the edges in `checkedElsewhere`
// (occt/OcctSharedEdges) are not checked on them: the first face holding such an edge checks them. False hands
// the face to the full check; an exception of OCCT's is taken as false.
bool IsSurelyValidFace(const TopoDS_Face& face, OcctOuterWireClassifiers* classifiers = nullptr,
                       const OcctEdgeSet* checkedElsewhere = nullptr);
