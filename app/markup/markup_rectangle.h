#pragma once

#include "markup_two_points.h"

// The Rectangle tool (type 6): an axis-parallel rectangle spanned between two opposite
// corners, by a drag or by two clicks, committed at the release as a closed five-point
// polygon in the tool's colour.
class CVORNMarkupRectangle : public CVORNMarkupTwoPointTool<CVORNMarkupBaseEntity> {
 public:
  CVORNMarkupRectangle(CVORNMarkup* owner, CVORNMarkupView* view,
                       CVORNBaseApplicationInterface* document, bool withPanel);

  bool StoreDefaults() override;
  bool DrawPreview(bool afterRender) override;
  SVORN2DBaseEntity* CreateEntity() override;

  SVORNMarkupPoint GetFirstCorner() const { return first; }
  SVORNMarkupPoint GetSecondCorner() const { return second; }
  bool HasFirstCorner() const { return hasFirst; }
};
