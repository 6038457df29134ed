#pragma once

// Offsets of kernel B-reps through the kernel's offset executive, shared by "offset", "shell" and "inset":
// a whole B-rep moved by a distance, and a solid hollowed into a wall.

#include "commands/GeometryFactory.h"
#include "platform/kernel/IwTArray.h"

#include <vector>

class BRep;
class Face;
class IwBrep;
class IwFace;

// The B-rep (consumed) with every face moved by the distance along its normal (a solid grows for a
// positive distance), the shell faces left open; null when the kernel fails or makes a face whose surface
// is not a B-spline surface.
IwBrep* OffsetBrep(IwBrep* brep, const IwTArray<IwFace*>& shellFaces, double distance);

// OffsetBrep of the B-rep (consumed) without shell faces, each separate piece of the result a new B-rep
// appended to created, related to the parent when a factory and a parent are given.
void OffsetBrep(IwBrep* brep, double distance, GeometryFactoryBase* factory, BRep* parent,
                GeometryFactoryBase::ObjectVector& created);

// The B-rep (not changed) hollowed into a wall of the thickness (negative inward, positive outward), the
// faces left open (none: a closed hollow); with centerline the wall runs half on each side of the faces.
// Null when the kernel fails. Tried as it is, then once more with every face's surface shrunk to the face.
IwBrep* ShellBrep(const IwBrep* brep, const std::vector<IwFace*>& faces, double thickness, bool centerline);
// One attempt of the above, the surfaces shrunk to their faces first with shrink (null when there is
// nothing to shrink).
IwBrep* ShellBrep(const IwBrep* brep, const std::vector<IwFace*>& faces, double thickness, bool centerline,
                  bool shrink);

// The B-rep (consumed) split into its separate pieces, each a document B-rep with the properties' template
// appended to created; all or none: false, with nothing appended, when any piece is not a valid body.
bool AppendCheckedPieces(IwBrep* result, const BRep* properties, GeometryFactoryBase::ObjectVector& created);

// The document B-rep shelled: its pieces made B-reps with its properties, appended to created, and the
// B-rep itself to removed. Nothing changes when the shell fails.
void ShellBrep(BRep* brep, const std::vector<Face*>& faces, double thickness, bool centerline,
               GeometryFactoryBase::ObjectVector& removed, GeometryFactoryBase::ObjectVector& created);
