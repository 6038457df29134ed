#pragma once

// How a 3DM surface's parameters (x, y) map onto those of the kernel surface made from it, each linearly:
// the kernel's u follows x (or y when swapped), its v the other one.
struct ONParameterMap
{
    double scaleU = 1, offsetU = 0;
    double scaleV = 1, offsetV = 0;
    bool swapped = false;

    double U(double x, double y) const { return scaleU * (swapped ? y : x) + offsetU; }
    double V(double x, double y) const { return scaleV * (swapped ? x : y) + offsetV; }
    // The map turns the parameter plane over: loops run the other way round and normals point the other way.
    bool TurnsOver() const { return ((scaleU < 0) != (scaleV < 0)) != swapped; }
};
