#pragma once
// A point of a plane's own coordinates.

struct ON_2dPoint {
  double x = 0, y = 0;
  ON_2dPoint() = default;
  ON_2dPoint(double a, double b) : x(a), y(b) {}
  bool operator==(const ON_2dPoint&) const = default;
};
