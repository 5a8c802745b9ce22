// Dithering: every vertex of the polygons and polylines reached through libraries and
// structures moves by a random amount within the amplitude, x and y independently; closed
// outlines stay closed. References, arrays, points and apertures are left alone.

#include <atomic>
#include <cstdint>
#include <new>

#include "container_guard.h"
#include "document.h"
#include "document_walk.h"
#include "entity_classes.h"
#include "saturate.h"

using namespace vorn_walk;

namespace {
// The one generator state of the library, shared by every document; 0 when the library is
// loaded and never seeded. Advanced by compare-exchange, so draws from several threads each
// take their own step of the one sequence.
std::atomic<uint32_t> randomState{0};

// Takes one step of a linear congruential sequence and returns the new state, not the old one.
// From the unseeded state 0 the first result is 1013904223.
uint32_t NextRandomState() {
  uint32_t old = randomState.load(std::memory_order_relaxed);
  uint32_t next;
  do {
    // Unsigned arithmetic wraps modulo 2^32, which is part of the sequence and not an overflow to
    // guard against.
    next = old * 1664525u + 1013904223u;
  } while (!randomState.compare_exchange_weak(old, next, std::memory_order_relaxed));
  return next;
}
}  // namespace

bool CVORN2DApplicationInterface::GetRandomDouble(double& out, double a, double b) {
  // Dividing by 2^32 puts r in the range from 0 up to but not including 1.
  const double r = static_cast<double>(NextRandomState()) / 4294967296.0;
  // r = 0 gives b, and a growing r moves towards a; the bounds may come in either order. With a =
  // 0, b = 10 and r = 0.25 the result is 7.5.
  out = a * r + (1 - r) * b;
  return true;
}

// Draws a double between the bounds and cuts it to an integer: a = 1, b = 6 and r = 0.5 give 3.5,
// hence 3.
bool CVORN2DApplicationInterface::GetRandomInt(int& out, int a, int b) {
  double d = 0.0;
  GetRandomDouble(d, a, b);
  int32_t value = 0;
  VORNTruncateToInt32(d, value);
  out = value;
  return true;
}

bool CVORN2DApplicationInterface::DoDithering2D(double amplitude, bool vis) {
  if (entities.empty()) return false;
  bool result = true;
  for (E* e : entities) {
    // One refusal makes the answer false but does not stop the loop, so false can still mean that
    // other entities were moved.
    if (e && !DoDithering2DForBaseEntity(amplitude, e, nullptr, vis)) result = false;
  }
  return result;
}

bool CVORN2DApplicationInterface::DoDithering2DForBaseEntity(double amplitude, E* e, T* t,
                                                             bool vis) {
  if (e == nullptr) return false;
  // A hidden entity counts as a refusal, and nothing below it moves.
  if (vis && !IsEntityVisible(e)) return false;
  switch (KindOf(e)) {
    case eVORNEntityKind::Aperture: return DoDithering2DForAperture(amplitude, e, t, vis);
    case eVORNEntityKind::ArrayReference: return DoDithering2DForArrayReference(amplitude, e, t, vis);
    case eVORNEntityKind::EntityReference:
      return DoDithering2DForEntityReference(amplitude, e, t, vis);
    case eVORNEntityKind::Library: return DoDithering2DForLibrary(amplitude, e, t, vis);
    case eVORNEntityKind::Structure: return DoDithering2DForStructure(amplitude, e, t, vis);
    case eVORNEntityKind::Point: return DoDithering2DForPoint(amplitude, e, t, vis);
    case eVORNEntityKind::Simple: return DoDithering2DForSimpleEntity(amplitude, e, t, vis);
    case eVORNEntityKind::None: break;
  }
  return false;
}

bool CVORN2DApplicationInterface::DoDithering2DForAperture(double, E*, T*, bool) {
  return false;
}

bool CVORN2DApplicationInterface::DoDithering2DForArrayReference(double, E*, T*, bool) {
  return false;
}

// The target is not followed: its vertices are shared by all its placements, so following would
// move them once for each. A referenced structure moves as a child of its library instead.
bool CVORN2DApplicationInterface::DoDithering2DForEntityReference(double, E*, T*, bool) {
  return false;
}

bool CVORN2DApplicationInterface::DoDithering2DForLibrary(double amplitude, E* e, T* t,
                                                          bool vis) {
  auto* library = AsLibrary(e);
  if (library == nullptr || !HasChildren(library->numChildren, library->children)) return false;
  CVORNContainerGuard guard(library);
  if (!guard.IsOpen()) return false;
  // Every child, referenced structures included, and no library scale.
  for (int i = 0; i < library->numChildren; ++i) {
    // The child's answer is ignored, so a library holding references, points or hidden structures
    // still reports true.
    if (library->children[i])
      DoDithering2DForBaseEntity(amplitude, library->children[i], t, vis);
  }
  return true;
}

bool CVORN2DApplicationInterface::DoDithering2DForStructure(double amplitude, E* e, T* t,
                                                            bool vis) {
  auto* structure = AsStructure(e);
  if (structure == nullptr || !HasChildren(structure->numChildren, structure->children))
    return false;
  // A structure that is already open on this thread is refused, so a structure nested in itself
  // cannot recurse without end.
  CVORNContainerGuard guard(structure);
  if (!guard.IsOpen()) return false;
  for (int i = 0; i < structure->numChildren; ++i) {
    if (structure->children[i])
      DoDithering2DForBaseEntity(amplitude, structure->children[i], t, vis);
  }
  return true;
}

bool CVORN2DApplicationInterface::DoDithering2DForPoint(double, E*, T*, bool) { return false; }

// Works on a double copy of the coordinates and writes it back in the entity's own storage type,
// so the entity stays unchanged until SetXYCoords.
bool CVORN2DApplicationInterface::DoDithering2DForSimpleEntity(double amplitude, E* e, T*,
                                                               bool) {
  if (e == nullptr || !IsOfSimpleClass(e)) return false;
  const enumBaseEntityType type = e->GetBaseEntityType();
  if (type != BaseEntityPolygon && type != BaseEntityPolyline) return false;
  // Counts single values, not points: a closed rectangle has 5 points and n = 10.
  const int n = e->numXYCoords;
  if (n <= 1) return true;
  double* values = new (std::nothrow) double[n];
  if (values == nullptr) return true;
  for (int i = 0; i < n; ++i) values[i] = e->GetXYCoord(i);

  // A closed outline repeats its first point at the end, and keeps repeating it.
  const bool closed = n > 3 && values[0] == values[n - 2] && values[1] == values[n - 1];
  // For the closed rectangle with n = 10 only the first 8 values are drawn; the last two are
  // copied afterwards, since draws of their own would open the outline.
  const int numMoved = closed ? n - 2 : n;
  // Both bounds are computed before the call overwrites the value. A value of 10 with amplitude
  // 0.5 is drawn between 9.5 and 10.5, and r = 0.25 gives 10.25.
  for (int i = 0; i < numMoved; ++i)
    GetRandomDouble(values[i], values[i] - amplitude, values[i] + amplitude);
  if (closed) {
    values[n - 2] = values[0];
    values[n - 1] = values[1];
  }

  bool result = true;
  if (e->xyStorage == CoordStorageDouble) {
    result = e->SetXYCoords(n, values);
  } else if (e->xyStorage == CoordStorageFloat) {
    float* floats = new (std::nothrow) float[n];
    if (floats) {
      for (int i = 0; i < n; ++i) floats[i] = static_cast<float>(values[i]);
      result = e->SetXYCoords(n, floats);
      delete[] floats;
    }
  } else {
    int* ints = new (std::nothrow) int[n];
    if (ints) {
      // Fractions are dropped on the way back to integers. Equal doubles give equal integers, so a
      // closed outline stays closed here too.
      for (int i = 0; i < n; ++i) {
        int32_t v = 0;
        VORNTruncateToInt32(values[i], v);
        ints[i] = v;
      }
      result = e->SetXYCoords(n, ints);
      delete[] ints;
    }
  }
  delete[] values;
  return result;
}
