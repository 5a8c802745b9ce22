// The Select tool under the controller, over a document holding a markup line, arc, circle and
// text: what the pick asks of the document, the highlight, the buttons, the edit tool and its
// Apply, Delete, Move, and a pick that never outlives its entity.

#include <gtest/gtest.h>

#include <deque>

#include "arc.h"
#include "document.h"
#include "entity_classes.h"
#include "markup_arc.h"
#include "markup_fakes.h"
#include "markup_select.h"
#include "polyline.h"
#include "temp_path.h"
#include "text.h"

namespace markup_test {
namespace {

using Log = std::vector<std::string>;

// The document, recording the arguments of the markup pick.
class CPickRecordingDocument : public CVORN2DApplicationInterface {
 public:
  using CVORN2DApplicationInterface::SnapToEntity2D;
  // The fields stand in the order of the arguments of SnapToEntity2D, because push_back below
  // fills them by position; a field added or moved here must move there too.
  struct SCall {
    double minSize, px, py, x0, y0, x1, y1, widthScale;
    unsigned long mask;
    bool visibleOnly;
    int category;
  };
  // Records the arguments first, then forwards them unchanged, so the tests see real picks from
  // the real document and not canned answers.
  double SnapToEntity2D(double minSize, E*& found, T& foundTransform, double px, double py,
                        double x0, double y0, double x1, double y1, double widthScale,
                        unsigned long mask, bool visibleOnly,
                        eVORNUEntityCategoryType cat) override {
    calls.push_back({minSize, px, py, x0, y0, x1, y1, widthScale, mask, visibleOnly, int(cat)});
    return CVORN2DApplicationInterface::SnapToEntity2D(minSize, found, foundTransform, px, py, x0,
                                                      y0, x1, y1, widthScale, mask, visibleOnly,
                                                      cat);
  }
  std::vector<SCall> calls;
};

// Every test starts with the same four entities committed, the Select tool active and nothing
// picked. The coordinates are chosen so that each entity has a click point close to it and far
// from the others.
class SelectTest : public ::testing::Test {
 protected:
  SelectTest() {
    // The panel factory hands each new panel its own record. The records live in a deque because
    // emplace_back at its end leaves references to older elements valid; selectPanel and the
    // references taken in the tests rely on that when further panels open.
    markup = std::make_unique<CVORNMarkup>(
        &view, &doc, &host, [this](CVORNMarkup*, CVORNMarkupBaseEntity* t, int flags) {
          panels.emplace_back();
          panels.back().flags = flags;
          return new CFakePanel(t, panels.back());
        });
    // L: a line (10,10)-(30,10), width 3; R: an arc through (50,50), (60,60), (70,50); C: a
    // circle at (20,80) of radius 5; T: a text at (80,20).
    markup->SetTool(3, false);
    markup->GetTool()->SetPenWidth(3);
    Stroke(10, 10, 30, 10);
    markup->SetTool(8, false);
    // The arc needs three points: this stroke gives the first on press and the second on release,
    // and the click after it gives the third. They lie on a circle with centre (60,50) and radius
    // 10.
    Stroke(50, 50, 60, 60);
    Stroke(70, 50, 70, 50);
    markup->SetTool(7, false);
    Stroke(20, 80, 25, 80);
    markup->SetTool(11, true);
    // The answer has to be queued before the click that places the text, since the click is what
    // asks for it.
    view.answers.push_back({true, "T"});
    Stroke(80, 20, 80, 20);
    auto const& list = markup->GetEntityList();
    // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_EQ(list.size(), 4u);
    // The list is in order of creation, so the indexes follow the strokes above.
    L = list[0], R = list[1], C = list[2], T = list[3];
    markup->SetTool(1, true);
    // Correct only straight after SetTool, while the Select panel is still the newest record.
    selectPanel = &panels.back();
    // Throws away what the setup drew, so that a test's log starts empty.
    view.Take();
  }
  void Stroke(double x1, double y1, double x2, double y2) {
    markup->OnLeftDown(x1, y1, 0);
    markup->OnMotion(x2, y2, 0);
    markup->OnLeftUp(x2, y2, 0);
  }
  void Click(double x, double y) { Stroke(x, y, x, y); }
  std::vector<SVORNBaseEntity*> Markup() {
    // Asks the document and not the controller, so that it shows what is really committed there.
    std::vector<SVORNBaseEntity*> list(doc.GetNumEntities(VORNEntityCategoryMarkup));
    if (!list.empty()) doc.GetEntities(int(list.size()), list.data(), VORNEntityCategoryMarkup);
    return list;
  }
  // Valid only while Select is the current tool: with another one the cast gives null and the
  // dereference is undefined.
  CVORNMarkupSelect& Select() { return *dynamic_cast<CVORNMarkupSelect*>(markup->GetTool()); }
  // What the repaint draws after the committed markup.
  Log Highlight() {
    // Empties the log, draws, then skips one line for each committed entity. With four entities
    // and five lines logged, only the fifth is returned. The min keeps the iterator inside a log
    // shorter than the list.
    view.Take();
    markup->Draw(false);
    Log log = view.Take();
    return Log(log.begin() + std::min<size_t>(log.size(), markup->GetEntityList().size()), log.end());
  }

  CPickRecordingDocument doc;
  CRecordingView view;
  CFakeHost host;
  std::deque<CFakePanel::SRecord> panels;
  CFakePanel::SRecord* selectPanel = nullptr;
  // Declared after the document, view, host and panel records, so it is destroyed before them; it
  // holds pointers to them.
  std::unique_ptr<CVORNMarkup> markup;
  // Not owned. Once an entity is deleted or the markup is replaced, its pointer may only be
  // compared, not followed.
  SVORNBaseEntity *L = nullptr, *R = nullptr, *C = nullptr, *T = nullptr;
};

TEST_F(SelectTest, NewSelectToolHasItsColourAndPanel) {
  EXPECT_EQ(selectPanel->flags, 30728);
  EXPECT_TRUE(selectPanel->shown);
  EXPECT_EQ(Select().GetColourValue(), (SVORNMarkupColour{255, 0, 255}));
  EXPECT_EQ(Select().CreateEntity(), nullptr);
}

TEST_F(SelectTest, AClickPicksTheNearestMarkupInViewAndHighlightsIt) {
  doc.calls.clear();
  // One unit above L, which runs along y = 10.
  Click(20, 11);
  ASSERT_FALSE(doc.calls.empty());
  // Takes the last call, as press, move and release may each pick.
  auto const& call = doc.calls.back();
  EXPECT_EQ(call.minSize, 0.0);
  EXPECT_EQ(call.px, 20.0);
  EXPECT_EQ(call.py, 11.0);
  EXPECT_EQ((std::vector<double>{call.x0, call.y0, call.x1, call.y1}),
            (std::vector<double>{0, 0, 100, 100}));
  EXPECT_EQ(call.widthScale, 0.5);
  EXPECT_EQ(call.mask, 0x6c07fffUL);
  EXPECT_FALSE(call.visibleOnly);
  EXPECT_EQ(call.category, 2);
  EXPECT_EQ(Select().GetPickedEntity(), L);
  EXPECT_TRUE(selectPanel->buttons["move"] && selectPanel->buttons["edit"] &&
              selectPanel->buttons["delete"]);
  EXPECT_EQ(Highlight(), Log{"entity 15 #ff00ff"});
  EXPECT_EQ(view.widthScales.back(), 0.5) << "pixel widths stay pixels in the highlight";
  EXPECT_EQ(Markup().size(), 4u) << "nothing committed";
  // Far from everything, the nearest still wins.
  Click(95, 95);
  EXPECT_NE(Select().GetPickedEntity(), nullptr);
}

TEST_F(SelectTest, NoMarkupInViewShowsNoSelection) {
  markup->SetTool(0, false);
  markup->DeleteAllEntities();
  markup->SetTool(3, false);
  // The view passes 0,0 to 100,100 as its rectangle, so this line exists but cannot be picked.
  Stroke(200, 200, 210, 210);  // out of the visible rectangle
  markup->SetTool(1, true);
  // Selecting the tool again made a new panel, so the pointer from the fixture would look at the
  // old record.
  selectPanel = &panels.back();
  Click(40, 40);
  EXPECT_EQ(Select().GetPickedEntity(), nullptr);
  EXPECT_FALSE(selectPanel->buttons["move"] || selectPanel->buttons["edit"] ||
               selectPanel->buttons["delete"]);
  EXPECT_EQ(Highlight(), (Log{"text No Selection yet 40,40 #ff00ff", "marker 40,40 5 #ff00ff"}));
}

TEST_F(SelectTest, ThePickFollowsADragUntilTheRelease) {
  markup->OnLeftDown(20, 11, 0);
  EXPECT_EQ(Select().GetPickedEntity(), L);
  // With the button down a move picks again. (60,59) is 9 from the arc's centre and so 1 from its
  // curve of radius 10.
  markup->OnMotion(60, 59, 0);
  EXPECT_EQ(Select().GetPickedEntity(), R);
  markup->OnLeftUp(60, 59, 0);
  markup->OnMotion(20, 11, 0);  // no button: the fixed pick stays
  EXPECT_EQ(Select().GetPickedEntity(), R);
  markup->OnLeftDown(20, 80, 0);
  EXPECT_EQ(Select().GetPickedEntity(), C);
  EXPECT_EQ(Select().GetPickPoint(), (SVORNMarkupPoint{20, 80, 0}));
}

TEST_F(SelectTest, EditingAnArcAppliesColourAndKeepsItsWidth) {
  Click(60, 59);
  ASSERT_EQ(Select().GetPickedEntity(), R);
  // Edit returns false here, where it opens an edit tool, and also for circles and texts, where it
  // does not; GetEditTool tells the two apart.
  EXPECT_FALSE(Select().Edit());
  auto* edit = dynamic_cast<CVORNMarkupArc*>(Select().GetEditTool());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(panels.back().flags, 1038);
  auto* arc = dynamic_cast<SVORN2DBaseArc*>(R);
  const double width = arc->penWidth;
  // The colour goes to the edit tool only; the entity and the highlight keep theirs until Apply.
  edit->GetPanel()->SetColour(0, 0, 255);
  EXPECT_EQ(arc->blue, 0) << "nothing written before Apply";
  EXPECT_EQ(Highlight(), Log{"entity 2 #ff00ff"});
  markup->Apply();
  EXPECT_EQ((SVORNMarkupColour{arc->red, arc->green, arc->blue}), (SVORNMarkupColour{0, 0, 255}));
  EXPECT_EQ(arc->penWidth, width);
  EXPECT_EQ(Highlight(), Log{"entity 2 #0000ff"});
  EXPECT_EQ(host.defaults->arcColour[2], 255) << "the edit's colour becomes the Arc default";
}

TEST_F(SelectTest, EditDoesNothingOnCirclesAndTexts) {
  // (20,86) is 6 from the circle's centre, so 1 outside its radius of 5; (81,21) is next to the
  // text's point.
  for (auto [x, y] : {std::pair{20.0, 86.0}, std::pair{81.0, 21.0}}) {
    Click(x, y);
    ASSERT_TRUE(Select().GetPickedEntity() == C || Select().GetPickedEntity() == T);
    EXPECT_FALSE(Select().Edit());
    EXPECT_EQ(Select().GetEditTool(), nullptr);
  }
}

TEST_F(SelectTest, EditingALineUsesThePolylineTool) {
  // A trial creation: the unique_ptr frees the tool again, and null skips the test.
  std::unique_ptr<CVORNMarkupBaseEntity> polyline(markup->CreateTool(4, false));
  if (!polyline) GTEST_SKIP() << "no Polyline tool to edit polylines with yet";
  Click(20, 11);
  Select().Edit();
  ASSERT_NE(Select().GetEditTool(), nullptr);
  Select().GetEditTool()->SetColour(0, 0, 255);
  markup->Apply();
  auto* line = dynamic_cast<SVORN2DBasePolyline*>(L);
  EXPECT_EQ(line->blue, 255);
  EXPECT_EQ(line->width, 3.0);
  EXPECT_EQ(Highlight(), Log{"entity 15 #0000ff"});
}

TEST_F(SelectTest, EditTwiceKeepsOneEditTool) {
  Click(60, 59);
  Select().Edit();
  // Kept as a reference before the second Edit adds another record behind it.
  CFakePanel::SRecord& first = panels.back();
  Select().Edit();
  EXPECT_TRUE(first.closed);
  int open = 0;
  for (auto const& p : panels) open += p.flags == 1038 && !p.closed;
  EXPECT_EQ(open, 1);
  EXPECT_NE(Select().GetEditTool(), nullptr);
}

TEST_F(SelectTest, APendingEditIsWrittenBeforeThePickMovesOrTheToolChanges) {
  auto* arc = dynamic_cast<SVORN2DBaseArc*>(R);
  // Pick R with the button held, edit it, then drag the pick to L.
  markup->OnLeftDown(60, 59, 0);
  Select().Edit();
  Select().GetEditTool()->SetColour(0, 200, 0);
  // No Apply is called: moving the pick from R to L is what writes the green of 200 and drops the
  // edit tool.
  markup->OnMotion(20, 11, 0);
  EXPECT_EQ(Select().GetPickedEntity(), L);
  EXPECT_EQ(arc->green, 200);
  EXPECT_EQ(Select().GetEditTool(), nullptr);
  // Leaving the tool writes a pending edit too.
  markup->OnLeftUp(60, 59, 0);
  Click(60, 59);
  Select().Edit();
  Select().GetEditTool()->SetColour(7, 7, 7);
  // From here on Select() must not be called, as the current tool is another one.
  markup->SetTool(3);
  EXPECT_EQ(arc->red, 7);
}

TEST_F(SelectTest, DeleteRemovesThePick) {
  Click(20, 11);
  view.Take();
  markup->Delete();
  EXPECT_EQ(Markup().size(), 3u);
  // L is used only as an address here, since its entity is gone.
  EXPECT_EQ(std::count(markup->GetEntityList().begin(), markup->GetEntityList().end(), L), 0);
  EXPECT_FALSE(selectPanel->buttons["delete"]);
  EXPECT_TRUE(Select().IsEmpty());
  EXPECT_EQ(view.Take(), Log{"redraw"});
  EXPECT_FALSE(Select().Delete()) << "nothing picked";
}

TEST_F(SelectTest, MoveSaysItIsNotDone) {
  EXPECT_FALSE(Select().Move());
  // Without a pick Move stays silent; the message needs a picked entity.
  EXPECT_TRUE(host.messages.empty());
  Click(20, 11);
  EXPECT_FALSE(Select().Move());
  EXPECT_EQ(host.messages, Log{"Move Entity: The feature is not done yet. [!]"});
}

TEST_F(SelectTest, PopupOffersTheEntityCommandsWithAPick) {
  // The pass without a pick must come first, because the click leaves one behind.
  for (bool picked : {false, true}) {
    if (picked) Click(20, 11);
    view.menus.clear();
    EXPECT_TRUE(markup->OnRightDown(1, 1, 0));
    auto const& m = view.menus.at(0);
    EXPECT_EQ((std::vector<int>{m[0].id, m[1].id, m[2].id}), (std::vector<int>{1787, 1788, 1789}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m[i].enabled, picked);
  }
}

// The Select panel comes back whenever the edit tool's panel goes with the edit tool.
TEST_F(SelectTest, DroppingTheEditToolShowsTheSelectPanelAgain) {
  Click(60, 59);
  Select().Edit();
  CFakePanel::SRecord& editPanel = panels.back();
  selectPanel->shown = false;  // the edit panel took the side window
  Click(20, 11);               // a new pick drops the edit tool
  EXPECT_TRUE(editPanel.closed);
  EXPECT_TRUE(selectPanel->shown);
}

// The Select panel closing by itself drops the pick and the edit tool, and is not shown again.
TEST_F(SelectTest, ThePanelClosingResetsTheTool) {
  Click(60, 59);
  Select().Edit();
  // Fetched before Close, after which GetPanel returns null.
  CFakePanel* panel = dynamic_cast<CFakePanel*>(Select().GetPanel());
  ASSERT_NE(panel, nullptr);
  // Cleared by hand so that a tool showing the panel again during Close would be noticed.
  selectPanel->shown = false;
  panel->Close();
  EXPECT_TRUE(selectPanel->closed);
  EXPECT_FALSE(selectPanel->shown);
  EXPECT_EQ(Select().GetPanel(), nullptr);
  EXPECT_EQ(Select().GetPickedEntity(), nullptr);
  EXPECT_EQ(Select().GetEditTool(), nullptr);
}

// Nothing of a pick survives its entity: each path that empties the markup drops it first.
TEST_F(SelectTest, APickNeverOutlivesItsEntity) {
  test_support::TempPath file{"markup_select_", "kinds.mrk"};
  host.saveAnswer = file.str();
  ASSERT_TRUE(markup->Save());
  struct Case {
    char const* id;
    std::function<void()> run;
  } cases[] = {
      {"open replacing",
       [&] {
         host.openAnswers = {file.str()};
         // A failing ASSERT leaves only this lambda; the checks in the loop still run.
         ASSERT_TRUE(markup->Open(false));
       }},
      {"delete last entity", [&] { markup->DeleteLastEntity(); }},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    // Each case needs a fresh pick, because the one before dropped it. After the open this picks
    // the arc read from the file, so R is not compared.
    Click(60, 59);
    Select().Edit();
    c.run();
    EXPECT_EQ(Select().GetPickedEntity(), nullptr);
    EXPECT_EQ(Select().GetEditTool(), nullptr);
    for (auto const& l : Highlight()) EXPECT_EQ(l.find("#ff00ff"), std::string::npos) << l;
  }
  // The controller deletes the tool (and with it the edit tool) before the markup.
  Click(60, 59);
  Select().Edit();
  // Destroys the controller with an edit still pending. Nothing after this may use Select() or
  // Highlight(), which go through the pointer.
  markup.reset();
}

}  // namespace
}  // namespace markup_test
