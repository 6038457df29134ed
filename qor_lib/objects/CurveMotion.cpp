#include "objects/CurveMotion.h"

#include "objects/CurveUtilities.h"

#include <cmath>

CurveMotion::CurveMotion(const BaseMatrix<double>& matrix) : m_Matrix(matrix)
{
    const BasePoint3D<double> x{matrix.m[0][0], matrix.m[0][1], matrix.m[0][2]};
    m_Scale = x.Length();
    // Each axis goes onto an axis when every row of the linear part has one non-zero entry.
    m_AxesOntoAxes = true;
    for (int i = 0; i < 3; ++i)
    {
        int nonZero = 0;
        for (int j = 0; j < 3; ++j)
            nonZero += matrix.m[i][j] != 0;
        m_AxesOntoAxes = m_AxesOntoAxes && nonZero == 1;
    }
}

BasePoint3D<double> CurveMotion::MovePoint(const BasePoint3D<double>& point) const
{
    return m_Matrix.TransformNoW(point);
}

BaseParamPlane<double> CurveMotion::MoveFrame(const BaseParamPlane<double>& frame) const
{
    const double unit = m_Scale > 0 ? 1 / m_Scale : 1;
    return {MovePoint(frame.origin), m_Matrix.TransformVector(frame.xaxis) * unit,
            m_Matrix.TransformVector(frame.yaxis) * unit, m_Matrix.TransformVector(frame.zaxis) * unit};
}

BoundingBox CurveMotion::MoveBox(const BoundingBox& original, const IwCurve* moved) const
{
    if (!m_AxesOntoAxes || !original.valid)
        return ::GetBoundingBox(moved);
    BoundingBox box = original;
    box.Transform(m_Matrix);
    return box;
}
