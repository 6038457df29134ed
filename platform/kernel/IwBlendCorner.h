#pragma once

// Corner patches where blends meet: the face at a vertex between the blends' end sections is given a
// surface that fills its boundary, an N-sided patch continuing the faces around it (IwBlendCorner.cpp).

#include "platform/kernel/IwBase.h"

#include <vector>

class IwBrep;
class IwFace;

// Gives each face of the B-rep a surface through every edge of its boundary that meets the face across
// each edge with tangent (continuity 1) or curvature (2) continuity, checked along the boundary: positions
// within the B-rep's tolerance, normals within 0.1 degrees (densely along each edge, between the points the
// fill is held to as at them) and, for curvature, within 1 % of the largest curvature of the faces around it.
// The faces are filled apart, over the calling thread's kernel parallelism. The parameter-plane curves of the faces' edge uses become the fills'
// own curves of their boundaries where those run along the edges, within the B-rep's tolerance or the edge's;
// the others are dropped, to be projected onto the new surfaces again. IW_SUCCESS; IW_ERR_GENERAL, every face as it was, when a
// continuity is not 1 or 2, a face's neighbours cannot be read, or a fill misses those checks.
IwStatus IwFillCornerFaces(IwBrep& brep, const std::vector<IwFace*>& faces, int continuity);

// Gives the pieces of corner patches, each patch cut from a point inside it to the middle of each of its N
// sides (IwFilletExecutive's split corners), surfaces that meet the faces across the patch's sides with
// curvature (continuity 2) or curvature-rate (3) continuity by construction, and each other along the cuts
// with a common tangent plane; the cuts and the point inside are moved onto them
// (IwBlendCornerPatches.cpp). Checked along the sides as IwFillCornerFaces checks, in G3 also the rate of
// change across them of the curvature (within 1 % of the largest curvature's square), and along the cuts for
// normals within 0.1 degrees; each patch apart, over the calling thread's kernel parallelism. Where the
// faces across a patch's two sides cross at their corner instead of sharing a tangent plane, or the sides
// run on within 10 degrees of straight, no piece smooth there meets both: its derivatives across turn from those the corner needs to the blends' own over 1/8 of each half side
// from that corner, and within that eighth the sides are not checked. No piece may fold over inside
// (neighbouring normals on a grid as dense as the checks within a right angle). IW_SUCCESS; IW_ERR_GENERAL,
// every piece as it was, when the continuity is not 2 or 3, a piece is not four-sided with two half sides and
// two cuts, or a check fails. A piece cut off a patch at a cusp (alone where its two cuts meet, with a
// degenerate edge at its corner) gets a surface collapsed there that meets the faces across both its half
// sides, checked along them but for the first span by the cusp; the rest's pieces meet it as a face across.
// Where a corner's pieces miss a check, they are built once more, and checked again, on a basis whose spans
// toward the sides' middles are a quarter as long: a piece whose directions run close together along a side
// (beside a corner of a few degrees) multiplies its fits' error there in the curvature square to it.
IwStatus IwFillCornerPieces(IwBrep& brep, const std::vector<IwFace*>& pieces, int continuity);
