#pragma once

// What every drawing factory shares: installing its class in the factory registry when the library loads,
// answering its input table, reading point and number inputs (a coordinate or value that is not finite
// counts as missing, so that no calculation starts from it), and appending a result only when all of its
// control points are finite.

#include "commands/FactoryRegistry.h"
#include "commands/GeometryFactory.h"

#include <cstddef>

class Curve;
class IwBSplineCurve;

// For a namespace-scope constant in the class's source file, so that the class is installed at load.
template <class T> bool RegisterDrawingFactory()
{
    RegisterFactoryClass(T::GetFactoryName(), FactoryCreator<T>);
    return true;
}

template <std::size_t N>
void AnswerInputTable(const GeometryFactoryBase::InputData (&inputs)[N], const GeometryFactoryBase::InputData** table,
                      unsigned long* count)
{
    if (table)
        *table = inputs;
    if (count)
        *count = N;
}

// For the commands whose script appends its inputs.
inline void AnswerEmptyInputTable(const GeometryFactoryBase::InputData** table, unsigned long* count)
{
    if (table)
        *table = nullptr;
    if (count)
        *count = 0;
}

bool GetFinitePointInput(const GeometryFactoryBase& factory, size_t index, BasePoint3D<double>& point);
bool GetFiniteDoubleInput(const GeometryFactoryBase& factory, size_t index, double& value);
bool GetFiniteFrameInput(const GeometryFactoryBase& factory, size_t index, BaseParamPlane<double>& frame);

// The point moved along the frame's z axis into the frame's plane.
BasePoint3D<double> IntoPlane(const BaseParamPlane<double>& frame, const BasePoint3D<double>& point);

// The frame at a with x along a→b and y in the plane of the three points, towards c's side of the line ab.
// False when points coincide or the three are collinear.
bool FrameFromThreePoints(const BasePoint3D<double>& a, const BasePoint3D<double>& b, const BasePoint3D<double>& c,
                          BaseParamPlane<double>& frame);

// Appends the curve when it was made and every control point is finite; a curve refused is released.
bool AppendCurve(Curve* curve, GeometryFactoryBase::ObjectVector& created);
// The same for a kernel curve, which is wrapped in a new curve object (and taken over either way).
bool AppendCurve(IwBSplineCurve* curve, GeometryFactoryBase::ObjectVector& created);
