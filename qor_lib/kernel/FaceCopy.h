#pragma once

// Copying chosen faces of a kernel B-rep into a new B-rep, and finding in a
// full copy of a B-rep the elements that correspond to given ones.

#include "platform/kernel/IwTArray.h"

#include <vector>

class IwBrep;
class IwEdge;
class IwFace;

// A new B-rep in the calling thread's context (the caller owns it) with the
// listed faces of `source`: their geometry, the edges and vertices they share,
// the side each face's normal points to and the attributes that tie them to
// document data. Null entries, repeats and faces of other B-reps are ignored;
// an empty list gives a B-rep without faces. Connected faces share one shell;
// a closed shell bounds its own solid region. Null when the source cannot be
// converted.
IwBrep* CopyFaces(const IwBrep* source, const std::vector<IwFace*>& faces);
IwBrep* CopyFaces(const IwBrep* source, const IwTArray<IwFace*>& faces);
// Keeps only the listed faces of the B-rep and what they use, in place (as
// CopyFaces makes them; elements keep their attributes). False, the B-rep
// unchanged, when it cannot be converted.
bool KeepOnlyFaces(IwBrep* brep, const std::vector<IwFace*>& faces);
// The face alone, from its own B-rep.
IwBrep* CopyFace(IwFace* face);

// For each given element of `source`, the element at the same position in
// `copy`, a full copy of it (the kernel's copy lists elements in the source's
// order). False, keeping what was appended, when the lists differ in length or
// a given element is not the source's.
bool GetMatchingEdgesInCopiedBrep(const IwBrep* source, const IwBrep* copy, const std::vector<IwEdge*>& edges,
                                  std::vector<IwEdge*>& out);
bool GetMatchingFacesInCopiedBrep(const IwBrep* source, const IwBrep* copy, const std::vector<IwFace*>& faces,
                                  std::vector<IwFace*>& out);
