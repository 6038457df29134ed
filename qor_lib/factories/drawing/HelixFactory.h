#pragma once

// "helix": a helix along an axis from a start radius to an end radius (conical when they differ), given by
// its number of turns or its pitch; with an axis of no length, a flat spiral in the base plane.  While the
// turns are still missing it shows the start and end circles and the axis, for display only.

#include "commands/GeometryFactory.h"

class IwBSplineCurve;

// More turns than this make nothing: the curve would cost memory and time without bound.
inline constexpr double c_MaxHelixTurns = 1000;

class HelixFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(HelixFactory)
public:
    static const wchar_t* GetFactoryName() { return L"helix"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

    // The planes at both ends of the axis (both the base frame when the axis has no length); false while
    // the base frame or the end point is missing.
    bool GetPlanes(BaseParamPlane<double>& start, BaseParamPlane<double>& end) const;
    double GetStartRadius() const;
    double GetEndRadius() const;
    double GetHeight() const;

    QorVariant getStartPlane(MethodArgs& args);
    QorVariant getEndPlane(MethodArgs& args);
    QorVariant getStartRadius(MethodArgs& args);
    QorVariant getEndRadius(MethodArgs& args);
    QorVariant getHeight(MethodArgs& args);
};

// A kernel helix rising from base to end, starting at the start point projected into the base plane, its
// radius changing evenly to endRadius; exactly one of turns and pitch must be positive.  Null otherwise.
IwBSplineCurve* CreateHelix(const BasePoint3D<double>& base, const BasePoint3D<double>& end,
                            const BasePoint3D<double>& start, double endRadius, double turns, double pitch,
                            bool reverseTwist, double tolerance);
// The same spiral flattened into the frame's plane (turns must be positive).
IwBSplineCurve* CreateFlatSpiral(const BaseParamPlane<double>& frame, const BasePoint3D<double>& start,
                                 double endRadius, double turns, bool reverseTwist, double tolerance);
