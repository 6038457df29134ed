// Whole-curve copies: exact copies, transformed copies and copies with new control points.

#include "objects/Curve.h"
#include "objects/CurveEditing.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveUtilities.h"
#include "kernel/KernelConstruction.h"
#include "kernel/OwnedCurves.h"
#include "platform/kernel/IwBSplineCurve.h"

Curve* CopyCurve(const Curve* curve)
{
    if (!curve)
        return nullptr;
    IwTArray<IwBSplineCurve*> copies;
    curve->CopySegments(copies);
    OwnedCurves parts;
    for (size_t i = 0; i < copies.GetSize(); ++i)
        parts.curves.push_back(copies[i]);
    return CreateCurve(parts.curves, curve);
}

void Curve::Clone(CRefPtr<GeomObjectBase>& result) const
{
    result = CopyCurve(this);
}

Curve* Curve::Transform(const BaseMatrix<double>& matrix) const
{
    OwnedCurves parts;
    for (const CRefPtr<CurveSegment>& segment : m_Segments)
    {
        IwBSplineCurve* copy = NewIwBSplineCurve(segment->GetCurve());
        if (!copy)
            return nullptr;
        parts.curves.push_back(copy);
        TransformCurve(copy, matrix);
    }
    return CreateCurve(parts.curves, this);
}

Curve* Curve::UpdateControlPoints(const std::vector<BasePoint3D<double>>& points) const
{
    OwnedCurves parts;
    size_t off = 0;
    for (const CRefPtr<CurveSegment>& segment : m_Segments)
    {
        IwBSplineCurve* copy = NewIwBSplineCurve(segment->GetCurve());
        if (!copy)
            return nullptr;
        parts.curves.push_back(copy);
        const size_t n = static_cast<size_t>(copy->GetControlPointCount());
        // A list that does not fit would leave the segment's old shape in a curve that claims the new
        // points: that is a failed edit, not a result.
        if (off + n > points.size() || !SetControlPoints(copy, points.data() + off, n))
            return nullptr;
        off += n - 1;
    }
    return CreateCurve(parts.curves, this);
}
