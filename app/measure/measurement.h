#pragma once

#include <cmath>

// The input and the result of one measurement, in whatever coordinates the caller supplies:
// no units, no rounding, no projection.
class CVORNMeasurement {
 public:
  virtual ~CVORNMeasurement() = default;

  // Forgets the result.
  virtual void Reset() { resultValid = false; }
  virtual void SetResultValid(bool valid) { resultValid = valid; }
  // A bare measurement computes nothing: false, the result flag unchanged.
  virtual bool Compute() { return false; }

  bool IsResultValid() const { return resultValid; }

 protected:
  int kind = 0;  // 1 for a distance measurement; nothing reads it
  bool resultValid = false;
};

// The distance between two points: the differences point 1 minus point 0 and the Euclidean
// distance in three dimensions (the z difference always counts). The results are public.
template <typename T>
class CVORNMeasurementDistanceBetweenPoints : public CVORNMeasurement {
 public:
  CVORNMeasurementDistanceBetweenPoints() { kind = 1; }

  void Reset() override {
    resultValid = false;
    for (T* value : {&x0, &y0, &z0, &x1, &y1, &z1, &dx, &dy, &dz, &distance}) *value = T(0);
  }
  bool Compute() override {
    resultValid = true;
    dx = x1 - x0;
    dy = y1 - y0;
    dz = z1 - z0;
    const double sum = (double(dx) * double(dx) + double(dy) * double(dy)) + double(dz) * double(dz);
    distance = T(std::sqrt(sum));
    return true;
  }
  // Index 0 is the first point, 1 the second; any other index changes nothing: false.
  virtual bool SetPoint(int index, T x, T y, T z) {
    if (index == 0) {
      x0 = x, y0 = y, z0 = z;
    } else if (index == 1) {
      x1 = x, y1 = y, z1 = z;
    } else {
      return false;
    }
    return true;
  }
  virtual bool GetPoint(int index, T& x, T& y, T& z) const {
    if (index == 0) {
      x = x0, y = y0, z = z0;
    } else if (index == 1) {
      x = x1, y = y1, z = z1;
    } else {
      return false;
    }
    return true;
  }

  T x0 = T(0), y0 = T(0), z0 = T(0);
  T x1 = T(0), y1 = T(0), z1 = T(0);
  T dx = T(0), dy = T(0), dz = T(0);
  T distance = T(0);
};
