#pragma once

#include "markup_polyline.h"

// The Rectangle tool (type 6): an axis-parallel rectangle spanned between two opposite
// corners, by a drag or by two clicks, committed at the release as a closed five-point
// polygon in the tool's colour.
class CVORNMarkupRectangle : public CVORNMarkupBaseEntity {
 public:
  CVORNMarkupRectangle(CVORNMarkup* owner, CVORNMarkupView* view,
                       CVORNBaseApplicationInterface* document, bool withPanel);

  bool IsEmpty() override { return !hasFirstCorner && !complete; }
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

  SVORNMarkupPoint GetFirstCorner() const { return firstCorner; }
  SVORNMarkupPoint GetSecondCorner() const { return secondCorner; }
  bool HasFirstCorner() const { return hasFirstCorner; }
  bool IsComplete() const { return complete; }

 private:
  SVORNMarkupPoint firstCorner;
  SVORNMarkupPoint secondCorner;
  bool hasFirstCorner = false;
  bool complete = false;
};
