#pragma once

// A bound, in closed form, on how far a trace lies from its edge where both are exact forms that run as
// D + A cos t + B sin t + E t in space: a line or circle edge, and a line or circle trace on a plane, or a
// line trace along a cylinder's axis or around it. Only kernel sources include this.

#include "platform/kernel/occt/OcctTrimPace.h"

#include <optional>

// The largest distance between the edge and the trace at equal parameters over [edge.first, edge.last],
// at most (the bound holds at every parameter there), and the largest coordinate of the terms the bound was
// taken from; nothing where either is another form.
struct ExactTraceBound
{
    double off, size;
};
std::optional<ExactTraceBound> BoundExactTrace(const EdgeCurve& edge, const SurfaceTrace& trace);
