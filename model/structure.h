#pragma once

#include "aperture.h"
#include "cache_state.h"
#include "entity.h"

// A named cell or block that owns a list of child entities. Its fast box (the untransformed
// union of the children's fast boxes) is cached on first use and never invalidated.
class VORN_EXPORT SVORN2DBaseStructure : public SVORN2DBaseEntity {
 public:
  SVORN2DBaseStructure();
  ~SVORN2DBaseStructure() override;

  unsigned long GetBaseEntity2DFlag() override;
  // With flags bit 0x1 the fast box; otherwise the union of the children's exact boxes (true
  // even when no child gave one). False without children.
  bool GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax, unsigned long flags,
                      T const* t) override;
  // The cached union of the children's fast boxes under the corner rule. False without children.
  bool GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax, double& ymax,
                                   T const* t) override;

  using SVORN2DBaseEntity::CopyDynamicData;
  using SVORN2DBaseEntity::CopyStaticData;
  // referenced and the base static fields.
  virtual void CopyStaticData(SVORN2DBaseStructure const& other);
  // The name, the cached fast box, then the 2D base's dynamic data. Children and generated are
  // not copied.
  virtual void CopyDynamicData(SVORN2DBaseStructure const& other);

  // Small fields first, so that they fill the end of the base part (a board holds a tool for
  // each aperture select).
  bool referenced = false;
  bool generated = false;
  // Cache state of approxBox (see cache_state.h): 2 means approxBox holds the fast box.
  VORNCacheState approxBoxValid{VORN_CACHE_EMPTY};
  int32_t numChildren = 0;
  char* name = nullptr;
  SVORN2DBaseEntity** children = nullptr;
  double approxBox[4] = {0.0, 0.0, 0.0, 0.0};

 protected:
  // For classes derived from the structure (the tool) with their own type code.
  explicit SVORN2DBaseStructure(enumBaseEntityType type);
  // The untransformed fast box, from the cache or freshly computed (and then published).
  bool GetCachedApproximation(double box[4]);
  // Union of the children's exact boxes; false when there are no children or the container is
  // already open on this thread.
  bool GetChildrenBox(double& xmin, double& ymin, double& xmax, double& ymax, unsigned long flags,
                      T const* t);
};

// A structure whose children are drawn with an aperture (a drill tool, a photoplotter aperture).
// Its boxes grow by half the aperture's size on every side.
class VORN_EXPORT SVORN2DBaseTool : public SVORN2DBaseStructure {
 public:
  SVORN2DBaseTool();
  ~SVORN2DBaseTool() override;

  unsigned long GetBaseEntity2DFlag() override;
  bool GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax, unsigned long flags,
                      T const* t) override;
  bool GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax, double& ymax,
                                   T const* t) override;

  using SVORN2DBaseStructure::CopyDynamicData;
  using SVORN2DBaseStructure::CopyStaticData;
  // Exactly the structure's copies; ownsAperture and aperture are not copied.
  virtual void CopyStaticData(SVORN2DBaseTool const& other);
  virtual void CopyDynamicData(SVORN2DBaseTool const& other);

  // Grows the box b (x0, y0, x1, y1) by half the aperture box's width and height on each side:
  // the aperture's fast box when fast is set, its exact box under flags otherwise. Nothing
  // changes without an aperture or its box.
  void GrowByApertureBox(double b[4], bool fast, unsigned long flags);

  bool ownsAperture = false;
  SVORN2DBaseAperture* aperture = nullptr;
};

// The structures read from one file, with the size of its coordinate unit.
class VORN_EXPORT SVORN2DBaseLibrary : public SVORN2DBaseEntity {
 public:
  SVORN2DBaseLibrary();
  ~SVORN2DBaseLibrary() override;

  unsigned long GetBaseEntity2DFlag() override;
  // Union of the boxes of the children whose referenced flag is clear (the top structures).
  bool GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax, unsigned long flags,
                      T const* t) override;
  bool GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax, double& ymax,
                                   T const* t) override;

  using SVORN2DBaseEntity::CopyDynamicData;
  using SVORN2DBaseEntity::CopyStaticData;
  // userUnit, metersPerUnit and the base static fields.
  virtual void CopyStaticData(SVORN2DBaseLibrary const& other);
  // The name, then the 2D base's dynamic data.
  virtual void CopyDynamicData(SVORN2DBaseLibrary const& other);

  char* name = nullptr;
  int32_t numChildren = 0;
  SVORN2DBaseEntity** children = nullptr;
  double userUnit = 1.0;
  double metersPerUnit = 1.0;

 private:
  bool GetTopChildrenBox(double& xmin, double& ymin, double& xmax, double& ymax, bool fast,
                         unsigned long flags, T const* t);
};

// Stands for one loaded file in the document. Not a 2D entity: it has no coordinates.
class VORN_EXPORT SVORNBaseFile : public SVORNBaseEntity {
 public:
  SVORNBaseFile();
  ~SVORNBaseFile() override;

  using SVORNBaseEntity::CopyDynamicData;
  using SVORNBaseEntity::CopyStaticData;
  // The four values and the base static fields.
  virtual void CopyStaticData(SVORNBaseFile const& other);
  // The name and the children-layer list.
  virtual void CopyDynamicData(SVORNBaseFile const& other);

  char* name = nullptr;
  int16_t shortValue1 = 0;
  int16_t shortValue2 = 0;
  double realValue1 = 1.0;
  double realValue2 = 1.0;
};
