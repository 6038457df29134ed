#pragma once

// OCCT's record of a wire's check (BRepCheck_Wire) that takes the costliest parts of it without the checker
// where they plainly pass: its own check of the edges being connected, which maps every vertex to its edges and
// propagates through them; in a face, the closure of the edges and their orientation (shown to pass by
// occt/OcctPlainOrientation), which map every vertex to its edges and make new adaptors of the surface and two
// trims at every vertex; and the closure in the face's parameter plane (by occt/OcctPlainClosure), which walks
// the wire with an explorer and searches the whole face for seams. Every other step and every status are the
// checker's own. Only kernel sources include this.

#include <BRepCheck_Wire.hxx>

class OcctWireRecord : public BRepCheck_Wire
{
public:
    explicit OcctWireRecord(const TopoDS_Wire& wire);

    // A record of the wire: one this thread let go of made ready for it where there is one, a new one otherwise.
    // The checker's construction of a record checks a null wire first, which costs more than the record's own
    // check of most wires.
    static Handle(OcctWireRecord) Of(const TopoDS_Wire& wire);

    // Where none of the checker's own steps ran on the record, nothing of them is left in it and it is kept for
    // the thread's next record; it is freed otherwise.
    void Delete() const override;

    // Whether the faces this wire is checked in are free of edges met twice (occt/OcctPlainClosure); only
    // then may the closure be told without the check.
    void SetFaceHasNoEdgeMetTwice(bool noEdgeMetTwice);

    void InContext(const TopoDS_Shape& context) override;

    // The record's own check: the wire's edges connected through their vertices, told without the checker's
    // maps of vertices to edges and its propagation through them where every child is an edge and the edges'
    // vertices join them all; the checker's own otherwise.
    void Minimum() override;

private:
    // Whether the record's own check of the wire, made with it, found nothing.
    bool PassedOnItsOwn();

    // The record as a new one for the wire.
    void MakeReady(const TopoDS_Wire& wire);

    bool faceHasNoEdgeMetTwice_ = false;
    // Whether any of the checker's own steps ran on the record, which keep what they found in it.
    bool checkersSteps_ = false;
};
