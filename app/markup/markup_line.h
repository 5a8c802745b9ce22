#pragma once

#include "markup_two_points.h"

// The Line tool (type 3): press, drag and release, or two clicks, make one two-point line of
// the tool's colour and pixel width.
class CVORNMarkupLine : public CVORNMarkupTwoPointTool<CVORNMarkupPenTool> {
 public:
  CVORNMarkupLine(CVORNMarkup* owner, CVORNMarkupView* view,
                  CVORNBaseApplicationInterface* document, bool withPanel);

  bool StoreDefaults() override;
  bool DrawPreview(bool afterRender) override;
  SVORN2DBaseEntity* CreateEntity() override;
  bool LoadFromEntity(SVORN2DBaseEntity* entity) override;
  bool ApplyToEntity(SVORN2DBaseEntity* entity) override;

  SVORNMarkupPoint GetStartPoint() const { return first; }
  SVORNMarkupPoint GetEndPoint() const { return second; }
  bool HasStartPoint() const { return hasFirst; }
};
