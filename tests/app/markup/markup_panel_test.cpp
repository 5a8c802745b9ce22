// The markup properties panel in the running program's side window: the controls of each flag
// set, the width list and the colour chooser storing the defaults, the notice of "Custom...",
// and the side window's width following the panels.

#include <wx/bmpbuttn.h>
#include <wx/combobox.h>
#include <wx/laywin.h>
#include <wx/listbox.h>

#include <filesystem>

#include "markup.h"
#include "markup_helper_window.h"
#include "markup_line.h"
#include "navigation_support.h"
#include "open_fixture.h"
#include "parent_frame.h"
#include "pick_colour.h"

namespace {

// Checks the panels that markup tools place in the side window, first built by hand for each flag
// set, then made by the program itself. The later tests open a layout, start markup with the Line
// tool by posted commands, and act on the panel with events they build themselves. A choice is
// followed from the control to the tool and to the frame's markupSettings. Panels go away only as
// the event loop runs, so the tests wait with Pump before counting them.
constexpr char kT10[] = "klayout/gds/t10.gds";

class CMarkupPanelTest : public COpenTest {
 protected:
  void SetUp() override {
    COpenTest::SetUp();
    ASSERT_NE(StartOnWholeFiles(), nullptr);
  }
  wxSashLayoutWindow* Side() { return frame->GetSideLayoutWindow(); }
  // With shownOnly false, hidden panels count too, which tells a panel that is only hidden from
  // one that is gone.
  std::vector<CVORNMarkupHelperWindow*> Panels(bool shownOnly) {
    std::vector<CVORNMarkupHelperWindow*> out;
    for (wxWindow* child : Side()->GetChildren())
      if (auto* p = dynamic_cast<CVORNMarkupHelperWindow*>(child))
        if (!shownOnly || p->IsShown()) out.push_back(p);
    return out;
  }
  // Opens t10.gds in a window of its own in markup mode with the Line tool.
  CVORNChildCanvas* OpenWithLine() {
    // Waits for one window more than there are now, so that back() below is the new one.
    if (!OpenByCommand({CorpusFile(kT10)}, Windows().size() + 1)) return nullptr;
    CVORNChildFrame* window = Windows().back();
    CVORNChildCanvas* view = window->GetCanvas();
    if (view == nullptr || !WaitUntilShown(view)) return nullptr;
    PostCommandTo(frame, 1125);
    PostCommandTo(window, 1382);
    // Both commands are only posted above; the wait runs the event loop until the second has taken
    // effect. The tool type is 3 once Line is chosen.
    if (!Pump([&] { return view->GetMarkupToolType() == 3; })) return nullptr;
    return view;
  }
  void Select(CVORNMarkupHelperWindow* panel, int index) {
    auto* combo = dynamic_cast<wxComboBox*>(panel->FindWindow(1782));
    ASSERT_NE(combo, nullptr);
    combo->SetSelection(index);
    // SetSelection sends no event, so the one a user's choice would cause is built and sent by
    // hand.
    wxCommandEvent event(wxEVT_COMBOBOX, 1782);
    event.SetInt(index);
    event.SetEventObject(combo);
    combo->ProcessWindowEvent(event);
  }
};

TEST_F(CMarkupPanelTest, EachFlagSetMakesItsControls) {
  struct Case {
    // Ids in neither list must be missing from the panel. The second row is the first plus 1024,
    // and its panel has 1783 as well.
    int flags;
    std::vector<int> enabled;
    std::vector<int> disabled;
    bool list;
  } cases[] = {
      {14, {1781, 1782}, {}, false},
      {1038, {1781, 1782, 1783}, {}, false},
      {30728, {1781}, {1787, 1788, 1789}, true},
      {905, {1781, 1800}, {}, false},
  };
  const std::vector<int> all = {1781, 1782, 1800, 1783, 1784, 1786, 1787, 1788, 1789};
  // Outlives the panels made for it: the Pump at the end of the test waits for them to go while
  // the tool still exists.
  CVORNMarkupLine tool(nullptr, nullptr, nullptr, false);
  tool.SetWidthIndex(4);
  for (auto const& c : cases) {
    SCOPED_TRACE(c.flags);
    auto* panel = new CVORNMarkupHelperWindow(nullptr, &tool, nullptr, 0, c.flags);
    for (int id : all) {
      wxWindow* control = panel->FindWindow(id);
      const bool on = std::count(c.enabled.begin(), c.enabled.end(), id) > 0;
      const bool off = std::count(c.disabled.begin(), c.disabled.end(), id) > 0;
      // A disabled control still has to exist; its state is compared separately below.
      EXPECT_EQ(control != nullptr, on || off) << id;
      if (control) EXPECT_EQ(control->IsEnabled(), on) << id;
    }
    if (auto* combo = dynamic_cast<wxComboBox*>(panel->FindWindow(1782))) {
      EXPECT_EQ(combo->GetSelection(), 4);
      EXPECT_EQ(combo->GetCount(), 10u);
      EXPECT_EQ(combo->GetString(0), "0 pixel");
      EXPECT_EQ(combo->GetString(9), "Custom...");
    }
    EXPECT_NE(dynamic_cast<wxBitmapButton*>(panel->FindWindow(1781)), nullptr);
    wxListBox* list = nullptr;
    for (wxWindow* child : panel->GetChildren())
      if (auto* l = dynamic_cast<wxListBox*>(child)) list = l;
    ASSERT_EQ(list != nullptr, c.list);
    if (list) {
      ASSERT_EQ(list->GetCount(), 1u);
      EXPECT_EQ(list->GetString(0), "Markup Entities");
      EXPECT_GE(list->GetSize().GetWidth(), 120);
      EXPECT_GE(list->GetSize().GetHeight(), 360);
    }
    // Enabling a button the panel does not have does nothing; one it has follows.
    panel->EnableUndoButton();
    // In the row with 1787 the button starts out disabled, so finding it enabled afterwards is the
    // work of this call.
    panel->EnableMoveButton();
    if (wxWindow* move = panel->FindWindow(1787)) EXPECT_TRUE(move->IsEnabled());
    EXPECT_EQ(panel->FindWindow(1784), nullptr);
    panel->SetMarkupEntity(nullptr);
    panel->Close();
  }
  EXPECT_TRUE(Pump([&] { return Panels(false).empty(); }));
}

TEST_F(CMarkupPanelTest, WidthsAndColourBecomeTheDefaults) {
  if (!std::filesystem::exists(CorpusFile(kT10).utf8_string())) GTEST_SKIP() << "corpus absent";
  CVORNChildCanvas* view = OpenWithLine();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(Panels(true).size(), 1u);
  CVORNMarkupHelperWindow* panel = Panels(true)[0];
  CVORNMarkupBaseEntity* tool = panel->GetTool();
  ASSERT_NE(tool, nullptr);
  EXPECT_GT(Side()->GetSize().GetWidth(), 0);

  struct Case {
    int index;
    double pen;
  } cases[] = {{3, 3.0}, {0, 0.0}, {8, 8.0}};
  // Up to 8 the index is the width in pixels. The last case leaves the pen at 8.0, which the
  // "Custom..." step below relies on.
  for (auto const& c : cases) {
    Select(panel, c.index);
    EXPECT_EQ(tool->GetPenWidth(), c.pen);
    EXPECT_EQ(frame->markupSettings.linePenWidth, c.pen);
    EXPECT_EQ(frame->markupSettings.lineWidthIndex, c.index);
  }
  {
    CRecordingPrompter prompter;
    Select(panel, 9);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, "The feature is not done yet.");
    EXPECT_EQ(prompter.messages[0].caption, "Line Width Custom");
    EXPECT_EQ(prompter.messages[0].parent, nullptr);
    // "Custom..." stores its index but leaves the pen alone, so index 9 goes with a width of 8.0
    // here.
    EXPECT_EQ(tool->GetPenWidth(), 8.0);
    EXPECT_EQ(tool->GetWidthIndex(), 9);
    EXPECT_EQ(frame->markupSettings.lineWidthIndex, 9);
    EXPECT_EQ(dynamic_cast<wxComboBox*>(panel->FindWindow(1782))->GetSelection(), 9);
  }
  const wxColour green(0, 200, 0);
  // The click opens a modal dialog and would block; the macro runs the click and answers the
  // dialog with green.
  wxTEST_DIALOG(
      {
        wxCommandEvent click(wxEVT_BUTTON, 1781);
        click.SetEventObject(panel->FindWindow(1781));
        panel->ProcessWindowEvent(click);
      },
      PickColour(green, wxColour(255, 0, 0), "Choose the background color"));
  unsigned char rgb[3];
  tool->GetColour(rgb);
  EXPECT_EQ(wxColour(rgb[0], rgb[1], rgb[2]), green);
  EXPECT_EQ(frame->markupSettings.lineColour[1], 200);
  // The preview takes the new colour at the next repaint.
  navigation_test::Press(view, 50, 50);
  navigation_test::Drag(view, 150, 50);
  view->Update();
  EXPECT_TRUE(Pump([&] {
    CVORNRasterSurface const& image = view->GetPresentationImage();
    // Column 100 lies halfway along the line held from 50,50 to 150,50. 0x00c800 is green 200, as
    // 0xc8 is 200. The width test keeps the read inside the image.
    return image.Width() > 100 && image.Pixel(100, 50) == 0x00c800u;
  }));
  navigation_test::Release(view, 150, 50);
  view->CloseMarkup(false);
}

TEST_F(CMarkupPanelTest, SwitchesLeaveOnePanelAndTheLastGivesTheWidthBack) {
  if (!std::filesystem::exists(CorpusFile(kT10).utf8_string())) GTEST_SKIP() << "corpus absent";
  CVORNChildCanvas* view = OpenWithLine();
  ASSERT_NE(view, nullptr);
  for (int i = 0; i < 50; ++i) {
    // Even steps choose tool 12, which has no panel, and odd steps the Line tool. The last step is
    // 49, so the loop ends on Line with one panel due.
    view->SetMarkupTool(i % 2 == 0 ? 12 : 3);
    wxYield();
  }
  EXPECT_TRUE(Pump([&] { return Panels(false).size() == 1; }));
  EXPECT_EQ(Panels(true).size(), 1u);

  // A second window's panel is the one the side window shows.
  CVORNChildCanvas* second = OpenWithLine();
  ASSERT_NE(second, nullptr);
  // Both windows keep their panel; the first one's is only hidden.
  EXPECT_EQ(Panels(false).size(), 2u);
  ASSERT_EQ(Panels(true).size(), 1u);
  EXPECT_EQ(Panels(true)[0]->GetTool(), dynamic_cast<CVORNMarkup*>(second->GetMarkupController())->GetTool());

  // Back in the first window, the side window shows its panel again.
  CVORNMarkupBaseEntity* firstTool = dynamic_cast<CVORNMarkup*>(view->GetMarkupController())->GetTool();
  Windows()[0]->Activate();
  EXPECT_TRUE(Pump([&] { return Panels(true).size() == 1 && Panels(true)[0]->GetTool() == firstTool; }));
  // A window whose tool has no panel shows none, and the side window gives its width back.
  view->SetMarkupTool(12);
  // The first window is already active, so activation goes by way of the second to make it happen
  // again. The second window's panel still exists, but it must not show while the first window is
  // active.
  Windows()[1]->Activate();
  Windows()[0]->Activate();
  EXPECT_TRUE(Pump([&] { return Panels(true).empty() && Side()->GetSize().GetWidth() == 0; }));

  second->CloseMarkup(false);
  view->CloseMarkup(false);
  // Closing the markup removes the hidden panel too, hence the count of all panels and not just
  // the shown ones.
  EXPECT_TRUE(Pump([&] { return Panels(false).empty(); }));
  EXPECT_TRUE(Pump([&] { return Side()->GetSize().GetWidth() == 0; }));
}

}  // namespace
