#pragma once

// Conversion between the kernel's B-reps and OCCT shapes, and the carrying of
// attributes from the elements of input B-reps to the elements of a result
// through an OCCT algorithm's history. Only kernel sources include this.

#include <BRepTools_History.hxx>
#include <TopoDS_Shape.hxx>

#include "platform/kernel/IwBase.h"
#include "platform/kernel/occt/OcctEdgeContinuity.h"
#include "platform/kernel/occt/OcctShapeMap.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class IwBrep;
class IwContext;
class IwEdge;
class IwTopology;
struct IwOcctLender;

// The B-rep as an OCCT shape: a solid for each enclosed region, a shell for the
// faces that bound no volume (a lone face bare), every edge and vertex of no
// face as it is; a compound when there is more than one. Every
// edge is same-parameter within its tolerance; the shape is null when an edge's
// parameter-plane curves cannot be made to run with it.
TopoDS_Shape ToOcctShape(const IwBrep& brep, IwShapeMap* map = nullptr);

// A B-rep's shape and the map of its elements as cached on the B-rep, with the
// counts of changes it was made at.
struct IwOcctShape
{
    TopoDS_Shape shape;
    IwShapeMap map;
    // Some trims as a file stored them were brought onto their edges' pace for this shape (IwKeepPacedTrims).
    bool pacedTrims = false;
    // The B-rep's edges that the conversion left as they came, only marked same-parameter (IwEdgesAsGiven);
    // none for a shape the B-rep was made from.
    std::vector<const IwEdge*> edgesAsGiven;
    // An operation's own result, which the B-rep was made from, kept for the B-rep's tight box alone (with no
    // map): it holds the same geometry, but not the tolerances, orders and curves the conversion gives, which
    // the checks and operations read.
    bool forBoxOnly = false;
    // Made from the B-rep's records (or lent from a shape so made): what converting a copy of the B-rep would
    // make too, so that it may be lent to the copies (OcctShapeToLend).
    bool converted = false;
    // Lent by the B-rep's original (OcctShapeToRead): its OCCT elements are the original's cached shape's too,
    // so that not even an operation whose caller owns this B-rep may change them in place (CachedOcctShape
    // never gives it).
    bool borrowed = false;
    // Moved on (under the B-rep's lock) when the records it was made from move to another B-rep
    // (ReplaceContents).
    mutable std::uint64_t revision = 0;
    // The geometry revision the shape is known to match; moved on (under the B-rep's lock) while the
    // B-rep's own geometry stays unchanged.
    mutable std::uint64_t geometryRevision = 0;
    // The B-rep's tight box, found once for this shape: the search over a freeform face is costly, and
    // callers ask for it again and again (every relative tolerance does).
    mutable std::mutex boxLock;
    mutable std::optional<IwExtent3d> box;
};

// The B-rep's shape (ToOcctShape), converted again only after the B-rep or
// one of its curves or surfaces changed. The shape is shared: nothing may change it.
std::shared_ptr<const IwOcctShape> CachedOcctShape(const IwBrep& brep);
// The same, or a shape lent to the B-rep (a copy) by its original, for an operation that only reads it:
// the copy's records are the original's record for record, on copies of its geometry, so the original's
// converted shape stands for the copy too, its map read onto the copy's elements; the copy is not converted.
std::shared_ptr<const IwOcctShape> OcctShapeToRead(const IwBrep& brep);
// The shape the B-rep may lend to a copy of it as it now is; null where it has none converted from its records.
std::shared_ptr<const IwOcctShape> OcctShapeToLend(const IwBrep& brep);
// The B-rep (a copy just made) takes what its original lent it, while it stays as it now is.
void KeepOcctLender(const IwBrep& brep, std::shared_ptr<IwOcctLender> lender);
// The same as CachedOcctShape, or a shape kept for the tight box alone while it still stands for the B-rep.
std::shared_ptr<const IwOcctShape> OcctShapeForBox(const IwBrep& brep);
// The B-rep takes a shape that stands for it as it now is (made from it by FromOcctShape, with that
// map) as its cached shape, so that its check and operations read it instead of converting it back.
void KeepOcctShape(const IwBrep& brep, std::shared_ptr<IwOcctShape> shape);
// The B-rep takes an operation's result it was just made from (FromOcctShape) for its tight box alone: a
// B-rep whose tolerances change next (every result's do) is then converted once, for what reads it after.
void KeepOcctShapeForBox(const IwBrep& brep, const TopoDS_Shape& made);

// Edges of a B-rep that run with their parameter-plane curves as they are, within their own tolerances at the
// points OCCT's checker compares, sorted by address: a conversion marks them same-parameter without measuring
// them again. A copy of a B-rep (IwBrep::Copy) has the same curves, so what its original's conversion found
// of an edge holds for the edge's copy.
struct IwEdgesAsGiven
{
    std::vector<const IwEdge*> edges;
    // The B-rep's revision and the geometry revision the edges were known at: they hold while the B-rep
    // and its geometry stay as they were. The revision moves on (under the B-rep's lock) when the records
    // move to another B-rep (ReplaceContents).
    mutable std::uint64_t revision = 0;
    std::uint64_t geometryRevision = 0;
};

// The edges the B-rep's cached shape found so, where that shape was converted from the B-rep as it now is;
// none otherwise.
std::vector<const IwEdge*> EdgesKnownAsGiven(const IwBrep& brep);
// The B-rep (a copy just made) takes its own edges known so for its next conversion, while it stays as it now
// is.
void KeepEdgesKnownAsGiven(const IwBrep& brep, std::vector<const IwEdge*> edges);

// The continuities the B-rep's records were made with (IwEdgeContinuities), while the B-rep and its geometry
// stay as they were then; none otherwise.
std::vector<IwEdgeContinuity> EdgeContinuitiesKnown(const IwBrep& brep);
// The B-rep (just made from a shape, or a copy just made) takes the continuities of its own edges and faces,
// while it stays as it now is.
void KeepEdgeContinuities(const IwBrep& brep, std::vector<IwEdgeContinuity> entries);

// A new B-rep from an OCCT shape, made in the context.
IwBrep* FromOcctShape(IwContext& context, const TopoDS_Shape& shape, double tolerance, IwShapeMap* map = nullptr);
// Adds the shape's elements to an existing B-rep, which keeps the continuities the shape records between
// its faces (KeepEdgeContinuities) and no other.
void ImportOcctShape(IwBrep& brep, const TopoDS_Shape& shape, IwShapeMap* map = nullptr);

// Gives every face, edge and vertex of a result the attributes of the input
// element it came from (the same OCCT shape, or one the history reports as
// modified from it), through the attributes' Copy; the surface and curve of a
// result element receive those of its input's surface and curve. A result
// element that came from several inputs takes the first input's attributes.
void CarryAttributesThroughHistory(const IwShapeMap& inputs, const Handle(BRepTools_History) & history,
                                   const IwShapeMap& results);

// Whether any element of the map, a face's surface or an edge's curve carries an attribute: where none does,
// carrying them through any history gives nothing, and an operation need not record its history for it.
bool CarriesAttributes(const IwShapeMap& elements);
