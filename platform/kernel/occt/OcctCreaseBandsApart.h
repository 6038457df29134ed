#pragma once

// The second pass of the crease split of faces divided into bands (occt/OcctCreaseBands): each band is divided
// at its creases on a context of its own, spread over the calling thread's kernel parallelism, and the pieces
// are joined where two bands met. OCCT's division records what it makes in the one context it is given, which
// is not safe to share between threads, and each band's division makes its own copies of the edges and
// vertices it shares, so two neighbours come back each with its own. Only kernel sources include this.

#include <GeomAbs_Shape.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <vector>

struct OcctDivision
{
    bool divided = false;
    bool failed = false;
};

// OCCT's division of `faces` where they fall below `criterion`, face after face, recorded in `context`:
// whether a face was divided, whether the division failed on one.
OcctDivision DivideAtCreases(const TopoDS_Shape& faces, GeomAbs_Shape criterion,
                             const Handle(ShapeBuild_ReShape)& context);

// Whether OCCT's division of `face` where it falls below `criterion` would split the face itself, not only
// divide its edges: the split values that its surface tool finds within the face's bounds, as the division
// sets it up.
bool SplitsAtCreases(const TopoDS_Face& face, GeomAbs_Shape criterion);

struct OcctDividedApart : OcctDivision
{
    // Applied in turn after the bands' context to the shape the faces are in, they give it with every face
    // divided; their histories merged in turn are the division's.
    std::vector<Handle(ShapeBuild_ReShape)> contexts;
};

// Divides the compound of faces `faces`, some of which `bands` divided into bands, as DivideAtCreases would in
// `bands`: the bands each apart from the others, joined; then the other faces, which may divide what they
// share with the bands further, in the same way after them (one after another where their pieces do not
// agree). No contexts when the pieces two bands made of what they share do not agree (the same stretches of
// an edge, within the edges' tolerances): the caller divides the faces one after another then. The result
// does not depend on the number of threads.
OcctDividedApart DivideBandsApart(const TopoDS_Shape& faces, const Handle(ShapeBuild_ReShape)& bands,
                                  GeomAbs_Shape criterion);
