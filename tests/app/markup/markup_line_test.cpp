// The Line tool under the controller: the entity a scripted pointer sequence commits, field for
// field, and the preview between the events.

#include <gtest/gtest.h>

#include <functional>

#include "document.h"
#include "entity_classes.h"
#include "markup_fakes.h"
#include "markup_line.h"

namespace markup_test {
namespace {

using Log = std::vector<std::string>;

// Feeds scripted pointer events to a controller with the Line tool chosen, over a document, a
// recording view and a fake host. Events go in through markup or, where a finished line has to
// stay uncommitted, straight to the tool through Line(). Results are read from the entities in doc
// and from the log that view.Take() hands over and empties. A test therefore calls Take() just
// before the step it observes, so that earlier redraws do not mix in.
class LineTest : public ::testing::Test {
 protected:
  LineTest() {
    host.defaults->lineColour[0] = 0;
    host.defaults->lineColour[1] = 0;
    host.defaults->lineColour[2] = 255;
    host.defaults->linePenWidth = 3;
    host.defaults->lineWidthIndex = 3;
    // The defaults are filled in before the controller and its tool exist, so the lines come out
    // blue and 3 wide.
    markup = std::make_unique<CVORNMarkup>(&view, &doc, &host);
    markup->SetTool(3, false);
  }
  // Needs the Line tool to be the current one: the cast gives null for another tool.
  CVORNMarkupLine& Line() { return *dynamic_cast<CVORNMarkupLine*>(markup->GetTool()); }
  std::vector<SVORNBaseEntity*> Markup() {
    std::vector<SVORNBaseEntity*> list(doc.GetNumEntities(VORNEntityCategoryMarkup));
    if (!list.empty()) doc.GetEntities(int(list.size()), list.data(), VORNEntityCategoryMarkup);
    return list;
  }
  CVORN2DApplicationInterface doc;
  CRecordingView view;
  CFakeHost host;
  // Declared last so that it is destroyed first: the controller was given pointers to doc, view
  // and host.
  std::unique_ptr<CVORNMarkup> markup;
};

TEST_F(LineTest, ScriptsCommitOneLineOrNothing) {
  struct Case {
    char const* id;
    std::function<void(CVORNMarkup&)> script;
    bool committed;
    std::vector<double> xy;  // of the line
    SVORNMarkupPoint start;   // of the tool afterwards when nothing was committed
  } cases[] = {
      {"press A, drag B, release B",
       [](CVORNMarkup& m) {
         m.OnLeftDown(1, 2, 0);
         m.OnMotion(5, 6, 0);
         m.OnLeftUp(5, 6, 0);
       },
       true, {1, 2, 5, 6}, {}},
      {"click A, click B",
       [](CVORNMarkup& m) {
         m.OnLeftDown(1, 2, 0);
         m.OnLeftUp(1, 2, 0);
         m.OnLeftDown(7, -3, 0);
         m.OnLeftUp(7, -3, 0);
       },
       true, {1, 2, 7, -3}, {}},
      {"click A twice at the same point",
       [](CVORNMarkup& m) {
         // The second click would end the line where it starts. A line of no length is not
         // committed, and the tool keeps 4,4 as its start.
         for (int i = 0; i < 2; ++i) {
           m.OnLeftDown(4, 4, 0);
           m.OnLeftUp(4, 4, 0);
         }
       },
       false, {}, {4, 4, 0}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    // The cases share one controller, so the previous case's entity and any started line are
    // dropped first.
    markup->DeleteAllEntities();
    markup->Reset();
    c.script(*markup);
    auto list = Markup();
    ASSERT_EQ(list.size(), c.committed ? 1u : 0u);
    EXPECT_EQ(markup->GetEntityList(), list);
    if (!c.committed) {
      EXPECT_FALSE(Line().IsEmpty());
      EXPECT_EQ(Line().GetStartPoint(), c.start);
      continue;
    }
    auto* p = dynamic_cast<SVORN2DBasePolyline*>(list[0]);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->numXYCoords, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p->GetXYCoord(i), c.xy[i]);
    // Both points have z 0, so no Z values are stored. One non-zero z is enough to store two, as
    // NonZeroZGivesTwoZValues shows.
    EXPECT_EQ(p->numZCoords, 0);
    EXPECT_EQ(p->subType, 6);
    EXPECT_EQ(p->attribute, 0x200);
    EXPECT_EQ((SVORNMarkupColour{p->red, p->green, p->blue}), (SVORNMarkupColour{0, 0, 255}));
    EXPECT_EQ(p->width, 3.0);
    EXPECT_EQ(p->fileId, -1);
    EXPECT_EQ(p->layer, -1);
    EXPECT_TRUE(Line().IsEmpty());
  }
}

TEST_F(LineTest, PreviewBetweenTheClicksAndWhileTheSecondPressIsHeld) {
  markup->OnLeftDown(1, 2, 0);
  markup->OnLeftUp(1, 2, 0);
  view.Take();
  markup->Draw(false);
  EXPECT_EQ(view.Take(), (Log{"text Pt1 1,2 #0000ff", "marker 1,2 5 #0000ff"}));
  // No motion follows: the second press alone sets the end that the preview draws to.
  markup->OnLeftDown(7, 8, 0);
  EXPECT_EQ(view.Take(), Log{"redraw"});
  markup->Draw(false);
  EXPECT_EQ(view.Take(), (Log{"text Pt1 1,2 #0000ff", "marker 1,2 5 #0000ff",
                              "line 1,2 7,8 #0000ff pen 3", "text Pt2 7,8 #0000ff",
                              "marker 7,8 5 #0000ff"}));
}

TEST_F(LineTest, PenWidthGivesMarkerAndPen) {
  struct Case {
    double pen;
    char const* marker;
    char const* line;
  } cases[] = {{3.0, "marker 0,0 5 #0000ff", "line 0,0 1,1 #0000ff pen 3"},
               {2.9, "marker 0,0 4 #0000ff", "line 0,0 1,1 #0000ff pen 2"}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.pen);
    // Drops the line that the previous case left started, so that the press below sets a start
    // again.
    markup->Reset();
    Line().SetPenWidth(c.pen);
    markup->OnLeftDown(0, 0, 0);
    markup->OnMotion(1, 1, 0);
    view.Take();
    markup->Draw(false);
    Log log = view.Take();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[1], c.marker);
    EXPECT_EQ(log[2], c.line);
  }
}

TEST_F(LineTest, NothingIsPreviewedAtTheOriginOrWithoutAStart) {
  markup->Draw(false);
  EXPECT_EQ(view.Take(), Log{});
  // Start and end are both 0,0 here. The same start does get its marker once the end moves to 1,1,
  // as in PenWidthGivesMarkerAndPen.
  markup->OnLeftDown(0, 0, 0);
  view.Take();
  EXPECT_TRUE(markup->Draw(false));
  EXPECT_EQ(view.Take(), Log{});
}

TEST_F(LineTest, NonZeroZGivesTwoZValues) {
  // Direct calls leave the finished line in the tool for CreateEntity; through the controller the
  // release would commit it.
  Line().OnLeftDown(1, 1, 2);
  Line().OnLeftUp(3, 3, 0);
  SVORN2DBaseEntity* e = Line().CreateEntity();
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->numZCoords, 2);
  EXPECT_EQ(e->GetZCoord(0), 2.0);
  EXPECT_EQ(e->GetZCoord(1), 0.0);
  SVORNBaseEntity* b = e;
  doc.DeleteBaseEntity(b);
}

TEST_F(LineTest, FinishedLinePreviewsAsTheEntityInPixelSizes) {
  Line().OnLeftDown(1, 1, 0);
  Line().OnLeftUp(3, 3, 0);  // complete, not committed: a direct call
  view.Take();
  view.widthScales.clear();
  markup->Draw(false);
  EXPECT_EQ(view.Take(), Log{"entity 15 #0000ff"});
  EXPECT_EQ(view.widthScales, std::vector<double>{0.5});
  EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMarkup), 0);
}

TEST_F(LineTest, PopupOffersClearEntityOnlyWhileTheLineIsStarted) {
  struct Case {
    char const* id;
    std::function<void()> before;
    bool enabled;
  } cases[] = {
      {"empty", [] {}, false},
      {"started", [&] { markup->OnLeftDown(1, 1, 0); }, true},
      {"complete", [&] { Line().OnLeftDown(1, 1, 0); Line().OnLeftUp(2, 2, 0); }, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    markup->Reset();
    c.before();
    view.menus.clear();
    // The menu opens at whole pixels: the fractions of 10.7,20.2 are dropped, giving 10,20.
    EXPECT_TRUE(markup->OnRightDown(10.7, 20.2, 0));
    ASSERT_EQ(view.menus.size(), 1u);
    auto const& m = view.menus[0];
    ASSERT_EQ(m.size(), 12u);
    EXPECT_EQ(m[0].id, 1785);
    EXPECT_STREQ(m[0].label, "Clear Entity");
    EXPECT_EQ(m[0].enabled, c.enabled);
    EXPECT_EQ(m[1].id, 0);
    EXPECT_EQ(m[2].id, 1100);
    for (int i = 8; i < 12; ++i) EXPECT_FALSE(m[i].enabled) << m[i].id;
    EXPECT_EQ(view.log.back(), "menu 10,20");
  }
  // Choosing it drops the line and repaints.
  markup->Reset();
  markup->OnLeftDown(1, 1, 0);
  view.Take();
  markup->Reset();
  EXPECT_TRUE(Line().IsEmpty());
  EXPECT_EQ(view.Take(), Log{"redraw"});
}

}  // namespace
}  // namespace markup_test
