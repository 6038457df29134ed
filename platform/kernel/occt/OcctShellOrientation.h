#pragma once

// A shell that OCCT's check of the orientation of a closed shell in its solid (BRepCheck_Shell::Orientation)
// is sure to pass, told without it. That step looks, for each edge the shell's faces hold, for the edge again
// in each face holding it by exploring the face's edges, which grows with the square of a face's edges: a
// plate's face with 200 holes took most of its solid's check there. Only kernel sources include this.

#include <TopoDS_Shell.hxx>

// True only where the step finds nothing: the shell's faces and their edges all forward or reversed, no face
// met twice, and each edge that is not degenerated held once, twice by one face (a seam), or once each by two
// faces that run it opposite ways. False otherwise, where the step itself tells; it is asked only of a shell
// the checker finds closed.
bool IsPlainlyOriented(const TopoDS_Shell& shell);
