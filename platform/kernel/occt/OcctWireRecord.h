#pragma once

// OCCT's record of a wire's check (BRepCheck_Wire) whose check in a face leaves out the orientation of the
// edges where occt/OcctPlainOrientation shows that it passes, and the closure in the face's parameter plane
// where occt/OcctPlainClosure does: the one makes new adaptors of the surface and two trims at every vertex,
// the other walks the wire with an explorer and searches the whole face for seams, the costliest parts of a
// wire's check. Every other step and every status are the checker's own. Only kernel sources include this.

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
    bool faceHasNoEdgeMetTwice_ = false;
};
