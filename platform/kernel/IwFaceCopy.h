#pragma once

#include "platform/kernel/IwBase.h"

#include <vector>

class IwBrep;
class IwContext;
class IwFace;

// A new B-rep of chosen faces of `brep`: their geometry, the edges and
// vertices they share (shared in the copy too; an edge whose other face was
// not chosen becomes lamina), the side each face's normal points to, and the
// attributes of every copied element. Connected faces form one shell; a shell
// that closes becomes the boundary of a solid. Null entries, repeats and faces
// of other B-reps are ignored; without faces the result is an empty B-rep.
IwStatus IwCopyFaces(IwContext& context, const IwBrep& brep, const std::vector<IwFace*>& faces,
                     IwBrep*& result);

// One B-rep holding every solid and face of the given B-reps, without
// intersecting them; elements keep their attributes.
IwStatus IwMergeWithoutIntersecting(IwContext& context, const std::vector<const IwBrep*>& breps,
                                    IwBrep*& result);
