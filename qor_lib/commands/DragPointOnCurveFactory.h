#pragma once

// Reshapes a curve so that the grabbed point follows the mouse: open, closed and periodic curves.  Only the
// direct drag of a curve point makes it (it is not made by name); its one input is the target point.

#include "commands/GeometryFactory.h"
#include "database/DragPointOnCurve.h"

class DragPointOnCurveFactory : public GeometryFactoryBase
{
public:
    // The request's curve is the grabbed curve, its editable copy, segment and parameter the grab.
    explicit DragPointOnCurveFactory(const DragPointOnCurveRequest& request);

    const wchar_t* GetName() const override { return L"dragpointoncurve"; }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;

private:
    CRefPtr<Curve> m_GrabbedCurve;
    CRefPtr<Curve> m_EditableCurve;
    CurveSegment* m_Segment = nullptr;
    double m_Parameter = 0;
    SavedSelection m_SavedSelection;
};

// The control points of a curve that is not periodic after the point at t moved to the target: the moved
// segment's points written over the joined list, the seam kept closed.  Null when nothing moved.
Curve* MovePointOnOpenOrClosedCurve(const Curve& curve, const CurveSegment& segment, double t,
                                    const BasePoint3D<double>& target);
// The same for a periodic curve: moved on a copy extended by one wrap on each side and folded back, so
// that the repeated control points stay repeated across the seam.
Curve* MovePointOnPeriodicCurve(const CurveSegment& segment, double t, const BasePoint3D<double>& target,
                                const Curve* propertiesFrom);
