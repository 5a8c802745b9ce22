// Joining two touching polylines end to end (Attach).
//
// Chains are built by joining piece after piece onto one polyline, so appending must not
// rewrite the whole store each time. When the joined list only appends to this polyline, the
// new values go into room kept at the end of the coordinate array; the room grows
// geometrically, so a chain of P pieces costs O(P) in all. The stored kind stays the one that
// SetXYCoords would choose for the whole list: a running box of the integer values tells when
// the offsets need a wider kind, and then the list is re-encoded once. Prepending, the Z values
// and the bulges are rebuilt per join.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <numbers>
#include <type_traits>

#include "math_constants.h"
#include "polyline.h"
#include "saturate.h"

namespace {

constexpr unsigned short kWidthFactorRule = 0x200;
// Unit directions that add up to less than this in both coordinates run straight back.
constexpr double kTurnBack = 0.001;

// The four ways two polylines meet, tried in this order.
enum eJoint : int {
  kNoJoint = 0,
  kThisThenOther = 1,           // last of this = first of other
  kOtherThenThis = 2,           // last of other = first of this
  kThisThenOtherBackwards = 3,  // last of this = last of other
  kOtherBackwardsThenThis = 4,  // first of other = first of this
};

bool IsIntegerKind(int32_t kind) {
  return kind == CoordStorageInt32 || kind == CoordStorageInt16 || kind == CoordStorageInt8;
}

bool IsKnownKind(int32_t kind) {
  return IsIntegerKind(kind) || kind == CoordStorageDouble || kind == CoordStorageFloat;
}

int32_t ToInt32(double value) {
  int32_t result;
  VORNTruncateToInt32(value, result);
  return result;
}

// The room kept for further appends: half as much again as is needed now.
int64_t GrownCapacity(int64_t needed) {
  return std::min<int64_t>(needed + needed / 2 + 16, INT_MAX);
}

// A decoded value in the family of the store that receives it: a 32-bit integer (truncated
// toward zero), a double or a float.
template <typename Elem>
Elem ConvertValue(double value) {
  if constexpr (std::is_same_v<Elem, int>) {
    return ToInt32(value);
  } else {
    return static_cast<Elem>(value);
  }
}

// Moves used elements of an array of Elem into a new one of capacity elements.
template <typename Elem>
void* GrowArray(void const* data, int used, int64_t capacity) {
  Elem* array = new (std::nothrow) Elem[capacity];
  if (!array) return nullptr;
  if (used > 0) std::memcpy(array, data, sizeof(Elem) * static_cast<size_t>(used));
  return array;
}

// Writes point k into an XY array of the given kind (the offset rule for integer kinds).
template <typename Elem>
void WriteIntegerPoint(void* data, int k, int32_t x, int32_t y, int32_t fx, int32_t fy) {
  Elem* e = static_cast<Elem*>(data);
  e[2 * k - 2] = static_cast<Elem>(static_cast<int64_t>(x) - fx);
  e[2 * k - 1] = static_cast<Elem>(static_cast<int64_t>(y) - fy);
}

}  // namespace

bool SVORN2DBasePolyline::ReserveXY(int64_t capacity) {
  const bool integer = IsIntegerKind(xyStorage);
  const int used = integer ? numXYCoords - 2 : numXYCoords;
  if (capacity <= used || !xyData) return false;
  void* array = nullptr;
  switch (xyStorage) {
    case CoordStorageInt8: array = GrowArray<int8_t>(xyData, used, capacity); break;
    case CoordStorageInt16: array = GrowArray<int16_t>(xyData, used, capacity); break;
    case CoordStorageInt32: array = GrowArray<int32_t>(xyData, used, capacity); break;
    case CoordStorageDouble: array = GrowArray<double>(xyData, used, capacity); break;
    case CoordStorageFloat: array = GrowArray<float>(xyData, used, capacity); break;
    default: break;
  }
  if (!array) return false;
  // The old array goes the usual way; the store then takes the larger one with the same values.
  const int32_t kind = xyStorage, count = numXYCoords, fx = firstX, fy = firstY;
  DeleteXYCoords();
  xyStorage = kind;
  numXYCoords = count;
  firstX = fx;
  firstY = fy;
  xyData = array;
  xyCapacity = static_cast<int32_t>(capacity);
  return true;
}

bool SVORN2DBasePolyline::AppendXYInPlace(int joint, SVORN2DBasePolyline& other) {
  if (xyCapacity <= 0 || !xyData) return false;
  const int p = numXYCoords / 2;
  const int q = other.numXYCoords / 2;
  const int total = numXYCoords + other.numXYCoords - 2;
  // Vertex j of what other adds: from its second vertex on, or backwards from its
  // second-to-last.
  auto added = [&](int j, double& x, double& y) {
    other.ReadVertex(joint == kThisThenOther ? j + 1 : q - 2 - j, x, y);
  };
  if (xyStorage == CoordStorageDouble || xyStorage == CoordStorageFloat) {
    if (xyCapacity < total) return false;
    for (int j = 0; j + 1 < q; ++j) {
      double x, y;
      added(j, x, y);
      const int i = 2 * (p + j);
      if (xyStorage == CoordStorageDouble) {
        static_cast<double*>(xyData)[i] = x;
        static_cast<double*>(xyData)[i + 1] = y;
      } else {
        static_cast<float*>(xyData)[i] = static_cast<float>(x);
        static_cast<float*>(xyData)[i + 1] = static_cast<float>(y);
      }
    }
    numXYCoords = total;
    return true;
  }
  if (xyCapacity < total - 2) return false;
  int32_t bx0 = joinBoxXMin, by0 = joinBoxYMin, bx1 = joinBoxXMax, by1 = joinBoxYMax;
  for (int j = 0; j + 1 < q; ++j) {
    double x, y;
    added(j, x, y);
    const int32_t ix = ToInt32(x), iy = ToInt32(y);
    bx0 = std::min(bx0, ix);
    by0 = std::min(by0, iy);
    bx1 = std::max(bx1, ix);
    by1 = std::max(by1, iy);
  }
  // A wider kind than the store has means re-encoding the whole list.
  if (IntegerStoreKind(bx0, by0, bx1, by1, firstX, firstY) != xyStorage) return false;
  for (int j = 0; j + 1 < q; ++j) {
    double x, y;
    added(j, x, y);
    const int32_t ix = ToInt32(x), iy = ToInt32(y);
    switch (xyStorage) {
      case CoordStorageInt8:
        WriteIntegerPoint<int8_t>(xyData, p + j, ix, iy, firstX, firstY);
        break;
      case CoordStorageInt16:
        WriteIntegerPoint<int16_t>(xyData, p + j, ix, iy, firstX, firstY);
        break;
      default:
        WriteIntegerPoint<int32_t>(xyData, p + j, ix, iy, firstX, firstY);
        break;
    }
  }
  joinBoxXMin = bx0;
  joinBoxYMin = by0;
  joinBoxXMax = bx1;
  joinBoxYMax = by1;
  numXYCoords = total;
  return true;
}

bool SVORN2DBasePolyline::StoreJoinedXY(int joint, SVORN2DBasePolyline& other) {
  const bool appends = joint == kThisThenOther || joint == kThisThenOtherBackwards;
  if (appends && AppendXYInPlace(joint, other)) return true;

  // The joined list, decoded once into a temporary array of this store's family and stored as
  // SetXYCoords stores it.
  const int p = numXYCoords / 2;
  const int q = other.numXYCoords / 2;
  const int total = numXYCoords + other.numXYCoords - 2;
  auto build = [&](auto* list) {
    using Elem = std::remove_pointer_t<decltype(list)>;
    int fill = 0;
    auto put = [&](SVORN2DBasePolyline const& from, int k) {
      double x, y;
      from.ReadVertex(k, x, y);
      list[fill++] = ConvertValue<Elem>(x);
      list[fill++] = ConvertValue<Elem>(y);
    };
    switch (joint) {
      case kThisThenOther:
        for (int k = 0; k < p; ++k) put(*this, k);
        for (int k = 1; k < q; ++k) put(other, k);
        break;
      case kOtherThenThis:
        for (int k = 0; k < q; ++k) put(other, k);
        for (int k = 1; k < p; ++k) put(*this, k);
        break;
      case kThisThenOtherBackwards:
        for (int k = 0; k < p; ++k) put(*this, k);
        for (int k = q - 2; k >= 0; --k) put(other, k);
        break;
      default:
        for (int k = q - 1; k >= 0; --k) put(other, k);
        for (int k = 1; k < p; ++k) put(*this, k);
        break;
    }
  };
  bool stored = false;
  int boxValues[4] = {0, 0, 0, 0};
  bool haveBox = false;
  if (IsIntegerKind(xyStorage)) {
    int* list = new (std::nothrow) int[total];
    if (!list) return false;
    build(list);
    stored = SetXYCoords(total, list);
    if (stored && appends)
      haveBox = GetBoundingBoxForCoords(boxValues[0], boxValues[1], boxValues[2], boxValues[3],
                                        total, list, nullptr);
    delete[] list;
  } else if (xyStorage == CoordStorageDouble) {
    double* list = new (std::nothrow) double[total];
    if (!list) return false;
    build(list);
    stored = SetXYCoords(total, list);
    delete[] list;
  } else {
    float* list = new (std::nothrow) float[total];
    if (!list) return false;
    build(list);
    stored = SetXYCoords(total, list);
    delete[] list;
  }
  if (!stored) return false;
  // Room for the next pieces, kept only together with the box of an integer store. Without it
  // the store is still exact, and the next append re-encodes.
  const bool integer = IsIntegerKind(xyStorage);
  if (appends && (!integer || haveBox) &&
      ReserveXY(GrownCapacity(integer ? total - 2 : total)) && integer) {
    joinBoxXMin = boxValues[0];
    joinBoxYMin = boxValues[1];
    joinBoxXMax = boxValues[2];
    joinBoxYMax = boxValues[3];
  }
  return true;
}

bool SVORN2DBasePolyline::StoreJoinedZ(int joint, SVORN2DBasePolyline& other) {
  const int zt = numZCoords;
  const int zo = other.numZCoords;
  const int total = zt + zo - 1;
  auto build = [&](auto* list) {
    using Elem = std::remove_pointer_t<decltype(list)>;
    int fill = 0;
    auto put = [&](SVORN2DBasePolyline const& from, int i) {
      list[fill++] = ConvertValue<Elem>(from.GetZCoord(i));
    };
    switch (joint) {
      case kThisThenOther:
        for (int i = 0; i < zt; ++i) put(*this, i);
        for (int i = 1; i < zo; ++i) put(other, i);
        break;
      case kOtherThenThis:
        for (int i = 0; i < zo; ++i) put(other, i);
        for (int i = 1; i < zt; ++i) put(*this, i);
        break;
      case kThisThenOtherBackwards:
        for (int i = 0; i < zt; ++i) put(*this, i);
        for (int i = zo - 2; i >= 0; --i) put(other, i);
        break;
      default:
        for (int i = zo - 1; i >= 0; --i) put(other, i);
        for (int i = 1; i < zt; ++i) put(*this, i);
        break;
    }
  };
  bool stored = false;
  if (IsIntegerKind(zStorage)) {
    int* list = new (std::nothrow) int[total];
    if (!list) return false;
    build(list);
    stored = SetZCoords(total, list);
    delete[] list;
  } else if (zStorage == CoordStorageDouble) {
    double* list = new (std::nothrow) double[total];
    if (!list) return false;
    build(list);
    stored = SetZCoords(total, list);
    delete[] list;
  } else if (zStorage == CoordStorageFloat) {
    float* list = new (std::nothrow) float[total];
    if (!list) return false;
    build(list);
    stored = SetZCoords(total, list);
    delete[] list;
  }
  return stored;
}

bool SVORN2DBasePolyline::StoreJoinedBulges(int joint, SVORN2DBasePolyline& other, int p, int q) {
  // An array counts only when it holds one bulge per vertex; otherwise its polyline is
  // straight here. A segment walked backwards keeps its arc by negating its bulge.
  const bool ownUsable = IsBulges(true) && numBulges == p;
  const bool otherUsable = other.IsBulges(true) && other.numBulges == q;
  auto own = [&](int i) { return ownUsable ? bulges[i] : 0.0; };
  auto theirs = [&](int i) { return otherUsable ? other.bulges[i] : 0.0; };
  const int total = p + q - 1;
  double* list = new (std::nothrow) double[total];
  if (!list) return false;
  int fill = 0;
  switch (joint) {
    case kThisThenOther:
      for (int i = 0; i + 1 < p; ++i) list[fill++] = own(i);
      for (int i = 0; i + 1 < q; ++i) list[fill++] = theirs(i);
      break;
    case kOtherThenThis:
      for (int i = 0; i + 1 < q; ++i) list[fill++] = theirs(i);
      for (int i = 0; i + 1 < p; ++i) list[fill++] = own(i);
      break;
    case kThisThenOtherBackwards:
      for (int i = 0; i + 1 < p; ++i) list[fill++] = own(i);
      for (int i = q - 2; i >= 0; --i) list[fill++] = -theirs(i);
      break;
    default:
      for (int i = q - 2; i >= 0; --i) list[fill++] = -theirs(i);
      for (int i = 0; i + 1 < p; ++i) list[fill++] = own(i);
      break;
  }
  list[fill] = 0.0;  // the last vertex belongs to no segment
  const bool stored = SetBulges(total, list);
  delete[] list;
  return stored;
}

bool SVORN2DBasePolyline::StoreJoinedNormals(int joint, SVORN2DBasePolyline& other) {
  // Each new end takes the normal of the end that lands there; normals point away from the
  // path at their cut, which stays true when the other polyline is walked backwards.
  static constexpr double kNone[4] = {0.0, 0.0, 0.0, 0.0};
  double const* own = endXYNormals ? endXYNormals : kNone;
  double const* theirs = other.endXYNormals ? other.endXYNormals : kNone;
  double const* start = own;
  double const* end = own + 2;
  switch (joint) {
    case kThisThenOther: end = theirs + 2; break;
    case kOtherThenThis: start = theirs; break;
    case kThisThenOtherBackwards: end = theirs; break;
    default: start = theirs + 2; break;
  }
  double normals[4] = {start[0], start[1], end[0], end[1]};
  return SetEndXYNormals(normals);
}

bool SVORN2DBasePolyline::Attach(SVORN2DBasePolyline& other) {
  // Offered to itself a closed ring would be doubled.
  if (&other == this) return false;
  const int n = numXYCoords;
  const int m = other.numXYCoords;
  if (n < 4 || m < 4 || n % 2 != 0 || m % 2 != 0) return false;
  if (entityType != other.entityType || layer != other.layer || red != other.red ||
      green != other.green || blue != other.blue)
    return false;
  if (subType != other.subType || lineStyle != other.lineStyle || !(width == other.width) ||
      attribute != other.attribute || dataType != other.dataType)
    return false;

  const int p = n / 2;
  const int q = m / 2;
  double tfx, tfy, tlx, tly, ofx, ofy, olx, oly;
  ReadVertex(0, tfx, tfy);
  ReadVertex(p - 1, tlx, tly);
  other.ReadVertex(0, ofx, ofy);
  other.ReadVertex(q - 1, olx, oly);
  int joint = kNoJoint;
  if (tlx == ofx && tly == ofy) {
    joint = kThisThenOther;
  } else if (olx == tfx && oly == tfy) {
    joint = kOtherThenThis;
  } else if (tlx == olx && tly == oly) {
    joint = kThisThenOtherBackwards;
  } else if (ofx == tfx && ofy == tfy) {
    joint = kOtherBackwardsThenThis;
  } else {
    return false;
  }

  const bool bothZ = numZCoords > 0 && other.numZCoords > 0;
  if (bothZ) {
    if (zStorage != other.zStorage) return false;
    const int zt = numZCoords - 1, zo = other.numZCoords - 1;
    double a, b;
    switch (joint) {
      case kThisThenOther: a = GetZCoord(zt), b = other.GetZCoord(0); break;
      case kOtherThenThis: a = other.GetZCoord(zo), b = GetZCoord(0); break;
      case kThisThenOtherBackwards: a = GetZCoord(zt), b = other.GetZCoord(zo); break;
      default: a = other.GetZCoord(0), b = GetZCoord(0); break;
    }
    if (a != b) return false;
  }

  if (!HasNonZeroLength()) return false;
  if (!other.HasNonZeroLength()) return true;  // adds nothing

  // P0 before the joint on the first part, P1 the joint, P2 after it on the second part.
  double p0x, p0y, p1x, p1y, p2x, p2y;
  switch (joint) {
    case kThisThenOther:
      ReadVertex(p - 2, p0x, p0y);
      ReadVertex(p - 1, p1x, p1y);
      other.ReadVertex(1, p2x, p2y);
      break;
    case kOtherThenThis:
      other.ReadVertex(q - 2, p0x, p0y);
      ReadVertex(0, p1x, p1y);
      ReadVertex(1, p2x, p2y);
      break;
    case kThisThenOtherBackwards:
      ReadVertex(p - 2, p0x, p0y);
      ReadVertex(p - 1, p1x, p1y);
      other.ReadVertex(q - 2, p2x, p2y);
      break;
    default:
      other.ReadVertex(1, p0x, p0y);
      ReadVertex(0, p1x, p1y);
      ReadVertex(1, p2x, p2y);
      break;
  }
  const double d1x = p1x - p0x, d1y = p1y - p0y;
  const double d2x = p2x - p1x, d2y = p2y - p1y;
  double u1x = d1x, u1y = d1y, u2x = d2x, u2y = d2y;
  NormalizeVector(u1x, u1y);
  NormalizeVector(u2x, u2y);
  if (std::abs(u1x + u2x) < kTurnBack && std::abs(u1y + u2y) < kTurnBack) return false;

  if (width != 0.0 && !(attribute & kWidthFactorRule)) {
    // The inner corner of the wide outline at the joint must stay on both segments.
    const double w = std::abs(width);
    const double cross = d1x * d2y - d2x * d1y;
    double jx, jy;
    if (cross != 0.0) {
      const bool leftTurn = cross > 0.0;
      const double alpha = leftTurn ? std::atan2(d1y, d1x) : std::atan2(d2y, d2x);
      double beta = leftTurn ? std::atan2(d2y, d2x) : std::atan2(d1y, d1x);
      if (beta < alpha) beta += 2.0 * kPi;
      const double h = (beta - alpha) / 2.0;
      double vx = leftTurn ? u1x : u2x, vy = leftTurn ? u1y : u2y;
      RotateVector(vx, vy, leftTurn ? h + kPi / 2.0 : h - kPi / 2.0);
      const double reach = w / (2.0 * std::cos(h));
      jx = p1x + vx * reach;
      jy = p1y + vy * reach;
    } else {
      double vx = u2x * w * 0.5, vy = u2y * w * 0.5;
      RotateVector(vx, vy, kPi / 2.0);
      jx = p1x + vx;
      jy = p1y + vy;
    }
    const double before = (d1x * (jx - p0x) + d1y * (jy - p0y)) / (d1x * d1x + d1y * d1y);
    const double beyond = (d2x * (jx - p1x) + d2y * (jy - p1y)) / (d2x * d2x + d2y * d2y);
    if (before < 0.0 || beyond > 1.0) return false;
  }

  // Everything that can refuse the join does so before anything is written.
  if (static_cast<int64_t>(n) + m - 2 > INT_MAX) return false;
  if (bothZ && static_cast<int64_t>(numZCoords) + other.numZCoords - 1 > INT_MAX) return false;
  if (!IsKnownKind(xyStorage)) return false;
  if (IsIntegerKind(xyStorage)) {
    // An integer store takes the other's values truncated; a value that truncation cannot
    // represent would move the joined path, so the join is refused.
    for (int k = 0; k < q; ++k) {
      double x, y;
      other.ReadVertex(k, x, y);
      if (!VORNFitsInt32(x) || !VORNFitsInt32(y)) return false;
    }
  }

  if (!StoreJoinedXY(joint, other)) return false;
  bool result = true;
  if (bothZ && !StoreJoinedZ(joint, other)) result = false;
  if ((IsBulges(true) || other.IsBulges(true)) && !StoreJoinedBulges(joint, other, p, q))
    result = false;
  if ((endXYNormals || other.endXYNormals) && !StoreJoinedNormals(joint, other)) result = false;
  return result;
}
