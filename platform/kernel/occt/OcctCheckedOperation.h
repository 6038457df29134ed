#pragma once

// A kernel operation whose result is checked before it counts: the result's
// faces that are not input faces (the ones the operation made or changed) go
// through OCCT's checker with their edges, and a refused face fails the run.
// The operation may also name shapes of its result (section edges) that the
// caller wants back as elements of the new B-rep.

#include "platform/kernel/IwPendingCheck.h"
#include "platform/kernel/occt/OcctOperation.h"

#include <vector>

class IwTopology;

using IwOcctMarkingAlgorithm = std::function<IwOcctRun(const std::vector<TopoDS_Shape>& shapes, const IwShapeMap& map,
                                                       const Message_ProgressRange&, std::vector<TopoDS_Shape>& marked)>;

// As RunOcctOperation; `marked` receives the result's elements standing for
// the shapes the algorithm named (those without one are left out). Given
// `deferred`, the result comes back while the check of its faces still runs,
// and the check's verdict goes there: the result counts only once it passed.
IwStatus RunCheckedOcctOperation(IwContext& context, const std::vector<const IwBrep*>& inputs, double tolerance,
                                 const IwOcctMarkingAlgorithm& algorithm, IwBrep*& result,
                                 std::vector<IwTopology*>& marked, IwPendingCheck* deferred = nullptr);
