#pragma once

#include "cache_state.h"
#include "entity.h"

// Common base of the two reference classes; never created by itself. The XY store holds the
// placement: one point (the origin) for an entity reference, three points p0, p1, p2 for an
// array reference. The referenced entity is not owned.
class VORN_EXPORT SVORN2DBaseReference : public SVORN2DBaseEntity {
 public:
  ~SVORN2DBaseReference() override;

  unsigned long GetBaseEntity2DFlag() override;
  // The referenced entity's box under the placement (then the outer t); false when unresolved.
  bool GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax, unsigned long flags,
                      T const* t) override;
  bool GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax, double& ymax,
                                   T const* t) override;

  using SVORN2DBaseEntity::CopyDynamicData;
  using SVORN2DBaseEntity::CopyStaticData;
  // reflectionFlags, scale, angle and the base static fields.
  virtual void CopyStaticData(SVORN2DBaseReference const& other);
  // referenceName and the 2D base's dynamic data. referencedEntity is never copied.
  virtual void CopyDynamicData(SVORN2DBaseReference const& other);
  // The placement of the referenced entity: mirror (bit 0x1 y -> -y, bit 0x2 x -> -x), then
  // rotate by angle, then scale, then translate to the origin; widthScale is the given factor.
  virtual SVORN2DBaseTransformation Create2DBaseTransformation(double widthScale);

  char* referenceName = nullptr;
  SVORN2DBaseEntity* referencedEntity = nullptr;
  uint16_t reflectionFlags = 0;
  double scale = 1.0;
  double angle = 0.0;

 protected:
  explicit SVORN2DBaseReference(enumBaseEntityType type);
};

// A single placement of a structure (a GDSII SREF).
class VORN_EXPORT SVORN2DBaseEntityReference : public SVORN2DBaseReference {
 public:
  SVORN2DBaseEntityReference();
  ~SVORN2DBaseEntityReference() override;

  unsigned long GetBaseEntity2DFlag() override;
  bool GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax, unsigned long flags,
                      T const* t) override;
  bool GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax, double& ymax,
                                   T const* t) override;

  using SVORN2DBaseReference::CopyDynamicData;
  using SVORN2DBaseReference::CopyStaticData;
  virtual void CopyStaticData(SVORN2DBaseEntityReference const& other);
  virtual void CopyDynamicData(SVORN2DBaseEntityReference const& other);
};

// A regular array of numCols x numRows placements (a GDSII AREF). p1 is p0 plus all column
// steps, p2 is p0 plus all row steps. The outline (four corners of the whole array's box) is
// computed once and never invalidated.
class VORN_EXPORT SVORN2DBaseArrayReference : public SVORN2DBaseReference {
 public:
  SVORN2DBaseArrayReference();
  ~SVORN2DBaseArrayReference() override;

  unsigned long GetBaseEntity2DFlag() override;
  // The outline mapped through t, or the box of the three points when there is no outline.
  // False unless the reference holds exactly six XY values and is resolved. Flags are ignored.
  bool GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax, unsigned long flags,
                      T const* t) override;
  bool GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax, double& ymax,
                                   T const* t) override;

  using SVORN2DBaseReference::CopyDynamicData;
  using SVORN2DBaseReference::CopyStaticData;
  // Also numCols and numRows.
  virtual void CopyStaticData(SVORN2DBaseArrayReference const& other);
  // Also the outline and its state.
  virtual void CopyDynamicData(SVORN2DBaseArrayReference const& other);
  virtual void SetNumCols(int n);
  virtual void SetNumRows(int n);
  // Placement of element (col, row): the structure point p lands at placement(p + offset). A
  // count <= 0 gives a step of 0 in that direction.
  virtual SVORN2DBaseTransformation Create2DBaseTransformationForElement(int col, int row,
                                                                         double widthScale);
  // Computes the outline once; true when it is known (from the cache or freshly computed).
  virtual bool SetArrayOutline();
  // Box of p0, p1, p2 and p1 + p2 - p0 mapped through t.
  virtual bool GetBoundingBoxBasedOnXYCoords(double& xmin, double& ymin, double& xmax,
                                             double& ymax, T const* t);

  int32_t numCols = 0;
  int32_t numRows = 0;
  // Cache state of outline (see cache_state.h): 2 means outline holds the corners.
  VORNCacheState outlineValid{VORN_CACHE_EMPTY};
  double outline[8] = {0, 0, 0, 0, 0, 0, 0, 0};

  // The steps of the outline, for walks that find the referenced structure's exact box with a
  // stack of their own (children_box.cpp) instead of through ComputeOutline.
  // Whether an outline can exist: six XY values, a resolved reference, counts above 0.
  bool CanHaveOutline() const;
  // The outline's corners from the exact box (x0, y0, x1, y1) of the referenced structure.
  void OutlineOfElementBox(double const box[4], double corners[8]);
  // Keeps corners as the outline unless one is kept already.
  void KeepOutline(double const corners[8]);
  // The box GetBoundingBox answers from corners (null: no outline, the three points' box).
  bool BoxOfOutline(double const* corners, double& xmin, double& ymin, double& xmax,
                    double& ymax, T const* t);

 private:
  bool HasPlacementPoints() const;
  // The element offset steps in the structure's own coordinates (see the .cpp).
  void GetElementSteps(SVORN2DBaseTransformation const& placement, double& cx, double& cy,
                       double& rx, double& ry, bool& singular) const;
  bool ComputeOutline(double corners[8]);
  bool GetOutline(double corners[8]);
};
