#pragma once

#include "markup_two_points.h"

// The Circle tool (type 7): the centre, then a point on the rim, by press-drag-release or by
// two clicks, make one circle of the tool's colour and pixel width; width 0 gives a filled disc.
class CVORNMarkupCircle : public CVORNMarkupTwoPointTool<CVORNMarkupPenTool> {
 public:
  CVORNMarkupCircle(CVORNMarkup* owner, CVORNMarkupView* view,
                    CVORNBaseApplicationInterface* document, bool withPanel);

  bool StoreDefaults() override;
  bool DrawPreview(bool afterRender) override;
  SVORN2DBaseEntity* CreateEntity() override;
  // Copy colour and pen width from and to a picked circle; the geometry stays.
  bool LoadFromEntity(SVORN2DBaseEntity* entity) override;
  bool ApplyToEntity(SVORN2DBaseEntity* entity) override;

  SVORNMarkupPoint GetCenterPoint() const { return first; }
  SVORNMarkupPoint GetRimPoint() const { return second; }
  bool HasCenterPoint() const { return hasFirst; }
};
