#pragma once

// Builders shared by the tests of the shapes placed by a centre, an axis point and two half
// axes (ovals and obrounds).

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "transformation.h"

namespace quillon_test {

// The queries take a non-const transformation pointer; each case keeps its own copy.
struct OptionalT {
  std::optional<SVORN2DBaseTransformation> t;
  SVORN2DBaseTransformation* get() { return t ? &*t : nullptr; }
};

// Half axes a, b and the stored points (centre, then the axis point).
struct AxisShape {
  double a, b;
  std::vector<double> points;
};

template <typename Shape>
void Build(Shape& shape, AxisShape const& s) {
  shape.SetHalfMajorAxis(s.a);
  shape.SetHalfMinorAxis(s.b);
  std::vector<double> v = s.points;
  if (v.empty()) return;
  ASSERT_TRUE(shape.SetXYCoords(static_cast<int>(v.size()), v.data()));
}

struct Point {
  double x, y;
};

// The shape's polygon approximation of n values as points; empty when it fails.
template <typename Shape>
std::vector<Point> Approximation(Shape& shape, int n, SVORN2DBaseTransformation* t = nullptr) {
  std::vector<double> values(n);
  if (!shape.GetPolygonApproximation(n, values.data(), t)) return {};
  std::vector<Point> points;
  for (int i = 0; i + 1 < n; i += 2) points.push_back({values[i], values[i + 1]});
  return points;
}

}  // namespace quillon_test
