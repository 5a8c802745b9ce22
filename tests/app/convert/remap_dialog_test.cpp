// The remap layers dialog under Xvfb, driven through the modal hook: the conflict check with its
// problem dialog, Cancel, and the pages of ten rows.

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/scrolbar.h>
#include <wx/spinctrl.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <vector>

#include "dialog_keys.h"
#include "fake_program_services.h"
#include "layer_records.h"
#include "layer_settings_error_dialog.h"
#include "open_fixture.h"
#include "remap_layers_dialog.h"

namespace {

using convert_test::CLayerRecords;
using convert_test::SLayer;
using Dialog = CVORNRemapLayersDialog;

// The static helpers imitate the user by building the event a control would send and giving it to
// the dialog. The handlers run before the helper returns, so the tests can check the state at
// once.
class CRemapDialogTest : public testing::Test {
 protected:
  void SetUp() override { host = new wxFrame(nullptr, wxID_ANY, "host"); }
  void TearDown() override { host->Destroy(); }

  // Setting the box from code sends no event, so one is built by hand. The dialog learns the row
  // from the id, which is the first check id plus the row on the page.
  static void ClickRow(Dialog* dialog, int row, bool checked) {
    dialog->GetRowCheck(row)->SetValue(checked);
    wxCommandEvent event(wxEVT_CHECKBOX, Dialog::kFirstCheckId + row);
    event.SetEventObject(dialog->GetRowCheck(row));
    event.SetInt(checked ? 1 : 0);
    dialog->GetEventHandler()->ProcessEvent(event);
  }
  static void ChooseType(Dialog* dialog, int row, int selection) {
    dialog->GetRowType(row)->SetSelection(selection);
    wxCommandEvent event(wxEVT_RADIOBOX, Dialog::kFirstTypeId + row);
    event.SetEventObject(dialog->GetRowType(row));
    event.SetInt(selection);
    dialog->GetEventHandler()->ProcessEvent(event);
  }
  // The typed text travels in the event alone; the control's own value is not touched here.
  static void TypeTarget(Dialog* dialog, int row, wxString const& typed) {
    wxCommandEvent event(wxEVT_TEXT, Dialog::kFirstTargetId + row);
    event.SetEventObject(dialog->GetRowTarget(row));
    event.SetString(typed);
    dialog->GetEventHandler()->ProcessEvent(event);
  }
  // Calls the handler directly, so the position is exactly what the test passes and does not
  // depend on the real scroll bar.
  static void Scroll(Dialog* dialog, wxEventType type, int position = 0) {
    wxScrollEvent event(type, wxID_ANY, position, wxVERTICAL);
    dialog->OnPageScroll(event);
  }

  CFakeProgramServices services;
  wxFrame* host = nullptr;
};

TEST_F(CRemapDialogTest, AConflictGoesToTheProblemDialogAndCancelOperationReturnsToTheRows) {
  // The first two records share layer 5 and differ in datatype. Both start on "Auto" and so aim at
  // layer 5, which is the conflict this test needs.
  CLayerRecords layers{{0, 5, 0}, {1, 5, 1}, {2, 7}};
  Dialog dialog(host, layers.Count(), layers.Array());
  EXPECT_EQ(dialog.GetTitle(), "Remap layers");
  EXPECT_TRUE(quillon_test::AnswersEnterAndEscape(&dialog, wxID_OK));

  wxString problemTitle;
  wxString problems;
  bool result = false;
  // Run loops: OK on the rows starts the check, a conflict opens the problem dialog, and Cancel
  // there shows the rows again. Clearing row 1 removes the conflict, so the second OK ends the
  // loop with true.
  wxTEST_DIALOG(
      result = dialog.Run(),
      CAnswer<Dialog>([](Dialog* d) {
        // Layer 7 goes to 70; the two datatypes of layer 5 stay on 5.
        ChooseType(d, 2, 1);
        TypeTarget(d, 2, "70");
        return wxID_OK;
      }),
      CAnswer<CVORNCreateLayerSettingsErrorDialog>([&](CVORNCreateLayerSettingsErrorDialog* p) {
        problemTitle = p->GetTitle();
        problems = p->GetTextControl()->GetValue();
        return wxID_CANCEL;
      }),
      CAnswer<Dialog>([](Dialog* d) {
        // The state is kept: row 2 is still "User Set".
        EXPECT_EQ(d->GetRowType(2)->GetSelection(), 1);
        EXPECT_TRUE(d->GetRowTarget(2)->IsEnabled());
        ClickRow(d, 1, false);
        return wxID_OK;
      }));
  EXPECT_TRUE(result);
  EXPECT_EQ(problemTitle, "Remap layers problems");
  // The datatype label ends in a blank of its own, which explains the two blanks before "are".
  EXPECT_EQ(problems, "WARNING: Layers 5 and 5 [datatype=1]  are mapped into the same layer 5.\n");

  CVORNRemapLayersModel::LayerMap targets;
  dialog.GetUserTargets(targets);
  // The map holds index 2 only, because the other layers stayed on "Auto".
  EXPECT_EQ(targets, (CVORNRemapLayersModel::LayerMap{{2, 70}}));
  // The flags reach the caller's records through this separate call, not through Run; the cleared
  // row 1 shows as the false in the middle.
  ASSERT_TRUE(dialog.CopyEnabledFlags(layers.Count(), layers.Array()));
  EXPECT_EQ(layers.Flags(), (std::vector<bool>{true, false, true}));
}

TEST_F(CRemapDialogTest, CancelAnswersFalse) {
  CLayerRecords layers{{0, 1}};
  Dialog dialog(host, layers.Count(), layers.Array());
  // Starts as true so that the false below must come from Run.
  bool result = true;
  wxTEST_DIALOG(result = dialog.Run(), CAnswer<Dialog>([](Dialog* d) {
                  ClickRow(d, 0, false);
                  return wxID_CANCEL;
                }));
  EXPECT_FALSE(result);
  EXPECT_TRUE(layers[0].visible);  // the caller's records are the caller's
}

TEST_F(CRemapDialogTest, PagesShowTenLayersFromTheStoredFirstIndex) {
  std::vector<SLayer> records;
  // Layer numbers are one above the indexes, so a label tells which record a row shows.
  for (int16_t i = 0; i < 25; ++i) records.push_back({i, static_cast<int16_t>(i + 1)});
  CLayerRecords layers(records);
  Dialog dialog(host, layers.Count(), layers.Array());
  // The dialog is not run here, so the page is filled by hand before the first scroll.
  dialog.RefreshPage(true);
  Scroll(&dialog, wxEVT_SCROLL_PAGEDOWN, 10);
  Scroll(&dialog, wxEVT_SCROLL_PAGEDOWN, 20);
  // Two pages down from 0 would be 20, but the last page must stay full: 25 layers less 10 rows
  // gives 15. Row 0 then shows index 15, labelled 16.
  EXPECT_EQ(dialog.GetFirstIndex(), 15);
  for (int row = 0; row < 10; ++row) {
    EXPECT_EQ(dialog.GetRowCheck(row)->GetLabel(), wxString::Format("%d", 16 + row));
  }
  wxScrollBar* bar = dialog.GetScroller()->GetScrollBarControl();
  EXPECT_EQ(bar->GetThumbPosition(), 15);
  EXPECT_EQ(bar->GetRange(), 25);
  EXPECT_GE(bar->GetSize().x, 1);

  // Row events change the layers shown.
  ClickRow(&dialog, 0, false);
  // Row 0 of this page is record 15. Record 0 must keep its flag, which would fail if the row were
  // used as the position.
  EXPECT_FALSE(dialog.GetModel().GetRecord(15)->visible);
  EXPECT_TRUE(dialog.GetModel().GetRecord(0)->visible);
  ChooseType(&dialog, 9, 1);
  TypeTarget(&dialog, 9, "40000");
  CVORNRemapLayersModel::LayerMap targets;
  dialog.GetUserTargets(targets);
  // Row 9 on this page is index 15 + 9 = 24, and the typed 40000 is cut to 32767, the upper end of
  // the target range.
  EXPECT_EQ(targets, (CVORNRemapLayersModel::LayerMap{{24, 32767}}));

  // A thumb position of 24 is also held back to 15.
  Scroll(&dialog, wxEVT_SCROLL_THUMBTRACK, 24);
  EXPECT_EQ(dialog.GetFirstIndex(), 15);
  Scroll(&dialog, wxEVT_SCROLL_TOP);
  // The "top" event moves up by one, from 15 to 14, and not to the beginning.
  EXPECT_EQ(dialog.GetFirstIndex(), 14);
}

TEST_F(CRemapDialogTest, FewLayersLeaveTheOtherRowsDisabled) {
  CLayerRecords layers{{0, 1}, {1, 2}, {2, 3}, {3, 4}};
  Dialog dialog(host, layers.Count(), layers.Array());
  dialog.RefreshPage(true);
  Scroll(&dialog, wxEVT_SCROLL_PAGEDOWN, 10);
  EXPECT_EQ(dialog.GetFirstIndex(), 0);
  for (int row = 0; row < 10; ++row) {
    // Four layers fill rows 0 to 3. Target fields are disabled in all ten rows: the filled ones
    // are on "Auto" and the others have no layer.
    EXPECT_EQ(dialog.GetRowCheck(row)->IsEnabled(), row < 4) << row;
    EXPECT_FALSE(dialog.GetRowTarget(row)->IsEnabled()) << row;
  }
  // The range never drops below the ten rows of a page, even with four layers.
  EXPECT_EQ(dialog.GetScroller()->GetScrollBarControl()->GetRange(), 10);

  // Without layers: ten disabled rows, and OK passes.
  Dialog empty(host, 0, nullptr);
  bool result = false;
  wxTEST_DIALOG(result = empty.Run(), CAnswer<Dialog>([](Dialog* d) {
                  for (int row = 0; row < 10; ++row) EXPECT_FALSE(d->GetRowCheck(row)->IsEnabled());
                  return wxID_OK;
                }));
  EXPECT_TRUE(result);
}

TEST_F(CRemapDialogTest, AllAutoShowsThePreviousTargetsGreyed) {
  CLayerRecords layers{{0, 5}, {1, 6}};
  Dialog dialog(host, layers.Count(), layers.Array());
  // The key is a layer index: index 0 starts as "User Set" with target 9, while index 1 has no
  // entry.
  dialog.SetPreviousMap({{0, 9}});
  dialog.RefreshPage(true);
  EXPECT_EQ(dialog.GetRowType(0)->GetSelection(), 1);
  EXPECT_EQ(dialog.GetRowTarget(0)->GetValue(), 9);
  wxCommandEvent allAuto(wxEVT_BUTTON, Dialog::kAllAutoId);
  dialog.GetEventHandler()->ProcessEvent(allAuto);
  EXPECT_EQ(dialog.GetRowType(0)->GetSelection(), 0);
  // "All Auto" keeps the old number on display but disables the field; the number actually used is
  // the layer's own 5, as GetTargetId shows below.
  EXPECT_EQ(dialog.GetRowTarget(0)->GetValue(), 9);
  EXPECT_FALSE(dialog.GetRowTarget(0)->IsEnabled());
  EXPECT_EQ(dialog.GetTargetId(layers.Array()[0]), 5);
  // Choosing "Auto" on the row itself, unlike the button, also puts the layer's own number back
  // into the field.
  ChooseType(&dialog, 0, 0);
  EXPECT_EQ(dialog.GetRowTarget(0)->GetValue(), 5);
}

}  // namespace
