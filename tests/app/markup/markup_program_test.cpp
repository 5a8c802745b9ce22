// The markup in the running program: markup mode and the Line tool over a real layout, lines
// drawn with the view's own pointer events, kept over every repaint and zoom, saved, and read
// back into the layout opened again; the Line tool's panel in the side window.

#include <wx/combobox.h>
#include <wx/laywin.h>

#include <cstdlib>
#include <filesystem>

#include "application_interface.h"
#include "directory_entries.h"
#include "enter_text_dialog.h"
#include "entity_classes.h"
#include "markup.h"
#include "markup_helper_window.h"
#include "markup_select.h"
#include "markup_text.h"
#include "navigation_support.h"
#include "open_fixture.h"
#include "options_fixture.h"
#include "pick_colour.h"
#include "markup_test_support.h"
#include "parent_frame.h"
#include "temp_path.h"
#include "text.h"

namespace {

using navigation_test::Drag;
using navigation_test::Press;
using navigation_test::Release;

constexpr char kT10[] = "klayout/gds/t10.gds";
constexpr char kSram[] = "gf180mcu/gf180mcu_fd_ip_sram__sram512x8m8wm1.gds";

struct SLine {
  double x0, y0, x1, y1, width;
  unsigned char r, g, b;
  unsigned short attribute;
  int subType;
  bool operator==(SLine const&) const = default;
};

std::vector<SLine> Lines(CVORNBaseApplicationInterface* document) {
  std::vector<SVORNBaseEntity*> list(document->GetNumEntities(VORNEntityCategoryMarkup));
  if (!list.empty())
    document->GetEntities(int(list.size()), list.data(), VORNEntityCategoryMarkup);
  std::vector<SLine> lines;
  for (SVORNBaseEntity* e : list) {
    auto* p = dynamic_cast<SVORN2DBasePolyline*>(e);
    if (p == nullptr || p->numXYCoords != 4) continue;
    lines.push_back({p->GetXYCoord(0), p->GetXYCoord(1), p->GetXYCoord(2), p->GetXYCoord(3),
                     p->width, p->red, p->green, p->blue, p->attribute, p->subType});
  }
  return lines;
}

// The count of pixels of the colour in a band of the presentation image around row y.
int CountColour(CVORNChildCanvas* view, int x0, int x1, int y, uint32_t colour, int band = 6) {
  CVORNRasterSurface const& image = view->GetPresentationImage();
  int n = 0;
  for (int yy = std::max(0, y - band); yy <= std::min(image.Height() - 1, y + band); ++yy)
    for (int x = std::max(0, x0); x <= std::min(image.Width() - 1, x1); ++x)
      if (image.Pixel(x, yy) == colour) ++n;
  return n;
}

// The rows of the colour in one column of the presentation image: the line's thickness.
int Thickness(CVORNChildCanvas* view, int x, int y, uint32_t colour) {
  CVORNRasterSurface const& image = view->GetPresentationImage();
  int n = 0;
  for (int yy = std::max(0, y - 20); yy <= std::min(image.Height() - 1, y + 20); ++yy)
    if (image.Pixel(x, yy) == colour) ++n;
  return n;
}

class CMarkupProgramTest : public COpenTest {
 protected:
  // Opens the corpus file into its own window and starts markup mode with the Line tool.
  bool OpenWithLineTool(char const* relative) {
    if (!OpenByCommand({CorpusFile(relative)}, Windows().size() + 1)) return false;
    window = Windows().back();
    view = window->GetCanvas();
    if (view == nullptr || !WaitUntilShown(view)) return false;
    PostCommandTo(frame, 1125);
    if (!Pump([&] { return view->GetMarkupToolType() == 2; })) return false;
    PostCommandTo(window, 1382);
    return Pump([&] { return view->GetMarkupToolType() == 3; }) && WaitUntilShown(view);
  }
  void Line(int x0, int y, int x1) {
    Press(view, x0, y);
    Drag(view, (x0 + x1) / 2, y);
    Drag(view, x1, y);
    Release(view, x1, y);
    Shown();
  }
  // The repaint the tool asked for has reached the presentation image.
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
  void ChooseWidth(int index) {
    CVORNMarkupHelperWindow* panel = Panel();
    ASSERT_NE(panel, nullptr);
    auto* combo = dynamic_cast<wxComboBox*>(panel->FindWindow(1782));
    ASSERT_NE(combo, nullptr);
    combo->SetSelection(index);
    wxCommandEvent event(wxEVT_COMBOBOX, 1782);
    event.SetInt(index);
    event.SetEventObject(combo);
    combo->ProcessWindowEvent(event);
  }
  void Answer(wxString const& path) {
    chooser->answer.clear();
    chooser->answer.Add(path);
  }
  bool Tool(int command, int type) {
    PostCommandTo(window, command);
    return Pump([&] { return view->GetMarkupToolType() == type; });
  }
  // Press, one drag, release at the end point.
  void Stroke(int x0, int y0, int x1, int y1) {
    Press(view, x0, y0);
    Drag(view, x1, y1);
    Release(view, x1, y1);
    Shown();
  }
  void Click(int x, int y) { Stroke(x, y, x, y); }
  // Runs the view's command now, so that the rendering it asks for is what Shown waits for.
  void Zoom(int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    view->ProcessWindowEvent(command);
    Shown();
  }
  CVORNChildFrame* window = nullptr;
  CVORNChildCanvas* view = nullptr;
};

TEST_F(CMarkupProgramTest, LinesAreSavedAndComeBackIntoTheLayoutOpenedAgain) {
  if (!std::filesystem::exists(CorpusFile(kT10).utf8_string())) GTEST_SKIP() << "corpus absent";
  ASSERT_NE(StartOnWholeFiles(), nullptr);
  ASSERT_TRUE(OpenWithLineTool(kT10));
  CVORNMarkupHelperWindow* panel = Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_GT(frame->GetSideLayoutWindow()->GetSize().GetWidth(), 0);
  EXPECT_NE(panel->FindWindow(1781), nullptr);
  EXPECT_NE(panel->FindWindow(1782), nullptr);

  ChooseWidth(3);
  Line(40, 60, 200);
  Line(40, 120, 260);
  Line(60, 180, 160);
  CVORNBaseApplicationInterface* document = view->GetApplicationInterface();
  const std::vector<SLine> drawn = Lines(document);
  ASSERT_EQ(drawn.size(), 3u);
  for (SLine const& l : drawn) {
    EXPECT_EQ(l.width, 3.0);
    EXPECT_EQ(l.attribute, 0x200);
    EXPECT_EQ(l.subType, 6);
    EXPECT_EQ((std::array<int, 3>{l.r, l.g, l.b}), (std::array<int, 3>{255, 0, 0}));
  }
  // The lines stay over the layout through a repaint, a rendering and a zoom.
  EXPECT_GT(CountColour(view, 60, 180, 60, 0xff0000), 100);
  view->Redraw(true);
  Shown();
  EXPECT_GT(CountColour(view, 60, 180, 60, 0xff0000), 100);
  Zoom(1111);  // Zoom X2
  EXPECT_GT(CountColour(view, 0, 10000, 0, 0xff0000, 100000), 100);

  // A name of this process's own: other runs of the test may share the directory.
  const test_support::TempPath file("quillon_markup_", "three_lines.mrk");
  const std::string& saved = file.str();
  chooser->accept = true;
  Answer(wxString::FromUTF8(saved));
  PostCommandTo(window, 1374);
  ASSERT_TRUE(Pump([&] { return std::filesystem::exists(saved); }));
  EXPECT_TRUE(chooser->seenSave);
  EXPECT_EQ(chooser->seenDefaultFile, "t10_markup.mrk");
  EXPECT_EQ(chooser->seenWildcard, "Markup file(*.mrk)|*.mrk;*.MRK");

  // The close offers to save; the cancelled dialog discards the markup.
  chooser->accept = false;
  const int asked = chooser->calls;
  window->Close(true);
  ASSERT_TRUE(Pump([&] { return Windows().empty(); }));
  EXPECT_EQ(chooser->calls, asked + 1);
  ASSERT_TRUE(Pump([&] { return Panel() == nullptr; }));
  ASSERT_TRUE(Pump([&] { return frame->GetSideLayoutWindow()->GetSize().GetWidth() == 0; }));

  chooser->accept = true;
  Answer(CorpusFile(kT10));
  ASSERT_TRUE(OpenWithLineTool(kT10));
  Answer(wxString::FromUTF8(saved));
  PostCommandTo(window, 1372);
  ASSERT_TRUE(Pump([&] { return view->GetApplicationInterface()->GetNumEntities(VORNEntityCategoryMarkup) == 3; }));
  EXPECT_EQ(Lines(view->GetApplicationInterface()), drawn);
  EXPECT_EQ(chooser->seenWildcard, "Markup file (*.mrk)|*.mrk;*.MRK");
  // Discard without asking, for the end of the test.
  view->CloseMarkup(false);
}

// Every markup entity of the document as one line: kind, colour, points, and a text's string
// and font.
std::vector<std::string> Kinds(CVORNBaseApplicationInterface* document) {
  std::vector<SVORNBaseEntity*> list(document->GetNumEntities(VORNEntityCategoryMarkup));
  if (!list.empty())
    document->GetEntities(int(list.size()), list.data(), VORNEntityCategoryMarkup);
  std::vector<std::string> out;
  for (SVORNBaseEntity* e : list) {
    auto* e2 = dynamic_cast<SVORN2DBaseEntity*>(e);
    std::string line = std::to_string(e->GetBaseEntityType()) + " " + std::to_string(e->red) +
                       "," + std::to_string(e->green) + "," + std::to_string(e->blue);
    for (int i = 0; i < e2->numXYCoords; ++i) line += " " + std::to_string(e2->GetXYCoord(i));
    if (auto* t = dynamic_cast<SVORN2DBaseText*>(e)) {
      line += std::string(" [") + (t->text ? t->text : "") + "] " + std::to_string(t->size);
      if (t->font)
        line += std::string(" font [") + (t->font->name ? t->font->name : "") + "] " +
                std::to_string(t->font->family) + std::to_string(t->font->style) +
                std::to_string(t->font->weight) + std::to_string(t->font->underlined);
    }
    out.push_back(line);
  }
  return out;
}

TEST_F(CMarkupProgramTest, EveryKindIsDrawnCorrectedSavedAndOpenedAgain) {
  if (!std::filesystem::exists(CorpusFile(kT10).utf8_string())) GTEST_SKIP() << "corpus absent";
  ASSERT_NE(StartOnWholeFiles(), nullptr);
  ASSERT_TRUE(OpenWithLineTool(kT10));
  auto tool = [&](int command, int type) { ASSERT_TRUE(Tool(command, type)); };
  auto stroke = [&](int x0, int y0, int x1, int y1) { Stroke(x0, y0, x1, y1); };
  tool(1386, 7);
  stroke(100, 100, 130, 100);
  tool(1387, 8);
  stroke(200, 100, 250, 60);
  stroke(300, 100, 300, 100);
  tool(1388, 9);
  stroke(150, 250, 220, 250);
  stroke(150, 220, 150, 220);
  tool(1390, 11);
  Press(view, 300, 250);
  wxTEST_DIALOG(Release(view, 300, 250), CAnswer<CVORNEnterTextDialog>([](CVORNEnterTextDialog* d) {
                  auto* text = dynamic_cast<wxTextCtrl*>(d->FindWindow("text"));
                  EXPECT_NE(text, nullptr);
                  if (text != nullptr) text->SetValue("first line\nsecond line");
                  return wxID_OK;
                }));
  Shown();
  CVORNBaseApplicationInterface* document = view->GetApplicationInterface();
  ASSERT_EQ(Kinds(document).size(), 4u);
  EXPECT_NE(Kinds(document)[3].find("[first line\nsecond line] 10"), std::string::npos);

  // With Select: delete the circle, recolour the arc through its edit panel.
  tool(1380, 1);
  stroke(100, 100, 100, 100);
  PostCommandTo(window, 1789);
  ASSERT_TRUE(Pump([&] { return Kinds(document).size() == 3; }));
  stroke(250, 60, 250, 60);
  PostCommandTo(window, 1788);
  ASSERT_TRUE(Pump([&] { return Panel() != nullptr && Panel()->FindWindow(1783) != nullptr; }));
  CVORNMarkupHelperWindow* edit = Panel();
  wxTEST_DIALOG(ClickButton(edit, 1781),
                PickColour(wxColour(0, 0, 255), wxColour(255, 0, 0), "Choose the background color"));
  ClickButton(edit, 1783);
  ASSERT_TRUE(Pump([&] { return Kinds(document)[0].rfind("2 0,0,255", 0) == 0; }));
  const std::vector<std::string> drawn = Kinds(document);

  const test_support::TempPath file("quillon_markup_", "every_kind.mrk");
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
  ASSERT_TRUE(OpenWithLineTool(kT10));
  Answer(wxString::FromUTF8(saved));
  PostCommandTo(window, 1372);
  ASSERT_TRUE(Pump([&] { return Kinds(view->GetApplicationInterface()).size() == 3; }));
  EXPECT_EQ(Kinds(view->GetApplicationInterface()), drawn);
  view->CloseMarkup(false);
}

// The edit tool's panel takes the side window; when the edit tool goes (here with a new pick)
// the Select panel comes back at its width.
TEST_F(CMarkupProgramTest, TheSelectPanelReturnsWhenTheEditPanelGoes) {
  if (!std::filesystem::exists(CorpusFile(kT10).utf8_string())) GTEST_SKIP() << "corpus absent";
  ASSERT_NE(StartOnWholeFiles(), nullptr);
  ASSERT_TRUE(OpenWithLineTool(kT10));
  PostCommandTo(window, 1387);
  ASSERT_TRUE(Pump([&] { return view->GetMarkupToolType() == 8; }));
  Press(view, 200, 100);
  Release(view, 250, 60);
  Press(view, 300, 100);
  Release(view, 300, 100);
  PostCommandTo(window, 1380);
  ASSERT_TRUE(Pump([&] { return view->GetMarkupToolType() == 1; }));
  auto selectPanel = [&] { return Panel() != nullptr && Panel()->FindWindow(1788) != nullptr; };
  ASSERT_TRUE(Pump(selectPanel));
  const int width = frame->GetSideLayoutWindow()->GetSize().GetWidth();
  Press(view, 250, 60);
  Release(view, 250, 60);
  PostCommandTo(window, 1788);
  ASSERT_TRUE(Pump([&] { return Panel() != nullptr && Panel()->FindWindow(1783) != nullptr; }));
  EXPECT_FALSE(selectPanel());
  Press(view, 400, 300);
  Release(view, 400, 300);
  ASSERT_TRUE(Pump(selectPanel));
  ASSERT_TRUE(Pump([&] { return frame->GetSideLayoutWindow()->GetSize().GetWidth() == width; }));
  // The edit panel goes once the event loop is idle.
  EXPECT_TRUE(Pump([&] {
    for (wxWindow* child : frame->GetSideLayoutWindow()->GetChildren())
      if (child->FindWindow(1783) != nullptr) return false;
    return true;
  }));
  view->CloseMarkup(false);
}

// A markup text is drawn at its point size at every zoom: its pixel height stays after Zoom X2.
TEST_F(CMarkupProgramTest, ATextKeepsItsPixelHeightAfterAZoom) {
  if (!std::filesystem::exists(CorpusFile(kT10).utf8_string())) GTEST_SKIP() << "corpus absent";
  ASSERT_NE(StartOnWholeFiles(), nullptr);
  ASSERT_TRUE(OpenWithLineTool(kT10));
  PostCommandTo(window, 1390);
  ASSERT_TRUE(Pump([&] { return view->GetMarkupToolType() == 11; }));
  // A colour the layout does not use.
  auto* markup = dynamic_cast<CVORNMarkup*>(view->GetMarkupController());
  ASSERT_NE(markup, nullptr);
  markup->GetTool()->SetColour(1, 254, 3);
  const int cx = view->GetClientSize().GetWidth() / 2, cy = view->GetClientSize().GetHeight() / 2;
  Press(view, cx, cy);
  wxTEST_DIALOG(Release(view, cx, cy), CAnswer<CVORNEnterTextDialog>([](CVORNEnterTextDialog* d) {
                  dynamic_cast<wxTextCtrl*>(d->FindWindow("text"))->SetValue("HHHHHH");
                  return wxID_OK;
                }));
  Shown();
  // The rows holding the text's colour: its pixel height.
  auto height = [&] {
    CVORNRasterSurface const& image = view->GetPresentationImage();
    int top = image.Height(), bottom = -1;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x)
        if (image.Pixel(x, y) == 0x01fe03) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
          break;
        }
    return bottom - top + 1;
  };
  const int before = height();
  EXPECT_GE(before, 6);
  EXPECT_LE(before, 30);
  Zoom(1111);  // Zoom X2
  EXPECT_EQ(height(), before);
  view->CloseMarkup(false);
}

// The save dialog on GTK adds no extension: a name without one gets ".mrk", and replacing such
// a file is asked first (the recording prompter's OK is no Yes: nothing is replaced).
TEST_F(CMarkupProgramTest, ANameWithoutAnExtensionGetsMrk) {
  if (!std::filesystem::exists(CorpusFile(kT10).utf8_string())) GTEST_SKIP() << "corpus absent";
  ASSERT_NE(StartOnWholeFiles(), nullptr);
  ASSERT_TRUE(OpenWithLineTool(kT10));
  Line(40, 60, 200);
  const test_support::ScratchDirectory scratch("quillon_mrk_");
  ASSERT_FALSE(scratch.path().empty());
  const std::filesystem::path dir = scratch.path();
  Answer(wxString::FromUTF8((dir / "notes").string()));
  CRecordingPrompter prompter;
  PostCommandTo(window, 1374);
  ASSERT_TRUE(Pump([&] { return std::filesystem::exists(dir / "notes.mrk"); }));
  EXPECT_FALSE(std::filesystem::exists(dir / "notes"));
  EXPECT_TRUE(prompter.messages.empty());
  const auto size = std::filesystem::file_size(dir / "notes.mrk");

  Line(40, 120, 260);
  PostCommandTo(window, 1374);
  ASSERT_TRUE(Pump([&] { return prompter.messages.size() == 1; }));
  EXPECT_EQ(prompter.messages[0].text,
            "Replace the existing file " + wxString::FromUTF8((dir / "notes.mrk").string()) + "?");
  EXPECT_NE(prompter.messages[0].style & wxYES_NO, 0);
  EXPECT_NE(prompter.messages[0].style & wxNO_DEFAULT, 0);
  EXPECT_EQ(std::filesystem::file_size(dir / "notes.mrk"), size);
  view->CloseMarkup(false);
}

// A right click on a started line shows the Line tool's menu; its "Clear Entity" travels the
// command route of the document window and drops the line.
TEST_F(CMarkupProgramTest, ThePopupsClearEntityDropsTheStartedLine) {
  if (!std::filesystem::exists(CorpusFile(kT10).utf8_string())) GTEST_SKIP() << "corpus absent";
  ASSERT_NE(StartOnWholeFiles(), nullptr);
  ASSERT_TRUE(OpenWithLineTool(kT10));
  std::vector<std::string> shown;
  struct SShowerGone {
    ~SShowerGone() { VORNServiceRegistry().SetPopupShower(nullptr); }
  } gone;
  VORNServiceRegistry().SetPopupShower([&](wxWindow& owner, wxMenu& menu, int, int) {
    for (wxMenuItem* item : menu.GetMenuItems())
      shown.push_back(item->IsSeparator() ? "---"
                                          : item->GetItemLabelText().utf8_string() +
                                                (item->IsEnabled() ? "" : " (off)"));
    // The user picks the first item.
    wxQueueEvent(&owner, new wxCommandEvent(wxEVT_MENU, menu.GetMenuItems()[0]->GetId()));
  });
  Press(view, 100, 100);
  Release(view, 100, 100);  // a click: the line is started
  auto* markup = dynamic_cast<CVORNMarkup*>(view->GetMarkupController());
  ASSERT_FALSE(markup->GetTool()->IsEmpty());
  navigation_test::Send(view, wxEVT_RIGHT_DOWN, 150, 120);
  EXPECT_EQ(shown, (std::vector<std::string>{"Clear Entity", "---", "Refresh", "---", "Zoom Fit",
                                             "Zoom X2", "Zoom 1/2", "---", "Zoom Initial (off)",
                                             "Zoom Previous (off)", "Zoom Next (off)",
                                             "Zoom Last (off)"}));
  EXPECT_TRUE(Pump([&] { return markup->GetTool()->IsEmpty(); }));
  EXPECT_EQ(view->GetApplicationInterface()->GetNumEntities(VORNEntityCategoryMarkup), 0);
  view->CloseMarkup(false);
}

// Pictures for a person: red and blue lines of 1, 3 and 8 pixels over the SRAM macro with the
// docked Line panel.
TEST_F(CMarkupProgramTest, ScreenLinesOverTheSram) {
  if (!std::filesystem::exists(CorpusFile(kSram).utf8_string())) GTEST_SKIP() << "corpus absent";
  ASSERT_NE(StartOnWholeFiles(), nullptr);
  frame->SetSize(0, 0, 1200, 800);
  ASSERT_TRUE(OpenWithLineTool(kSram));
  window->Maximize();
  ASSERT_TRUE(WaitUntilShown(view));
  struct SStroke {
    int width;
    unsigned char r, g, b;
  } strokes[] = {{1, 255, 0, 0}, {3, 255, 0, 0}, {8, 255, 0, 0},
                 {1, 0, 0, 255}, {3, 0, 0, 255}, {8, 0, 0, 255}};
  int y = 80;
  for (SStroke const& s : strokes) {
    ChooseWidth(s.width);
    Panel()->SetColour(s.r, s.g, s.b);
    Line(80, y, 600);
    const uint32_t pixel = (uint32_t(s.r) << 16) | (uint32_t(s.g) << 8) | s.b;
    EXPECT_EQ(Thickness(view, 340, y, pixel), std::max(1, s.width)) << s.width;
    y += 60;
  }
  quillon_test::PumpFor(std::chrono::milliseconds(300));
  const std::string dir = QUILLON_SCREENSHOT_DIR;
  EXPECT_EQ(std::system(("mkdir -p '" + dir + "' && import -window root '" + dir +
                         "/quillon-markup-lines-sram.png' 2>/dev/null").c_str()),
            0);

  // The markup file of every kind (the library's round-trip set), written in a unit 5,000
  // times the layout's so that its 100 steps cover the macro, added over the same drawing.
  CVORNBaseApplicationInterface* document = view->GetApplicationInterface();
  const int before = document->GetNumEntities(VORNEntityCategoryMarkup);
  const test_support::TempPath everyFile("quillon_markup_", "every_kind.mrk");
  const std::string& every = everyFile.str();
  {
    markup_test::Doc source;
    source.SetUnit(VORNUnitMetersPerUnit, document->GetUnit(VORNUnitMetersPerUnit) * 5000, true);
    markup_test::AddEveryKind(source);
    ASSERT_TRUE(markup_test::SaveMarkup(source, every));
  }
  Answer(wxString::FromUTF8(every));
  PostCommandTo(window, 1373);
  ASSERT_TRUE(Pump([&] { return document->GetNumEntities(VORNEntityCategoryMarkup) == before + 15; }));
  Shown();
  quillon_test::PumpFor(std::chrono::milliseconds(300));
  EXPECT_EQ(std::system(("import -window root '" + dir +
                         "/quillon-markup-every-kind-sram.png' 2>/dev/null").c_str()),
            0);
  view->CloseMarkup(false);
}

// With markup of every kind, a pick held by the Select tool and its edit tool open: "Open
// Markup" replacing the markup and "Delete Last Entity" drop the pick and its edit tool, and
// the next repaint shows no highlight; "Close Markup" offers the save (cancelled here), drops
// the markup with its tools and panel, and the next repaint shows none of it; closing the
// document window does as much. Run under AddressSanitizer this shows that nothing of the pick
// or the edit tool is used after its end.
TEST_F(CMarkupProgramTest, MarkupOfEveryKindWithAnOpenEditToolClosesCleanly) {
  if (!std::filesystem::exists(CorpusFile(kT10).utf8_string())) GTEST_SKIP() << "corpus absent";
  ASSERT_NE(StartOnWholeFiles(), nullptr);
  // The layout's own pixels of the highlight's colour where the line goes.
  int layoutAtTheLine = 0;
  auto count = [&] {
    return view->GetApplicationInterface()->GetNumEntities(VORNEntityCategoryMarkup);
  };
  auto picked = [&]() -> SVORN2DBaseEntity* {
    auto* markup = dynamic_cast<CVORNMarkup*>(view->GetMarkupController());
    auto* select = markup ? dynamic_cast<CVORNMarkupSelect*>(markup->GetTool()) : nullptr;
    return select ? select->GetPickedEntity() : nullptr;
  };
  // The pick is gone with its edit panel, and a full repaint shows no highlight where the
  // picked line is.
  auto noTrace = [&] {
    EXPECT_EQ(picked(), nullptr);
    EXPECT_TRUE(Pump([&] {
      for (wxWindow* child : frame->GetSideLayoutWindow()->GetChildren())
        if (child->FindWindow(1783) != nullptr) return false;
      return true;
    }));
    view->Redraw(true);
    Shown();
    EXPECT_EQ(CountColour(view, 40, 200, 60, 0xff00ff, 4), layoutAtTheLine);
  };
  auto closeWindow = [&] {
    chooser->accept = false;
    window->Close(true);
    ASSERT_TRUE(Pump([&] { return Windows().empty(); }));
  };
  struct SCase {
    char const* id;
    std::function<void()> close;
  } cases[] = {
      {"Open Markup replacing the markup",
       [&] {
         const test_support::TempPath file("quillon_markup_", "replacing.mrk");
         chooser->accept = true;
         Answer(wxString::FromUTF8(file.str()));
         PostCommandTo(window, 1374);
         ASSERT_TRUE(Pump([&] { return std::filesystem::exists(file.str()); }));
         PostCommandTo(window, 1372);
         ASSERT_TRUE(Pump([&] { return picked() == nullptr && count() == 10; }));
         noTrace();
         closeWindow();
       }},
      {"Delete Last Entity",
       [&] {
         // A tool holding something is only reset: the pick goes, no entity does.
         PostCommandTo(window, 1375);
         ASSERT_TRUE(Pump([&] { return picked() == nullptr; }));
         EXPECT_EQ(count(), 10);
         noTrace();
         closeWindow();
       }},
      {"Close Markup",
       [&] {
         // No highlight where the picked line was, and none of the markup's colour.
         const int asked = chooser->calls;
         PostCommandTo(window, 1371);
         ASSERT_TRUE(Pump([&] { return view->GetMarkupController() == nullptr; }));
         EXPECT_EQ(chooser->calls, asked + 1);
         ASSERT_TRUE(Pump([&] { return Panel() == nullptr; }));
         view->Redraw(true);
         Shown();
         EXPECT_EQ(CountColour(view, 40, 200, 60, 0xff00ff, 4), layoutAtTheLine);
         EXPECT_EQ(CountColour(view, 0, 100000, 0, 0x01fe03, 100000), 0);
         closeWindow();
       }},
      {"closing the window",
       [&] {
         closeWindow();
         ASSERT_TRUE(Pump([&] { return Panel() == nullptr; }));
       }},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.id);
    chooser->accept = true;
    ASSERT_TRUE(OpenWithLineTool(kT10));
    layoutAtTheLine = CountColour(view, 40, 200, 60, 0xff00ff, 4);
    // Every kind, in a colour the layout does not use.
    auto* markup = dynamic_cast<CVORNMarkup*>(view->GetMarkupController());
    ASSERT_NE(markup, nullptr);
    auto colour = [&] { markup->GetTool()->SetColour(1, 254, 3); };
    colour();
    Line(40, 60, 200);
    ASSERT_TRUE(Tool(1381, 2));
    colour();
    Press(view, 40, 300);
    Drag(view, 80, 320);
    Drag(view, 120, 310);
    Release(view, 160, 300);
    Shown();
    Click(200, 300);
    ASSERT_TRUE(Tool(1383, 4));
    colour();
    Click(250, 300);
    Click(300, 330);
    Click(350, 300);
    PostCommandTo(window, 1786);
    ASSERT_TRUE(Tool(1384, 5));
    colour();
    Click(400, 300);
    Click(450, 300);
    Click(450, 350);
    PostCommandTo(window, 1786);
    ASSERT_TRUE(Tool(1385, 6));
    colour();
    Stroke(40, 200, 120, 250);
    ASSERT_TRUE(Tool(1386, 7));
    colour();
    Stroke(100, 120, 130, 120);
    ASSERT_TRUE(Tool(1387, 8));
    colour();
    Stroke(200, 150, 250, 120);
    Click(300, 150);
    ASSERT_TRUE(Tool(1388, 9));
    colour();
    Stroke(350, 200, 420, 200);
    Click(350, 180);
    ASSERT_TRUE(Tool(1390, 11));
    colour();
    Press(view, 300, 250);
    wxTEST_DIALOG(Release(view, 300, 250),
                  CAnswer<CVORNEnterTextDialog>([](CVORNEnterTextDialog* d) {
                    dynamic_cast<wxTextCtrl*>(d->FindWindow("text"))->SetValue("a\nb");
                    return wxID_OK;
                  }));
    Shown();
    ASSERT_EQ(Kinds(view->GetApplicationInterface()).size(), 10u);

    // The line picked, its edit tool open with its panel.
    ASSERT_TRUE(Tool(1380, 1));
    Click(120, 60);
    PostCommandTo(window, 1788);
    ASSERT_TRUE(Pump([&] { return Panel() != nullptr && Panel()->FindWindow(1783) != nullptr; }));
    Shown();
    ASSERT_NE(picked(), nullptr);
    ASSERT_GT(CountColour(view, 40, 200, 60, 0xff00ff, 4), layoutAtTheLine + 100);
    chooser->accept = false;
    c.close();
  }
}

// Pictures for a person, over the SRAM macro with the docked panels: a filled and an outlined
// circle, an arc, an ellipse and texts in two fonts; an arc and an ellipse being placed with
// "Pt1" to "Pt3"; a picked line highlighted with the Select panel; the edit panel with "Apply";
// "No Selection yet"; the Enter Text dialog.
TEST_F(CMarkupProgramTest, ScreenTheCurvesTextsAndSelectOverTheSram) {
  if (!std::filesystem::exists(CorpusFile(kSram).utf8_string())) GTEST_SKIP() << "corpus absent";
  ASSERT_NE(StartOnWholeFiles(), nullptr);
  frame->SetSize(0, 0, 1200, 800);
  ASSERT_TRUE(OpenWithLineTool(kSram));
  window->Maximize();
  ASSERT_TRUE(WaitUntilShown(view));
  auto* m = dynamic_cast<CVORNMarkup*>(view->GetMarkupController());
  ASSERT_NE(m, nullptr);
  const std::string dir = QUILLON_SCREENSHOT_DIR;
  auto shoot = [&](char const* name) {
    Shown();
    quillon_test::PumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(std::system(("mkdir -p '" + dir + "' && import -window root '" + dir + "/" + name +
                           "' 2>/dev/null").c_str()),
              0);
  };
  auto text = [&](int x, int y, char const* typed) {
    Press(view, x, y);
    wxTEST_DIALOG(Release(view, x, y), CAnswer<CVORNEnterTextDialog>([&](CVORNEnterTextDialog* d) {
                    dynamic_cast<wxTextCtrl*>(d->FindWindow("text"))->SetValue(typed);
                    return wxID_OK;
                  }));
    Shown();
  };
  // A 3-px line for the Select tool to pick.
  ChooseWidth(3);
  Panel()->SetColour(255, 0, 0);
  Line(80, 420, 400);
  ASSERT_TRUE(Tool(1386, 7));
  m->GetTool()->SetColour(0, 0, 255);
  m->GetTool()->SetPenWidth(0);
  Stroke(120, 120, 170, 120);
  m->GetTool()->SetColour(255, 0, 0);
  m->GetTool()->SetPenWidth(3);
  Stroke(300, 120, 360, 120);
  ASSERT_TRUE(Tool(1387, 8));
  m->GetTool()->SetPenWidth(3);
  Click(460, 160);
  Click(520, 80);
  Click(580, 160);
  ASSERT_TRUE(Tool(1388, 9));
  m->GetTool()->SetColour(0, 0, 255);
  Click(720, 120);
  Click(800, 120);
  Click(720, 80);
  ASSERT_TRUE(Tool(1390, 11));
  auto* tool = dynamic_cast<CVORNMarkupText*>(m->GetTool());
  ASSERT_NE(tool, nullptr);
  SVORNMarkupTextFont font = tool->GetFontData();
  font.pointSize = 12;
  tool->SetFontData(font);
  text(100, 250, "Sans 12\nsecond line");
  font.pointSize = 16;
  font.familyCode = 3;  // script
  font.weightCode = 2;
  font.styleCode = 1;
  tool->SetFontData(font);
  m->GetTool()->SetColour(0, 0, 255);
  text(420, 250, "Bold italic 16");
  ASSERT_EQ(view->GetApplicationInterface()->GetNumEntities(VORNEntityCategoryMarkup), 7);
  shoot("quillon-markup-curves-texts-sram.png");

  // An arc and an ellipse with their third point being dragged.
  ASSERT_TRUE(Tool(1387, 8));
  Click(60, 510);
  Click(150, 460);
  Press(view, 240, 500);
  Drag(view, 250, 510);
  shoot("quillon-markup-arc-placing-sram.png");
  m->Reset();
  ASSERT_TRUE(Tool(1388, 9));
  Click(150, 490);
  Click(260, 490);
  Press(view, 170, 460);
  Drag(view, 180, 450);
  shoot("quillon-markup-ellipse-placing-sram.png");
  m->Reset();

  // Select: the line picked and highlighted; then its edit panel.
  ASSERT_TRUE(Tool(1380, 1));
  Click(240, 420);
  shoot("quillon-markup-select-highlight-sram.png");
  PostCommandTo(window, 1788);
  ASSERT_TRUE(Pump([&] { return Panel() != nullptr && Panel()->FindWindow(1783) != nullptr; }));
  shoot("quillon-markup-edit-panel-sram.png");
  // Zoomed in on the middle of the macro, away from every markup entity: nothing to pick.
  for (int i = 0; i < 3; ++i) Zoom(1111);
  Click(500, 300);
  shoot("quillon-markup-no-selection-sram.png");

  CVORNEnterTextDialog* dialog = new CVORNEnterTextDialog(view, VORNMarkupFontDataOf(font));
  dialog->Show();
  shoot("quillon-markup-enter-text-dialog.png");
  dialog->Destroy();
  view->CloseMarkup(false);
}

}  // namespace
