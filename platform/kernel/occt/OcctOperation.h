#pragma once

// The common frame of a kernel operation done by an OCCT algorithm: the input
// B-reps become shapes, the algorithm runs (cancellable, its exceptions become
// failure), and its result becomes a new B-rep whose elements carry the
// attributes of the input elements they came from.

#include "platform/kernel/IwBase.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <Message_ProgressRange.hxx>
#include <Standard_Transient.hxx>

#include <functional>
#include <memory>
#include <vector>

class IwBrep;
class IwContext;

struct IwOcctRun
{
    TopoDS_Shape result;
    Handle(BRepTools_History) history;
    // The result stands for the new B-rep as it is (its edges run with their trims): the B-rep keeps it
    // as its cached shape instead of being converted back for its check.
    bool standsForResult = false;
    // Work that only reads the result (a check of it): run on a thread of the kernel's while the calling thread
    // makes the new B-rep's records from the result.
    std::function<void()> beside{};
    // What the algorithm made on the way that it holds no longer: let go of once the new B-rep is made, while the
    // work beside may still run.
    std::vector<Handle(Standard_Transient)> madeOnTheWay{};
};

// What an operation's algorithm gets: the input shapes (in order; shared with
// the B-reps' caches, so the algorithm must leave them unchanged), the map
// from their OCCT faces, edges and vertices to the input B-reps' elements (for
// operations on chosen elements: map.FindShape(edge)), and a progress range
// whose UserBreak polls the calling thread's cancel function.
using IwOcctAlgorithm =
    std::function<IwOcctRun(const std::vector<TopoDS_Shape>& shapes, const IwShapeMap& map, const Message_ProgressRange&)>;

// Runs `algorithm` on the shapes of `inputs`. The algorithm reports
// failure by leaving the result null; a result without faces is IW_EMPTY_RESULT
// and makes no B-rep. On success `result` is the new B-rep, in `context`, with
// tolerance `tolerance`.
// The inputs' cached OCCT shapes in order with the map of their elements: a single input's cached map
// itself (operations run one after another on one B-rep, copying faces chunk by chunk, would otherwise
// copy its whole map each time), else the maps joined.
class IwOcctInputs
{
public:
    // False when an input is missing, fails its link check or converts to nothing. May throw
    // Standard_Failure. Where what is done with the shapes changes nothing of them in place, not even of an
    // input its caller owns, a copy may be given its original's shape (readOnly, OcctShapeToRead).
    bool Gather(const std::vector<const IwBrep*>& inputs, bool readOnly = false);
    const std::vector<TopoDS_Shape>& Shapes() const { return m_shapes; }
    const IwShapeMap& Map() const { return m_cached.size() == 1 ? m_cached.front()->map : m_joined; }

private:
    std::vector<std::shared_ptr<const IwOcctShape>> m_cached;
    std::vector<TopoDS_Shape> m_shapes;
    IwShapeMap m_joined;
};

IwStatus RunOcctOperation(IwContext& context, const std::vector<const IwBrep*>& inputs, double tolerance,
                          const IwOcctAlgorithm& algorithm, IwBrep*& result);
