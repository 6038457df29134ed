#pragma once

// Fillets of B-rep edges with blend cross sections: the kernel's circular fillet finds where each round
// touches its two faces, then the round's surface is replaced by a blend surface swept between the same
// contact edges, meeting the faces with tangent (G1), curvature (G2) or curvature-rate (G3) continuity.

class IwBrep;

// Every round of the B-rep (a face that carries no ancestor, which the fillet made) is given the blend
// surface between its two contact edges (the edges where it meets another face tangentially); its end
// edges become the blend's first and last sections. False when a round is not a strip between two
// contact edges, a blend cannot be made, or the changed B-rep is not valid: the caller then drops it.
bool ReplaceRoundsByBlends(IwBrep* brep, int continuity, double bulge);
