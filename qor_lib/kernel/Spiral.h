#pragma once

// Spirals for the helix and flat-spiral commands.

class IwBSplineCurve;

// A new kernel curve of dimension 3 in the calling thread's context, or null: the
// spiral in standard position, rising along +z from the origin to axisLength and
// starting on +x at startRadius, turning axisLength / pitch times counter-clockwise
// about +z (clockwise when reverse) while its radius changes evenly to endRadius.
// It stays within tolerance of the exact spiral; parameters run from 0 to 1.
IwBSplineCurve* NLibCreateSpiral(double axisLength, double startRadius, double endRadius, double pitch,
                                 bool reverse, double tolerance);
