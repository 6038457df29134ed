#pragma once

// Lofted B-reps through section curves: smooth (cubic), loose (the sections' control points are the net)
// or straight (ruled between neighbouring sections), optionally from or to a point and closed into a
// ring.  Any thread; kernel objects in the calling thread's context.

#include "objects/CrossSections.h"
#include "runtime/Point.h"

#include <vector>

class Curve;
class IwBSplineCurve;
class IwBSplineSurface;
class IwBrep;

enum LoftStyle_Type
{
    LoftStyle_Normal = 0,
    LoftStyle_Loose = 1,
    LoftStyle_Straight = 2,
};

// The loft's B-rep (the caller's) split into faces at the sections' joints, or null.  At least two
// sections are needed, or one with a point; closed only with three or more sections and no point.
IwBrep* CreateLoft(const std::vector<Curve*>& sections, const std::vector<CurveOrientationData>& orientations,
                   const BasePoint3D<double>* startPoint, const BasePoint3D<double>* endPoint, LoftStyle_Type style,
                   bool closed, MakeCompatible_Type synch, unsigned long numPoints);

// A surface whose control net is made of the compatible sections' control points, u across the sections,
// or null for fewer than two sections.  closed (three or more sections) makes it periodic across them.
IwBSplineSurface* CreateLooseLoft(const std::vector<IwBSplineCurve*>& sections, bool closed);
