#pragma once

// "arraygem": places gems along curves on a surface.  The objects of one gem come with a reference circle,
// the gem's outline; copies go along each path curve so that the outlines of neighbouring gems keep the
// given gap, each copy standing on the surface (its z axis along the surface normal) and facing along the
// curve, and one copy at each given point.  The spacing of each gem is solved with the outlines tilted by
// the surface.  The copies are real objects in every preview.

#include "commands/GeometryFactory.h"
#include "objects/CurveIterativeSolve.h"

class BRep;

// The measure the spacing solver brings to zero: how far the gap between the previous gem's outline and a
// candidate's outline differs from the spacing.
class ArrayGemIteratorFunc : public ICurveIterationFunc
{
public:
    ArrayGemIteratorFunc(const BaseParamPlane<double>& previous, double previousRadius, double nextRadius,
                         double spacing, BRep* surface)
        : m_Previous(previous), m_PreviousRadius(previousRadius), m_NextRadius(nextRadius), m_Spacing(spacing),
          m_Surface(surface)
    {
    }
    virtual ~ArrayGemIteratorFunc() = default;

    // A candidate whose frame cannot be made is as far from a fit as can be, so that it is never placed.
    double Evaluate(const std::vector<IwBSplineCurve*>& curves, const std::vector<double>& params) override;
    bool IsFinished(const std::vector<IwBSplineCurve*>& curves, const std::vector<double>& params) override;

private:
    BaseParamPlane<double> m_Previous;
    double m_PreviousRadius;
    double m_NextRadius;
    double m_Spacing;
    BRep* m_Surface;
};

class ArrayGemFactory : public GeometryFactoryBase
{
public:
    static const wchar_t* GetFactoryName() { return L"arraygem"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void ProcessObjects(ObjectVector& removed, ObjectVector& created) override;
};

// The frame of a gem at the point: z along the surface normal there (or the reference frame's z without a
// surface), x along the tangent laid into the surface's tangent plane; with no usable tangent, the frame
// made from the normal alone.  False when the surface gives no normal.
bool GetGemTargetFrame(const BasePoint3D<double>& point, const BasePoint3D<double>& tangent, BRep* surface,
                       const BaseParamPlane<double>& reference, BaseParamPlane<double>& frame);
