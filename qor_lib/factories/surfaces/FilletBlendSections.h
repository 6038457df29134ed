#pragma once

// Fillets of B-rep edges with blend cross sections: the kernel's circular fillet finds where each round
// touches its two faces, then the round's surface is replaced by a blend surface swept between the same
// contact edges, meeting the faces with tangent (G1), curvature (G2) or curvature-rate (G3) continuity.
// Where rounds meet in a corner patch, the patch is filled between the blends' end sections.

#include <vector>

class IwBrep;
class IwFace;

// Each round the fillet made is given the blend surface between its two contact edges (where it meets a
// face that is neither a round nor a corner patch, tangentially); its end edges become the blend's first
// and last sections (an end edge cut at its middle, where the corner patch beyond comes in pieces, takes
// the section's halves). Where two rounds meet at an angle beside a sharp edge (a mitre edge joining the
// ends of both rounds' contacts), each blend runs on past the mitre and the mitre edge becomes the curve
// where the two blends cut through each other; where the larger of two such rounds also runs out on the
// face beyond the mitre, the corner there moves onto its blend and the edge where it runs out becomes the
// curve where the blend crosses that face; two rounds of a chain whose contacts with a face end apart at a
// kinked joint both end where those contacts cross, and the joint is cut as a mitre. Each corner patch, where rounds meet at a vertex, is then
// filled between the blends' end sections and the faces around it with the blends' continuity: in G1 as
// one N-sided patch, in G2 and G3 as the pieces it comes cut into from its centre (the fillet driver's
// split corners). False when a round is not a strip between two contact edges, a mitre closes neither end
// of a round that way, or a blend, a mitre or a corner patch cannot be made: the caller then drops the
// B-rep. The changed B-rep is left to the caller to check (the fillet driver checks each run its finisher
// changed). The mitres, run-outs and crossed faces are cut within `cutTolerance`: on an enlarged copy the
// B-rep's own tolerance has grown with it past the short edges there, so the caller gives the model's.
bool ReplaceRoundsByBlends(IwBrep* brep, const std::vector<IwFace*>& rounds, const std::vector<IwFace*>& corners,
                           int continuity, double bulge, double cutTolerance);
// The same with every face that carries no ancestor taken for a round, and no corner patches; false too when
// the changed B-rep is not valid.
bool ReplaceRoundsByBlends(IwBrep* brep, int continuity, double bulge);
