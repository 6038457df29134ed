#pragma once

#include "platform/kernel/IwBase.h"

class IwBrep;

class IwTrimmingTools
{
public:
    // Gives every edge use that has no curve in its face's parameter plane one:
    // the edge's curve projected onto the face's surface, running with the edge.
    // Degenerate edges (no curve in space) are left as they are. 1000 when every
    // such use got its curve, 1001 when a projection failed (the others are kept).
    static IwStatus CreateUVTrimCurves(IwBrep* brep);
};
