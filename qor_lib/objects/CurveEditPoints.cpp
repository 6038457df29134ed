// The edit points of a curve and the edits that move them.  A segment whose points did not move, or moved
// by one rigid motion, keeps its exact kernel curve (copied or moved), so circles stay exact circles;
// otherwise the segment is rebuilt from its edit curve (its substitute, or a copy of its own curve).

#include "objects/Curve.h"
#include "objects/CurveEditing.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveUtilities.h"
#include "kernel/KernelConstruction.h"
#include "kernel/NLibRecords.h"
#include "kernel/OwnedCurves.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <memory>

namespace
{
constexpr double c_SamePointSq = 1e-24;

// The curve whose control points a segment shows as edit points: its substitute, else a copy of its own
// kernel curve.  The caller owns it.
IwBSplineCurve* NewEditCurve(const CurveSegment& segment)
{
    IwBSplineCurve* replacement = nullptr;
    if (segment.HasReplacementEditPoints(&replacement) && replacement)
        return replacement;
    return NewIwBSplineCurve(segment.GetCurve());
}

// The segment's new kernel curve for the points: an exact copy when they did not move, the exact curve
// moved when they moved rigidly, else `editCurve` given them (and then clamped when asked: a rebuilt
// periodic form comes back clamped).
IwBSplineCurve* RebuildSegment(const CurveSegment& segment, std::unique_ptr<IwBSplineCurve> editCurve,
                               const std::vector<BasePoint3D<double>>& points, const BaseMatrix<double>* transform,
                               bool clamp)
{
    if (NoChangeInControlPoints(editCurve.get(), points.data(), points.size()))
        return CopyIwBSplineCurve(segment.GetCurve());
    BaseParamPlane<double> frame;
    bool hasScale = false;
    double scale = 1;
    if (transform &&
        AllControlPointsUsedRigidTransform(editCurve.get(), points.data(), points.size(), *transform, frame,
                                           hasScale, scale))
    {
        IwBSplineCurve* moved = CopyIwBSplineCurve(segment.GetCurve());
        if (!moved)
            return nullptr;
        const IwVector3d scaleVector(scale, scale, scale);
        // A placement is always right-handed, so a mirror goes through the matrix; so does a scale the
        // kernel refuses because parameters would follow it (a line's length).  The matrix moves the
        // copy's B-spline form, which keeps the same exact shape.
        const bool mirrored = frame.xaxis.Cross(frame.yaxis).Dot(frame.zaxis) < 0;
        if (mirrored ||
            moved->Transform(ConvertParamPlane(frame), hasScale ? &scaleVector : nullptr) != IW_SUCCESS)
            TransformCurve(moved, *transform);
        return moved;
    }
    if (!SetControlPoints(editCurve.get(), points) || (clamp && !ClampCurve(editCurve.get())))
        return nullptr;
    return editCurve.release();
}
} // namespace

const std::vector<EditPoint>& Curve::GetEditPoints() const
{
    if (m_EditPointsMade)
        return m_EditPoints;
    m_EditPointsMade = true;
    std::vector<BasePoint3D<double>> all;
    bool unclampedSeen = false;
    for (const CRefPtr<CurveSegment>& segment : m_Segments)
    {
        std::vector<BasePoint3D<double>> points;
        IwBSplineCurve* replacement = nullptr;
        if (segment->HasReplacementEditPoints(&replacement) && replacement)
        {
            std::unique_ptr<IwBSplineCurve> owned(replacement);
            ::GetControlPoints(replacement, points);
            if (!IsClamped(replacement))
            {
                // The last d points of an unclamped periodic form repeat its first d.
                const size_t wrapped = std::min(points.size(), static_cast<size_t>(replacement->GetDegree()));
                points.resize(points.size() - wrapped);
                unclampedSeen = true;
            }
        }
        else
            segment->GetControlPoints(points);
        all.insert(all.end(), points.begin() + (all.empty() || points.empty() ? 0 : 1), points.end());
    }
    if (!unclampedSeen && m_Closed && !all.empty())
        all.pop_back();
    m_EditPoints.reserve(all.size());
    for (const BasePoint3D<double>& point : all)
        m_EditPoints.push_back({point, 0});
    return m_EditPoints;
}

std::vector<EditPoint>* Curve::GetSelectableEditPoints()
{
    GetEditPoints();
    return &m_EditPoints;
}

Curve* Curve::UpdateEditPoints(const std::vector<BasePoint3D<double>>& points,
                               const BaseMatrix<double>* transform) const
{
    std::vector<BasePoint3D<double>> p(points);
    size_t off = 0;
    OwnedCurves results;
    for (size_t s = 0; s < m_Segments.size(); ++s)
    {
        const CurveSegment& segment = *m_Segments[s];
        std::unique_ptr<IwBSplineCurve> editCurve(NewEditCurve(segment));
        if (!editCurve || p.empty())
            return nullptr;
        const size_t n = static_cast<size_t>(editCurve->GetControlPointCount());
        std::vector<BasePoint3D<double>> moved;
        size_t next = 0;
        IwBSplineCurve* result = nullptr;
        if (IsClamped(editCurve.get()))
        {
            // The edit-point list leaves out a closed curve's closing point, the repeat of the first.
            if (s + 1 == m_Segments.size() && m_Closed)
                p.push_back(p.front());
            if (off + n > p.size())
                return nullptr;
            moved.assign(p.begin() + off, p.begin() + off + n);
            result = RebuildSegment(segment, std::move(editCurve), moved, transform, false);
            next = off + n;
        }
        else
        {
            // A periodic segment: the first d points wrap round at the end.
            const size_t d = static_cast<size_t>(editCurve->GetDegree());
            if (n <= d || off + n - d > p.size())
                return nullptr;
            moved.assign(p.begin() + off, p.begin() + off + n - d);
            moved.insert(moved.end(), p.begin() + off, p.begin() + off + d);
            result = RebuildSegment(segment, std::move(editCurve), moved, transform, true);
            next = off + n - d;
        }
        if (!result)
            return nullptr;
        results.curves.push_back(result);
        off = next - 1;
    }
    return CreateCurve(results.curves, this);
}

void Curve::UpdateEditPoints(const std::vector<BasePoint3D<double>>& points, CRefPtr<GeomObjectBase>& result,
                             const BaseMatrix<double>* transform) const
{
    result = UpdateEditPoints(points, transform);
}

Curve* Curve::TransformEditPoints(const BaseMatrix<double>& matrix) const
{
    const std::vector<EditPoint>& editPoints = GetEditPoints();
    std::vector<BasePoint3D<double>> moved;
    moved.reserve(editPoints.size());
    size_t selected = 0;
    for (const EditPoint& editPoint : editPoints)
    {
        const bool isSelected = (editPoint.flags & EditPoint::Selected) != 0;
        selected += isSelected ? 1 : 0;
        moved.push_back(isSelected ? matrix.TransformNoW(editPoint.point) : editPoint.point);
    }
    if (selected == 0 || selected == editPoints.size())
        return nullptr;
    return UpdateEditPoints(moved, &matrix);
}

void Curve::Transform(const BaseMatrix<double>& m, const BaseMatrix<double>&, TransformMode_t mode,
                      CRefPtr<GeomObjectBase>& result) const
{
    result = nullptr;
    Curve* moved = mode == 1 && IsShowingPoints() ? TransformEditPoints(m) : nullptr;
    result = moved ? moved : Transform(m);
}

void Curve::Transform(const BaseMatrix<double>& m, const BaseMatrix<double>& m2, TransformMode_t mode,
                      CRefPtr<Curve>& result) const
{
    CRefPtr<GeomObjectBase> any;
    Transform(m, m2, mode, any);
    result = CastToCurve(any.Get());
}

bool NoChangeInControlPoints(const IwBSplineCurve* curve, const BasePoint3D<double>* points, size_t count)
{
    std::vector<BasePoint3D<double>> own;
    GetControlPoints(curve, own);
    if (own.size() != count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if ((own[i] - points[i]).LengthSq() > c_SamePointSq)
            return false;
    return true;
}

bool AllControlPointsUsedRigidTransform(const IwBSplineCurve* curve, const BasePoint3D<double>* points,
                                        size_t count, const BaseMatrix<double>& transform,
                                        BaseParamPlane<double>& frame, bool& hasScale, double& scale)
{
    std::vector<BasePoint3D<double>> own;
    GetControlPoints(curve, own);
    if (own.size() != count || !CalcIsRigidBodyTransform(transform, frame, &hasScale, &scale))
        return false;
    for (size_t i = 0; i < count; ++i)
        if ((transform.TransformNoW(own[i]) - points[i]).LengthSq() > c_SamePointSq)
            return false;
    return true;
}
