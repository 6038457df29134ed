#pragma once

// The document's tolerances for B-reps that OCCT's booleans take and make, without tightening an edge
// past what its trims need.

class IwBrep;

// ResetTolerances(brep, tolerance, false), except that an edge the reset tightens more than the
// conversion to OCCT widens on its own keeps the distance its trims lie from it (with a margin), where
// that is within the tolerance it had: OCCT's operations leave some edges apart from their trims (the
// threads of a bottle, 1.5e-2 where the document holds 1e-3), and no reparametrisation brings those
// closer. Its vertices take as much, and what the ends of its curves need within the tolerances they had.
// An edge whose trims lie farther than it allowed is reset as usual.
void ResetTolerancesKeepingTrims(IwBrep* brep, double tolerance);
