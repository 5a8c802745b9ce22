// The Free Style, Polyline, Polygon and Rectangle tools in the running program: markup mode
// opens with Free Style and its panel; a stroke shows while it is drawn; the panels' buttons
// follow the clicks; the Polyline popup's "Finalize Entity" and the Polygon panel's Finalize
// commit; the five kinds are saved and come back into the layout opened again.

#include <wx/laywin.h>

#include <cstdlib>
#include <filesystem>

#include "application_interface.h"
#include "entity_classes.h"
#include "markup.h"
#include "markup_helper_window.h"
#include "navigation_support.h"
#include "open_fixture.h"
#include "parent_frame.h"
#include "temp_path.h"

namespace {

using navigation_test::Drag;
using navigation_test::Press;
using navigation_test::Release;

constexpr char kT10[] = "klayout/gds/t10.gds";
constexpr char kSram[] = "gf180mcu/gf180mcu_fd_ip_sram__sram512x8m8wm1.gds";

// Every field of the markup, one entity a line.
std::vector<std::string> Fields(CVORNBaseApplicationInterface* document) {
  std::vector<SVORNBaseEntity*> list(document->GetNumEntities(VORNEntityCategoryMarkup));
  if (!list.empty())
    document->GetEntities(int(list.size()), list.data(), VORNEntityCategoryMarkup);
  std::vector<std::string> out;
  for (SVORNBaseEntity* b : list) {
    auto* e = dynamic_cast<SVORN2DBaseEntity*>(b);
    std::string s = std::to_string(e->GetBaseEntityType()) + " " + std::to_string(e->red) + "," +
                    std::to_string(e->green) + "," + std::to_string(e->blue) + " xy";
    for (int i = 0; i < e->numXYCoords; ++i) s += " " + std::to_string(e->GetXYCoord(i));
    s += " z" + std::to_string(e->numZCoords);
    if (auto* p = dynamic_cast<SVORN2DBasePolyline*>(e))
      s += " sub " + std::to_string(p->subType) + " w " + std::to_string(p->width) + " a " +
           std::to_string(p->attribute);
    if (auto* p = dynamic_cast<SVORN2DBasePoint*>(e))
      s += " sub " + std::to_string(p->subType) + " w " + std::to_string(p->width) + " a " +
           std::to_string(p->attribute);
    if (auto* p = dynamic_cast<SVORN2DBasePolygon*>(e))
      s += " sub " + std::to_string(p->subType) + " a " + std::to_string(p->attribute);
    out.push_back(s);
  }
  return out;
}

int CountColour(CVORNChildCanvas* view, uint32_t colour) {
  CVORNRasterSurface const& image = view->GetPresentationImage();
  int n = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (image.Pixel(x, y) == colour) ++n;
  return n;
}

class CMarkupToolsProgramTest : public COpenTest {
 protected:
  // Opens the corpus file into its own window and starts markup mode.
  bool OpenInMarkupMode(char const* relative) {
    if (!OpenByCommand({CorpusFile(relative)}, Windows().size() + 1)) return false;
    window = Windows().back();
    view = window->GetCanvas();
    if (view == nullptr || !WaitUntilShown(view)) return false;
    PostCommandTo(frame, 1125);
    return Pump([&] { return view->GetMarkupToolType() == 2; }) && WaitUntilShown(view);
  }
  bool Choose(int command, int type) {
    PostCommandTo(window, command);
    return Pump([&] { return view->GetMarkupToolType() == type; }) && WaitUntilShown(view);
  }
  void Click(int x, int y) {
    Press(view, x, y);
    Release(view, x, y);
  }
  void Shown() {
    WaitUntilShown(view);
    view->Update();
    quillon_test::PumpFor(std::chrono::milliseconds(50));
  }
  CVORNMarkupHelperWindow* Panel() {
    wxSashLayoutWindow* side = frame->GetSideLayoutWindow();
    for (wxWindow* child : side->GetChildren())
      if (auto* panel = dynamic_cast<CVORNMarkupHelperWindow*>(child); panel && panel->IsShown())
        return panel;
    return nullptr;
  }
  // The panel's control of the id: absent, or enabled or not.
  std::string Control(int id) {
    CVORNMarkupHelperWindow* panel = Panel();
    if (panel == nullptr) return "no panel";
    wxWindow* w = panel->FindWindow(id);
    if (w == nullptr) return "absent";
    return w->IsEnabled() ? "on" : "off";
  }
  CVORNMarkup* Markup() { return dynamic_cast<CVORNMarkup*>(view->GetMarkupController()); }
  void Answer(wxString const& path) {
    chooser->answer.clear();
    chooser->answer.Add(path);
  }
  CVORNChildFrame* window = nullptr;
  CVORNChildCanvas* view = nullptr;
};

TEST_F(CMarkupToolsProgramTest, FiveKindsAreDrawnSavedAndComeBack) {
  if (!std::filesystem::exists(CorpusFile(kT10).utf8_string())) GTEST_SKIP() << "corpus absent";
  ASSERT_NE(StartOnWholeFiles(), nullptr);
  ASSERT_TRUE(OpenInMarkupMode(kT10));
  CVORNBaseApplicationInterface* document = view->GetApplicationInterface();

  // Markup mode opens with Free Style pressed and its panel docked: swatch and width list.
  ASSERT_NE(window->GetMarkupToolBar(), nullptr);
  EXPECT_TRUE(window->GetMarkupToolBar()->GetToolState(1381));
  EXPECT_GT(frame->GetSideLayoutWindow()->GetSize().GetWidth(), 0);
  EXPECT_EQ(Control(1781), "on");
  EXPECT_EQ(Control(1782), "on");
  EXPECT_EQ(Control(1784), "absent");

  // A stroke shows while it is drawn, before its release; then it is committed and stays.
  const int before = CountColour(view, 0xff0000);
  Press(view, 60, 60);
  for (int x = 70; x <= 200; x += 10) Drag(view, x, 60 + (x - 60) / 4);
  EXPECT_GT(CountColour(view, 0xff0000), before + 60);
  EXPECT_EQ(document->GetNumEntities(VORNEntityCategoryMarkup), 0);
  Release(view, 210, 100);
  Shown();
  EXPECT_EQ(document->GetNumEntities(VORNEntityCategoryMarkup), 1);
  EXPECT_GT(CountColour(view, 0xff0000), before + 60);
  Click(250, 60);  // a dot
  Shown();
  ASSERT_EQ(document->GetNumEntities(VORNEntityCategoryMarkup), 2);

  // Polyline: the panel's buttons follow three clicks; the popup's first item finalizes.
  ASSERT_TRUE(Choose(1383, 4));
  EXPECT_EQ(Control(1782), "on");
  EXPECT_EQ(Control(1784), "off");
  EXPECT_EQ(Control(1786), "off");
  Click(60, 150);
  EXPECT_EQ(Control(1784), "on");
  EXPECT_EQ(Control(1786), "off");
  Click(120, 170);
  Click(180, 150);
  EXPECT_EQ(Control(1784), "on");
  EXPECT_EQ(Control(1786), "on");
  std::vector<std::string> shown;
  struct SShowerGone {
    ~SShowerGone() { VORNServiceRegistry().SetPopupShower(nullptr); }
  } gone;
  VORNServiceRegistry().SetPopupShower([&](wxWindow& owner, wxMenu& menu, int, int) {
    for (wxMenuItem* item : menu.GetMenuItems())
      shown.push_back(item->IsSeparator() ? "---"
                                          : item->GetItemLabelText().utf8_string() +
                                                (item->IsEnabled() ? "" : " (off)"));
    wxQueueEvent(&owner, new wxCommandEvent(wxEVT_MENU, menu.GetMenuItems()[0]->GetId()));
  });
  navigation_test::Send(view, wxEVT_RIGHT_DOWN, 200, 200);
  EXPECT_EQ(shown, (std::vector<std::string>{"Finalize Entity", "Remove Last Point",
                                             "Clear Entity", "---", "Refresh", "---",
                                             "Zoom Fit", "Zoom X2", "Zoom 1/2", "---",
                                             "Zoom Initial (off)", "Zoom Previous (off)",
                                             "Zoom Next (off)", "Zoom Last (off)"}));
  ASSERT_TRUE(Pump([&] { return document->GetNumEntities(VORNEntityCategoryMarkup) == 3; }));
  EXPECT_TRUE(Markup()->GetTool()->IsEmpty());

  // Polygon: no width list; four clicks, then the panel's Finalize button.
  ASSERT_TRUE(Choose(1384, 5));
  EXPECT_EQ(Control(1782), "absent");
  Click(260, 150);
  Click(330, 150);
  Click(330, 220);
  EXPECT_EQ(Control(1786), "on");
  Click(270, 210);
  auto* finalize = dynamic_cast<wxButton*>(Panel()->FindWindow(1786));
  ASSERT_NE(finalize, nullptr);
  wxCommandEvent pressed(wxEVT_BUTTON, 1786);
  pressed.SetEventObject(finalize);
  finalize->ProcessWindowEvent(pressed);
  ASSERT_TRUE(Pump([&] { return document->GetNumEntities(VORNEntityCategoryMarkup) == 4; }));

  // Rectangle: the swatch alone; one drag.
  ASSERT_TRUE(Choose(1385, 6));
  EXPECT_EQ(Control(1781), "on");
  EXPECT_EQ(Control(1782), "absent");
  EXPECT_EQ(Control(1786), "absent");
  Press(view, 380, 60);
  Drag(view, 420, 90);
  Release(view, 460, 130);
  Shown();
  ASSERT_EQ(document->GetNumEntities(VORNEntityCategoryMarkup), 5);
  const std::vector<std::string> drawn = Fields(document);
  EXPECT_EQ(drawn[0].substr(0, 3), "15 ");
  EXPECT_NE(drawn[0].find("sub 8"), std::string::npos) << drawn[0];
  EXPECT_NE(drawn[1].find("sub 1"), std::string::npos) << drawn[1];
  EXPECT_NE(drawn[2].find("sub 7"), std::string::npos) << drawn[2];
  EXPECT_NE(drawn[3].find("sub 5"), std::string::npos) << drawn[3];
  EXPECT_NE(drawn[4].find("sub 6"), std::string::npos) << drawn[4];

  // Saved, closed without the close-time save, opened again: the same five, in order.
  // A name of this process's own: other runs of the test may share the directory.
  const test_support::TempPath file("quillon_markup_", "five_kinds.mrk");
  const std::string& saved = file.str();
  chooser->accept = true;
  Answer(wxString::FromUTF8(saved));
  PostCommandTo(window, 1374);
  ASSERT_TRUE(Pump([&] { return std::filesystem::exists(saved); }));
  chooser->accept = false;
  window->Close(true);
  ASSERT_TRUE(Pump([&] { return Windows().empty(); }));
  chooser->accept = true;
  Answer(CorpusFile(kT10));
  ASSERT_TRUE(OpenInMarkupMode(kT10));
  Answer(wxString::FromUTF8(saved));
  PostCommandTo(window, 1372);
  ASSERT_TRUE(Pump([&] {
    return view->GetApplicationInterface()->GetNumEntities(VORNEntityCategoryMarkup) == 5;
  }));
  EXPECT_EQ(Fields(view->GetApplicationInterface()), drawn);
  view->CloseMarkup(false);
}

// Pictures for a person, over the SRAM macro: a 3-px stroke, a 5-px dot, a 2-px polyline, a
// polygon and a rectangle in two colours, then a polyline mid-construction with its rubber
// band, markers and the docked panel, then a rectangle mid-drag with "Pt1" and "Pt2".
TEST_F(CMarkupToolsProgramTest, ScreenTheNewToolsOverTheSram) {
  if (!std::filesystem::exists(CorpusFile(kSram).utf8_string())) GTEST_SKIP() << "corpus absent";
  ASSERT_NE(StartOnWholeFiles(), nullptr);
  frame->SetSize(0, 0, 1200, 800);
  ASSERT_TRUE(OpenInMarkupMode(kSram));
  window->Maximize();
  ASSERT_TRUE(WaitUntilShown(view));
  CVORNMarkup* m = Markup();
  const std::string dir = QUILLON_SCREENSHOT_DIR;
  auto shoot = [&](char const* name) {
    Shown();
    quillon_test::PumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(std::system(("mkdir -p '" + dir + "' && import -window root '" + dir + "/" + name +
                           "' 2>/dev/null").c_str()),
              0);
  };
  m->GetTool()->SetPenWidth(3);
  Press(view, 80, 80);
  for (int x = 90; x <= 400; x += 6) Drag(view, x, 80 + (x % 60));
  Release(view, 400, 100);
  m->GetTool()->SetPenWidth(5);
  m->GetTool()->SetColour(0, 0, 255);
  Click(440, 90);
  ASSERT_TRUE(Choose(1383, 4));
  m->GetTool()->SetPenWidth(2);
  Click(80, 200);
  Click(200, 260);
  Click(320, 200);
  m->Finalize();
  ASSERT_TRUE(Choose(1384, 5));
  m->GetTool()->SetColour(0, 0, 255);
  Click(400, 200);
  Click(520, 200);
  Click(520, 300);
  Click(420, 280);
  m->Finalize();
  ASSERT_TRUE(Choose(1385, 6));
  Press(view, 600, 200);
  Release(view, 760, 320);
  ASSERT_EQ(view->GetApplicationInterface()->GetNumEntities(VORNEntityCategoryMarkup), 5);
  shoot("quillon-markup-tools-filled-sram.png");
  // The red rectangle is filled inside (with the view's fill) in the filled display mode, and
  // only outlined in mode 1.
  auto inside = [&] {
    CVORNRasterSurface const& image = view->GetPresentationImage();
    int n = 0;
    for (int y = 210; y < 310; ++y)
      for (int x = 610; x < 750; ++x)
        if (image.Pixel(x, y) == 0xff0000u) ++n;
    return n;
  };
  const int filled = inside();
  // Run now, so that the rendering it asks for is the one the picture waits for.
  wxCommandEvent outlined(wxEVT_MENU, 1040);
  frame->ProcessWindowEvent(outlined);
  shoot("quillon-markup-tools-outlined-sram.png");
  EXPECT_GT(filled, inside() + 2000);

  ASSERT_TRUE(Choose(1383, 4));
  Click(100, 400);
  Click(220, 460);
  Press(view, 340, 420);
  Drag(view, 360, 440);
  shoot("quillon-markup-polyline-building-sram.png");
  Release(view, 360, 440);
  m->Reset();
  ASSERT_TRUE(Choose(1385, 6));
  Press(view, 500, 400);
  Drag(view, 640, 480);
  shoot("quillon-markup-rectangle-dragging-sram.png");
  Release(view, 640, 480);
  view->CloseMarkup(false);
}

}  // namespace
