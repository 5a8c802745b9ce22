#pragma once

#include "markup_polyline.h"

// The Free Style tool (type 2): every distinct pointer sample of a drag becomes a vertex, and
// the release commits the stroke at once, a polyline of the samples or, for a click without
// movement, a dot; both in the tool's colour and pixel width. Each motion draws the stroke's
// new segment without a repaint of the view; it has no menu, no Undo and no edit.
class CVORNMarkupFreeStyle : public CVORNMarkupPolyline {
 public:
  CVORNMarkupFreeStyle(CVORNMarkup* owner, CVORNMarkupView* view,
                       CVORNBaseApplicationInterface* document, bool withPanel);

  bool StoreDefaults() override;
  bool OnLeftDown(double x, double y, double z) override { return OnMotion(x, y, z); }
  bool OnLeftUp(double x, double y, double z) override;
  bool OnMotion(double x, double y, double z) override;
  bool OnRightDown(double, double, double) override { return false; }
  bool Undo() override { return true; }
  SVORN2DBaseEntity* CreateEntity() override;
  bool LoadFromEntity(SVORN2DBaseEntity*) override { return false; }
  bool ApplyToEntity(SVORN2DBaseEntity*) override { return false; }

 private:
  // Draws what the latest sample added to the stroke: its segment and marker.
  void DrawNewSample();
};
