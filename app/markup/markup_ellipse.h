#pragma once

#include "markup_three_points.h"

// The Ellipse tool (type 9): the centre ("Pt1"), the end of the first half-axis ("Pt2") and a
// point whose distance from that axis gives the second half-axis ("Pt3") make one filled
// ellipse of the tool's colour. Picked ellipses are not edited.
class CVORNMarkupEllipse : public CVORNMarkupThreePoints {
 public:
  CVORNMarkupEllipse(CVORNMarkup* owner, CVORNMarkupView* view,
                     CVORNBaseApplicationInterface* document, bool withPanel);

  bool StoreDefaults() override;
  bool DrawPreview(bool afterRender) override;
  SVORN2DBaseEntity* CreateEntity() override;

  // The second half-axis over the first; false while the points give none, and for a ratio of
  // 0 (a point on the axis line), which would make an ellipse nobody sees.
  bool GetAxisRatio(double& ratio) const;

  SVORNMarkupPoint GetCenterPoint() const { return points[0]; }
  SVORNMarkupPoint GetAxisEndPoint() const { return points[1]; }
  SVORNMarkupPoint GetSecondAxisPoint() const { return points[2]; }
  bool HasCenterPoint() const { return placed[0]; }
  bool IsAxisEndFixed() const { return placed[1]; }
  bool IsComplete() const { return placed[2]; }
};
