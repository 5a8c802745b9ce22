// The Circle, Arc and Ellipse tools under the controller: the entity each scripted pointer
// sequence commits, field for field, the preview between the events, Undo and the popups.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "arc.h"
#include "document.h"
#include "ellipse.h"
#include "entity_classes.h"
#include "markup_arc.h"
#include "markup_circle.h"
#include "markup_ellipse.h"
#include "markup_fakes.h"

namespace markup_test {
namespace {

using Log = std::vector<std::string>;
using Script = std::function<void(CVORNMarkup&)>;

// Presses, drags to and releases at each point in turn.
Script Strokes(std::vector<std::pair<SVORNMarkupPoint, SVORNMarkupPoint>> strokes) {
  // The strokes are captured by copy because a script stored in a case table runs long after the
  // argument is gone. A stroke whose two points are equal acts as a click, which is how the tests
  // place a third point.
  return [strokes](CVORNMarkup& m) {
    for (auto const& [down, up] : strokes) {
      m.OnLeftDown(down.x, down.y, down.z);
      m.OnMotion(up.x, up.y, up.z);
      m.OnLeftUp(up.x, up.y, up.z);
    }
  };
}

// Runs the real controller and document against a recording view, a fake host and a fake panel.
// Input goes through the controller rather than the tool, so a release that completes a shape also
// commits it to the document.
class ShapeToolTest : public ::testing::Test {
 protected:
  ShapeToolTest() {
    // These have to be written before the controller is constructed, since a controller keeps its
    // own copy of the defaults. Each shape gets a different colour, so a tool that reads another
    // shape's settings shows up in the expected values.
    SVORNMarkupSettings& s = *host.defaults;
    s.circleColour[0] = 0, s.circleColour[1] = 128, s.circleColour[2] = 0;
    s.circlePenWidth = 3, s.circleWidthIndex = 3;
    s.arcColour[0] = 0, s.arcColour[1] = 0, s.arcColour[2] = 255;
    s.arcPenWidth = 2, s.arcWidthIndex = 2;
    s.ellipseColour[0] = 10, s.ellipseColour[1] = 20, s.ellipseColour[2] = 30;
    s.ellipsePenWidth = 1;
    markup = std::make_unique<CVORNMarkup>(&view, &doc, &host, [this](CVORNMarkup*, CVORNMarkupBaseEntity* t, int flags) {
      // One record serves every panel in turn and is cleared for each new one, so it describes the
      // panel made last.
      panelRecord = {};
      panelRecord.flags = flags;
      return new CFakePanel(t, panelRecord);
    });
  }
  // T must match the type last given to SetTool. The expectation records a mismatch but does not
  // stop the test.
  template <class T>
  T& Tool() {
    auto* t = dynamic_cast<T*>(markup->GetTool());
    EXPECT_NE(t, nullptr);
    return *t;
  }
  // Reads the document itself, not the controller's list, so that a test can compare the two.
  std::vector<SVORNBaseEntity*> Markup() {
    std::vector<SVORNBaseEntity*> list(doc.GetNumEntities(VORNEntityCategoryMarkup));
    if (!list.empty()) doc.GetEntities(int(list.size()), list.data(), VORNEntityCategoryMarkup);
    return list;
  }
  // The detour over type 0 is needed because setting the type already active keeps the same tool
  // with its half-built shape. The new tool starts again from the defaults, including the pen
  // width.
  void Restart(int type) {
    markup->DeleteAllEntities();
    markup->SetTool(0, false);
    markup->SetTool(type, false);
  }
  CVORN2DApplicationInterface doc;
  CRecordingView view;
  CFakeHost host;
  CFakePanel::SRecord panelRecord;
  // Declared last so that it is destroyed first: its end removes the markup from the document and
  // closes the panel, and both need the members above to be still alive.
  std::unique_ptr<CVORNMarkup> markup;
};

TEST_F(ShapeToolTest, TheFactoryMakesEachToolWithItsPanel) {
  struct Case {
    int type;
    int flags;
  } cases[] = {{7, 14}, {8, 14}, {9, 8}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.type);
    markup->SetTool(c.type, true);
    ASSERT_NE(markup->GetTool(), nullptr);
    EXPECT_EQ(panelRecord.flags, c.flags);
    EXPECT_TRUE(panelRecord.shown);
  }
  // Type 9 is the last row of the table, so its tool is the one still active here.
  EXPECT_NE(dynamic_cast<CVORNMarkupEllipse*>(markup->GetTool()), nullptr);
}

// The radius is the distance from the centre to the point of release: from 1,1 to 4,5 it is the
// root of 9 + 16, which is 5. A release on the centre would give radius 0 and leaves the rim open.
TEST_F(ShapeToolTest, CircleScriptsCommitOneCircleOrNothing) {
  struct Case {
    char const* id;
    Script script;
    double pen;
    bool committed;
    double cx, cy, radius;
    bool filled;
  } cases[] = {
      {"press centre, drag, release on the rim", Strokes({{{0, 0}, {3, 4}}}), 2.0, true, 0, 0, 5,
       false},
      {"pen 0 gives a filled disc", Strokes({{{1, 1}, {4, 5}}}), 0.0, true, 1, 1, 5, true},
      {"click the centre, click the rim",
       [](CVORNMarkup& m) {
         // A click without a drag fixes the centre alone. The second press at 9,9 has no say in
         // the result: the release at 2,7 lies 5 above the centre and sets the radius.
         m.OnLeftDown(2, 2, 0);
         m.OnLeftUp(2, 2, 0);
         m.OnLeftDown(9, 9, 0);
         m.OnLeftUp(2, 7, 0);
       },
       2.0, true, 2, 2, 5, false},
      {"released back on the centre", Strokes({{{2, 2}, {2, 2}}}), 2.0, false, 0, 0, 0, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Restart(7);
    // Set after Restart, because the fresh tool would otherwise draw with the default width 3.
    Tool<CVORNMarkupCircle>().SetPenWidth(c.pen);
    c.script(*markup);
    auto list = Markup();
    ASSERT_EQ(list.size(), c.committed ? 1u : 0u);
    EXPECT_EQ(markup->GetEntityList(), list);
    if (!c.committed) {
      EXPECT_TRUE(Tool<CVORNMarkupCircle>().HasCenterPoint());
      EXPECT_FALSE(Tool<CVORNMarkupCircle>().IsComplete());
      // The next click fixes the rim.
      markup->OnLeftDown(5, 6, 0);
      // The centre at 2,2 survived the rejected release, so this one gives a circle of radius 5
      // and commits it.
      markup->OnLeftUp(5, 6, 0);
      EXPECT_EQ(Markup().size(), 1u);
      continue;
    }
    auto* e = dynamic_cast<SVORN2DBaseCircle*>(list[0]);
    ASSERT_NE(e, nullptr);
    // Only the centre is stored as coordinates; the rim point survives merely as the radius.
    ASSERT_EQ(e->numXYCoords, 2);
    EXPECT_EQ(e->GetXYCoord(0), c.cx);
    EXPECT_EQ(e->GetXYCoord(1), c.cy);
    EXPECT_EQ(e->numZCoords, 0);
    EXPECT_DOUBLE_EQ(e->radius, c.radius);
    EXPECT_EQ(e->penWidth, c.pen);
    EXPECT_EQ(e->filled, c.filled);
    EXPECT_EQ(e->subType, 1);
    EXPECT_EQ(e->attribute, 0x200);
    EXPECT_EQ((SVORNMarkupColour{e->red, e->green, e->blue}), (SVORNMarkupColour{0, 128, 0}));
    EXPECT_TRUE(Tool<CVORNMarkupCircle>().IsEmpty());
  }
}

TEST_F(ShapeToolTest, CirclePreviewMarksTheCentreAndDrawsTheRim) {
  markup->SetTool(7, false);
  markup->OnLeftDown(0, 0, 0);
  // Take empties the log, so the comparison after Draw sees nothing of what the pointer events
  // wrote.
  view.Take();
  markup->Draw(false);
  EXPECT_EQ(view.Take(), Log{}) << "both points at the origin";
  markup->OnMotion(3, 4, 0);
  view.Take();
  markup->Draw(false);
  // The rim point follows the pointer before it is released: 3,4 seen from the origin gives radius
  // 5.
  EXPECT_EQ(view.Take(), (Log{"marker 0,0 5 #008000", "circle 0,0 r 5 #008000 pen 3"}));
  markup->Reset();
  markup->OnLeftDown(1, 1, 0);
  view.Take();
  markup->Draw(false);
  // Until the pointer moves, the rim point coincides with the centre, so the marker stands alone
  // without a circle of radius 0.
  EXPECT_EQ(view.Take(), (Log{"marker 1,1 5 #008000"}));
}

TEST_F(ShapeToolTest, CirclePopupUndoAndEditOperations) {
  markup->SetTool(7, false);
  auto& circle = Tool<CVORNMarkupCircle>();
  // The idle state has to come first, as nothing in the loop resets the tool once it is started.
  for (bool started : {false, true}) {
    if (started) markup->OnLeftDown(1, 1, 0);
    view.menus.clear();
    EXPECT_TRUE(markup->OnRightDown(5, 5, 0));
    ASSERT_EQ(view.menus.size(), 1u);
    EXPECT_EQ(view.menus[0][0].id, 1785);
    EXPECT_EQ(view.menus[0][0].enabled, started);
    EXPECT_EQ(view.menus[0][2].id, 1100);
  }
  // With just the centre placed, Undo still reports true and the centre keeps its position. The
  // arc tool differs: its Undo at the first point empties the tool.
  EXPECT_TRUE(circle.Undo());
  EXPECT_EQ(circle.GetCenterPoint(), (SVORNMarkupPoint{1, 1, 0}));

  SVORN2DBaseEntity* made = doc.Create2DEntity(BaseEntityCircle);
  auto* picked = dynamic_cast<SVORN2DBaseCircle*>(made);
  picked->SetRGBColor(9, 8, 7);
  picked->SetPenWidth(6);
  picked->SetRadius(4);
  EXPECT_TRUE(circle.LoadFromEntity(picked));
  EXPECT_EQ(circle.GetColourValue(), (SVORNMarkupColour{9, 8, 7}));
  EXPECT_EQ(circle.GetPenWidth(), 6.0);
  // Loading a picked entity leads to a panel with other flags than the 14 of a drawing tool: 1038
  // is 14 + 1024.
  EXPECT_EQ(panelRecord.flags, 1038);
  circle.SetColour(1, 2, 3);
  circle.SetPenWidth(2);
  EXPECT_TRUE(circle.ApplyToEntity(picked));
  EXPECT_EQ((SVORNMarkupColour{picked->red, picked->green, picked->blue}),
            (SVORNMarkupColour{1, 2, 3}));
  EXPECT_EQ(picked->penWidth, 2.0);
  EXPECT_EQ(picked->radius, 4.0);
  // Applying changes colour and pen width but not the geometry. It does not follow the commit's
  // fill rule either: a circle newly drawn with pen 2 is not filled, while this one is.
  EXPECT_TRUE(picked->filled);
  EXPECT_FALSE(circle.LoadFromEntity(nullptr));
  // The test created this entity without adding it to the markup, so it must delete it itself.
  SVORNBaseEntity* b = made;
  doc.DeleteBaseEntity(b);
}

// The six coordinates are centre, start and end, with the sweep running counter-clockwise. From
// 0,0 over 1,1 to 2,0 the pointer went clockwise round 1,0, so the ends are swapped to 2,0 and
// 0,0. Over 1,-1 the order already fits and stays.
TEST_F(ShapeToolTest, ArcScriptsGiveCentreAndCounterClockwiseEnds) {
  struct Case {
    char const* id;
    SVORNMarkupPoint a, b, c;
    bool committed;
    std::vector<double> xy;
  } cases[] = {
      {"clockwise points swap the ends", {0, 0}, {1, 1}, {2, 0}, true, {1, 0, 2, 0, 0, 0}},
      {"counter-clockwise points keep them", {0, 0}, {1, -1}, {2, 0}, true, {1, 0, 0, 0, 2, 0}},
      {"collinear points give nothing", {0, 0}, {1, 1}, {2, 2}, false, {}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Restart(8);
    Strokes({{c.a, c.b}, {c.c, c.c}})(*markup);
    auto list = Markup();
    ASSERT_EQ(list.size(), c.committed ? 1u : 0u);
    if (!c.committed) {
      auto& arc = Tool<CVORNMarkupArc>();
      // Complete means that all three points are fixed, not that an entity exists. No circle
      // passes through collinear points, so nothing is committed and the points stay until the
      // next press.
      EXPECT_TRUE(arc.HasStartPoint() && arc.IsThroughPointFixed() && arc.IsComplete());
      EXPECT_EQ(arc.GetEndPoint(), c.c);
      markup->OnLeftDown(7, 7, 0);  // the next press clears and starts again
      EXPECT_EQ(arc.GetStartPoint(), (SVORNMarkupPoint{7, 7, 0}));
      EXPECT_FALSE(arc.IsThroughPointFixed());
      continue;
    }
    auto* e = dynamic_cast<SVORN2DBaseArc*>(list[0]);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->numXYCoords, 6);
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(e->GetXYCoord(i), c.xy[i]) << i;
    EXPECT_EQ(e->attribute, 0x201);
    EXPECT_EQ(e->subType, 1);
    EXPECT_EQ(e->penWidth, 2.0);
    EXPECT_EQ(e->radius, 0.0) << "the tool sets no radius";
    EXPECT_EQ((SVORNMarkupColour{e->red, e->green, e->blue}), (SVORNMarkupColour{0, 0, 255}));
    EXPECT_TRUE(Tool<CVORNMarkupArc>().IsEmpty());
  }
}

// An end equal to the start leaves the arc undefined, so that release is refused while the start
// and through points are kept.
TEST_F(ShapeToolTest, ArcEndReleasedOnTheStartIsNotFixed) {
  markup->SetTool(8, false);
  Strokes({{{0, 0}, {1, 1}}, {{0, 0}, {0, 0}}})(*markup);
  EXPECT_EQ(Markup().size(), 0u);
  EXPECT_FALSE(Tool<CVORNMarkupArc>().IsComplete());
  // Only the end is still missing, so a single click commits the arc from 0,0 over 1,1 to 2,0.
  Strokes({{{2, 0}, {2, 0}}})(*markup);
  EXPECT_EQ(Markup().size(), 1u);
}

TEST_F(ShapeToolTest, ArcUndoStepsBack) {
  markup->SetTool(8, false);
  auto& arc = Tool<CVORNMarkupArc>();
  Strokes({{{1, 1}, {3, 2}}})(*markup);
  ASSERT_TRUE(arc.IsThroughPointFixed());
  view.Take();
  EXPECT_TRUE(arc.Undo());
  EXPECT_EQ(view.Take(), Log{"redraw"});
  EXPECT_TRUE(arc.HasStartPoint());
  EXPECT_FALSE(arc.IsThroughPointFixed());
  // The freed through point falls back to the start instead of keeping its old position, so no
  // stale point is left to preview.
  EXPECT_EQ(arc.GetThroughPoint(), arc.GetStartPoint());
  EXPECT_TRUE(arc.Undo());
  EXPECT_TRUE(arc.IsEmpty());
}

// A stale end point (released on the start, so never fixed) must not show once the through
// point is undone and fixed again; an end still at the origin reads as not picked.
TEST_F(ShapeToolTest, ArcAndEllipsePreviewsShowNoStaleThirdPoint) {
  for (int type : {8, 9}) {
    SCOPED_TRACE(type);
    Restart(type);
    markup->OnLeftDown(1, 1, 0);
    markup->OnLeftUp(4, 1, 0);   // second point fixed at B
    markup->OnLeftDown(6, 6, 0);
    markup->OnLeftUp(1, 1, 0);   // third point released on the first: not fixed
    markup->Undo();
    markup->OnLeftDown(1, 1, 0);
    markup->OnMotion(1, 5, 0);
    markup->OnLeftUp(1, 5, 0);   // second point fixed again at F
    view.Take();
    markup->Draw(false);
    Log log = view.Take();
    for (auto const& l : log) EXPECT_EQ(l.find("Pt3"), std::string::npos) << l;
    // Label and marker for each of two points plus one line make five entries; a third point would
    // add its own label and marker.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].rfind("text Pt1 1,1", 0), 0u);
    EXPECT_EQ(log[3].rfind("text Pt2 1,5", 0), 0u);
    // The arc joins its first two points, while the ellipse draws the full axis through its
    // centre: 1,5 mirrored at 1,1 is 1,-3.
    EXPECT_EQ(log[2].rfind(type == 8 ? "line 1,1 1,5" : "line 1,-3 1,5", 0), 0u) << log[2];
  }
  // An arc end placed at the origin is previewed as not picked.
  Restart(8);
  Strokes({{{2, 2}, {3, 3}}})(*markup);
  markup->OnLeftDown(0, 0, 0);
  view.Take();
  markup->Draw(false);
  Log log = view.Take();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[2], "line 2,2 3,3 #0000ff pen 2");
}

TEST_F(ShapeToolTest, ArcPreviewWhileTheEndIsDraggedLabelsThePointsAndDrawsTheArc) {
  markup->SetTool(8, false);
  Strokes({{{0, 0}, {1, 1}}})(*markup);
  markup->OnLeftDown(2, 0, 0);
  view.Take();
  markup->Draw(false);
  // The third point replaces the joining line with the arc itself, listed as centre, start, end.
  // The ends are already in counter-clockwise order, so the preview matches what a release here
  // would commit.
  EXPECT_EQ(view.Take(), (Log{"text Pt1 0,0 #0000ff", "marker 0,0 4 #0000ff",
                              "text Pt2 1,1 #0000ff", "marker 1,1 4 #0000ff",
                              "text Pt3 2,0 #0000ff", "marker 2,0 4 #0000ff",
                              "arc 1,0 2,0 0,0 #0000ff pen 2"}));
  // Collinear: labels and markers, no arc, false.
  markup->OnMotion(2, 2, 0);
  view.Take();
  EXPECT_FALSE(markup->Draw(false));
  Log log = view.Take();
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[4], "text Pt3 2,2 #0000ff");
}

TEST_F(ShapeToolTest, ArcAndEllipsePopupsOfferUndoAndClearWhileOpen) {
  for (int type : {8, 9}) {
    SCOPED_TRACE(type);
    Restart(type);
    // The idle menu is checked before the press, since a right click does not clear the started
    // shape.
    for (bool started : {false, true}) {
      if (started) markup->OnLeftDown(1, 1, 0);
      view.menus.clear();
      EXPECT_TRUE(markup->OnRightDown(5, 5, 0));
      ASSERT_EQ(view.menus.size(), 1u);
      auto const& m = view.menus[0];
      ASSERT_EQ(m.size(), 13u);
      EXPECT_EQ(m[0].id, 1784);
      EXPECT_STREQ(m[0].label, "Undo");
      EXPECT_EQ(m[1].id, 1785);
      EXPECT_EQ(m[0].enabled, started);
      EXPECT_EQ(m[1].enabled, started);
      EXPECT_EQ(m[3].id, 1100);
    }
  }
}

// Checks the arc construction on random points, with a fixed seed so that a failure can be
// repeated. The tool has no owner or view and is driven directly, so nothing is committed and
// CreateEntity is called by hand.
TEST_F(ShapeToolTest, ArcPropertyCentreEquidistantAndThroughPointOnTheSweep) {
  std::mt19937_64 rng(20261218);
  std::uniform_real_distribution<double> u(-1000.0, 1000.0);
  CVORNMarkupArc arc(nullptr, nullptr, &doc, false);
  int checked = 0;
  for (int i = 0; i < 100000; ++i) {
    const SVORNMarkupPoint p[3] = {{u(rng), u(rng)}, {u(rng), u(rng)}, {u(rng), u(rng)}};
    // Twice the signed area of the triangle; it approaches zero as the points near a common line,
    // where the centre moves off towards infinity.
    const double cross = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
    if (std::fabs(cross) < 1.0) continue;  // too near collinear for the tolerance
    // One tool serves all rounds, so the points of the previous round must go first.
    arc.Clear();
    arc.OnLeftDown(p[0].x, p[0].y, 0);
    arc.OnLeftUp(p[1].x, p[1].y, 0);
    arc.OnLeftDown(p[2].x, p[2].y, 0);
    arc.OnLeftUp(p[2].x, p[2].y, 0);
    SVORN2DBaseEntity* made = arc.CreateEntity();
    ASSERT_NE(made, nullptr) << i;
    const double cx = made->GetXYCoord(0), cy = made->GetXYCoord(1);
    const double r[3] = {std::hypot(p[0].x - cx, p[0].y - cy), std::hypot(p[1].x - cx, p[1].y - cy),
                         std::hypot(p[2].x - cx, p[2].y - cy)};
    // The tolerance is relative to the radius, because nearly collinear points give radii far
    // larger than the coordinates themselves.
    ASSERT_NEAR(r[1], r[0], 1e-9 * r[0]) << i;
    ASSERT_NEAR(r[2], r[0], 1e-9 * r[0]) << i;
    // Counter-clockwise sweep from the entity's start to its end holds the through point.
    auto angle = [&](double x, double y) { return std::atan2(y - cy, x - cx); };
    // Angles from atan2 lie between -pi and pi, so a sweep across that seam comes out negative and
    // needs a full turn added: from 3 to -3 is -6, which becomes about 0.28.
    auto ccw = [](double from, double to) {
      double d = to - from;
      while (d < 0) d += 2 * M_PI;
      return d;
    };
    const double s = angle(made->GetXYCoord(2), made->GetXYCoord(3));
    const double e = angle(made->GetXYCoord(4), made->GetXYCoord(5));
    // Equal distances alone would also hold for the complementary arc. Meeting the through point
    // no later than the end proves that the ends are in the right order.
    ASSERT_LE(ccw(s, angle(p[1].x, p[1].y)), ccw(s, e)) << i;
    SVORNBaseEntity* b = made;
    doc.DeleteBaseEntity(b);
    ++checked;
  }
  // Guards against the near-collinear skip quietly leaving too few rounds tested.
  EXPECT_GT(checked, 90000);
}

// The first two points give the centre and one half-axis; the other half-axis is the third point's
// distance from that axis line, so 5,1 over a horizontal axis counts as 1. The major field holds
// the axis drawn first even if it is the shorter one, as with 2 and 3.
TEST_F(ShapeToolTest, EllipseScriptsGiveTheHalfAxes) {
  struct Case {
    char const* id;
    SVORNMarkupPoint c, a, p;
    bool committed;
    std::vector<double> xy;
    double major, minor;
  } cases[] = {
      {"second point above the centre", {0, 0}, {2, 0}, {0, 1}, true, {0, 0, 2, 0}, 2, 1},
      {"only the distance from the axis counts", {0, 0}, {2, 0}, {5, 1}, true, {0, 0, 2, 0}, 2, 1},
      {"a longer second half-axis is kept", {0, 0}, {0, 2}, {3, 0}, true, {0, 0, 0, 2}, 2, 3},
      {"a point on the axis line commits nothing", {0, 0}, {2, 0}, {5, 0}, false, {}, 0, 0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Restart(9);
    Strokes({{c.c, c.a}, {c.p, c.p}})(*markup);
    auto list = Markup();
    ASSERT_EQ(list.size(), c.committed ? 1u : 0u);
    if (!c.committed) {
      double ratio = 1.0;
      // A point on the axis line has distance 0, so there is no usable ratio and no entity,
      // although all three points are fixed.
      EXPECT_FALSE(Tool<CVORNMarkupEllipse>().GetAxisRatio(ratio));
      EXPECT_TRUE(Tool<CVORNMarkupEllipse>().IsComplete());
      continue;
    }
    auto* e = dynamic_cast<SVORN2DBaseEllipse*>(list[0]);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->numXYCoords, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(e->GetXYCoord(i), c.xy[i]) << i;
    EXPECT_DOUBLE_EQ(e->halfMajorAxis, c.major);
    EXPECT_DOUBLE_EQ(e->halfMinorAxis, c.minor);
    EXPECT_EQ(e->subType, 1);
    // Filled in spite of the default pen width 1, unlike a circle, which a pen of 2 leaves
    // unfilled.
    EXPECT_TRUE(e->filled);
    EXPECT_EQ((SVORNMarkupColour{e->red, e->green, e->blue}), (SVORNMarkupColour{10, 20, 30}));
    EXPECT_TRUE(Tool<CVORNMarkupEllipse>().IsEmpty());
  }
}

TEST_F(ShapeToolTest, EllipsePointReleasedOnTheCentreIsNotFixed) {
  markup->SetTool(9, false);
  // The second press at 3,3 would be a valid point, but the release on the centre decides and
  // leaves the third point open.
  Strokes({{{0, 0}, {2, 0}}, {{3, 3}, {0, 0}}})(*markup);
  EXPECT_FALSE(Tool<CVORNMarkupEllipse>().IsComplete());
  EXPECT_EQ(Markup().size(), 0u);
}

TEST_F(ShapeToolTest, EllipsePreviewShowsTheWholeAxisThenTheEntity) {
  markup->SetTool(9, false);
  markup->OnLeftDown(0, 0, 0);
  markup->OnMotion(2, 1, 0);
  view.Take();
  markup->Draw(false);
  EXPECT_EQ(view.Take(), (Log{"text Pt1 0,0 #0a141e", "marker 0,0 3 #0a141e",
                              "line -2,-1 2,1 #0a141e pen 1", "text Pt2 2,1 #0a141e",
                              "marker 2,1 3 #0a141e"}));
  markup->OnLeftUp(2, 1, 0);
  markup->OnLeftDown(0, 3, 0);
  view.Take();
  markup->Draw(false);
  // The last number is the ratio of the half-axes. The point 0,3 lies 6/√5 from the line through
  // 0,0 and 2,1, and the first half-axis is √5 long, which gives 6/5 = 1.2.
  EXPECT_EQ(view.Take(), (Log{"text Pt1 0,0 #0a141e", "marker 0,0 3 #0a141e",
                              "text Pt2 2,1 #0a141e", "marker 2,1 3 #0a141e",
                              "text Pt3 0,3 #0a141e", "marker 0,3 3 #0a141e",
                              "ellipse 0,0 2,1 1.2 #0a141e"}));
  // Complete but not yet committed (a direct call): the entity itself.
  Tool<CVORNMarkupEllipse>().OnLeftUp(0, 3, 0);
  view.Take();
  markup->Draw(false);
  EXPECT_EQ(view.Take(), Log{"entity 4 #0a141e"});
}

TEST_F(ShapeToolTest, DeleteLastEntityResetsAHalfBuiltShape) {
  for (int type : {7, 8, 9}) {
    SCOPED_TRACE(type);
    Restart(type);
    // The same strokes leave one entity for each type. The arc and the ellipse use both strokes
    // for it, while the circle commits after the first and begins another with the second, whose
    // release on its own centre leaves it open.
    Strokes({{{0, 0}, {3, 4}}, {{-3, 4}, {-3, 4}}})(*markup);
    ASSERT_EQ(Markup().size(), 1u);
    markup->OnLeftDown(9, 9, 0);
    // With a shape in progress the call only resets the tool; it takes the second call to remove
    // the committed entity.
    markup->DeleteLastEntity();
    EXPECT_TRUE(markup->GetTool()->IsEmpty());
    EXPECT_EQ(Markup().size(), 1u);
    markup->DeleteLastEntity();
    EXPECT_EQ(Markup().size(), 0u);
  }
}

}  // namespace
}  // namespace markup_test
