// The redraw decision: which change makes a paint render anew, in which order the tests run,
// and when the main window's background is applied to the window.

#include <gtest/gtest.h>

#include <functional>

#include "redraw_decision.h"

namespace {

using R = eVORNRedrawReason;

SVORNViewStateRecord Rendered() {
  SVORNViewStateRecord s;
  s.clientWidth = 400;
  s.clientHeight = 300;
  s.canvasWidth = 800;
  s.canvasHeight = 600;
  s.scrollX = 3;
  s.scrollY = 4;
  s.background = {255, 255, 255, true};
  return s;
}

struct SCase {
  char const* name;
  std::function<void(SVORNRedrawInputs&)> change;
  bool redraw;
  R reason;
};

TEST(RedrawDecision, EachChangeThatAffectsThePictureRendersAnew) {
  const SCase cases[] = {
      {"nothing changed", [](SVORNRedrawInputs&) {}, false, R::None},
      {"render-again request", [](SVORNRedrawInputs& in) { in.renderAgain = true; }, true,
       R::RenderAgain},
      {"client width", [](SVORNRedrawInputs& in) { in.now.clientWidth = 401; }, true,
       R::ClientSize},
      {"client height", [](SVORNRedrawInputs& in) { in.now.clientHeight = 1; }, true,
       R::ClientSize},
      {"full canvas size", [](SVORNRedrawInputs& in) { in.now.canvasHeight = 1200; }, true,
       R::CanvasSize},
      {"horizontal scroll", [](SVORNRedrawInputs& in) { in.now.scrollX = 0; }, true,
       R::ScrollPosition},
      {"vertical scroll", [](SVORNRedrawInputs& in) { in.now.scrollY = 5; }, true,
       R::ScrollPosition},
      {"background", [](SVORNRedrawInputs& in) { in.now.background = {0, 0, 0, true}; }, true,
       R::Background},
      {"display mode", [](SVORNRedrawInputs& in) { in.now.displayMode = 1; }, true,
       R::DisplaySettings},
      {"closed polylines", [](SVORNRedrawInputs& in) { in.now.closedPolylinesFilled = true; },
       true, R::DisplaySettings},
      {"black display", [](SVORNRedrawInputs& in) { in.now.forceToBlack = true; }, true,
       R::DisplaySettings},
      // The first test that holds decides: the request wins over everything else.
      {"request and scroll",
       [](SVORNRedrawInputs& in) {
         in.renderAgain = true;
         in.now.scrollX = 9;
       },
       true, R::RenderAgain},
      {"size before background",
       [](SVORNRedrawInputs& in) {
         in.now.clientWidth = 10;
         in.now.background = {1, 2, 3, true};
       },
       true, R::ClientSize},
      // Without a main window the settings are not compared, the geometry still is.
      {"no main window, display changed",
       [](SVORNRedrawInputs& in) {
         in.hasSettings = false;
         in.now.displayMode = 3;
         in.now.background = {0, 0, 0, true};
       },
       false, R::None},
      {"no main window, scrolled",
       [](SVORNRedrawInputs& in) {
         in.hasSettings = false;
         in.now.scrollY = 0;
       },
       true, R::ScrollPosition},
  };
  for (SCase const& c : cases) {
    SVORNRedrawInputs in;
    in.hasSettings = true;
    in.now = Rendered();
    c.change(in);
    const SVORNRedrawDecision d = VORNDecideRedraw(in, Rendered());
    EXPECT_EQ(d.redraw, c.redraw) << c.name;
    EXPECT_EQ(d.reason, c.reason) << c.name;
    // Only a background change that decided asks for the window's colour to follow.
    EXPECT_EQ(d.applyBackground, c.reason == R::Background) << c.name;
  }
}

TEST(RedrawDecision, ANewViewRendersAtItsFirstPaint) {
  // A new view has its request set and nothing recorded.
  SVORNRedrawInputs in;
  in.renderAgain = true;
  in.now = Rendered();
  EXPECT_TRUE(VORNDecideRedraw(in, SVORNViewStateRecord{}).redraw);
}

}  // namespace
