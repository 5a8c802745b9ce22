/*
 * Keeps an entity's colour, layer ids and coordinates in compact form and answers box, vertex and
 * distance queries on them. The setters empty a store, pick its form and fill it: integers as an
 * inline first value or point plus offsets from it, doubles and floats unchanged. Readers and
 * queries decode back to doubles, chiefly through DecodePoint, and then apply the caller's
 * transformation. Arrays come from the pool the entity lives in or from the heap; the bits of
 * pooledParts record which, so they must change together with the pointers they describe. The
 * geometry queries are virtual or call GetBoundingBox, so a derived shape's own box flows into
 * them.
 */
#include "entity.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#include "box.h"
#include "entity_pool.h"
#include "saturate.h"

// ---------------------------------------------------------------------------------------------
// SVORNBaseEntity

SVORNBaseEntity::SVORNBaseEntity(enumBaseEntityType type) : entityType(type) {}

namespace {

// The children-layer list of e, from e's pool when e lives in one; null when memory runs out.
int32_t* NewLayerList(SVORNBaseEntity const& e, short n) {
  // The list follows the object: PoolOf is asked only for an entity whose VORN_POOLED_OBJECT bit
  // says that it lives in a pool.
  if ((e.pooledParts & VORN_POOLED_OBJECT) == 0) return new (std::nothrow) int32_t[n];
  return static_cast<int32_t*>(
      CVORNEntityPool::PoolOf(&e)->Take(sizeof(int32_t) * static_cast<size_t>(n)));
}

// pooled describes the list, not the entity, and must be read from VORN_POOLED_LAYERS before that
// bit is cleared. A null heap list is fine, since delete[] ignores null.
void FreeLayerList(int32_t* list, bool pooled) {
  if (pooled) {
    CVORNEntityPool::Give(list);
  } else {
    delete[] list;
  }
}

}  // namespace

SVORNBaseEntity::~SVORNBaseEntity() {
  FreeLayerList(childrenLayers, (pooledParts & VORN_POOLED_LAYERS) != 0);
}

// A destroying delete receives the object still alive, so it has to run the destructor itself. The
// pool bit is read first because pooledParts no longer exists after the destructor; the virtual
// destructor call then releases what derived classes hold before the object's own memory goes back
// to its pool or the heap.
void SVORNBaseEntity::operator delete(SVORNBaseEntity* e, std::destroying_delete_t) noexcept {
  const bool pooled = (e->pooledParts & VORN_POOLED_OBJECT) != 0;
  e->~SVORNBaseEntity();
  if (pooled) {
    CVORNEntityPool::Give(e);
  } else {
    ::operator delete(e);
  }
}

// Copies the ids and the colour. The entity type stays the target's own, and the children-layer
// list belongs to CopyDynamicData.
void SVORNBaseEntity::CopyStaticData(SVORNBaseEntity const& other) {
  qlnLayerId = other.qlnLayerId;
  fileId = other.fileId;
  layer = other.layer;
  red = other.red;
  green = other.green;
  blue = other.blue;
}

// A source without children layers clears the target's list, because SetChildrenLayers drops the
// old list before it looks at whether there is a new one.
void SVORNBaseEntity::CopyDynamicData(SVORNBaseEntity const& other) {
  SetChildrenLayers(other.numChildrenLayers, other.childrenLayers);
}

enumBaseEntityType SVORNBaseEntity::GetBaseEntityType() const {
  return static_cast<enumBaseEntityType>(entityType);
}

unsigned long SVORNBaseEntity::GetBaseEntity2DFlag() { return 0; }

void SVORNBaseEntity::SetQLNLayerId(short id) { qlnLayerId = id; }

void SVORNBaseEntity::SetFileId(short id) { fileId = id; }

void SVORNBaseEntity::SetLayer(short value) { layer = value; }

// True when the entity holds the requested list afterwards. A null ids, n <= 0 or a failed
// allocation gives false and leaves the entity with no list, so the old one is not kept on
// failure.
bool SVORNBaseEntity::SetChildrenLayers(short n, int* ids) {
  if (ids == childrenLayers && n == numChildrenLayers && n > 0) return true;  // copy onto itself
  // ids may point into the list held now (a prefix of it): the new list is made and filled
  // before the old one is freed.
  int32_t* list = nullptr;
  if (ids && n > 0) {
    list = NewLayerList(*this, n);
    if (list) std::copy(ids, ids + n, list);
  }
  FreeLayerList(childrenLayers, (pooledParts & VORN_POOLED_LAYERS) != 0);
  childrenLayers = nullptr;
  childrenLayersSet = false;
  numChildrenLayers = 0;
  // The bit is cleared with the pointer it describes and set again below only for a new list taken
  // from the pool. A stale bit would make the next release hand a null or heap pointer to the
  // pool.
  pooledParts &= static_cast<uint8_t>(~VORN_POOLED_LAYERS);
  if (!list) return false;
  if (pooledParts & VORN_POOLED_OBJECT) pooledParts |= VORN_POOLED_LAYERS;
  childrenLayers = list;
  numChildrenLayers = n;
  childrenLayersSet = true;
  return true;
}

void SVORNBaseEntity::SetRGBColor(unsigned char* rgb) {
  if (!rgb) return;
  SetRGBColor(rgb[0], rgb[1], rgb[2]);
}

void SVORNBaseEntity::SetRGBColor(unsigned char r, unsigned char g, unsigned char b) {
  red = r;
  green = g;
  blue = b;
}

// Replaces target, which must be null or come from new char[], by its own copy of source. False
// has three meanings: source is target itself and nothing changed, source is null and target is
// now null, or memory ran out and target is now null.
bool SVORNBaseEntity::CopyString(char*& target, char const* source) {
  if (source == target) return false;
  delete[] target;
  target = nullptr;
  if (!source) return false;
  const size_t length = std::strlen(source);
  char* copy = new (std::nothrow) char[length + 1];
  if (!copy) return false;
  // length + 1 takes the terminating zero along.
  std::memcpy(copy, source, length + 1);
  target = copy;
  return true;
}

// ---------------------------------------------------------------------------------------------
// SVORN2DBaseEntity: coordinate store

namespace {

bool IsBoxKind(int32_t kind) {
  return kind == CoordStorageBox || kind == CoordStorageBoxVertical;
}

// What these kinds share is the inline first point: firstX and firstY hold point 0, and xyData
// holds offsets from it or is null when there are at most two values.
bool IsIntegerKind(int32_t kind) {
  return kind == CoordStorageInt32 || kind == CoordStorageInt16 || kind == CoordStorageInt8 ||
         IsBoxKind(kind);
}

// The offsets from the first point of point k (0 to 4) of a box store whose opposite corner
// lies at offsets (dx, dy).
void BoxOffsets(int32_t kind, int32_t const* corner, int k, int64_t& ox, int64_t& oy) {
  // With the corner at (10, 5), CoordStorageBox gives the offsets (0, 0), (10, 0), (10, 5), (0,
  // 5), (0, 0) for k = 0 to 4. The vertical kind visits the same corners the other way round: k =
  // 1 is (0, 5) and k = 3 is (10, 0).
  const bool horizontalFirst = kind == CoordStorageBox;
  const bool xFar = k == 2 || (k == 1 && horizontalFirst) || (k == 3 && !horizontalFirst);
  const bool yFar = k == 2 || (k == 3 && horizontalFirst) || (k == 1 && !horizontalFirst);
  ox = xFar ? corner[0] : 0;
  oy = yFar ? corner[1] : 0;
}

// The box kind of ten values (five points) when they are an axis-parallel rectangle closing
// on its first point whose far corner's offsets fit int32; CoordStorageNone otherwise.
int32_t BoxKindOf(int n, int const* v) {
  // The fifth point is not stored but rebuilt from the first, so a set that does not repeat its
  // first point exactly cannot use this form.
  if (n != 10 || v[8] != v[0] || v[9] != v[1]) return CoordStorageNone;
  // v[4], v[5] is point 2, the corner opposite the first. The difference is taken in 64 bits: from
  // -2000000000 to 2000000000 it is 4000000000, which int32 cannot hold, and the cast test below
  // then rejects the set.
  const int64_t dx = static_cast<int64_t>(v[4]) - v[0];
  const int64_t dy = static_cast<int64_t>(v[5]) - v[1];
  if (dx != static_cast<int32_t>(dx) || dy != static_cast<int32_t>(dy)) return CoordStorageNone;
  // The first side runs along x here and along y in the next test. A rectangle of zero width or
  // height can still match; if both are zero this test wins, and either kind would decode to the
  // same points.
  if (v[2] == v[4] && v[3] == v[1] && v[6] == v[0] && v[7] == v[5]) return CoordStorageBox;
  if (v[2] == v[0] && v[3] == v[5] && v[6] == v[4] && v[7] == v[1])
    return CoordStorageBoxVertical;
  return CoordStorageNone;
}

size_t ElementBytes(int32_t kind) {
  switch (kind) {
    case CoordStorageInt16: return sizeof(int16_t);
    case CoordStorageInt8: return sizeof(int8_t);
    case CoordStorageDouble: return sizeof(double);
    case CoordStorageFloat: return sizeof(float);
    default: return sizeof(int32_t);
  }
}

// The bytes of the array of an XY store of n values: integer kinds keep the first point
// inline, the others every value.
size_t XYArrayBytes(int32_t kind, int n) {
  // The result must equal the byte count that SetXYCoords asked the pool for, since GivePlain is
  // handed this size. Seven int16 values keep five offsets, so 10 bytes; a box keeps two int32
  // offsets, so 8 bytes whatever n is; two integer values need no array, so 0.
  if (IsBoxKind(kind)) return 2 * sizeof(int32_t);
  const int elements = IsIntegerKind(kind) ? n - 2 : n;
  return elements > 0 ? ElementBytes(kind) * static_cast<size_t>(elements) : 0;
}

// Frees an array of the given kind: a piece of a pool, or from new[] of the matching type.
void FreeStore(int32_t kind, void* data, bool pooled) {
  if (pooled) {
    CVORNEntityPool::Give(data);
    return;
  }
  // delete[] needs the element type the array was created with, so a new storage kind needs its
  // own case here as well as in ElementBytes.
  switch (kind) {
    case CoordStorageInt32:
    case CoordStorageBox:
    case CoordStorageBoxVertical: delete[] static_cast<int32_t*>(data); break;
    case CoordStorageInt16: delete[] static_cast<int16_t*>(data); break;
    case CoordStorageInt8: delete[] static_cast<int8_t*>(data); break;
    case CoordStorageDouble: delete[] static_cast<double*>(data); break;
    case CoordStorageFloat: delete[] static_cast<float*>(data); break;
    default: break;
  }
}

// Frees an XY store's array: a plain piece of the pool (of the size its kind and count give),
// or as FreeStore frees it.
void FreeXYStore(CVORNEntityPool* pool, int32_t kind, int n, void* data, bool pooled) {
  // Plain pieces go back with their size, which is worked out from kind and n. Call this while the
  // store's kind and count still describe the array, before they are reset.
  if (pooled && pool != nullptr) {
    pool->GivePlain(data, XYArrayBytes(kind, n));
    return;
  }
  FreeStore(kind, data, false);
}

// Offset element e of an integer-kind array.
double IntegerElement(int32_t kind, void const* data, int e) {
  // The box kinds give 0 here: their two elements are a corner, not one offset per value, and are
  // read through BoxOffsets instead.
  switch (kind) {
    case CoordStorageInt32: return static_cast<int32_t const*>(data)[e];
    case CoordStorageInt16: return static_cast<int16_t const*>(data)[e];
    case CoordStorageInt8: return static_cast<int8_t const*>(data)[e];
    default: return 0.0;
  }
}

// An array of n elements from pool, or from the heap when pool is null; null when memory
// runs out.
template <typename Elem>
Elem* NewElements(CVORNEntityPool* pool, int n, bool plain = false) {
  // plain decides how the piece must be returned: TakePlain pairs with GivePlain, used for the XY
  // store, and Take pairs with Give, used for the Z store and the layer list.
  if (pool == nullptr) return new (std::nothrow) Elem[n];
  const size_t bytes = sizeof(Elem) * static_cast<size_t>(n);
  return static_cast<Elem*>(plain ? pool->TakePlain(bytes) : pool->Take(bytes));
}

// Builds the offset array of an integer store; count is the number of values after the first
// point. Elem must be wide enough for the offsets, which IntegerStoreKind has settled beforehand.
template <typename Elem>
Elem* AllocateOffsets(CVORNEntityPool* pool, int count, int const* values, int32_t fx,
                      int32_t fy) {
  Elem* array = NewElements<Elem>(pool, count, true);
  if (!array) return nullptr;
  // Element 2k - 2 is point k's x offset, 2k - 1 its y offset; an odd trailing value is 0.
  // Every other element is written below, so only that one needs clearing.
  if (count % 2 != 0) array[count - 1] = 0;
  // For count = 5 this is 3 points: k = 1 and 2 fill elements 0 to 3, and element 4 is the odd one
  // cleared above.
  const int numPoints = (count + 2) / 2;
  for (int k = 1; k < numPoints; ++k) {
    // Widening before the subtraction keeps the difference of two int32 values from overflowing;
    // the result is narrowed only afterwards.
    array[2 * k - 2] = static_cast<Elem>(static_cast<int64_t>(values[2 * k]) - fx);
    array[2 * k - 1] = static_cast<Elem>(static_cast<int64_t>(values[2 * k + 1]) - fy);
  }
  return array;
}

template <typename Elem, typename Src>
Elem* AllocateCopy(CVORNEntityPool* pool, int n, Src const* values, bool plain) {
  Elem* array = NewElements<Elem>(pool, n, plain);
  if (!array) return nullptr;
  for (int i = 0; i < n; ++i) array[i] = static_cast<Elem>(values[i]);
  return array;
}

// Keeps all n values unchanged in an array of Elem (the double and float forms, and the
// integer sets whose offsets do not fit 32 bits).
template <typename Elem, typename Src>
bool StoreAllValues(CVORNEntityPool* pool, int n, Src const* values, void*& data,
                    int32_t& count, int8_t& kind, int8_t storedKind, uint8_t& pooledParts,
                    uint8_t pooledBit) {
  // The XY store's array is a plain piece (see FreeXYStore).
  Elem* array = AllocateCopy<Elem>(pool, n, values, pooledBit == VORN_POOLED_XY);
  // The members are written only once the array exists, so after a failure the store is still
  // empty, as the caller's Delete call left it.
  if (!array) return false;
  data = array;
  count = n;
  kind = storedKind;
  if (pool) pooledParts |= pooledBit;
  return true;
}

// Largest box extent for the narrow kinds. Two points of a box differ by no more than its extent,
// so offsets stay within -126 to 126 for int8_t and within -32766 to 32766 for int16_t, whichever
// point comes first.
constexpr int kInt8Span = 126;
constexpr int kInt16Span = 32766;

}  // namespace

SVORN2DBaseEntity::SVORN2DBaseEntity(enumBaseEntityType type) : SVORNBaseEntity(type) {}

SVORN2DBaseEntity::~SVORN2DBaseEntity() {
  // The destructor empties both stores by the rules of DeleteXYCoords / DeleteZCoords; it does
  // not call the virtual operations, which no longer dispatch to derived classes here.
  FreeXYStore(StorePool(), xyStorage, numXYCoords, xyData, (pooledParts & VORN_POOLED_XY) != 0);
  FreeStore(zStorage, zData, (pooledParts & VORN_POOLED_Z) != 0);
}

// The pool for new arrays, or null for the heap. Both stores follow the object, so an entity in a
// pool has its coordinates there too.
CVORNEntityPool* SVORN2DBaseEntity::StorePool() const {
  return (pooledParts & VORN_POOLED_OBJECT) ? CVORNEntityPool::PoolOf(this) : nullptr;
}

unsigned long SVORN2DBaseEntity::GetBaseEntity2DFlag() { return 0; }

void SVORN2DBaseEntity::CopyStaticData(SVORN2DBaseEntity const& other) {
  SVORNBaseEntity::CopyStaticData(other);
}

namespace {

// The decoded double holds the stored value exactly, be it an int32 or a widened float, so
// converting it back to its own family loses nothing.
template <typename Elem>
Elem ConvertDecoded(double value) {
  if constexpr (std::is_same_v<Elem, int>) {
    int32_t v;
    VORNTruncateToInt32(value, v);
    return v;
  } else {
    return static_cast<Elem>(value);
  }
}

// Decodes n values with get into a temporary array of the family Elem and stores them with set
// (a setter of that family). False when the temporary could not be allocated.
template <typename Elem, typename Get, typename Set>
bool CopyDecodedValues(int n, Get get, Set set) {
  // The values are decoded in full before set runs, because set empties its store first. The
  // result of set is not passed on: a setter that fails has already left its store empty.
  Elem* values = new (std::nothrow) Elem[n];
  if (!values) return false;
  for (int i = 0; i < n; ++i) values[i] = ConvertDecoded<Elem>(get(i));
  set(n, values);
  delete[] values;
  return true;
}

// Copies one store: integer kinds as 32-bit integers (so the compact kind is chosen again),
// doubles as doubles, floats as floats. A failed allocation leaves the target store empty.
template <typename Get, typename Set, typename Clear>
void CopyStore(int32_t kind, int n, Get get, Set set, Clear clear) {
  // An empty source store leaves the target's store as it is.
  if (n <= 0 || kind == CoordStorageNone) return;
  bool copied;
  // Going back through the int setter encodes the values for the target, not the source: a
  // rectangle held as a box becomes a box again only if the target is a polygon, and the array
  // comes from the target's pool or the heap.
  if (IsIntegerKind(kind))
    copied = CopyDecodedValues<int>(n, get, set);
  else if (kind == CoordStorageDouble)
    copied = CopyDecodedValues<double>(n, get, set);
  else
    copied = CopyDecodedValues<float>(n, get, set);
  // When the temporary could not be made, set never ran and the old coordinates are still there;
  // they are dropped so that the target does not mix them with newly copied data.
  if (!copied) clear();
}

}  // namespace

void SVORN2DBaseEntity::CopyDynamicData(SVORN2DBaseEntity const& other) {
  // Without this test a failed temporary allocation would empty the very store that is being
  // copied.
  if (&other == this) return;
  // auto* lets the temporary's element type choose among the int, double and float overloads of
  // the setter.
  CopyStore(
      other.xyStorage, other.numXYCoords, [&other](int i) { return other.GetXYCoord(i); },
      [this](int n, auto* values) { SetXYCoords(n, values); }, [this] { DeleteXYCoords(); });
  CopyStore(
      other.zStorage, other.numZCoords, [&other](int i) { return other.GetZCoord(i); },
      [this](int n, auto* values) { SetZCoords(n, values); }, [this] { DeleteZCoords(); });
  SetChildrenLayers(other.numChildrenLayers, other.childrenLayers);
}

// The array is released first, since its size is derived from xyStorage and numXYCoords. The pool
// bit is then cleared with the pointer, so calling this twice does not free anything twice.
void SVORN2DBaseEntity::DeleteXYCoords() {
  FreeXYStore(StorePool(), xyStorage, numXYCoords, xyData, (pooledParts & VORN_POOLED_XY) != 0);
  pooledParts &= static_cast<uint8_t>(~VORN_POOLED_XY);
  xyData = nullptr;
  numXYCoords = 0;
  firstX = 0;
  firstY = 0;
  xyStorage = CoordStorageNone;
}

void SVORN2DBaseEntity::DeleteZCoords() {
  FreeStore(zStorage, zData, (pooledParts & VORN_POOLED_Z) != 0);
  pooledParts &= static_cast<uint8_t>(~VORN_POOLED_Z);
  zData = nullptr;
  numZCoords = 0;
  firstZ = 0;
  zStorage = CoordStorageNone;
}

// Picks the narrowest kind for a point set with this box and first point (fx, fy).
// CoordStorageDouble means that some offset does not fit int32: with x from -2000000000 to
// 2000000000 and fx = -2000000000 the largest offset is 4000000000. With fx = 0 the same box has
// offsets that fit and stays int32.
int32_t SVORN2DBaseEntity::IntegerStoreKind(int32_t xmin, int32_t ymin, int32_t xmax,
                                            int32_t ymax, int32_t fx, int32_t fy) {
  // Spans and offsets in 64 bits: a set that uses the whole int32 range has offsets beyond it.
  // Every point lies in the box, so the largest offsets are those to its sides.
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  if (static_cast<int64_t>(xmax) - fx > kMax || static_cast<int64_t>(xmin) - fx < kMin ||
      static_cast<int64_t>(ymax) - fy > kMax || static_cast<int64_t>(ymin) - fy < kMin)
    return CoordStorageDouble;
  // Both extents must fit the narrow kind: 100 by 50 gives int8, 100 by 1000 gives int16.
  const int64_t spanX = static_cast<int64_t>(xmax) - xmin;
  const int64_t spanY = static_cast<int64_t>(ymax) - ymin;
  if (spanX <= kInt8Span && spanY <= kInt8Span) return CoordStorageInt8;
  if (spanX <= kInt16Span && spanY <= kInt16Span) return CoordStorageInt16;
  return CoordStorageInt32;
}

// The old store is gone before v is read, so v must not point into it. A null v, n <= 0 or a
// failed allocation returns false with the store empty.
bool SVORN2DBaseEntity::SetXYCoords(int n, int* v) {
  DeleteXYCoords();
  if (n <= 0 || !v) return false;
  // One or two values fit in the inline first point, so no array is made and xyData stays null.
  // With n = 1 the y is 0, and GetXYCoords yields no point because half a pair does not count.
  if (n <= 2) {
    firstX = v[0];
    firstY = n == 2 ? v[1] : 0;
    numXYCoords = n;
    xyStorage = CoordStorageInt32;
    return true;
  }
  CVORNEntityPool* const pool = StorePool();
  const int32_t fx = v[0];
  const int32_t fy = v[1];
  // Most shapes of a large layout are rectangles: a polygon's takes two offsets.
  if (const int32_t box = entityType == BaseEntityPolygon ? BoxKindOf(n, v) : CoordStorageNone;
      box != CoordStorageNone) {
    // The rectangle (100, 200), (300, 200), (300, 500), (100, 500), (100, 200) becomes the first
    // point (100, 200) and the corner offsets 200 and 300: 8 bytes, where eight int16 offsets
    // would take 16.
    int32_t* corner = NewElements<int32_t>(pool, 2, true);
    if (!corner) return false;
    // BoxKindOf has already checked that both differences fit int32.
    corner[0] = static_cast<int32_t>(static_cast<int64_t>(v[4]) - fx);
    corner[1] = static_cast<int32_t>(static_cast<int64_t>(v[5]) - fy);
    firstX = fx;
    firstY = fy;
    xyData = corner;
    if (pool) pooledParts |= VORN_POOLED_XY;
    numXYCoords = n;
    xyStorage = static_cast<int8_t>(box);
    return true;
  }
  int xmin, ymin, xmax, ymax;
  // The box covers complete pairs, so an odd trailing value has no say in the kind.
  const int32_t kind = GetBoundingBoxForCoords(xmin, ymin, xmax, ymax, n, v, nullptr)
                           ? IntegerStoreKind(xmin, ymin, xmax, ymax, fx, fy)
                           : CoordStorageInt32;
  if (kind == CoordStorageDouble) {
    // Every int32 is exact in a double: keep the set as the double form does.
    return StoreAllValues<double>(pool, n, v, xyData, numXYCoords, xyStorage,
                                  CoordStorageDouble, pooledParts, VORN_POOLED_XY);
  }
  void* array;
  if (kind == CoordStorageInt8) {
    array = AllocateOffsets<int8_t>(pool, n - 2, v, fx, fy);
  } else if (kind == CoordStorageInt16) {
    array = AllocateOffsets<int16_t>(pool, n - 2, v, fx, fy);
  } else {
    array = AllocateOffsets<int32_t>(pool, n - 2, v, fx, fy);
  }
  // Nothing but the emptied state has been written so far, so the store stays consistent when
  // memory runs out.
  if (!array) return false;
  firstX = fx;
  firstY = fy;
  xyData = array;
  if (pool) pooledParts |= VORN_POOLED_XY;
  numXYCoords = n;
  xyStorage = kind;
  return true;
}

// Doubles are kept bit for bit with no inline first point, so even a single point needs an array.
// As in the int form, v must not point into the store being replaced.
bool SVORN2DBaseEntity::SetXYCoords(int n, double* v) {
  DeleteXYCoords();
  if (n <= 0 || !v) return false;
  return StoreAllValues<double>(StorePool(), n, v, xyData, numXYCoords, xyStorage,
                                CoordStorageDouble, pooledParts, VORN_POOLED_XY);
}

bool SVORN2DBaseEntity::SetXYCoords(int n, float* v) {
  DeleteXYCoords();
  if (n <= 0 || !v) return false;
  return StoreAllValues<float>(StorePool(), n, v, xyData, numXYCoords, xyStorage,
                               CoordStorageFloat, pooledParts, VORN_POOLED_XY);
}

// Integer z values are kept as the first value and int32 offsets from it: 5, 7, 4 becomes firstZ =
// 5 with the offsets 2 and -1. There is no narrower form for z.
bool SVORN2DBaseEntity::SetZCoords(int n, int* v) {
  DeleteZCoords();
  if (n <= 0 || !v) return false;
  if (n == 1) {
    firstZ = v[0];
    numZCoords = 1;
    zStorage = CoordStorageInt32;
    return true;
  }
  const int32_t fz = v[0];
  bool fitsInt32 = true;
  // The loop ends at the first offset that does not fit. The whole set then goes to doubles, which
  // hold every int32 exactly.
  for (int i = 1; i < n && fitsInt32; ++i) {
    fitsInt32 = VORNFitsInt32(static_cast<double>(static_cast<int64_t>(v[i]) - fz));
  }
  CVORNEntityPool* const pool = StorePool();
  if (!fitsInt32)
    return StoreAllValues<double>(pool, n, v, zData, numZCoords, zStorage, CoordStorageDouble,
                                  pooledParts, VORN_POOLED_Z);
  // Not a plain piece, because FreeStore returns pooled Z arrays through Give.
  int32_t* array = NewElements<int32_t>(pool, n - 1);
  if (!array) return false;
  for (int i = 1; i < n; ++i) array[i - 1] = static_cast<int32_t>(static_cast<int64_t>(v[i]) - fz);
  firstZ = fz;
  zData = array;
  if (pool) pooledParts |= VORN_POOLED_Z;
  numZCoords = n;
  zStorage = CoordStorageInt32;
  return true;
}

bool SVORN2DBaseEntity::SetZCoords(int n, double* v) {
  DeleteZCoords();
  if (n <= 0 || !v) return false;
  return StoreAllValues<double>(StorePool(), n, v, zData, numZCoords, zStorage,
                                CoordStorageDouble, pooledParts, VORN_POOLED_Z);
}

bool SVORN2DBaseEntity::SetZCoords(int n, float* v) {
  DeleteZCoords();
  if (n <= 0 || !v) return false;
  return StoreAllValues<float>(StorePool(), n, v, zData, numZCoords, zStorage,
                               CoordStorageFloat, pooledParts, VORN_POOLED_Z);
}

// i counts single values: even for x, odd for y. An index out of range gives 0.0, which a caller
// cannot tell from a stored 0.
double SVORN2DBaseEntity::GetXYCoord(int i) const {
  if (i < 0 || i >= numXYCoords) return 0.0;
  switch (xyStorage) {
    case CoordStorageInt32:
    case CoordStorageInt16:
    case CoordStorageInt8: {
      const double first = (i % 2 == 0) ? firstX : firstY;
      if (i < 2) return first;
      if (!xyData) return 0.0;
      // For i = 5 this is element 3, the y offset of point 2, plus firstY. The sum is formed in
      // double and so cannot overflow int32.
      return IntegerElement(xyStorage, xyData, i - 2) + first;
    }
    case CoordStorageBox:
    case CoordStorageBoxVertical: {
      double x, y;
      // Point 0 of a box is inline and can be read without the corner array; the other points need
      // it.
      if (i >= 2 && !xyData) return 0.0;
      DecodePoint(i / 2, x, y);
      return i % 2 == 0 ? x : y;
    }
    case CoordStorageDouble: return xyData ? static_cast<double const*>(xyData)[i] : 0.0;
    case CoordStorageFloat: return xyData ? static_cast<float const*>(xyData)[i] : 0.0;
    default: return 0.0;
  }
}

// i is the index of the x value, not of the point, so it must be even. With seven values, i = 4 is
// the last that works, since 6 has no y beside it. On false x and y are left unchanged.
bool SVORN2DBaseEntity::GetXYCoords(int i, double& x, double& y) const {
  // Written as i >= n - 1 so that i = INT_MAX cannot overflow.
  if (i < 0 || i % 2 != 0 || i >= numXYCoords - 1) return false;
  if (xyStorage == CoordStorageNone) return false;
  // The inline first point is answered before the null test below, because a one-point integer
  // store has no array.
  if (IsIntegerKind(xyStorage) && i == 0) {
    x = firstX;
    y = firstY;
    return true;
  }
  if (!xyData) return false;
  DecodePoint(i / 2, x, y);
  return true;
}

double SVORN2DBaseEntity::GetZCoord(int i) const {
  if (i < 0 || i >= numZCoords) return 0.0;
  switch (zStorage) {
    case CoordStorageInt32:
    case CoordStorageInt16:
    case CoordStorageInt8:
      if (i == 0) return firstZ;
      if (!zData) return 0.0;
      return IntegerElement(zStorage, zData, i - 1) + firstZ;
    case CoordStorageDouble: return zData ? static_cast<double const*>(zData)[i] : 0.0;
    case CoordStorageFloat: return zData ? static_cast<float const*>(zData)[i] : 0.0;
    default: return 0.0;
  }
}

// Decodes point k without checking it: the caller must have made sure that k is in range and that
// xyData is not null, except for point 0 of an integer kind, which needs no array.
void SVORN2DBaseEntity::DecodePoint(int k, double& x, double& y) const {
  switch (xyStorage) {
    case CoordStorageInt32:
    case CoordStorageInt16:
    case CoordStorageInt8:
      if (k == 0) {
        x = firstX;
        y = firstY;
      } else {
        x = IntegerElement(xyStorage, xyData, 2 * k - 2) + firstX;
        y = IntegerElement(xyStorage, xyData, 2 * k - 1) + firstY;
      }
      return;
    case CoordStorageBox:
    case CoordStorageBoxVertical: {
      int64_t ox = 0, oy = 0;
      if (k > 0) BoxOffsets(xyStorage, static_cast<int32_t const*>(xyData), k, ox, oy);
      // ox and oy are 64-bit, so the addition is done in 64 bits before the conversion to double.
      x = static_cast<double>(firstX + ox);
      y = static_cast<double>(firstY + oy);
      return;
    }
    case CoordStorageDouble:
      x = static_cast<double const*>(xyData)[2 * k];
      y = static_cast<double const*>(xyData)[2 * k + 1];
      return;
    case CoordStorageFloat:
      x = static_cast<float const*>(xyData)[2 * k];
      y = static_cast<float const*>(xyData)[2 * k + 1];
      return;
    default:
      x = 0.0;
      y = 0.0;
      return;
  }
}

// ---------------------------------------------------------------------------------------------
// SVORN2DBaseEntity: vector helpers

bool SVORN2DBaseEntity::RotateVector(double& x, double& y, double angle) {
  // A zero vector has no direction to turn, so it is reported as false. The angle is in radians,
  // counter-clockwise: (1, 0) turned by pi / 2 becomes (0, 1) up to rounding. An angle of exactly
  // 0 leaves the components untouched, free of rounding.
  if (x == 0.0 && y == 0.0) return false;
  if (angle != 0.0) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Both results need the old x and y, so neither is overwritten until both are computed.
    const double nx = c * x - s * y;
    const double ny = s * x + c * y;
    x = nx;
    y = ny;
  }
  return true;
}

bool SVORN2DBaseEntity::NormalizeVector(double& x, double& y) {
  // A zero vector is left as it is and gives false, which avoids dividing by a zero length. (3, 4)
  // has length 5 and becomes (0.6, 0.8).
  if (x == 0.0 && y == 0.0) return false;
  // hypot gives the length without the overflow or underflow of squaring each component, so
  // very large and very small vectors still come out with length 1.
  const double l = std::hypot(x, y);
  x /= l;
  y /= l;
  return true;
}

// ---------------------------------------------------------------------------------------------
// SVORN2DBaseEntity: generic geometry

namespace {

// Grows the box (x0, y0)-(x1, y1) by `pairs` x, y pairs of v; branch-free, so the compiler can
// vectorise it.
template <class E>
void GrowBoxByPairs(E const* v, int pairs, E& x0, E& y0, E& x1, E& y1) {
  // The box must already contain a point, since it is only widened here, never started. With pairs
  // = 0 it stays as it was.
  for (int k = 0; k < pairs; ++k) {
    const E x = v[2 * k];
    const E y = v[2 * k + 1];
    x0 = x < x0 ? x : x0;
    x1 = x > x1 ? x : x1;
    y0 = y < y0 ? y : y0;
    y1 = y > y1 ? y : y1;
  }
}

// Box of the integer offsets of points 1 to numPoints - 1 (elements 2k - 2 and 2k - 1) and of
// point 0, whose offsets are 0: the untransformed box of an integer store is this box moved
// by the first point, exactly, since every value is an integer well inside a double.
template <class E>
void OffsetBox(void const* data, int numPoints, int64_t& x0, int64_t& y0, int64_t& x1,
               int64_t& y1) {
  // Starting at 0 is what brings point 0 in. The offsets (3, -2) and (-1, 4) give the box (-1, -2)
  // to (3, 4). The scan stays in the narrow type, where comparing cannot overflow, and widens only
  // the result.
  E ax0 = 0, ay0 = 0, ax1 = 0, ay1 = 0;
  GrowBoxByPairs(static_cast<E const*>(data), numPoints - 1, ax0, ay0, ax1, ay1);
  x0 = ax0;
  y0 = ay0;
  x1 = ax1;
  y1 = ay1;
}

}  // namespace

bool SVORN2DBaseEntity::GetBoundingBoxForCoords(int& xmin, int& ymin, int& xmax, int& ymax, int n,
                                                int* v, T const* t) {
  // The box is collected in locals, so the outputs are untouched whenever false is returned. An
  // odd trailing value is ignored.
  if (!v || n < 2) return false;
  int32_t bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
  if (t == nullptr) {
    // The plain box: the common case of every integer store, kept branch-free.
    bx0 = bx1 = v[0];
    by0 = by1 = v[1];
    GrowBoxByPairs<int32_t>(v + 2, n / 2 - 1, bx0, by0, bx1, by1);
    xmin = bx0;
    ymin = by0;
    xmax = bx1;
    ymax = by1;
    return true;
  }
  for (int k = 0; k < n / 2; ++k) {
    int32_t x = v[2 * k];
    int32_t y = v[2 * k + 1];
    if (t) {
      double mx, my;
      // A pure translation is truncated before it is added, so all points move by the same whole
      // amount. With x = -3 and tx = 2.7 this gives -1, while truncating the sum -0.3 would give
      // 0.
      if (t->translationOnly) {
        mx = static_cast<double>(x) + std::trunc(t->tx);
        my = static_cast<double>(y) + std::trunc(t->ty);
      } else {
        mx = t->m00 * x + t->m01 * y + t->tx;
        my = t->m10 * x + t->m11 * y + t->ty;
      }
      // One mapped coordinate that cannot be converted to int32 fails the whole box rather than
      // giving a partial one.
      if (!VORNTruncateToInt32(mx, x) || !VORNTruncateToInt32(my, y)) return false;
    }
    if (k == 0 || x < bx0) bx0 = x;
    if (k == 0 || y < by0) by0 = y;
    if (k == 0 || x > bx1) bx1 = x;
    if (k == 0 || y > by1) by1 = y;
  }
  xmin = bx0;
  ymin = by0;
  xmax = bx1;
  ymax = by1;
  return true;
}

// The double form writes straight to the outputs and starts them from the first mapped point, so
// their values on entry do not matter. False, with the outputs unchanged, for a null v or n < 2.
bool SVORN2DBaseEntity::GetBoundingBoxForCoords(double& xmin, double& ymin, double& xmax,
                                                double& ymax, int n, double* v, T const* t) {
  if (!v || n < 2) return false;
  for (int k = 0; k < n / 2; ++k) {
    double x = v[2 * k];
    double y = v[2 * k + 1];
    VORNApplyTransformation(t, x, y);
    if (k == 0 || x < xmin) xmin = x;
    if (k == 0 || y < ymin) ymin = y;
    if (k == 0 || x > xmax) xmax = x;
    if (k == 0 || y > ymax) ymax = y;
  }
  return true;
}

bool SVORN2DBaseEntity::GetStoredPointsBox(double& xmin, double& ymin, double& xmax,
                                           double& ymax, T const* t) const {
  if (numXYCoords < 2 || xyStorage == CoordStorageNone) return false;
  const int numPoints = numXYCoords / 2;
  // A single point may be inline, so a missing array is an error only from the second point on.
  if (numPoints > 1 && !xyData) return false;
  // Without a transformation an integer store need not be decoded point by point: the box of the
  // offsets is found first and moved by the first point at the end.
  if (t == nullptr && IsIntegerKind(xyStorage)) {
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (numPoints > 1) {
      switch (xyStorage) {
        case CoordStorageBox:
        case CoordStorageBoxVertical: {
          auto const* corner = static_cast<int32_t const*>(xyData);
          // The far corner may lie on either side of the first point. With the first point (100,
          // 100) and the corner (-20, 30), x runs from 80 to 100 and y from 100 to 130.
          x0 = std::min<int64_t>(0, corner[0]);
          x1 = std::max<int64_t>(0, corner[0]);
          y0 = std::min<int64_t>(0, corner[1]);
          y1 = std::max<int64_t>(0, corner[1]);
          break;
        }
        case CoordStorageInt32: OffsetBox<int32_t>(xyData, numPoints, x0, y0, x1, y1); break;
        case CoordStorageInt16: OffsetBox<int16_t>(xyData, numPoints, x0, y0, x1, y1); break;
        default: OffsetBox<int8_t>(xyData, numPoints, x0, y0, x1, y1); break;
      }
    }
    xmin = static_cast<double>(x0) + firstX;
    ymin = static_cast<double>(y0) + firstY;
    xmax = static_cast<double>(x1) + firstX;
    ymax = static_cast<double>(y1) + firstY;
    return true;
  }
  // The general path, for double and float stores and for queries with a transformation: points
  // are mapped first and bounded afterwards, so the box fits the mapped points tightly.
  double bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
  for (int k = 0; k < numPoints; ++k) {
    double x, y;
    DecodePoint(k, x, y);
    VORNApplyTransformation(t, x, y);
    if (k == 0) {
      bx0 = bx1 = x;
      by0 = by1 = y;
      continue;
    }
    bx0 = std::min(bx0, x);
    by0 = std::min(by0, y);
    bx1 = std::max(bx1, x);
    by1 = std::max(by1, y);
  }
  xmin = bx0;
  ymin = by0;
  xmax = bx1;
  ymax = by1;
  return true;
}

bool SVORN2DBaseEntity::GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax,
                                       unsigned long /*flags*/, T const* t) {
  return GetStoredPointsBox(xmin, ymin, xmax, ymax, t);
}

bool SVORN2DBaseEntity::GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax,
                                                    double& ymax, T const* t) {
  // Takes the box in the entity's own coordinates and maps that box instead of the points, so
  // under a rotation the result can be larger than GetBoundingBox with t. Without t both give the
  // same box. The virtual call makes this work for derived shapes with a box of their own.
  if (!t) return GetBoundingBox(xmin, ymin, xmax, ymax, 0, nullptr);
  double bx0, by0, bx1, by1;
  if (!GetBoundingBox(bx0, by0, bx1, by1, 0, nullptr)) return false;
  VORNMapBoxCorners(bx0, by0, bx1, by1, t, xmin, ymin, xmax, ymax);
  return true;
}

namespace {

// Bit 0x1 asks for the stored points and bit 0x4 for the centre of the box. Flags of 0 also mean
// the stored points, so 0 and 1 act alike, 4 gives the centre alone and 5 gives both.
constexpr unsigned long kVerticesFlag = 0x1;
constexpr unsigned long kBoxCentreFlag = 0x4;

}  // namespace

// Makes the same tests as GetVerticesInsideRect, so its count tells how many points that method
// will try to append for the same arguments. Change the two together.
int SVORN2DBaseEntity::GetNumVerticesInsideRect(T* t, double xmin, double ymin, double xmax,
                                                double ymax, unsigned long flags) {
  if (numXYCoords < 2) return 0;
  int count = 0;
  if (flags == 0 || (flags & kVerticesFlag)) {
    for (int k = 0; k < numXYCoords / 2; ++k) {
      double x, y;
      if (!GetXYCoords(2 * k, x, y)) continue;
      VORNApplyTransformation(t, x, y);
      if (VORNIsPointInRect(x, y, xmin, ymin, xmax, ymax)) ++count;
    }
  }
  if (flags & kBoxCentreFlag) {
    double bx0, by0, bx1, by1;
    // The box is taken after the transformation, so this is the centre of the mapped box, which
    // need not be the mapped centre of the untransformed one.
    if (GetBoundingBox(bx0, by0, bx1, by1, 0, t) &&
        VORNIsPointInRect((bx0 + bx1) / 2, (by0 + by1) / 2, xmin, ymin, xmax, ymax))
      ++count;
  }
  return count;
}

// For vertices supplied by the caller instead of the stored ones. They are tested whatever flags
// says; only bit 0x4 is read, and the centre it adds belongs to the entity's own box, not to the
// box of v.
int SVORN2DBaseEntity::GetNumVerticesInsideRect(T* t, double xmin, double ymin, double xmax,
                                                double ymax, int n, double const* v,
                                                unsigned long flags) {
  if (!v || n < 1) return 0;
  int count = 0;
  for (int k = 0; k < n / 2; ++k) {
    double x = v[2 * k];
    double y = v[2 * k + 1];
    VORNApplyTransformation(t, x, y);
    if (VORNIsPointInRect(x, y, xmin, ymin, xmax, ymax)) ++count;
  }
  if (flags & kBoxCentreFlag) {
    double bx0, by0, bx1, by1;
    if (GetBoundingBox(bx0, by0, bx1, by1, 0, t) &&
        VORNIsPointInRect((bx0 + bx1) / 2, (by0 + by1) / 2, xmin, ymin, xmax, ymax))
      ++count;
  }
  return count;
}

// Appends the points inside the rectangle to buffer and stops at the first one that does not fit;
// those appended before it remain. True means that nothing was refused, even if no point lay
// inside. False is also the answer for an entity without a complete point.
bool SVORN2DBaseEntity::GetVerticesInsideRect(T* t, int& fill, int capacity, double*& buffer,
                                              double xmin, double ymin, double xmax, double ymax,
                                              unsigned long flags) {
  if (numXYCoords < 2) return false;
  bool fitted = true;
  if (flags == 0 || (flags & kVerticesFlag)) {
    for (int k = 0; k < numXYCoords / 2 && fitted; ++k) {
      double x, y;
      if (!GetXYCoords(2 * k, x, y)) continue;
      VORNApplyTransformation(t, x, y);
      if (VORNIsPointInRect(x, y, xmin, ymin, xmax, ymax))
        fitted = VORNAppendPoint(fill, capacity, buffer, x, y);
    }
  }
  // The centre comes last and is skipped once a point has been refused.
  if (fitted && (flags & kBoxCentreFlag)) {
    double bx0, by0, bx1, by1;
    if (GetBoundingBox(bx0, by0, bx1, by1, 0, t)) {
      const double cx = (bx0 + bx1) / 2;
      const double cy = (by0 + by1) / 2;
      if (VORNIsPointInRect(cx, cy, xmin, ymin, xmax, ymax))
        fitted = VORNAppendPoint(fill, capacity, buffer, cx, cy);
    }
  }
  return fitted;
}

// The appending partner of the counting overload that takes v: the supplied points are tested
// under any flags, then the centre of the entity's own box with bit 0x4.
bool SVORN2DBaseEntity::GetVerticesInsideRect(T* t, int& fill, int capacity, double*& buffer,
                                              double xmin, double ymin, double xmax, double ymax,
                                              int n, double const* v, unsigned long flags) {
  if (!v || n < 1) return false;
  bool fitted = true;
  for (int k = 0; k < n / 2 && fitted; ++k) {
    double x = v[2 * k];
    double y = v[2 * k + 1];
    VORNApplyTransformation(t, x, y);
    if (VORNIsPointInRect(x, y, xmin, ymin, xmax, ymax))
      fitted = VORNAppendPoint(fill, capacity, buffer, x, y);
  }
  if (fitted && (flags & kBoxCentreFlag)) {
    double bx0, by0, bx1, by1;
    if (GetBoundingBox(bx0, by0, bx1, by1, 0, t)) {
      const double cx = (bx0 + bx1) / 2;
      const double cy = (by0 + by1) / 2;
      if (VORNIsPointInRect(cx, cy, xmin, ymin, xmax, ymax))
        fitted = VORNAppendPoint(fill, capacity, buffer, cx, cy);
    }
  }
  return fitted;
}

namespace {

// Distance from X to the segment P-Q, with the foot point formula of the chain distance.
double SegmentDistance(double px, double py, double qx, double qy, double x, double y) {
  // A segment of zero length is a point; without this case d2 would be 0 and the division below
  // would fail.
  if (px == qx && py == qy) return std::hypot(x - px, y - py);
  const double dx = qx - px;
  const double dy = qy - py;
  const double d2 = dx * dx + dy * dy;
  // t is the position of the foot of the perpendicular along P-Q, 0 at P and 1 at Q. For P = (0,
  // 0), Q = (10, 0) and X = (4, 3) it is 0.4, the foot is (4, 0) and the distance 3. For X = (12,
  // 5) it is 1.2, so the distance to Q counts.
  const double t = (dx * (x - px) + dy * (y - py)) / d2;
  if (t <= 0.0) return std::hypot(x - px, y - py);
  if (t >= 1.0) return std::hypot(x - qx, y - qy);
  // Equal to P + t * (Q - P), written out over the common denominator d2.
  const double fx = (x * dx * dx + px * dy * dy + (y - py) * dx * dy) / d2;
  const double fy = (py * dx * dx + y * dy * dy + (x - px) * dx * dy) / d2;
  return std::hypot(x - fx, y - fy);
}

}  // namespace

// Distance to the chain through the stored points, measured after the transformation, so x and y
// must be in the mapped coordinates. The chain is closed only if the last point repeats the first,
// and a point inside a closed chain still gets its distance to the outline, not 0. -1 means that
// nothing could be measured.
double SVORN2DBaseEntity::GetDistanceToPoint(T* t, double x, double y) {
  if (numXYCoords < 2) return -1.0;
  double px, py;
  if (numXYCoords == 2) {
    if (!GetXYCoords(0, px, py)) return -1.0;
    VORNApplyTransformation(t, px, py);
    return std::hypot(x - px, y - py);
  }
  const int numPoints = numXYCoords / 2;
  if (numPoints <= 1 || !GetXYCoords(0, px, py)) return -1.0;
  VORNApplyTransformation(t, px, py);
  // -1 stands for no segment measured yet; real distances are not negative, so the two cannot be
  // confused.
  double best = -1.0;
  for (int k = 1; k < numPoints; ++k) {
    double qx, qy;
    if (!GetXYCoords(2 * k, qx, qy)) continue;
    VORNApplyTransformation(t, qx, qy);
    const double d = SegmentDistance(px, py, qx, qy, x, y);
    // A segment with a NaN coordinate measures nothing; it must not poison the minimum.
    if (!std::isnan(d) && (best < 0.0 || d < best)) best = d;
    // P moves on even when the segment was not measured, so a point with a NaN coordinate costs
    // the segments that touch it and no others.
    px = qx;
    py = qy;
  }
  return best;
}
