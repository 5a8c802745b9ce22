// The Polyline, Polygon, Free Style and Rectangle tools under the controller: the entity each
// scripted pointer sequence commits, field for field, the buttons and popup items the state
// enables, the preview between the events, and the Polyline tool's edit of a picked entity.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <limits>

#include "document.h"
#include "entity_classes.h"
#include "markup_fakes.h"
#include "markup_freestyle.h"
#include "markup_polygon.h"
#include "markup_polyline.h"
#include "markup_rectangle.h"
#include "temp_path.h"

namespace markup_test {
namespace {

using Log = std::vector<std::string>;
using Script = std::function<void(CVORNMarkup&)>;

// A real document whose entity factory can be made to fail for its next call.
class CFailingOnceDocument : public CVORN2DApplicationInterface {
 public:
  // The flag is cleared before returning, so one request fails and the next goes through to the
  // real factory. That lets a test see a failed commit and then its retry.
  SVORN2DBaseEntity* Create2DEntity(enumBaseEntityType type) override {
    if (failNext) {
      failNext = false;
      return nullptr;
    }
    return CVORN2DApplicationInterface::Create2DEntity(type);
  }
  bool failNext = false;
};

// A press and a release at one point with no motion between them. For the tools that collect
// vertices, it is the release that places a point.
void Click(CVORNMarkup& m, double x, double y) {
  m.OnLeftDown(x, y, 0);
  m.OnLeftUp(x, y, 0);
}

// Shared set-up for the four tools: a real document, a view that logs its drawing calls, a fake
// host, and one record for each panel made. The controller is declared last so that it is
// destroyed first, while the objects it points to are still there.
class ToolsTest : public ::testing::Test {
 protected:
  ToolsTest() {
    // One channel of each colour is changed and the others keep their initial values. The four
    // tools end up with four different colours, so an entity made with another tool's default is
    // noticed.
    host.defaults->polylineColour[0] = 255;
    host.defaults->polygonColour[1] = 200;
    host.defaults->rectangleColour[2] = 100;
    host.defaults->freeStyleColour[0] = 10;
    markup = std::make_unique<CVORNMarkup>(
        &view, &doc, &host, [this](CVORNMarkup*, CVORNMarkupBaseEntity* tool, int flags) {
          // Each panel writes into its own new record, so the size of the container counts the
          // panels made. A deque is used because adding at its end leaves references to earlier
          // records valid, which a growing vector would not.
          panels.emplace_back();
          panels.back().flags = flags;
          return new CFakePanel(tool, panels.back());
        });
  }
  // A fresh tool of the type with a panel and the main window's defaults; markup emptied.
  void Start(int type) {
    // The order matters. Leaving the old tool can commit an unfinished entity, so the markup is
    // emptied after it, and the old tool's panel must be gone before the records it writes to are
    // cleared.
    markup->SetTool(0);
    markup->GetSettings() = *host.defaults;  // as a controller made now would take them
    markup->DeleteAllEntities();
    panels.clear();
    markup->SetTool(type);
    // Choosing a tool may log drawing calls; they are dropped so that a test starts from an empty
    // log.
    view.Take();
  }
  // Asks the document and not the controller, so that a test can compare the two lists.
  std::vector<SVORNBaseEntity*> Markup() {
    std::vector<SVORNBaseEntity*> list(doc.GetNumEntities(VORNEntityCategoryMarkup));
    if (!list.empty()) doc.GetEntities(int(list.size()), list.data(), VORNEntityCategoryMarkup);
    return list;
  }
  // Gives the coordinates as one flat list, x before y for each vertex: {1, 2, 3, 4} is the two
  // points (1, 2) and (3, 4).
  static std::vector<double> XY(SVORNBaseEntity* e) {
    auto* e2 = dynamic_cast<SVORN2DBaseEntity*>(e);
    std::vector<double> out;
    for (int i = 0; i < e2->numXYCoords; ++i) out.push_back(e2->GetXYCoord(i));
    return out;
  }
  static std::vector<double> Z(SVORNBaseEntity* e) {
    auto* e2 = dynamic_cast<SVORN2DBaseEntity*>(e);
    std::vector<double> out;
    for (int i = 0; i < e2->numZCoords; ++i) out.push_back(e2->GetZCoord(i));
    return out;
  }
  // The fields every markup entity made here carries as the factory left them.
  static void ExpectFactoryFields(SVORNBaseEntity* e, SVORNMarkupColour colour) {
    auto* e2 = dynamic_cast<SVORN2DBaseEntity*>(e);
    // A fatal check in a helper returns from the helper only. It protects the field reads below,
    // but the calling test goes on.
    ASSERT_NE(e2, nullptr);
    EXPECT_EQ((SVORNMarkupColour{e2->red, e2->green, e2->blue}), colour);
    // No tool assigns a file or a layer, so both keep the factory's -1.
    EXPECT_EQ(e2->fileId, -1);
    EXPECT_EQ(e2->layer, -1);
  }
  CFailingOnceDocument doc;
  CRecordingView view;
  CFakeHost host;
  std::deque<CFakePanel::SRecord> panels;
  std::unique_ptr<CVORNMarkup> markup;
};

// What polylineColour comes to after the constructor has set its first channel to 255.
constexpr SVORNMarkupColour kPolylineRed{255, 0, 0};

TEST_F(ToolsTest, PolylineScriptsCommitTheirVertices) {
  struct Case {
    char const* id;
    Script script;
    std::vector<double> xy;  // empty: nothing committed
  } cases[] = {
      {"click A, B, Finalize",
       [](CVORNMarkup& m) { Click(m, 1, 2); Click(m, 3, 4); m.Finalize(); }, {1, 2, 3, 4}},
      {"click A, B, C, Finalize",
       [](CVORNMarkup& m) { Click(m, 1, 2); Click(m, 3, 4); Click(m, 5, -6); m.Finalize(); },
       {1, 2, 3, 4, 5, -6}},
      {"drag A-B, drag C-D, Finalize: the press point C is no vertex",
       [](CVORNMarkup& m) {
         // The first press places (1, 1) and its release (3, 3). The second press at (7, 7) only
         // moves the free end of the segment that starts at (3, 3), so its release adds (9, 9) and
         // nothing is kept of the press point.
         m.OnLeftDown(1, 1, 0); m.OnMotion(2, 2, 0); m.OnLeftUp(3, 3, 0);
         m.OnLeftDown(7, 7, 0); m.OnMotion(8, 8, 0); m.OnLeftUp(9, 9, 0);
         m.Finalize();
       },
       {1, 1, 3, 3, 9, 9}},
      {"click A, B, C, Undo, Finalize",
       [](CVORNMarkup& m) {
         Click(m, 1, 2); Click(m, 3, 4); Click(m, 5, 6); m.Undo(); m.Finalize();
       },
       {1, 2, 3, 4}},
      {"a release on the last vertex adds nothing",
       [](CVORNMarkup& m) { Click(m, 1, 2); Click(m, 3, 4); Click(m, 3, 4); m.Finalize(); },
       {1, 2, 3, 4}},
      {"click A, B, switch tool: committed",
       [](CVORNMarkup& m) { Click(m, 1, 2); Click(m, 3, 4); m.SetTool(3); }, {1, 2, 3, 4}},
      {"click A, switch tool: dropped", [](CVORNMarkup& m) { Click(m, 1, 2); m.SetTool(3); }, {}},
      {"click A, Finalize: one vertex gives nothing",
       [](CVORNMarkup& m) { Click(m, 1, 2); m.Finalize(); }, {}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    // The width has to be set before Start, which copies the host's defaults into the controller
    // and only then makes the tool.
    host.defaults->polylinePenWidth = 2.5;
    Start(4);
    c.script(*markup);
    auto list = Markup();
    // An empty coordinate list in the table stands for a script that commits nothing; every other
    // script commits exactly one entity.
    ASSERT_EQ(list.size(), c.xy.empty() ? 0u : 1u);
    // The controller's own list must name the same entities in the same order as the document.
    EXPECT_EQ(markup->GetEntityList(), list);
    if (c.xy.empty()) continue;
    auto* p = dynamic_cast<SVORN2DBasePolyline*>(list[0]);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(XY(p), c.xy);
    // There is one z for each vertex, so four coordinates call for two zeros.
    EXPECT_EQ(Z(p), std::vector<double>(c.xy.size() / 2, 0.0));
    EXPECT_EQ(p->subType, 7);
    EXPECT_EQ(p->attribute, 0x200);
    EXPECT_EQ(p->width, 2.5);
    ExpectFactoryFields(p, kPolylineRed);
    // Some scripts end by switching to another tool. Only when the polyline tool is still the
    // current one can it be checked for having emptied itself.
    if (markup->GetToolType() == 4) {
      EXPECT_TRUE(markup->GetTool()->IsEmpty());
    }
  }
}

TEST_F(ToolsTest, PolylineButtonsAndPopupFollowTheState) {
  struct Case {
    char const* id;
    Script script;
    bool undo, finalize;      // the panel's buttons
    bool item1786, itemUndo;  // the popup's 1786, and 1784/1785
  } cases[] = {
      {"nothing", [](CVORNMarkup&) {}, false, false, false, false},
      {"click A", [](CVORNMarkup& m) { Click(m, 1, 1); }, true, false, false, true},
      {"click A twice", [](CVORNMarkup& m) { Click(m, 1, 1); Click(m, 1, 1); }, true, false,
       false, true},
      {"click A, B", [](CVORNMarkup& m) { Click(m, 1, 1); Click(m, 2, 2); }, true, true, true,
       true},
      // Undo updates only Finalize: the Undo button stays as the last release left it.
      {"click A, B, Undo", [](CVORNMarkup& m) { Click(m, 1, 1); Click(m, 2, 2); m.Undo(); },
       true, false, false, true},
      {"click A, B, Undo twice",
       [](CVORNMarkup& m) { Click(m, 1, 1); Click(m, 2, 2); m.Undo(); m.Undo(); }, false, false,
       false, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Start(4);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].flags, 110);
    c.script(*markup);
    // The record keeps the last state the tool gave each button, whereas the popup works out its
    // states when it opens. This is why the two may differ after an Undo.
    auto& buttons = panels[0].buttons;
    EXPECT_EQ(buttons["undo"], c.undo);
    EXPECT_EQ(buttons["finalize"], c.finalize);
    view.menus.clear();
    // Right-clicking returns true because the tool has a menu to show. The Free Style tool, which
    // has none, returns false.
    EXPECT_TRUE(markup->OnRightDown(5, 6, 0));
    ASSERT_EQ(view.menus.size(), 1u);
    auto const& m = view.menus[0];
    // Three items of the tool, a separator, and ten more that start with the 1100 entry. The count
    // is asserted because the lines below index into the menu.
    ASSERT_EQ(m.size(), 14u);
    EXPECT_EQ(m[0].id, 1786);
    EXPECT_STREQ(m[0].label, "Finalize Entity");
    EXPECT_EQ(m[0].enabled, c.item1786);
    EXPECT_EQ(m[1].id, 1784);
    EXPECT_STREQ(m[1].label, "Remove Last Point");
    EXPECT_EQ(m[1].enabled, c.itemUndo);
    EXPECT_EQ(m[2].id, 1785);
    EXPECT_STREQ(m[2].label, "Clear Entity");
    EXPECT_EQ(m[2].enabled, c.itemUndo);
    EXPECT_EQ(m[3].id, 0);
    EXPECT_EQ(m[4].id, 1100);
    if (!c.undo && !c.finalize && !c.item1786 && !c.itemUndo) {
      EXPECT_TRUE(markup->GetTool()->IsEmpty());
    }
  }
}

TEST_F(ToolsTest, PolylineFinalizeOfAnchorAndPendingSegmentStoresBoth) {
  Start(4);
  Click(*markup, 1, 1);
  Click(*markup, 2, 2);
  auto& tool = *dynamic_cast<CVORNMarkupPolyline*>(markup->GetTool());
  // After two clicks the last segment is not stored yet: it waits, so that Undo can still take it
  // back. Finalize must add it along with the vertex already stored.
  ASSERT_TRUE(tool.IsSegmentPending());
  doc.failNext = true;  // keep the tool finalized so its state shows
  markup->Finalize();
  // Both ends of the waiting segment are now stored, and the anchor is given up, although no
  // entity could be made.
  EXPECT_EQ(tool.GetVertices(), (std::vector<SVORNMarkupPoint>{{1, 1, 0}, {2, 2, 0}}));
  EXPECT_TRUE(tool.IsFinalized());
  EXPECT_FALSE(tool.HasAnchor());
  EXPECT_FALSE(panels[0].buttons["undo"]);
  EXPECT_FALSE(panels[0].buttons["finalize"]);
  EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMarkup), 0);
  // A failed factory left it finalized: the next release commits stored and new vertices.
  Click(*markup, 3, 3);
  auto list = Markup();
  ASSERT_EQ(list.size(), 1u);
  // The vertices kept through the failed commit come first and the new release is added after
  // them. Nothing the user drew is lost by the failure.
  EXPECT_EQ(XY(list[0]), (std::vector<double>{1, 1, 2, 2, 3, 3}));
  EXPECT_TRUE(tool.IsEmpty());
}

// Expected logs follow the order of drawing: a marker at each vertex with the line to the next one
// between them. The marker size is the pen plus 2, so pen 3 gives 5 and pen 0 gives 2. When anchor
// and pointer are both at the origin nothing is drawn, not even the vertices already stored.
TEST_F(ToolsTest, PolylinePreviewLogsInOrder) {
  struct Case {
    char const* id;
    double pen;
    Script script;
    Log expected;
  } cases[] = {
      {"pen 3, anchor A, pointer B", 3,
       [](CVORNMarkup& m) { m.OnLeftDown(1, 1, 0); m.OnMotion(4, 5, 0); },
       {"marker 1,1 5 #ff0000", "line 1,1 4,5 #ff0000 pen 3", "marker 4,5 5 #ff0000"}},
      {"stored A, anchor B, pointer C", 3,
       [](CVORNMarkup& m) { Click(m, 1, 1); Click(m, 2, 2); m.OnLeftDown(3, 3, 0); },
       {"marker 1,1 5 #ff0000", "line 1,1 2,2 #ff0000 pen 3", "marker 2,2 5 #ff0000",
        "line 2,2 3,3 #ff0000 pen 3", "marker 3,3 5 #ff0000"}},
      {"pen 0", 0, [](CVORNMarkup& m) { m.OnLeftDown(1, 1, 0); m.OnMotion(4, 5, 0); },
       {"marker 1,1 2 #ff0000", "line 1,1 4,5 #ff0000 pen 0", "marker 4,5 2 #ff0000"}},
      {"stored A, anchor and pointer at the origin", 3,
       [](CVORNMarkup& m) { Click(m, 1, 1); Click(m, 0, 0); m.OnLeftDown(0, 0, 0); }, {}},
      {"anchor only, pointer on it", 3, [](CVORNMarkup& m) { m.OnLeftDown(1, 1, 0); },
       {"marker 1,1 5 #ff0000"}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    host.defaults->polylinePenWidth = c.pen;
    Start(4);
    c.script(*markup);
    view.Take();
    // Draw returns true for each of these cases, including the one that logs nothing, so its
    // result does not tell whether anything was drawn.
    EXPECT_TRUE(markup->Draw(false));
    EXPECT_EQ(view.Take(), c.expected);
  }
}

// The pen is cut to a whole number and held between 0 and 1000: 2.9 gives 2 and 1000.5 gives 1000.
// Negative widths and NaN give 0, infinity gives 1000. Converting a double that does not fit into
// an int is undefined in C++, so the limits have to apply before the conversion.
TEST_F(ToolsTest, PixelPenIsClampedFromAnyWidth) {
  struct Case {
    double width;
    int pen;
  } cases[] = {{0, 0},     {2.9, 2},       {8, 8},         {1000.5, 1000},
               {1e300, 1000}, {-5, 0}, {std::numeric_limits<double>::quiet_NaN(), 0},
               {std::numeric_limits<double>::infinity(), 1000}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(VORNMarkupPixelPen(c.width), c.pen);
  }
}

// Follows a width from a picked entity into the editing tool, from there into the defaults, and so
// into the next tool made. The width is stored as it is and limited only when drawn.
TEST_F(ToolsTest, EditedWidthBecomesTheDefaultAndPreviewsClamped) {
  struct Case {
    double width;
    char const* line;
  } cases[] = {{1e300, "line 1,1 4,5 #000000 pen 1000"},
               {-5, "line 1,1 4,5 #000000 pen 0"},
               {std::numeric_limits<double>::quiet_NaN(), "line 1,1 4,5 #000000 pen 0"}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.width);
    // Starts with no tool, so that the only one at work on the picked entity is the editor made
    // below.
    Start(0);
    auto* picked = dynamic_cast<SVORN2DBasePolyline*>(doc.Create2DEntity(BaseEntityPolyline));
    double xy[4] = {0, 0, 1, 1};
    picked->SetXYCoords(4, xy);
    picked->SetWidth(c.width);
    picked->SetRGBColor(0, 0, 0);
    {
      // The inner block ends the editor's life before the drawing tool is made, so the new tool
      // can learn the width from the stored defaults alone.
      CVORNMarkupPolyline editor(markup.get(), &view, &doc, false);
      ASSERT_TRUE(editor.LoadFromEntity(picked));
      EXPECT_TRUE(editor.StoreDefaults());
    }
    markup->SetTool(4);
    markup->OnLeftDown(1, 1, 0);
    markup->OnMotion(4, 5, 0);
    view.Take();
    markup->Draw(false);
    Log log = view.Take();
    // The log holds a marker, the line and a second marker, so the line with its pen is at index
    // 1.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], c.line);
    // The entity was asked from the factory by this test and never became part of the markup, so
    // the test has to delete it.
    SVORNBaseEntity* b = picked;
    doc.DeleteBaseEntity(b);
  }
}

TEST_F(ToolsTest, PolylineEditsAPickedLineStrokeOrPolyline) {
  // The three polyline subtypes that can be edited: 7 is what the Polyline tool commits and 8 is a
  // Free Style stroke.
  for (int subtype : {6, 7, 8}) {
    SCOPED_TRACE(subtype);
    Start(0);
    auto* picked = dynamic_cast<SVORN2DBasePolyline*>(doc.Create2DEntity(BaseEntityPolyline));
    double xy[6] = {0, 0, 1, 1, 2, 0};
    picked->SetXYCoords(6, xy);
    picked->SetWidth(4.5);
    picked->SetRGBColor(0, 128, 255);
    picked->SetAttribute(0x200);
    picked->SetSubType(static_cast<enum2DBasePolylineType>(subtype));
    CVORNMarkupPolyline editor(markup.get(), &view, &doc, false);
    // Constructing the editor makes no panel; the first successful load does.
    EXPECT_TRUE(panels.empty());
    ASSERT_TRUE(editor.LoadFromEntity(picked));
    EXPECT_EQ(editor.GetColourValue(), (SVORNMarkupColour{0, 128, 255}));
    // The width 4.5 must survive in the tool although the list position reads 0, so the position
    // alone cannot be used to recover the width.
    EXPECT_EQ(editor.GetWidthIndex(), 0);
    EXPECT_EQ(editor.GetPenWidth(), 4.5);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].flags, 1038);
    ASSERT_TRUE(editor.LoadFromEntity(picked));
    EXPECT_EQ(panels.size(), 1u);  // a second load makes none
    // A colour chosen in the edit panel becomes the polyline default.
    editor.GetPanel()->SetColour(10, 20, 30);
    EXPECT_EQ(host.defaults->polylineColour[0], 10);
    EXPECT_EQ(host.defaults->polylineColour[2], 30);
    // Applying writes the new colour and the unchanged width. The vertices, the attribute and the
    // subtype must stay as they were, so a stroke that is edited remains a stroke.
    ASSERT_TRUE(editor.ApplyToEntity(picked));
    EXPECT_EQ((SVORNMarkupColour{picked->red, picked->green, picked->blue}),
              (SVORNMarkupColour{10, 20, 30}));
    EXPECT_EQ(picked->width, 4.5);
    EXPECT_EQ(XY(picked), (std::vector<double>{0, 0, 1, 1, 2, 0}));
    EXPECT_EQ(picked->attribute, 0x200);
    EXPECT_EQ(picked->subType, subtype);
    SVORNBaseEntity* b = picked;
    doc.DeleteBaseEntity(b);
  }
  // Nothing else is edited, and only the Polyline tool edits.
  CVORNMarkupPolyline editor(markup.get(), &view, &doc, false);
  SVORN2DBaseEntity* circle = doc.Create2DEntity(BaseEntityCircle);
  SVORN2DBaseEntity* polygon = doc.Create2DEntity(BaseEntityPolygon);
  SVORN2DBaseEntity* line = doc.Create2DEntity(BaseEntityPolyline);
  // A null pointer is among the rejected inputs: loading and applying must both return false for
  // it and not dereference it.
  for (SVORN2DBaseEntity* e : {static_cast<SVORN2DBaseEntity*>(nullptr), circle, polygon}) {
    EXPECT_FALSE(editor.LoadFromEntity(e));
    EXPECT_FALSE(editor.ApplyToEntity(e));
  }
  CVORNMarkupPolygon polygonTool(markup.get(), &view, &doc, false);
  CVORNMarkupFreeStyle freeStyle(markup.get(), &view, &doc, false);
  CVORNMarkupRectangle rectangle(markup.get(), &view, &doc, false);
  // The polyline that the Polyline tool would accept is refused by the other three, in both
  // directions.
  for (CVORNMarkupBaseEntity* t :
       {static_cast<CVORNMarkupBaseEntity*>(&polygonTool), static_cast<CVORNMarkupBaseEntity*>(&freeStyle),
        static_cast<CVORNMarkupBaseEntity*>(&rectangle)}) {
    EXPECT_FALSE(t->LoadFromEntity(line));
    EXPECT_FALSE(t->ApplyToEntity(line));
  }
  for (SVORN2DBaseEntity* e : {circle, polygon, line}) {
    SVORNBaseEntity* b = e;
    doc.DeleteBaseEntity(b);
  }
}

// The red 255 is the initial value and the green 200 comes from the fixture. In the logs this
// colour reads #ffc800.
constexpr SVORNMarkupColour kPolygonColour{255, 200, 0};

TEST_F(ToolsTest, PolygonClosesThreeVerticesOrMore) {
  Start(5);
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0].flags, 104);
  Click(*markup, 1, 2);
  Click(*markup, 3, 4);
  Click(*markup, 5, 7);
  markup->Finalize();
  auto list = Markup();
  ASSERT_EQ(list.size(), 1u);
  auto* p = dynamic_cast<SVORN2DBasePolygon*>(list[0]);
  ASSERT_NE(p, nullptr);
  // Three clicks give four points, because the first vertex is repeated at the end to close the
  // outline.
  EXPECT_EQ(XY(p), (std::vector<double>{1, 2, 3, 4, 5, 7, 1, 2}));
  EXPECT_EQ(Z(p), (std::vector<double>{0, 0, 0, 0}));
  EXPECT_EQ(p->subType, 5);
  EXPECT_EQ(p->attribute, 0x200);
  // The polarity is compared with that of a newly constructed polygon, so the test says "left
  // alone" without fixing a number.
  SVORN2DBasePolygon fresh;
  EXPECT_EQ(p->polarity, fresh.polarity);
  ExpectFactoryFields(p, kPolygonColour);
  EXPECT_TRUE(markup->GetTool()->IsEmpty());

  // Two vertices are dropped at a tool switch.
  Start(5);
  // Two vertices make no area. Unlike the Polyline tool, which commits two points on a switch,
  // this one discards them.
  Click(*markup, 1, 2);
  Click(*markup, 3, 4);
  markup->SetTool(3);
  EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMarkup), 0);
}

TEST_F(ToolsTest, PolygonClosingZIsZeroWhateverTheFirstVertex) {
  Start(5);
  // The tool is driven directly here so that each event can carry its own z, and so that the
  // entity can be looked at before it is committed.
  auto& tool = *markup->GetTool();
  tool.OnLeftDown(1, 1, 7);
  tool.OnLeftUp(2, 2, 8);
  tool.OnLeftDown(3, 3, 9);
  tool.OnLeftUp(3, 3, 9);
  tool.Finalize();
  SVORN2DBaseEntity* e = tool.CreateEntity();
  ASSERT_NE(e, nullptr);
  // The first press gives z 7, and the two releases give 8 and 9. The closing point repeats the x
  // and y of the first vertex but gets 0 in place of its 7.
  EXPECT_EQ(Z(e), (std::vector<double>{7, 8, 9, 0}));
  // The entity came straight from CreateEntity and was not handed to the document's markup, so the
  // test deletes it.
  SVORNBaseEntity* b = e;
  doc.DeleteBaseEntity(b);
}

// Finalize is enabled from the third vertex on, and an Undo from three back to two disables it
// again. The panel's button and the popup item must agree in each case.
TEST_F(ToolsTest, PolygonFinalizeNeedsThreeVertices) {
  struct Case {
    char const* id;
    Script script;
    bool enabled;
  } cases[] = {
      {"A", [](CVORNMarkup& m) { Click(m, 1, 1); }, false},
      {"A, B", [](CVORNMarkup& m) { Click(m, 1, 1); Click(m, 2, 2); }, false},
      {"A, B, C", [](CVORNMarkup& m) { Click(m, 1, 1); Click(m, 2, 2); Click(m, 3, 1); }, true},
      {"A, B, C, Undo",
       [](CVORNMarkup& m) { Click(m, 1, 1); Click(m, 2, 2); Click(m, 3, 1); m.Undo(); }, false},
      {"A, B, C, D",
       [](CVORNMarkup& m) {
         Click(m, 1, 1); Click(m, 2, 2); Click(m, 3, 1); Click(m, 4, 4);
       },
       true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Start(5);
    c.script(*markup);
    EXPECT_EQ(panels[0].buttons["finalize"], c.enabled);
    view.menus.clear();
    markup->OnRightDown(1, 1, 0);
    ASSERT_EQ(view.menus.size(), 1u);
    EXPECT_EQ(view.menus[0][0].id, 1786);
    EXPECT_EQ(view.menus[0][0].enabled, c.enabled);
  }
}

// The outline is drawn with pen 3 and markers of 5 whatever the settings say. The closing line
// back to the first vertex appears only once a vertex is stored ahead of the current segment; with
// just an anchor and a pointer it would retrace the same line.
TEST_F(ToolsTest, PolygonPreviewUsesAFixedPenAndCloses) {
  struct Case {
    char const* id;
    Script script;
    Log expected;
  } cases[] = {
      {"stored A, anchor B, pointer P",
       [](CVORNMarkup& m) { Click(m, 1, 1); Click(m, 2, 2); m.OnLeftDown(3, 1, 0); },
       {"marker 1,1 5 #ffc800", "line 1,1 2,2 #ffc800 pen 3", "marker 2,2 5 #ffc800",
        "line 2,2 3,1 #ffc800 pen 3", "marker 3,1 5 #ffc800", "line 3,1 1,1 #ffc800 pen 3",
        "marker 1,1 5 #ffc800"}},
      {"anchor A, pointer P", [](CVORNMarkup& m) { m.OnLeftDown(1, 1, 0); m.OnMotion(3, 1, 0); },
       {"marker 1,1 5 #ffc800", "line 1,1 3,1 #ffc800 pen 3", "marker 3,1 5 #ffc800"}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    // A width of 8 is set so that a preview reading the polyline's setting by mistake would show
    // up as pen 8 in the log.
    host.defaults->polylinePenWidth = 8;
    Start(5);
    c.script(*markup);
    view.Take();
    markup->Draw(false);
    EXPECT_EQ(view.Take(), c.expected);
  }
}

TEST_F(ToolsTest, PolygonColourChangeWritesOnlyItsDefault) {
  Start(5);
  SVORNMarkupSettings before = *host.defaults;
  markup->GetTool()->GetPanel()->SetColour(1, 2, 3);
  SVORNMarkupSettings expected = before;
  expected.polygonColour[0] = 1;
  expected.polygonColour[1] = 2;
  expected.polygonColour[2] = 3;
  // The whole settings are compared, so a write to another tool's colour or to a width fails the
  // test as well.
  EXPECT_EQ(*host.defaults, expected);
}

// The red of 10 from the fixture is 0a in hexadecimal, which gives the #0a0000 in the logs below.
constexpr SVORNMarkupColour kFreeStyleColour{10, 0, 0};

// Every release ends a stroke and commits it; there is no Finalize step. If only one distinct
// point was collected the result is a point entity, otherwise a polyline. A sample equal to the
// one before it adds no vertex.
TEST_F(ToolsTest, FreeStyleStrokesAndDots) {
  struct Case {
    char const* id;
    Script script;
    std::vector<double> xy;
    bool dot;
  } cases[] = {
      {"press A, release A: a dot",
       [](CVORNMarkup& m) { m.OnLeftDown(1, 2, 0); m.OnLeftUp(1, 2, 0); }, {1, 2}, true},
      {"press A, motion B, C, release D",
       [](CVORNMarkup& m) {
         m.OnLeftDown(1, 1, 0); m.OnMotion(2, 2, 0); m.OnMotion(3, 1, 0); m.OnLeftUp(4, 4, 0);
       },
       {1, 1, 2, 2, 3, 1, 4, 4}, false},
      {"a repeated sample adds one vertex",
       [](CVORNMarkup& m) {
         m.OnLeftDown(1, 1, 0); m.OnMotion(2, 2, 0); m.OnMotion(2, 2, 0); m.OnLeftUp(3, 3, 0);
       },
       {1, 1, 2, 2, 3, 3}, false},
      {"release on the last sample",
       [](CVORNMarkup& m) { m.OnLeftDown(1, 1, 0); m.OnMotion(2, 2, 0); m.OnLeftUp(2, 2, 0); },
       {1, 1, 2, 2}, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    host.defaults->freeStylePenWidth = 5;
    Start(2);
    EXPECT_EQ(panels[0].flags, 14);
    c.script(*markup);
    auto list = Markup();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(XY(list[0]), c.xy);
    EXPECT_EQ(Z(list[0]), std::vector<double>(c.xy.size() / 2, 0.0));
    // The two kinds have separate classes and subtypes, though width and attribute are the same
    // for both.
    if (c.dot) {
      auto* p = dynamic_cast<SVORN2DBasePoint*>(list[0]);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->subType, 1);
      EXPECT_EQ(p->width, 5.0);
      EXPECT_EQ(p->attribute, 0x200);
    } else {
      auto* p = dynamic_cast<SVORN2DBasePolyline*>(list[0]);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->subType, 8);
      EXPECT_EQ(p->width, 5.0);
      EXPECT_EQ(p->attribute, 0x200);
    }
    ExpectFactoryFields(list[0], kFreeStyleColour);
    EXPECT_TRUE(markup->GetTool()->IsEmpty());
  }
}

// A stroke must follow the pointer without waiting for a repaint, so each event draws straight to
// the view. The log shows what was drawn at once and what is left to Draw.
TEST_F(ToolsTest, FreeStyleDrawsOnMotionWithoutARepaint) {
  host.defaults->freeStylePenWidth = 1;
  Start(2);
  markup->OnLeftDown(1, 1, 0);
  EXPECT_EQ(view.Take(), Log{"marker 1,1 3 #0a0000"});
  markup->OnMotion(2, 3, 0);
  // The first motion draws the starting marker again along with the new line and its end.
  EXPECT_EQ(view.Take(), (Log{"marker 1,1 3 #0a0000", "line 1,1 2,3 #0a0000 pen 1",
                              "marker 2,3 3 #0a0000"}));
  // Later motions draw only what they add; the repaint's preview draws the stroke whole.
  markup->OnMotion(4, 3, 0);
  EXPECT_EQ(view.Take(), (Log{"line 2,3 4,3 #0a0000 pen 1", "marker 4,3 3 #0a0000"}));
  // A motion to the same place adds no vertex, so there is nothing to draw.
  markup->OnMotion(4, 3, 0);
  EXPECT_EQ(view.Take(), Log{});
  markup->Draw(false);
  EXPECT_EQ(view.Take(), (Log{"marker 1,1 3 #0a0000", "line 1,1 2,3 #0a0000 pen 1",
                              "marker 2,3 3 #0a0000", "line 2,3 4,3 #0a0000 pen 1",
                              "marker 4,3 3 #0a0000"}));
  markup->OnLeftUp(4, 3, 0);
  Log release = view.Take();
  // The release asks for a redraw and draws nothing itself: the committed entity takes the place
  // of the preview.
  EXPECT_EQ(release, Log{"redraw"});

  // A press at the origin draws nothing until the pointer moves.
  markup->OnLeftDown(0, 0, 0);
  EXPECT_EQ(view.Take(), Log{});
  markup->OnMotion(2, 0, 0);
  EXPECT_EQ(view.Take(), (Log{"marker 0,0 3 #0a0000", "line 0,0 2,0 #0a0000 pen 1",
                              "marker 2,0 3 #0a0000"}));
}

TEST_F(ToolsTest, FreeStyleHasNoMenuNoUndoAndDeleteLastRemovesAStroke) {
  Start(2);
  view.menus.clear();
  // Returning false tells the caller that the right click was not used by the tool.
  EXPECT_FALSE(markup->OnRightDown(3, 3, 0));
  EXPECT_TRUE(view.menus.empty());
  markup->OnLeftDown(1, 1, 0);
  markup->OnMotion(2, 2, 0);
  auto& tool = *dynamic_cast<CVORNMarkupFreeStyle*>(markup->GetTool());
  // Undo reports true here but takes nothing away. The press at (1, 1) is stored and (2, 2) is the
  // waiting end, and both are still in the committed stroke checked below.
  EXPECT_TRUE(tool.Undo());
  EXPECT_EQ(tool.GetVertices().size(), 1u);
  markup->OnLeftUp(3, 3, 0);
  markup->OnLeftDown(5, 5, 0);
  markup->OnLeftUp(5, 5, 0);
  ASSERT_EQ(Markup().size(), 2u);
  // With no stroke in progress this removes the last committed entity, the dot at (5, 5), and
  // leaves the stroke before it.
  markup->DeleteLastEntity();
  auto list = Markup();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(XY(list[0]), (std::vector<double>{1, 1, 2, 2, 3, 3}));
}

// Red 255 is the initial value and blue 100 comes from the fixture, so the logs show #ff0064.
constexpr SVORNMarkupColour kRectangleColour{255, 0, 100};

// The outline starts at the first corner, goes along x, then along y, and closes. The corners are
// not sorted: dragging from (10, 5) to (0, 0) gives (10, 5), (0, 5), (0, 0), (10, 0), (10, 5). A
// rectangle of no width is still committed as long as the two corners differ.
TEST_F(ToolsTest, RectangleScriptsCommitFivePoints) {
  struct Case {
    char const* id;
    Script script;
    std::vector<double> xy;  // empty: nothing committed
  } cases[] = {
      {"drag (0,0)-(10,5)",
       [](CVORNMarkup& m) { m.OnLeftDown(0, 0, 0); m.OnMotion(3, 3, 0); m.OnLeftUp(10, 5, 0); },
       {0, 0, 10, 0, 10, 5, 0, 5, 0, 0}},
      {"drag (10,5)-(0,0)", [](CVORNMarkup& m) { m.OnLeftDown(10, 5, 0); m.OnLeftUp(0, 0, 0); },
       {10, 5, 0, 5, 0, 0, 10, 0, 10, 5}},
      {"degenerate (0,0)-(0,5)", [](CVORNMarkup& m) { m.OnLeftDown(0, 0, 0); m.OnLeftUp(0, 5, 0); },
       {0, 0, 0, 0, 0, 5, 0, 5, 0, 0}},
      {"two clicks", [](CVORNMarkup& m) { Click(m, 1, 1); Click(m, 4, 3); },
       {1, 1, 4, 1, 4, 3, 1, 3, 1, 1}},
      {"release on the first corner", [](CVORNMarkup& m) { Click(m, 2, 2); }, {}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Start(6);
    EXPECT_EQ(panels[0].flags, 8);
    c.script(*markup);
    auto list = Markup();
    auto& tool = *dynamic_cast<CVORNMarkupRectangle*>(markup->GetTool());
    // A release on the first corner commits nothing but keeps that corner, which is what makes
    // drawing with two clicks possible.
    if (c.xy.empty()) {
      EXPECT_TRUE(list.empty());
      EXPECT_TRUE(tool.HasFirstCorner());
      EXPECT_EQ(tool.GetFirstCorner(), (SVORNMarkupPoint{2, 2, 0}));
      continue;
    }
    ASSERT_EQ(list.size(), 1u);
    auto* p = dynamic_cast<SVORN2DBasePolygon*>(list[0]);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(XY(p), c.xy);
    // A rectangle carries no z values at all, whereas the polygon tool stores one for each point.
    EXPECT_EQ(p->numZCoords, 0);
    EXPECT_EQ(p->subType, 6);
    EXPECT_EQ(p->attribute, 0x200);
    ExpectFactoryFields(p, kRectangleColour);
    EXPECT_TRUE(tool.IsEmpty());
  }
}

// Clear Entity is the tool's own popup item. It is disabled before the first corner is set and
// enabled while one is waiting, which the two menus opened here show.
TEST_F(ToolsTest, RectangleClearEntityAndDeleteLast) {
  Start(6);
  markup->OnRightDown(1, 1, 0);
  Click(*markup, 1, 1);
  markup->OnRightDown(1, 1, 0);
  ASSERT_EQ(view.menus.size(), 2u);
  EXPECT_EQ(view.menus[0][0].id, 1785);
  EXPECT_FALSE(view.menus[0][0].enabled);
  EXPECT_TRUE(view.menus[1][0].enabled);
  EXPECT_EQ(view.menus[1].size(), 12u);
  // A press after a first click moves the second corner; its release commits. Delete Last
  // Entity after a new first click forgets that corner and leaves the markup as it was.
  markup->OnLeftDown(0, 0, 0);
  markup->OnLeftUp(2, 2, 0);
  Click(*markup, 5, 5);
  ASSERT_EQ(Markup().size(), 1u);
  // The waiting corner counts as the last thing drawn, so it goes first. The rectangle committed
  // before it is touched only by a further call.
  markup->DeleteLastEntity();
  EXPECT_TRUE(markup->GetTool()->IsEmpty());
  EXPECT_EQ(Markup().size(), 1u);
}

TEST_F(ToolsTest, RectanglePreviewLabelsTheCornersWithFixedSizes) {
  // All the other width settings are raised to 8, so that a preview using one of them would not
  // log pen 3 and markers of 5.
  host.defaults->linePenWidth = host.defaults->polylinePenWidth = 8;
  host.defaults->freeStylePenWidth = host.defaults->circlePenWidth = 8;
  Start(6);
  markup->OnLeftDown(1, 1, 0);
  markup->OnMotion(4, 3, 0);
  view.Take();
  markup->Draw(false);
  EXPECT_EQ(view.Take(),
            (Log{"text Pt1 1,1 #ff0064", "marker 1,1 5 #ff0064", "line 1,1 4,1 #ff0064 pen 3",
                 "line 4,1 4,3 #ff0064 pen 3", "line 4,3 1,3 #ff0064 pen 3",
                 "line 1,3 1,1 #ff0064 pen 3", "text Pt2 4,3 #ff0064", "marker 4,3 5 #ff0064"}));
  // Both corners at the origin draw nothing.
  Start(6);
  markup->OnLeftDown(0, 0, 0);
  view.Take();
  // Draw still returns true, although with both corners at the origin there is nothing to show.
  EXPECT_TRUE(markup->Draw(false));
  EXPECT_EQ(view.Take(), Log{});
}


// Draws one of each kind these tools make: a stroke, a dot, a polyline, a polygon and a
// rectangle, in two colours and widths.
void DrawFiveKinds(CVORNMarkup& m) {
  // The tools are made with the defaults, and the widths and colours are then set on the tool
  // itself. Each SetTool starts again from the settings, so a value has to be set after the
  // switch.
  m.SetTool(2, false);
  m.GetTool()->SetPenWidth(3);
  m.OnLeftDown(1, 1, 0); m.OnMotion(2, 3, 0); m.OnMotion(4, 2, 0); m.OnLeftUp(5, 5, 0);
  m.GetTool()->SetPenWidth(5);
  // Only the dot turns blue. The stroke was committed at its release and keeps #0a0000.
  m.GetTool()->SetColour(0, 0, 255);
  m.OnLeftDown(7, 7, 0); m.OnLeftUp(7, 7, 0);
  m.SetTool(4, false);
  m.GetTool()->SetPenWidth(2);
  Click(m, 10, 10); Click(m, 12, 11); Click(m, 14, 10);
  m.Finalize();
  m.SetTool(5, false);
  m.GetTool()->SetColour(0, 160, 0);
  Click(m, 20, 20); Click(m, 25, 20); Click(m, 25, 26); Click(m, 21, 24);
  m.Finalize();
  m.SetTool(6, false);
  // The 33.5 is there to show that a coordinate with a fraction survives being written and read.
  m.OnLeftDown(30, 30, 0); m.OnMotion(31, 31, 0); m.OnLeftUp(36, 33.5, 0);
}

// Every field a markup file carries, as text, one entity a line.
std::vector<std::string> Fields(std::vector<SVORNBaseEntity*> const& list) {
  std::vector<std::string> out;
  for (SVORNBaseEntity* b : list) {
    auto* e = dynamic_cast<SVORN2DBaseEntity*>(b);
    std::string s = std::to_string(e->GetBaseEntityType()) + " " +
                    Hex({e->red, e->green, e->blue}) + " xy";
    for (int i = 0; i < e->numXYCoords; ++i) s += " " + Num(e->GetXYCoord(i));
    // The z values are written even when there are none, so a rectangle shows "z" followed
    // directly by its subtype.
    s += " z";
    for (int i = 0; i < e->numZCoords; ++i) s += " " + Num(e->GetZCoord(i));
    // The three casts pick out the fields that depend on the class; an entity matches the one for
    // its own kind and gets that suffix.
    if (auto* p = dynamic_cast<SVORN2DBasePolyline*>(e))
      s += " sub " + std::to_string(p->subType) + " w " + Num(p->width) + " a " +
           std::to_string(p->attribute);
    if (auto* p = dynamic_cast<SVORN2DBasePoint*>(e))
      s += " sub " + std::to_string(p->subType) + " w " + Num(p->width) + " a " +
           std::to_string(p->attribute);
    if (auto* p = dynamic_cast<SVORN2DBasePolygon*>(e))
      s += " sub " + std::to_string(p->subType) + " pol " + std::to_string(p->polarity) + " a " +
           std::to_string(p->attribute);
    out.push_back(s);
  }
  return out;
}

// Compares the entities as text before saving and after loading, so a field lost or changed on the
// way shows up as a difference in one line.
TEST_F(ToolsTest, EveryKindComesBackFromAMarkupFileFieldForField) {
  Start(0);
  DrawFiveKinds(*markup);
  const std::vector<std::string> drawn = Fields(markup->GetEntityList());
  ASSERT_EQ(drawn.size(), 5u);
  // The attribute 0x200 reads as 512 here, because the text gives it in decimal.
  EXPECT_EQ(drawn[0], "15 #0a0000 xy 1 1 2 3 4 2 5 5 z 0 0 0 0 sub 8 w 3 a 512");
  EXPECT_EQ(drawn[1], "13 #0000ff xy 7 7 z 0 sub 1 w 5 a 512");
  EXPECT_EQ(drawn[2], "15 #ff0000 xy 10 10 12 11 14 10 z 0 0 0 sub 7 w 2 a 512");
  EXPECT_EQ(drawn[3], "14 #00a000 xy 20 20 25 20 25 26 21 24 20 20 z 0 0 0 0 0 sub 5 pol 1 a 512");
  EXPECT_EQ(drawn[4], "14 #ff0064 xy 30 30 36 30 36 33.5 30 33.5 30 30 z sub 6 pol 1 a 512");

  test_support::TempPath file{"markup_tools_", "five.mrk"};
  // The fake host answers the file dialogs from these fields, so the path must be set before Save
  // or Open is called.
  host.saveAnswer = file.str();
  ASSERT_TRUE(markup->Save());
  ASSERT_TRUE(host.messages.empty());

  CVORN2DApplicationInterface other;
  CRecordingView otherView;
  // The second controller has a view and a document of its own, so what it lists can only have
  // come from the file.
  CVORNMarkup reopened(&otherView, &other, &host);
  host.openAnswers = {file.str()};
  ASSERT_TRUE(reopened.Open(false));
  EXPECT_EQ(Fields(reopened.GetEntityList()), drawn);

  // The file cut inside each entity's line is refused whole, the markup untouched.
  std::string bytes;
  {
    std::ifstream in(file.str(), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<size_t> lineEnds;
  for (size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\n') lineEnds.push_back(i);
  // The loop starts at size - 5. With fewer than five lines that unsigned subtraction would wrap
  // round to a huge index.
  ASSERT_GE(lineEnds.size(), 5u);
  test_support::TempPath cut{"markup_tools_", "cut.mrk"};
  for (size_t k = lineEnds.size() - 5; k < lineEnds.size(); ++k) {
    SCOPED_TRACE(k);
    // The line starts just after the previous line end. The first line has none before it, so k =
    // 0 must not read lineEnds[k - 1].
    const size_t start = k == 0 ? 0 : lineEnds[k - 1] + 1;
    // Keeps the earlier lines whole and half of line k: if it runs from byte 100 to 140, the file
    // gets 120 bytes. The stream is a temporary, so it is closed and flushed at the end of this
    // statement, before Open reads the file.
    std::ofstream(cut.str(), std::ios::binary | std::ios::trunc)
        << bytes.substr(0, start + (lineEnds[k] - start) / 2);
    host.messages.clear();
    host.openAnswers = {cut.str()};
    // Loading must be all or nothing: even when several whole entities come before the cut, Open
    // fails with one message and the five from the full file remain.
    EXPECT_FALSE(reopened.Open(false));
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(Fields(reopened.GetEntityList()), drawn);
    EXPECT_EQ(other.GetNumEntities(VORNEntityCategoryMarkup), 5);
  }
}

}  // namespace
}  // namespace markup_test
