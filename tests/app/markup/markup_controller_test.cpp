// The markup controller: the tool switch, commits, the drawing order, the removal of the last
// entity, the list that mirrors the document and the markup defaults between controllers.

#include <gtest/gtest.h>

#include <deque>

#include "document.h"
#include "entity_classes.h"
#include "markup_fakes.h"
#include "markup_line.h"

namespace markup_test {
namespace {

using Log = std::vector<std::string>;

SVORN2DBasePolyline* AddLine(CVORN2DApplicationInterface& doc, unsigned char r, unsigned char g,
                             unsigned char b) {
  auto* p = dynamic_cast<SVORN2DBasePolyline*>(doc.Create2DEntity(BaseEntityPolyline));
  double xy[4] = {0, 0, 1, 1};
  p->SetXYCoords(4, xy);
  p->SetRGBColor(r, g, b);
  doc.AddEntity(p, VORNEntityCategoryMarkup);
  return p;
}

class ControllerTest : public ::testing::Test {
 protected:
  CVORNMarkup& Make() {
    markup = std::make_unique<CVORNMarkup>(&view, &doc, &host, [this](CVORNMarkup*, CVORNMarkupBaseEntity* tool, int flags) {
      panels.emplace_back();
      auto& record = panels.back();
      record.flags = flags;
      return new CFakePanel(tool, record);
    });
    return *markup;
  }
  CVORN2DApplicationInterface doc;
  CRecordingView view;
  CFakeHost host;
  std::deque<CFakePanel::SRecord> panels;
  std::unique_ptr<CVORNMarkup> markup;
};

TEST_F(ControllerTest, ToolSwitchKeepsTheSameTypeAndFinalizesAnother) {
  CVORNMarkup& m = Make();
  EXPECT_EQ(m.GetToolType(), 0);
  m.SetTool(3);
  ASSERT_NE(m.GetTool(), nullptr);
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0].flags, 14);
  EXPECT_TRUE(panels[0].shown);
  m.OnLeftDown(1, 1, 0);
  CVORNMarkupBaseEntity* line = m.GetTool();
  m.SetTool(3);  // the same type: the half-built line stays
  EXPECT_EQ(m.GetTool(), line);
  EXPECT_FALSE(line->IsEmpty());

  // Another type: Finalize commits what the old tool can still give, then it goes with its panel.
  dynamic_cast<CVORNMarkupLine*>(line)->OnLeftUp(2, 2, 0);  // complete, not committed
  struct Case {
    int type;
    bool hasTool;
  } cases[] = {{0, false}, {10, false}, {12, false}, {1, true}, {2, true}, {11, true}, {3, true}};
  m.SetTool(10);
  EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMarkup), 1);
  EXPECT_TRUE(panels[0].closed);
  for (auto const& c : cases) {
    SCOPED_TRACE(c.type);
    m.SetTool(c.type);
    EXPECT_EQ(m.GetToolType(), c.type);
    EXPECT_EQ(m.GetTool() != nullptr, c.hasTool);
  }
  m.SetTool(13);  // above 12: ignored
  EXPECT_EQ(m.GetToolType(), 3);
  // Without a tool nothing reaches a tool and a right click is the view's.
  m.SetTool(12);
  EXPECT_FALSE(m.OnLeftDown(1, 1, 0));
  EXPECT_FALSE(m.OnLeftUp(2, 2, 0));
  EXPECT_FALSE(m.OnRightDown(1, 1, 0));
  EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMarkup), 1);
}

TEST_F(ControllerTest, AReleaseThatCompletesNothingCommitsNothing) {
  CVORNMarkup& m = Make();
  m.SetTool(3, false);
  m.OnLeftDown(1, 1, 0);
  EXPECT_TRUE(m.OnLeftUp(1, 1, 0));
  EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMarkup), 0);
  EXPECT_TRUE(m.GetEntityList().empty());
  EXPECT_FALSE(m.GetTool()->IsEmpty());
}

TEST_F(ControllerTest, DrawShowsEveryEntityInItsColourInOrderThenThePreview) {
  AddLine(doc, 255, 0, 0);
  AddLine(doc, 0, 128, 0);
  CVORNMarkup& m = Make();
  m.SetTool(3, false);
  m.OnLeftDown(5, 5, 0);
  view.Take();
  view.widthScales.clear();
  m.Draw(true);
  EXPECT_EQ(view.Take(), (Log{"entity 15 #ff0000", "entity 15 #008000", "text Pt1 5,5 #ff0000",
                              "marker 5,5 2 #ff0000"}));
  // One batch, with the view's world per pixel as the width factor.
  EXPECT_EQ(view.widthScales, std::vector<double>{0.5});
}

TEST_F(ControllerTest, DeleteLastEntity) {
  CVORNMarkup& m = Make();
  m.SetTool(3, false);
  m.DeleteLastEntity();  // empty markup
  EXPECT_EQ(host.messages,
            Log{"No Entities: Markup is empty. There are no entities to be deleted. [!]"});
  AddLine(doc, 1, 1, 1);
  SVORN2DBasePolyline* last = AddLine(doc, 2, 2, 2);
  m.ReadEntitiesFromDocument();
  m.OnLeftDown(3, 3, 0);  // a started line is only reset
  view.Take();
  m.DeleteLastEntity();
  EXPECT_TRUE(m.GetTool()->IsEmpty());
  EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMarkup), 2);
  EXPECT_EQ(view.Take(), Log{"redraw"});
  m.DeleteLastEntity();
  EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMarkup), 1);
  ASSERT_EQ(m.GetEntityList().size(), 1u);
  EXPECT_NE(m.GetEntityList()[0], last);
  EXPECT_EQ(view.Take(), Log{"redraw"});
  EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(ControllerTest, ANewControllerListsTheMarkupAndItsEndRemovesIt) {
  auto* a = AddLine(doc, 1, 1, 1);
  auto* b = AddLine(doc, 2, 2, 2);
  CVORNMarkup& m = Make();
  EXPECT_EQ(m.GetEntityList(), (std::vector<SVORNBaseEntity*>{a, b}));
  m.SetTool(3);
  markup.reset();
  EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMarkup), 0);
  EXPECT_TRUE(panels[0].closed);
}

TEST_F(ControllerTest, DefaultsGoToTheMainWindowForControllersMadeLater) {
  CRecordingView otherView;
  CVORN2DApplicationInterface otherDoc;
  CFakeHost other;
  other.defaults = host.defaults;  // one main window, two document windows
  CVORNMarkup first(&view, &doc, &host);
  CVORNMarkup open(&otherView, &otherDoc, &other);
  first.SetTool(3, false);
  unsigned char green[3] = {0, 255, 0};
  first.GetTool()->SetColour(green);
  first.GetTool()->SetPenWidth(4);
  first.GetTool()->SetWidthIndex(4);
  EXPECT_TRUE(first.GetTool()->StoreDefaults());
  open.SetTool(3, false);  // made before the change: keeps its own copy
  unsigned char rgb[3];
  open.GetTool()->GetColour(rgb);
  EXPECT_EQ(rgb[1], 0);
  EXPECT_EQ(open.GetTool()->GetPenWidth(), 0.0);
  CVORNMarkup later(&otherView, &otherDoc, &other);
  later.SetTool(3, false);
  later.GetTool()->GetColour(rgb);
  EXPECT_EQ((SVORNMarkupColour{rgb[0], rgb[1], rgb[2]}), (SVORNMarkupColour{0, 255, 0}));
  EXPECT_EQ(later.GetTool()->GetPenWidth(), 4.0);
  EXPECT_EQ(later.GetTool()->GetWidthIndex(), 4);
  // The next tool of the same controller too.
  first.SetTool(0);
  first.SetTool(3, false);
  EXPECT_EQ(first.GetTool()->GetPenWidth(), 4.0);

  // Without a main window the table's defaults hold and nothing is stored.
  CFakeHost none;
  none.mainWindow = false;
  *none.defaults = later.GetSettings();
  CVORNMarkup alone(&view, &doc, &none);
  alone.SetTool(3, false);
  alone.GetTool()->GetColour(rgb);
  EXPECT_EQ((SVORNMarkupColour{rgb[0], rgb[1], rgb[2]}), (SVORNMarkupColour{255, 0, 0}));
  EXPECT_EQ(alone.GetTool()->GetPenWidth(), 0.0);
  // A tool without an owner.
  CVORNMarkupLine orphan(nullptr, &view, &doc, true);
  orphan.GetColour(rgb);
  EXPECT_EQ((SVORNMarkupColour{rgb[0], rgb[1], rgb[2]}), (SVORNMarkupColour{255, 0, 0}));
  EXPECT_EQ(orphan.GetWidthIndex(), 0);
  EXPECT_EQ(orphan.GetPenWidth(), 0.0);
  EXPECT_FALSE(orphan.StoreDefaults());
  EXPECT_EQ(orphan.GetPanel(), nullptr);
}

}  // namespace
}  // namespace markup_test
