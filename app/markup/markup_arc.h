#pragma once

#include "markup_three_points.h"

// The Arc tool (type 8): a start point ("Pt1"), a point the arc passes through ("Pt2") and an
// end point ("Pt3") make one circular arc, stored counter-clockwise from its start to its end.
// The Select tool makes one without a panel to edit a picked arc's colour and pen width.
class CVORNMarkupArc : public CVORNMarkupThreePoints {
 public:
  CVORNMarkupArc(CVORNMarkup* owner, CVORNMarkupView* view,
                 CVORNBaseApplicationInterface* document, bool withPanel);

  bool StoreDefaults() override;
  bool DrawPreview(bool afterRender) override;
  SVORN2DBaseEntity* CreateEntity() override;
  bool LoadFromEntity(SVORN2DBaseEntity* entity) override;
  bool ApplyToEntity(SVORN2DBaseEntity* entity) override;

  // The centre of the circle through the three points; false while they do not define one.
  bool GetCenter(double& x, double& y) const;
  // Whether start, through and end point turn clockwise; false as GetCenter.
  bool GetOrientation(bool& clockwise) const;

  SVORNMarkupPoint GetStartPoint() const { return points[0]; }
  SVORNMarkupPoint GetThroughPoint() const { return points[1]; }
  SVORNMarkupPoint GetEndPoint() const { return points[2]; }
  bool HasStartPoint() const { return placed[0]; }
  bool IsThroughPointFixed() const { return placed[1]; }
  bool IsComplete() const { return placed[2]; }

 private:
  bool Defined() const;
  // Centre, then the entity's start and end (counter-clockwise); false as GetCenter.
  bool GetGeometry(double (&xy)[6]) const;
};
