#pragma once

// One face checked as OCCT's BRepCheck_Analyzer checks it on its own, with the parts of the check that do not
// depend on each other run side by side. Only kernel sources include this.

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <vector>

class OcctEdgeSet;
class OcctOuterWireClassifiers;
class OcctTraceMeasures;

// Whether BRepCheck_Analyzer accepts the face alone. The analyzer's costliest steps, each wire's check in the
// face (its edges crossing each other: occt/OcctWireSelfCrossing shows most wires free of that with far fewer
// trim intersections, the analyzer searching itself only where that cannot be shown) and the check that no
// two wires cross (ours, occt/OcctWireCrossing, with the analyzer's verdict), need nothing of each other:
// they run first, spread over `threads` threads (the calling thread included), and the analyzer's other steps
// after them on the same results, which are asked again only where one of them found fault. The answer does
// not depend on `threads`. The edges in `checkedElsewhere` (occt/OcctSharedEdges) skip their own steps, their
// polygons and their vertices checked on them: those depend on the edge alone, so another face's check gives
// the same statuses. Trims `measured` already at the checker's points are not compared again (OcctEdgeInFace).
// Faces checked with the same `classifiers` share the classifiers of the outer wires they have in common. The
// wires in `wiresCheckedElsewhere` (occt/OcctSharedWires), with their edges and vertices, skip their steps, their
// own and in the face, and get no records: another face's check gives them the same statuses.
// A face that surely passes is told so without the analyzer's records (occt/OcctSimpleFaceCheck).
bool IsValidFaceAlone(const TopoDS_Face& face, int threads, const OcctEdgeSet* checkedElsewhere = nullptr,
                      const OcctTraceMeasures* measured = nullptr, OcctOuterWireClassifiers* classifiers = nullptr,
                      const std::vector<TopoDS_Shape>* wiresCheckedElsewhere = nullptr);
