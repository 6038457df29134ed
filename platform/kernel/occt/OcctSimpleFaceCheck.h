#pragma once

// Whether OCCT's checker (BRepCheck_Analyzer) accepts a face alone, told in closed form for the commonest
// faces a modelling operation makes: a plane bounded by one wire of lines. The checker's records of the face,
// its wire, edges and vertices, made and torn down for each face, cost far more there than the comparisons
// they hold. Only kernel sources include this.

#include <TopoDS_Face.hxx>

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
