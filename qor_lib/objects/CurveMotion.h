#pragma once

// A rotation with translation, with or without a uniform scale, as the edge curves of a B-rep moved in place
// take it (see MovesInPlace): every kernel curve keeps its parameters and its shape up to the motion, so what a
// curve object found out about its original (the kind of each segment, closedness, the parameters of its snap
// points) holds for the moved copy, and what has a place or a size follows the motion.

#include "runtime/BoundingBox.h"
#include "runtime/Matrix.h"
#include "runtime/ParamPlane.h"

class IwCurve;

class CurveMotion
{
public:
    explicit CurveMotion(const BaseMatrix<double>& matrix);

    BasePoint3D<double> MovePoint(const BasePoint3D<double>& point) const;
    // The origin moved, the axes turned (still of unit length).
    BaseParamPlane<double> MoveFrame(const BaseParamPlane<double>& frame) const;
    double ScaleLength(double length) const { return length * m_Scale; }
    // The box of the moved curve: when the motion takes the axes onto axes, the original's box moved (its sides
    // still touch the curve); otherwise a moved box would only bound the curve loosely, so the moved curve is
    // boxed afresh.
    BoundingBox MoveBox(const BoundingBox& original, const IwCurve* moved) const;

private:
    BaseMatrix<double> m_Matrix;
    double m_Scale = 1;
    bool m_AxesOntoAxes = false;
};
