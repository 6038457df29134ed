#pragma once

// "arraycurve": copies the objects along a path curve, so many items spread evenly by arc length or items a
// distance apart.  Each copy is carried from the path's frame at the first position to the frame at its own
// position: turning with the path (freeform), only about the world z axis (flat), or not at all.  An
// alignment surface can turn each copy so that the objects' normal follows the surface's.  Two handles, the
// base position and the first copy, let the command's script move the start around a closed path and drag
// the spacing.  The originals stay; the copies are not selected.

#include "commands/GeometryFactory.h"

class Curve;
class MethodArgs;

class ArrayCurveFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(ArrayCurveFactory)
public:
    static const wchar_t* GetFactoryName() { return L"arraycurve"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

    QorVariant get_distance();
    QorVariant get_numItems();
    QorVariant get_hitTestResult();
    // Each takes a point picker and returns undefined; without one they do nothing.
    QorVariant snapFunc(MethodArgs& args);
    QorVariant dragBaseFunc(MethodArgs& args);
    QorVariant dragOffsetFunc(MethodArgs& args);

private:
    // The path parameter of the base position, stored in "Orientation" the first time; false without one.
    bool GetBaseParameter(const Curve& path, const ObjectVector& objects, const ObjectVector& prepared,
                          double& parameter);
    // The positions along the working curve's joined spline; false when the inputs give none.
    bool GetPositions(const Curve& working, std::vector<double>& positions);

    int32_t m_NumItems = 0;
    double m_Distance = 0;
    BasePoint3D<double> m_BasePoint;
    BasePoint3D<double> m_OffsetPoint;
    int32_t m_HitTestResult = -1;
    CRefPtr<Curve> m_Path;
    CRefPtr<Curve> m_WorkingCurve;
};
