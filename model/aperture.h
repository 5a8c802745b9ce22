#pragma once

#include "cache_state.h"
#include "entity.h"

// The shape of a photoplotter aperture or a drill tool: shape entities around the origin (the
// point where it is flashed) and an optional hole. It has no coordinates of its own. It owns its
// shapes and holes. Its exact box is cached on first use of the fast box.
class VORN_EXPORT SVORN2DBaseAperture : public SVORN2DBaseEntity {
 public:
  SVORN2DBaseAperture();
  ~SVORN2DBaseAperture() override;

  unsigned long GetBaseEntity2DFlag() override;
  // Union of the shapes' boxes (a box of exactly 0, 0, 0, 0 counts as none); holes stay out.
  // False without shapes.
  bool GetBoundingBox(double& xmin, double& ymin, double& xmax, double& ymax, unsigned long flags,
                      T const* t) override;
  // The cached untransformed box under the corner rule; false when there is no box.
  bool GetBoundingBoxApproximation(double& xmin, double& ymin, double& xmax, double& ymax,
                                   T const* t) override;

  using SVORN2DBaseEntity::CopyDynamicData;
  using SVORN2DBaseEntity::CopyStaticData;
  // subType and the base static fields.
  virtual void CopyStaticData(SVORN2DBaseAperture const& other);
  // The name, the cache, then the 2D base's dynamic data. Shapes and holes are not copied.
  virtual void CopyDynamicData(SVORN2DBaseAperture const& other);
  virtual void SetSubType(enum2DBaseApertureType type);

  int32_t subType = 0;
  char* name = nullptr;
  int32_t numShapes = 0;
  SVORN2DBaseEntity** shapes = nullptr;
  int32_t numHoles = 0;
  SVORN2DBaseEntity** holes = nullptr;
  // Cache state of box (see cache_state.h): 2 means box holds the exact untransformed box.
  VORNCacheState boxValid{VORN_CACHE_EMPTY};
  double box[4] = {0.0, 0.0, 0.0, 0.0};
};

// The typeface of a text entity. Texts read from files carry none; the markup text tool fills
// it from the user's font choice.
class VORN_EXPORT SVORN2DBaseFont : public SVORN2DBaseEntity {
 public:
  SVORN2DBaseFont();
  ~SVORN2DBaseFont() override;

  unsigned long GetBaseEntity2DFlag() override;

  using SVORN2DBaseEntity::CopyDynamicData;
  using SVORN2DBaseEntity::CopyStaticData;
  // family, style, weight, underlined and the base static fields.
  virtual void CopyStaticData(SVORN2DBaseFont const& other);
  // The name, then the 2D base's dynamic data.
  virtual void CopyDynamicData(SVORN2DBaseFont const& other);

  char* name = nullptr;
  int32_t family = 0;      // 0 default, 1 decorative, 2 roman, 3 script, 4 swiss, 5 modern
  int32_t style = 0;       // 0 normal, 1 slanted, 2 italic
  int32_t weight = 0;      // 0 normal, 1 light, 2 bold
  int32_t underlined = 0;  // 0 or 1
};

// The line a tool's aperture draws one of the tool's segments or arcs with (the document gives
// the draws of a tool this width when a file has been read). A sole circle gives its diameter
// (cut toward zero to a whole number for a polyline) and round ends, attribute 2; a sole polygon
// gives a polyline the mean of its box's width and height (the width across a lone vertical
// segment, the height across a lone horizontal one) and square ends extended by half the width,
// attribute 4. stroked stays false for any other aperture and draw. False when a shape's class
// is not that of its type code, and for an arc drawn with a polygon.
struct SVORNApertureStroke {
  bool stroked = false;
  double width = 0.0;
  unsigned short attribute = 0;
};
VORN_EXPORT bool VORNApertureStroke(SVORN2DBaseAperture& aperture, SVORN2DBaseEntity& draw,
                                    SVORNApertureStroke& stroke);

// Deletes every non-null entity of an owned child array and the array itself.
VORN_EXPORT void VORNDeleteEntityArray(SVORN2DBaseEntity**& children, int32_t& count);
