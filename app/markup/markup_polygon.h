#pragma once

#include "markup_polyline.h"

// The Polygon tool (type 5): vertices placed as with the Polyline tool and ended with
// Finalize give one closed polygon of three vertices or more, in the tool's colour; it has no
// width, and its preview draws the outline closed with a fixed 3-pixel pen.
class CVORNMarkupPolygon : public CVORNMarkupPolyline {
 public:
  CVORNMarkupPolygon(CVORNMarkup* owner, CVORNMarkupView* view,
                     CVORNBaseApplicationInterface* document, bool withPanel);

  bool StoreDefaults() override;
  bool OnRightDown(double x, double y, double z) override;
  bool DrawPreview(bool afterRender) override;
  SVORN2DBaseEntity* CreateEntity() override;
  bool LoadFromEntity(SVORN2DBaseEntity*) override { return false; }
  bool ApplyToEntity(SVORN2DBaseEntity*) override { return false; }
  void UpdateFinalizeButton() override;

 private:
  // At least three vertices are placed.
  bool CanFinalize() const;
};
