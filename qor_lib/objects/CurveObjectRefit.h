#pragma once

// Refitting a document curve segment by segment to cubic B-splines within a tolerance.

class Curve;

// A new Curve (the source's properties) whose segments are the refits of the
// source's segments in order, each parametrized over [0, L], L the length of the
// polygon through its points at its knots. Null when any segment cannot be
// refitted: a curve with segments missing would not be the source's shape.
Curve* RefitCurve(Curve* curve, double tolerance);
