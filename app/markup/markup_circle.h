#pragma once

#include "markup_line.h"

// The Circle tool (type 7): the centre, then a point on the rim, by press-drag-release or by
// two clicks, make one circle of the tool's colour and pixel width; width 0 gives a filled disc.
class CVORNMarkupCircle : public CVORNMarkupPenTool {
 public:
  CVORNMarkupCircle(CVORNMarkup* owner, CVORNMarkupView* view,
                    CVORNBaseApplicationInterface* document, bool withPanel);

  bool IsEmpty() override { return !hasCenterPoint && !complete; }
  void Clear() override;
  bool StoreDefaults() override;
  bool OnLeftDown(double x, double y, double z) override;
  bool OnLeftUp(double x, double y, double z) override;
  bool OnMotion(double x, double y, double z) override;
  bool OnRightDown(double x, double y, double z) override;
  bool Undo() override { return true; }
  bool Finalize() override { return true; }
  bool DrawPreview(bool afterRender) override;
  SVORN2DBaseEntity* CreateEntity() override;
  // Copy colour and pen width from and to a picked circle; the geometry stays.
  bool LoadFromEntity(SVORN2DBaseEntity* entity) override;
  bool ApplyToEntity(SVORN2DBaseEntity* entity) override;

  SVORNMarkupPoint GetCenterPoint() const { return centerPoint; }
  SVORNMarkupPoint GetRimPoint() const { return rimPoint; }
  bool HasCenterPoint() const { return hasCenterPoint; }
  bool IsComplete() const { return complete; }

 private:
  SVORNMarkupPoint centerPoint;
  SVORNMarkupPoint rimPoint;
  bool hasCenterPoint = false;
  bool complete = false;
};
