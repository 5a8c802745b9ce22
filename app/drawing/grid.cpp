/*
 * A grid entity that stores only an origin, sizes, steps and an attribute, and computes its points
 * on demand for a given rectangle. IndexRange turns the rectangle into column and row numbers
 * counted from the origin; the counting and the filling method both build on it. Exactly two
 * stored coordinates mark a usable origin, and the queries check for them before answering.
 */
#include "grid.h"

#include <cmath>
#include <cstdint>
#include <limits>

SVORN2DBaseGrid::SVORN2DBaseGrid() : SVORN2DBaseEntity(BaseEntityGrid) {
  int origin[2] = {0, 0};
  SetXYCoords(2, origin);
}

SVORN2DBaseGrid::~SVORN2DBaseGrid() = default;

unsigned long SVORN2DBaseGrid::GetBaseEntity2DFlag() { return VORN_FLAG_GRID; }

// Leaves the four bounds as the caller passed them; the result only tells whether there is an
// origin.
bool SVORN2DBaseGrid::GetBoundingBox(double&, double&, double&, double&, unsigned long,
                                     T const*) {
  return numXYCoords == 2;
}

bool SVORN2DBaseGrid::GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax,
                                                  double& ymax, T const*) {
  return GetBoundingBox(xmin, ymin, xmax, ymax, 0, nullptr);
}

bool SVORN2DBaseGrid::IndexRange(double xmin, double ymin, double xmax, double ymax, double& i1,
                                 double& i2, double& j1, double& j2) const {
  const double sx = displayedStepX, sy = displayedStepY;
  // Written as !(s > 0) so that NaN is refused along with zero and negative steps.
  if (numXYCoords != 2 || !(sx > 0) || !(sy > 0)) return false;
  const double x0 = GetXYCoord(0), y0 = GetXYCoord(1);
  // Truncation goes towards the origin: with origin 0 and step 10, 25 gives 2 and -25 gives -2.
  // The numbers stay doubles, so a distant rectangle cannot overflow them.
  i1 = std::trunc((xmin - x0) / sx);
  i2 = std::trunc((xmax - x0) / sx);
  j1 = std::trunc((ymin - y0) / sy);
  j2 = std::trunc((ymax - y0) / sy);
  return true;
}

int SVORN2DBaseGrid::GetNumVerticesInsideRect(T*, double xmin, double ymin, double xmax,
                                              double ymax, unsigned long) {
  double i1, i2, j1, j2;
  if (!IndexRange(xmin, ymin, xmax, ymax, i1, i2, j1, j2)) return 0;
  if (!(i2 > i1) || !(j2 > j1)) return 0;
  // In doubles, which hold any product of two int32 counts closely enough to saturate.
  const double n = (i2 - i1 + 1) * (j2 - j1 + 1);
  constexpr double kMax = double(std::numeric_limits<int32_t>::max());
  // Columns 0 to 4 and rows 0 to 2 give 5 * 3 = 15. Converting a double beyond the int range is
  // undefined, hence the limit.
  return n >= kMax ? std::numeric_limits<int32_t>::max() : int(n);
}

// position and capacity count doubles, two to a point, and writing continues from the position
// passed in. A full buffer still returns true, so position alone tells how much was written. With
// capacity 5, starting at 0, two points fit and position ends at 4.
bool SVORN2DBaseGrid::GetVerticesInsideRect(T*, int& position, int capacity, double*& buffer,
                                            double xmin, double ymin, double xmax, double ymax,
                                            unsigned long) {
  double i1, i2, j1, j2;
  if (!IndexRange(xmin, ymin, xmax, ymax, i1, i2, j1, j2)) return false;
  // Nothing to write: also an empty row range, which would otherwise walk every column.
  if (!(i1 <= i2) || !(j1 <= j2) || !buffer) return true;
  const double x0 = GetXYCoord(0), y0 = GetXYCoord(1);
  // The loops end once the buffer is full, so their length is bounded by the capacity.
  for (double i = i1; i <= i2 && int64_t(position) < int64_t(capacity) - 1; ++i) {
    for (double j = j1; j <= j2 && int64_t(position) < int64_t(capacity) - 1; ++j) {
      // Multiplied out from the origin for each point, so rounding errors do not add up along a
      // row.
      buffer[position] = x0 + i * displayedStepX;
      buffer[position + 1] = y0 + j * displayedStepY;
      position += 2;
    }
  }
  return true;
}

// Any point is at distance 0 from a grid with an origin; -1 means there is none.
double SVORN2DBaseGrid::GetDistanceToPoint(T*, double, double) {
  return numXYCoords == 2 ? 0.0 : -1.0;
}

void SVORN2DBaseGrid::CopyStaticData(SVORN2DBaseGrid const& other) {
  SVORN2DBaseEntity::CopyStaticData(other);
  gridSizeX = other.gridSizeX;
  gridSizeY = other.gridSizeY;
  displayedStepX = other.displayedStepX;
  displayedStepY = other.displayedStepY;
  attribute = other.attribute;
}

// Adds no grid fields: CopyStaticData carries them.
void SVORN2DBaseGrid::CopyDynamicData(SVORN2DBaseGrid const& other) {
  SVORN2DBaseEntity::CopyDynamicData(other);
}

void SVORN2DBaseGrid::SetGridSize(double x, double y) {
  gridSizeX = x;
  gridSizeY = y;
}

// Stored unchecked; with a step that is not positive, GetNumVerticesInsideRect gives 0 and
// GetVerticesInsideRect false.
void SVORN2DBaseGrid::SetDisplayedStep(double x, double y) {
  displayedStepX = x;
  displayedStepY = y;
}

void SVORN2DBaseGrid::SetAttribute(unsigned short value) { attribute = value; }
