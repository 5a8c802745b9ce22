// The problem dialog of the layer-settings checks: its answers, its text and its keys.

#include <gtest/gtest.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "dialog_keys.h"
#include "layer_settings_error_dialog.h"
#include "open_fixture.h"

namespace {

using Dialog = CVORNCreateLayerSettingsErrorDialog;

class CProblemDialogTest : public testing::Test {
 protected:
  void SetUp() override { host = new wxFrame(nullptr, wxID_ANY, "host"); }
  void TearDown() override { host->Destroy(); }
  wxFrame* host = nullptr;
};

TEST_F(CProblemDialogTest, RunAnswersTrueOnlyForIgnoreAndContinue) {
  Dialog dialog(host, "Remap layers problems");
  EXPECT_EQ(dialog.GetTitle(), "Remap layers problems");
  EXPECT_TRUE(quillon_test::AnswersEnterAndEscape(&dialog, wxID_OK));
  auto* ignore = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK));
  auto* cancel = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_CANCEL));
  ASSERT_NE(ignore, nullptr);
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(ignore->GetLabel(), "Ignore and Continue");
  EXPECT_EQ(cancel->GetLabel(), "Cancel Operation");

  // The close box and Escape end the dialog with the Cancel id.
  struct SCase {
    int answer;
    bool result;
  };
  for (SCase c : {SCase{wxID_OK, true}, SCase{wxID_CANCEL, false}}) {
    bool result = !c.result;
    wxTEST_DIALOG(result = dialog.Run("WARNING: one\n"),
                  CAnswer<Dialog>([&](Dialog*) { return c.answer; }));
    EXPECT_EQ(result, c.result) << c.answer;
  }
  EXPECT_EQ(dialog.GetEscapeId(), wxID_ANY);  // Escape: the toolkit's Cancel button rule
}

TEST_F(CProblemDialogTest, ASecondRunShowsOnlyTheNewTextUnwrapped) {
  Dialog dialog(host, "Layer settings error");
  wxString seen;
  wxTEST_DIALOG(dialog.Run("first\nsecond\n"), CAnswer<Dialog>([&](Dialog* d) {
                  seen = d->GetTextControl()->GetValue();
                  return wxID_CANCEL;
                }));
  EXPECT_EQ(seen, "first\nsecond\n");
  const wxString longLine = wxString('x', 400) + "\n";
  wxTEST_DIALOG(dialog.Run(longLine), CAnswer<Dialog>([&](Dialog* d) {
                  seen = d->GetTextControl()->GetValue();
                  return wxID_CANCEL;
                }));
  EXPECT_EQ(seen, longLine);
  EXPECT_TRUE(dialog.GetTextControl()->HasFlag(wxTE_DONTWRAP));
  EXPECT_TRUE(dialog.GetTextControl()->HasFlag(wxHSCROLL));
  EXPECT_TRUE(dialog.GetTextControl()->HasFlag(wxTE_READONLY));
  // One line of the text control holds it all: it scrolls sideways rather than wrapping.
  EXPECT_EQ(dialog.GetTextControl()->GetNumberOfLines(), 2);
}

}  // namespace
