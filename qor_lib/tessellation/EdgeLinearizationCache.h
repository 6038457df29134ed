#pragma once

// The polylines of one edge that the faces meshing it ask for: the first face
// to ask with given settings makes the polyline, every later request (the other
// face, a second use of a seam, a re-insertion pass) takes it over. Faces of
// one B-rep are meshed on different threads, so requests are serialised.

#include "runtime/Point.h"

#include <array>
#include <functional>
#include <list>
#include <mutex>
#include <vector>

struct EdgePolyline
{
    std::vector<double> params;
    std::vector<BasePoint3D<double>> points;
};

class EdgeLinearizationCache
{
public:
    // What decides a polyline: the parameter interval and the linearisation's settings (an export
    // polyline's angle in degrees and length divisor; a display polyline's angle cosine and c_Display).
    using Key = std::array<double, 4>;
    static constexpr double c_Display = 0;

    // The polyline for the key, made by make on the first request. The
    // reference stays valid while the cache lives.
    const EdgePolyline& Get(const Key& key, const std::function<void(EdgePolyline&)>& make);

    // The finest export polyline made over [first, last] at an angle of at
    // most maxAngle, or null. It is chosen by its settings alone, so the choice
    // does not depend on which face asked first.
    const EdgePolyline* Finest(double first, double last, double maxAngle);

private:
    std::mutex mutex;
    std::list<std::pair<Key, EdgePolyline>> entries;
};
