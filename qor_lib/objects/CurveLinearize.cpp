#include "objects/CurveLinearize.h"

#include "objects/Curve.h"

namespace
{
void VisitSpans(const CurveSegment& segment, const std::function<void(const RationalBezier&)>& visit)
{
    const RationalBezier* first = nullptr;
    size_t count = 0;
    segment.GetBeziers(first, count);
    for (size_t i = 0; i < count; ++i)
        visit(first[i]);
}
} // namespace

void LinearizeCurveSegment(const CurveSegment& segment, Buffer<BasePoint3D<double>>& points,
                           Buffer<uint64_t>& breaks, double tolerance, const ViewProjection& view,
                           const BaseMatrix<double>& lineData, LinearizationClipInfo* clipInfo,
                           const BaseMatrix<double>* transform)
{
    BoundingBox box;
    segment.GetBoundingBox(box);
    LinearizeCurveSpans(
        box,
        [&segment](const std::function<void(const RationalBezier&)>& visit) { VisitSpans(segment, visit); },
        segment.IsClosed(), points, breaks, tolerance, view, lineData, clipInfo, transform);
}

void LinearizeCurve(const Curve& curve, Buffer<BasePoint3D<double>>& points, Buffer<uint64_t>& breaks,
                    double tolerance, const ViewProjection& view, const BaseMatrix<double>& lineData,
                    LinearizationClipInfo* clipInfo, const BaseMatrix<double>* transform)
{
    BoundingBox box;
    curve.GetBoundingBox(box);
    LinearizeCurveSpans(
        box,
        [&curve](const std::function<void(const RationalBezier&)>& visit)
        {
            for (size_t i = 0; i < curve.GetSegmentCount(); ++i)
                VisitSpans(*curve.GetSegment(i), visit);
        },
        curve.IsClosed(), points, breaks, tolerance, view, lineData, clipInfo, transform);
}
