#pragma once

// A shell that OCCT's check of shells (BRepCheck_Shell: its faces there and joined, then, in a solid, closed
// and oriented alike) is sure to pass, told without it. The check builds a map from each edge to a list of
// its faces twice, walks the faces across it, and then searches each face's edges again for each edge it
// holds; a count of the edges' uses tells the same for a shell that plainly closes. Only kernel sources
// include this.

#include <TopoDS_Shell.hxx>

// True only for a shell of faces, each met once and oriented, whose wires hold oriented edges only, all the
// faces joined through their edges, each edge that is not degenerated used twice, once each way, and each
// degenerated one at most twice: the check of shells finds nothing there, in a solid or alone. False where
// that is not so; the check tells then.
bool IsPlainClosedShell(const TopoDS_Shell& shell);
