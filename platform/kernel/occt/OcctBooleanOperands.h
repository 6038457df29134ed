#pragma once

// The operands as a boolean hands them to OCCT, and its run brought back to the operands themselves.
// OCCT's booleans read a face's tolerance as how far the face's points may lie from where they are, while a
// kernel face carries the document's size-relative tolerance whatever its edges need: with it, a sphere's
// face of 2.2e-3 around edges of 1e-7 made OCCT's common with a solid empty. Every face wider than its
// edges and vertices goes over narrowed to the widest of them, as a face of its own on the same surface and
// wires, so that the operands' shapes (the B-reps' cached ones) and the kernel faces keep their tolerances.
// Operands that are the caller's own (copies no other thread reads, let go of after the run) have their
// faces narrowed where they are instead, and widened back once the run is over: nothing is made anew, and
// the run needs no bringing back.

#include "platform/kernel/occt/OcctOperation.h"

#include <BRepTools_History.hxx>
#include <BRepTools_ReShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <vector>

class OcctBooleanOperands
{
public:
    explicit OcctBooleanOperands(const std::vector<TopoDS_Shape>& operands, bool ownOperands = false);
    // Operands narrowed where they are get their faces' tolerances back, also when no run was restored.
    ~OcctBooleanOperands();
    OcctBooleanOperands(const OcctBooleanOperands&) = delete;
    OcctBooleanOperands& operator=(const OcctBooleanOperands&) = delete;

    const std::vector<TopoDS_Shape>& Shapes() const { return m_shapes; }
    // An operand's face as it is handed over.
    TopoDS_Shape HandedOver(const TopoDS_Shape& face) const;
    // The run as the operands themselves would have given it: the narrowed faces it kept as they were are
    // the operands' faces again (so they count as kept), and its history tells of the operands' elements.
    // The run's history is told so in place: the run handed over is one whose history nothing else holds
    // (its algorithm is gone). Operands narrowed where they are get their faces' tolerances back instead.
    IwOcctRun Restore(IwOcctRun run);

private:
    void RestoreHistory(BRepTools_History& history) const;
    void WidenBack();

    // A face narrowed where it is, with what it had.
    struct Widening
    {
        TopoDS_Face face;
        double tolerance;
        bool modified, checked;
    };
    std::vector<Widening> m_widenings;

    std::vector<TopoDS_Shape> m_operands, m_shapes;
    // The operands' faces and solids, the elements the hand-over and the restore make anew.
    TopTools_IndexedMapOfShape m_facesAndSolids;
    Handle(BRepTools_ReShape) m_narrowing = new BRepTools_ReShape, m_restoring = new BRepTools_ReShape;
    bool m_narrowed = false;
};
