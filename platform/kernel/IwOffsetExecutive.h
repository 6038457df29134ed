#pragma once

#include "platform/kernel/IwBase.h"
#include "platform/kernel/IwTArray.h"

class IwBrep;
class IwContext;
class IwFace;

// Offsets of B-reps: every face moved along its normal by a distance, the gaps between moved faces closed
// by rounds (arcs about the edges and vertices), and the walls of shells. The input is not changed; the
// result is a new B-rep whose faces carry the attributes of the faces they were moved from, and which
// OCCT's checker takes (a refused result is a failure).
class IwOffsetExecutive
{
public:
    IwOffsetExecutive(IwContext& context, const IwBrep* brep, double distance, double tolerance);

    // Faces to leave open: a solid becomes a shell of the offset's thickness without them.
    void SetShellFaces(const IwTArray<IwFace*>& faces) { m_shellFaces = faces; }

    // Moves the faces (a solid grows for a positive distance, shrinks for a negative one; a surface moves
    // to the side its normals point to for a positive distance). With shell faces, hollows the solid
    // instead: the wall runs from the faces to the offset, the shell faces removed.
    IwStatus DoSolidOffset(IwBrep*& result);

    // The solid hollowed into a wall of the thickness (negative: inside the faces, positive: outside;
    // centerline: half on each side), the faces left open; without faces a solid becomes a closed hollow,
    // the offset bounding a cavity, and an open B-rep a solid wall between its faces and their offset.
    static IwStatus ShellBrep(IwContext& context, const IwBrep* brep, double thickness, bool centerline,
                              const IwTArray<IwFace*>& openings, double tolerance, IwBrep*& result);

    // Insets of faces of a solid: each group of the faces that share edges keeps a border of the width
    // along its boundary (inside it; expand: outside it) and the part inside the border is pushed into the
    // solid by the height (a negative height pulls it out), along the faces' normals. A groove width above 0
    // pushes only a band of that width along the inside of the border, the rest staying in place. An open
    // B-rep takes the pushed parts into its faces: the pieces they cover give way to their walls and far
    // faces, so it stays an open B-rep with a pocket (or a boss) and no material is cut or added. With
    // `pieces`, the pushed parts (the volumes cut away or added) come back too, as one more B-rep. 1001
    // when a group cannot be pushed, the border or the groove leaves nothing, or the result is not valid.
    static IwStatus InsetFaces(IwContext& context, const IwBrep* brep, const IwTArray<IwFace*>& faces, double border,
                               bool expand, double grooveWidth, double height, double tolerance, IwBrep*& result,
                               IwBrep** pieces);

private:
    IwContext& m_context;
    const IwBrep* m_brep;
    double m_distance;
    double m_tolerance;
    IwTArray<IwFace*> m_shellFaces;
};
