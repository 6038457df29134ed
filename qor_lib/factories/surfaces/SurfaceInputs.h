#pragma once

// Reading the point counts of the surface commands, which size what their calculations allocate, and
// storing the orientation records they work out.

#include <cstddef>
#include <vector>

class GeometryFactoryBase;
struct CurveOrientationData;

// Counts above this are refused: they would take memory and time without bound for no visible gain.
constexpr unsigned long c_MaxSurfacePointCount = 1000;

// The int input as a count: a missing input leaves `count` (the default) as it is, a count below the
// minimum is raised to it.  False, with `count` unchanged, for a count above c_MaxSurfacePointCount.
bool GetPointCountInput(const GeometryFactoryBase& factory, size_t index, unsigned long& count,
                        unsigned long minimum = 1);

// Stores the records as a new list in the input, whatever list of whatever length it held before.
void StoreOrientationList(GeometryFactoryBase& factory, size_t index, const std::vector<CurveOrientationData>& records);
