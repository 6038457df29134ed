#pragma once

// Questions about straight segments asked by the modelling commands: whether two
// segments join into one, whether 2D segments cross, and in which direction a
// straight line is extruded into a cutting or projection surface.

#include "runtime/BoundingBox.h"
#include "runtime/Line.h"

#include <cstdint>

// Writes the count − 1 segments (point i, point i + 1) into lines; fewer than two
// points write nothing.
template <typename T>
void ConvertPolylineToLineSegments(const BasePoint3D<T>* points, uint32_t count, BaseLine3D<T>* lines)
{
    for (uint32_t i = 1; i < count; ++i)
    {
        lines[i - 1] = {points[i - 1], points[i]};
    }
}

// Whether second starts where first ends and goes on along first's line in the
// same direction, so the two join into one segment.
bool AreLineSegmentsMergeable(const BaseLine3D<double>& first, const BaseLine3D<double>& second);

// A normal of the active construction plane's frame (else of the world frame) in
// whose direction the line keeps a constant offset, so that its extrusion stays in
// one of the frame's principal directions. When two qualify (the line runs along an
// axis), the one whose plane through the line cuts the box, if exactly one does;
// else the first. False when none or all three qualify (a line whose ends
// coincide). The box's corners are read as they stand.
bool GetLineExtrudeDir(const BaseLine3D<double>& line, BasePoint3D<double>& dir, const BoundingBox* box);

// The infinite lines meet and both parameters lie in [0, 1], ends included.
bool DoLineSegmentsIntersect(const BaseLine2D<double>& first, const BaseLine2D<double>& second);
