#pragma once

#include <cstdint>
#include <new>

#include "transformation.h"

class CVORNEntityPool;
#include "vorn_export.h"
#include "vorn_types.h"

// Bits of SVORNBaseEntity::pooledParts: the entity itself, its XY store, its Z store, its
// children-layer list.
constexpr uint8_t VORN_POOLED_OBJECT = 0x1;
constexpr uint8_t VORN_POOLED_XY = 0x2;
constexpr uint8_t VORN_POOLED_Z = 0x4;
constexpr uint8_t VORN_POOLED_LAYERS = 0x8;

// Root of every entity a document holds. Data splits into static data (plain values, copied by
// CopyStaticData) and dynamic data (owned heap data, copied by CopyDynamicData). The type code
// is neither and is never copied. The order of the virtual operations is part of the interface:
// entities cross libraries only through their virtual tables.
class VORN_EXPORT SVORNBaseEntity {
 public:
  explicit SVORNBaseEntity(enumBaseEntityType type);
  virtual ~SVORNBaseEntity();
  SVORNBaseEntity(SVORNBaseEntity const&) = delete;
  SVORNBaseEntity& operator=(SVORNBaseEntity const&) = delete;

  // Copies qlnLayerId, fileId, layer and the colour.
  virtual void CopyStaticData(SVORNBaseEntity const& other);
  // Copies the children-layer list.
  virtual void CopyDynamicData(SVORNBaseEntity const& other);
  virtual enumBaseEntityType GetBaseEntityType() const;
  // The class bit (VORN_FLAG_...); 0 for the roots and the file entity.
  virtual unsigned long GetBaseEntity2DFlag();
  virtual void SetQLNLayerId(short id);
  virtual void SetFileId(short id);
  virtual void SetLayer(short layer);
  // Replaces the children-layer list with a copy of n ids. A null list or n <= 0 clears it.
  // False when nothing was stored (cleared, or the allocation failed). An entity in memory of a
  // pool keeps its list there too.
  virtual bool SetChildrenLayers(short n, int* ids);
  virtual void SetRGBColor(unsigned char* rgb);
  virtual void SetRGBColor(unsigned char r, unsigned char g, unsigned char b);
  // Replaces the owned string target with a copy of source; null source frees it. False when
  // source is target's own pointer (nothing changes), when source is null, or when the copy
  // could not be allocated (target is then null).
  virtual bool CopyString(char*& target, char const* source);

  // An entity in memory of a document's pool (CVORNEntityPool) goes back to its pool; any other
  // was made by new and goes back to the heap.
  static void operator delete(SVORNBaseEntity* e, std::destroying_delete_t) noexcept;

  // The fields are ordered so that no padding lies between them and the small fields of the
  // derived classes fill the end of this part: a large document holds millions of entities.
  int32_t* childrenLayers = nullptr;
  int32_t entityType;
  int32_t qlnLayerId = -1;
  int16_t fileId = -1;
  int16_t layer = -1;
  unsigned char red = 0;
  unsigned char green = 0;
  unsigned char blue = 0;
  bool childrenLayersSet = false;
  int16_t numChildrenLayers = 0;
  // Which memory of this entity comes from the pool of the document that made it
  // (VORN_POOLED_...): neither static nor dynamic data, never copied, set by the document's
  // factory and the coordinate stores only.
  uint8_t pooledParts = 0;
};

// Base part of every 2D entity: the compact coordinate store and the generic geometry that
// serves classes without rules of their own. All coordinates are dynamic data.
//
// Integer XY values keep the first point inline and the rest as offsets from it, in 8, 16 or
// 32 bits by the span of the whole set; double and float values are kept as they are. A set
// whose offsets do not fit 32 bits (a file using the whole int32 range) is kept as doubles.
// A polygon's axis-parallel rectangle of five points closing on its first keeps only the
// offsets of its far corner (CoordStorageBox, CoordStorageBoxVertical).
//
// Every query takes an optional transformation (null is the identity) and answers in the
// transformed space.
class VORN_EXPORT SVORN2DBaseEntity : public SVORNBaseEntity {
 public:
  using T = SVORN2DBaseTransformation;

  explicit SVORN2DBaseEntity(enumBaseEntityType type);
  ~SVORN2DBaseEntity() override;

  unsigned long GetBaseEntity2DFlag() override;

  using SVORNBaseEntity::CopyDynamicData;
  using SVORNBaseEntity::CopyStaticData;
  // Same fields as the base (layer id, file id, layer, colour).
  virtual void CopyStaticData(SVORN2DBaseEntity const& other);
  // The XY store, the Z store (each re-stored in the family of the source's kind), then the
  // children-layer list. A source without XY values leaves this XY store untouched.
  virtual void CopyDynamicData(SVORN2DBaseEntity const& other);
  virtual void DeleteXYCoords();
  virtual void DeleteZCoords();
  // Replace the XY store with n values; false (store left empty) for n <= 0, a null array or a
  // failed allocation.
  virtual bool SetXYCoords(int n, int* values);
  virtual bool SetXYCoords(int n, double* values);
  virtual bool SetXYCoords(int n, float* values);
  virtual bool SetZCoords(int n, int* values);
  virtual bool SetZCoords(int n, double* values);
  virtual bool SetZCoords(int n, float* values);

  // Box of a list of n values taken as n / 2 points, mapped through T. The integer form
  // truncates toward zero and saturates to the int32 range; it answers false, outputs
  // untouched, when a mapped value is NaN. Both answer false for a null list or n < 2.
  virtual bool GetBoundingBoxForCoords(int& xmin, int& ymin, int& xmax, int& ymax, int n,
                                       int* values, T const* t);
  virtual bool GetBoundingBoxForCoords(double& xmin, double& ymin, double& xmax, double& ymax,
                                       int n, double* values, T const* t);
  // Exact box of the stored points; false with fewer than two values. flags bit 0x1 asks
  // classes that cache an approximation to answer with it.
  virtual bool GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax,
                              unsigned long flags, T const* t);
  // Fast box containing the exact one: the mapped corners of the untransformed exact box.
  virtual bool GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax,
                                           double& ymax, T const* t);
  // Vertices (flags 0 or bit 0x1) and the exact box centre (bit 0x4) inside the inclusive
  // rectangle. The collect forms append x, y pairs at fill (always even) into the caller's
  // buffer of capacity values and answer false once a point does not fit.
  virtual int GetNumVerticesInsideRect(T* t, double xmin, double ymin, double xmax, double ymax,
                                       unsigned long flags);
  virtual int GetNumVerticesInsideRect(T* t, double xmin, double ymin, double xmax, double ymax,
                                       int n, double const* values, unsigned long flags);
  virtual bool GetVerticesInsideRect(T* t, int& fill, int capacity, double*& buffer,
                                     double xmin, double ymin, double xmax, double ymax,
                                     unsigned long flags);
  virtual bool GetVerticesInsideRect(T* t, int& fill, int capacity, double*& buffer,
                                     double xmin, double ymin, double xmax, double ymax, int n,
                                     double const* values, unsigned long flags);
  // Distance from (x, y) to the open chain of stored points; -1 when there is none.
  virtual double GetDistanceToPoint(T* t, double x, double y);

  // Value i of the XY store; 0 when i is out of range or a needed array is missing.
  double GetXYCoord(int i) const;
  // Point whose x is value i (i even); false, outputs untouched, when it does not exist.
  bool GetXYCoords(int i, double& x, double& y) const;
  // Value i of the Z store; 0 when out of range.
  double GetZCoord(int i) const;

  // Rotates (x, y) counter-clockwise by angle; false for the zero vector.
  bool RotateVector(double& x, double& y, double angle);
  // Scales (x, y) to length 1; false for the zero vector.
  bool NormalizeVector(double& x, double& y);

  // Ordered without padding (see the base): the kind of the XY store takes the byte the base
  // leaves at its end, and the kind of the Z store ends this part, so that the derived
  // classes' small fields follow it directly. A polygon (the bulk of a large layout) so takes
  // 80 bytes.
  int8_t xyStorage = CoordStorageNone;
  int32_t numXYCoords = 0;
  int32_t firstX = 0;
  int32_t firstY = 0;
  void* xyData = nullptr;
  void* zData = nullptr;
  int32_t firstZ = 0;
  int32_t numZCoords = 0;
  int8_t zStorage = CoordStorageNone;

 protected:
  // Kind that SetXYCoords(int, int*) picks for three or more values whose points span the box
  // (xmin, ymin)-(xmax, ymax) and whose first point is (fx, fy): CoordStorageInt8 when both
  // spans are at most 126, CoordStorageInt16 when both are at most 32766, CoordStorageInt32
  // otherwise, and CoordStorageDouble when an offset from the first point leaves int32.
  static int32_t IntegerStoreKind(int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax,
                                  int32_t fx, int32_t fy);

  // The pool the stores of this entity come from: the one its own memory comes from, or null
  // (the heap).
  CVORNEntityPool* StorePool() const;

  // Point k of the XY store (values 2k, 2k + 1) decoded without range checks; callers pass
  // k < numXYCoords / 2 on a store with the array it needs.
  void DecodePoint(int k, double& x, double& y) const;
  // Exact box of the stored points mapped through t (the generic rule).
  bool GetStoredPointsBox(double& xmin, double& ymin, double& xmax, double& ymax,
                          T const* t) const;
};

// The class bit of the class a type code names (VORN_FLAG_...); 0 for codes without one.
constexpr unsigned long VORNClassBitOfType(int32_t type) {
  switch (type) {
    case BaseEntityArc: return VORN_FLAG_ARC;
    case BaseEntityCircle: return VORN_FLAG_CIRCLE;
    case BaseEntityEllipse: return VORN_FLAG_ELLIPSE;
    case BaseEntityEllipticArc: return VORN_FLAG_ELLIPTIC_ARC;
    case BaseEntityGrid: return VORN_FLAG_GRID;
    case BaseEntityPoint: return VORN_FLAG_POINT;
    case BaseEntityPolygon: return VORN_FLAG_POLYGON;
    case BaseEntityPolyline: return VORN_FLAG_POLYLINE;
    case BaseEntityObround: return VORN_FLAG_OBROUND;
    case BaseEntityOval: return VORN_FLAG_OVAL;
    case BaseEntityText: return VORN_FLAG_TEXT;
    case BaseEntityFont: return VORN_FLAG_FONT;
    case BaseEntityAperture: return VORN_FLAG_APERTURE;
    case BaseEntityLibrary: return VORN_FLAG_LIBRARY;
    case BaseEntityStructure: return VORN_FLAG_STRUCTURE;
    case BaseEntityTool: return VORN_FLAG_TOOL;
    case BaseEntityArrayReference: return VORN_FLAG_ARRAY_REFERENCE;
    case BaseEntityEntityReference: return VORN_FLAG_ENTITY_REFERENCE;
    default: return 0;
  }
}

// The class bits of the structures (tools among them) and of the references, as
// VORNEntityOfClass takes them for SVORN2DBaseStructure and SVORN2DBaseReference.
constexpr unsigned long VORN_CLASS_BITS_STRUCTURE = VORN_FLAG_STRUCTURE | VORN_FLAG_TOOL;
constexpr unsigned long VORN_CLASS_BITS_REFERENCE =
    VORN_FLAG_REFERENCE | VORN_FLAG_ARRAY_REFERENCE | VORN_FLAG_ENTITY_REFERENCE;

// e as class C, or null when e is not of C. When e's type code and class bit agree, e is of
// the class they name (or of one derived from it that keeps the bit), and that decides with
// two calls on its virtual table what a cast across libraries finds by comparing type names:
// e is a C exactly when the bit is one of bits, which must hold the bit of C and of every
// class derived from C. Any other entity is asked of the cast.
template <class C>
C* VORNEntityOfClass(SVORNBaseEntity* e, unsigned long bits) {
  if (e == nullptr) return nullptr;
  const unsigned long bit = e->GetBaseEntity2DFlag();
  if (bit != 0 && bit == VORNClassBitOfType(e->GetBaseEntityType()))
    return (bit & bits) != 0 ? static_cast<C*>(e) : nullptr;
  return dynamic_cast<C*>(e);
}
