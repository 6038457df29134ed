#pragma once

// OCCT's record of a wire's check (BRepCheck_Wire) whose check in a face leaves out the closure of the edges
// and their orientation where occt/OcctPlainOrientation shows that they pass, and the closure in the face's
// parameter plane where occt/OcctPlainClosure does: the first maps every vertex to its edges, the second
// makes new adaptors of the surface and two trims at every vertex, the last walks the wire with an explorer
// and searches the whole face for seams, the costliest parts of a wire's check. Every other step and every
// status are the checker's own. Only kernel sources include this.

#include <BRepCheck_Wire.hxx>

class OcctWireRecord : public BRepCheck_Wire
{
public:
    explicit OcctWireRecord(const TopoDS_Wire& wire);

    // Whether the faces this wire is checked in are free of edges met twice (occt/OcctPlainClosure); only
    // then may the closure be told without the check.
    void SetFaceHasNoEdgeMetTwice(bool noEdgeMetTwice);

    void InContext(const TopoDS_Shape& context) override;

private:
    // Whether the record's own check of the wire, made with it, found nothing.
    bool PassedOnItsOwn();

    bool faceHasNoEdgeMetTwice_ = false;
};
