#pragma once

#include "markup_tool.h"

// A world point of a tool; equal only when x, y and z are all exactly equal.
struct SVORNMarkupPoint {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  bool operator==(SVORNMarkupPoint const&) const = default;
};

// The Line tool (type 3): press, drag and release, or two clicks, make one two-point line of
// the tool's colour and pixel width.
class CVORNMarkupLine : public CVORNMarkupPenTool {
 public:
  CVORNMarkupLine(CVORNMarkup* owner, CVORNMarkupView* view,
                  CVORNBaseApplicationInterface* document, bool withPanel);

  bool IsEmpty() override { return !hasStartPoint && !complete; }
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
  bool LoadFromEntity(SVORN2DBaseEntity* entity) override;
  bool ApplyToEntity(SVORN2DBaseEntity* entity) override;

  SVORNMarkupPoint GetStartPoint() const { return startPoint; }
  SVORNMarkupPoint GetEndPoint() const { return endPoint; }
  bool HasStartPoint() const { return hasStartPoint; }
  bool IsComplete() const { return complete; }

 private:
  void Init(bool withPanel);

  SVORNMarkupPoint startPoint;
  SVORNMarkupPoint endPoint;
  bool hasStartPoint = false;
  bool complete = false;
};
