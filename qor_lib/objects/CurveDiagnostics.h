#pragma once

// Dropping curves, lines and frames into the document while looking into a problem: nothing in the
// program's own flows calls these.  Each makes a curve object and adds it to the document (when there is
// one).  The copying forms may be called from any thread and then post themselves to the main thread
// without waiting (the source must stay alive until then); the others run on the main thread.  The two
// kernel-curve forms have C linkage so that they can be called by name from a debugger.

#include "runtime/Line.h"
#include "runtime/ParamPlane.h"

class Curve;
class IwBSplineCurve;

void AddCurve(Curve* curve);
void AddCurveCopy(const Curve* curve);
void AddLine(const BasePoint3D<double>& start, const BasePoint3D<double>& end);
void AddLine(const BaseLine3D<double>& line);
// Lines from the frame's origin along its three axes, as stored.
void AddFrame(const BaseParamPlane<double>& frame);

extern "C"
{
    // Takes the kernel curve over (a 2D curve is made 3D first).
    void AddCurve(IwBSplineCurve* curve);
    void AddCurveCopy(const IwBSplineCurve* curve);
}
