// The Enter Text dialog and the panel's "Font..." under Xvfb: the dialog's controls in order,
// OK and Cancel with and without a font picked, a second "Font..." opening on the first choice,
// and the panel's font dialog storing the text tool's font and defaults.

#include <wx/fontdlg.h>

#include <gtest/gtest.h>

#include "enter_text_dialog.h"
#include "font_codes.h"
#include "markup.h"
#include "markup_helper_window.h"
#include "markup_line.h"
#include "markup_text.h"
#include "open_fixture.h"
#include "options_fixture.h"
#include "pick_font.h"

namespace {

// Every test that starts from a known font starts from this one. Size 12, the face name and the
// blue of 200 are repeated as literals in the expectations below, so a change here has to be made
// there too.
SVORNMarkupTextFont Serif12() {
  SVORNMarkupTextFont f;
  f.pointSize = 12;
  f.faceName = "DejaVu Serif";
  f.familyCode = 2;
  f.colour = {0, 0, 200};
  return f;
}


TEST(CEnterTextDialogTest, ControlsInOrderAndAnEmptyField) {
  CVORNEnterTextDialog dialog(nullptr, VORNMarkupFontDataOf(Serif12()));
  EXPECT_EQ(dialog.GetTitle(), "Enter Text");
  EXPECT_EQ(dialog.GetName(), "dialog");
  // The child list is copied into a vector so that the controls can be reached by index, in the
  // order the dialog holds them.
  std::vector<wxWindow*> children(dialog.GetChildren().begin(), dialog.GetChildren().end());
  // This has to be an ASSERT: the lines below index up to children[3], which would run past the
  // end of a shorter list.
  ASSERT_EQ(children.size(), 4u);
  auto* text = dynamic_cast<wxTextCtrl*>(children[0]);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetName(), "text");
  EXPECT_TRUE(text->IsMultiLine());
  EXPECT_TRUE(text->HasFlag(wxHSCROLL));
  EXPECT_TRUE(text->GetValue().empty());
  EXPECT_GE(text->GetSize().GetWidth(), 200);
  const struct {
    int id;
    char const* label;
  } buttons[] = {{1800, "Font..."}, {wxID_OK, "OK"}, {wxID_CANCEL, "Cancel"}};
  // The text field is children[0], so button i sits at i + 1: i = 0 checks "Font..." at
  // children[1], i = 2 checks "Cancel" at children[3].
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(children[i + 1]->GetId(), buttons[i].id);
    EXPECT_EQ(children[i + 1]->GetLabel(), buttons[i].label);
    EXPECT_EQ(children[i + 1]->GetName(), "button");
  }
  int result = 0;
  wxTEST_DIALOG(result = dialog.ShowModal(),
                CExpectDo<CVORNEnterTextDialog>([](CVORNEnterTextDialog*) { return wxID_OK; }));
  // ShowModal returns the wx id of the closing button, and 5100 is wxID_OK. The dialog accepts OK
  // with an empty field; turning that into "no entity" is left to the text tool.
  EXPECT_EQ(result, 5100);
  EXPECT_EQ(dialog.GetText(), "");
}

TEST(CEnterTextDialogTest, FontDialogCancelledPickedAndPickedAgain) {
  const wxFont bold(wxFontInfo(16).Family(wxFONTFAMILY_SWISS).Bold().FaceName("DejaVu Sans"));
  const wxFont italic(wxFontInfo(9).Family(wxFONTFAMILY_ROMAN).Italic().FaceName("DejaVu Serif"));
  {
    SCOPED_TRACE("cancelled");
    CVORNEnterTextDialog dialog(nullptr, VORNMarkupFontDataOf(Serif12()));
    // Cancelling the font dialog has to leave both the picked flag and the starting font alone, so
    // the three checks after it look for Serif12 unchanged.
    wxTEST_DIALOG(ClickButton(&dialog, 1800), ExpectAnswer<wxFontDialog>(wxID_CANCEL));
    EXPECT_FALSE(dialog.WasFontPicked());
    EXPECT_EQ(VORNMarkupFontOf(dialog.GetFont()).pointSize, 12);
    EXPECT_EQ(dialog.GetFont().GetChosenFont().GetFaceName(), "DejaVu Serif");
  }
  {
    SCOPED_TRACE("twice");
    CVORNEnterTextDialog dialog(nullptr, VORNMarkupFontDataOf(Serif12()));
    // PickFont takes the font to answer with and a callback that is given the font the dialog
    // opened on. This first opening must show the 12 points the dialog was built with.
    wxTEST_DIALOG(ClickButton(&dialog, 1800), PickFont(bold, [](wxFont const& start) {
                    EXPECT_EQ(start.GetPointSize(), 12);
                  }));
    // The second opening starts from the first pick, 16 points at weight 700, and not from the
    // font given to the constructor.
    wxTEST_DIALOG(ClickButton(&dialog, 1800), PickFont(italic, [](wxFont const& start) {
                    EXPECT_EQ(start.GetPointSize(), 16);
                    EXPECT_EQ(start.GetNumericWeight(), 700);
                  }));
    const SVORNMarkupTextFont got = VORNMarkupFontOf(dialog.GetFont());
    EXPECT_EQ(got.pointSize, 9);
    EXPECT_EQ(got.styleCode, 2);
    // The second pick replaces the first one whole: the bold of the first font must not linger
    // once a font of normal weight is chosen.
    EXPECT_EQ(got.weightCode, 0);
    EXPECT_EQ(got.colour, (SVORNMarkupColour{0, 0, 200})) << "the colour comes back unchanged";
    int result = 0;
    wxTEST_DIALOG(result = dialog.ShowModal(), ExpectAnswer<CVORNEnterTextDialog>(wxID_CANCEL));
    EXPECT_EQ(result, 5101);
  }
}

TEST(CMarkupFontCodes, ReverseMapsOfTheToolkitsValues) {
  // Values 70 to 75 map in order to codes 0 to 5. The last two have no stored code of their own
  // and fall back to 0.
  const int family[] = {70, 71, 72, 73, 74, 75, 76, 77};
  const int familyCode[] = {0, 1, 2, 3, 4, 5, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(MarkupFontFamilyCode(family[i]), familyCode[i]) << family[i];
  EXPECT_EQ(MarkupFontStyleCode(90), 0);
  // The style codes run against the order of the wx values: 93 gives 2 and 94 gives 1.
  EXPECT_EQ(MarkupFontStyleCode(93), 2);
  EXPECT_EQ(MarkupFontStyleCode(94), 1);
  const int weightCode[] = {1, 1, 1, 0, 0, 0, 2, 2, 2};
  // Weights go in steps of 100 and fall into three bands: 100 to 300 give 1, 400 to 600 give 0,
  // 700 to 900 give 2. For i = 3 the weight is 400 and the code 0.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(MarkupFontWeightCode(100 * (i + 1)), weightCode[i]);
  EXPECT_EQ(MarkupFontUnderlineCode(true), 1);
  EXPECT_EQ(MarkupFontUnderlineCode(false), 0);
  // Forward then back: every code the stored form holds comes back (family 0 as 0).
  for (int code = 0; code <= 5; ++code) EXPECT_EQ(MarkupFontFamilyCode(MarkupFontFamilyToWx(code)), code);
  // Codes outside the stored range must still give a usable wx value, so both conversions answer
  // 90 for them.
  for (int code : {3, 4, 99}) {
    EXPECT_EQ(MarkupFontStyleToWx(code), 90);
    EXPECT_EQ(MarkupFontWeightToWx(code), 90);
  }
}

// The panels live in the running program's side window.
class CMarkupPanelFontTest : public COpenTest {
 protected:
  void SetUp() override {
    COpenTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so the body can rely on a started
    // program.
    ASSERT_NE(StartOnWholeFiles(), nullptr);
  }
};

TEST_F(CMarkupPanelFontTest, FontButtonStoresThePickedFontInTheTextTool) {
  CVORNMarkup markup(nullptr, nullptr, nullptr);
  CVORNMarkupText text(&markup, nullptr, nullptr, false);
  text.SetFontData(Serif12());
  text.SetColour(0, 0, 200);
  auto* panel = new CVORNMarkupHelperWindow(&markup, &text, nullptr, 0, 905);
  const wxFont picked(wxFontInfo(20).Family(wxFONTFAMILY_SWISS).Light().FaceName("DejaVu Sans"));
  wxTEST_DIALOG(ClickButton(panel, 1800), PickFont(picked, [](wxFont const& start) {
                  EXPECT_EQ(start.GetPointSize(), 12);
                  EXPECT_EQ(start.GetFaceName(), "DejaVu Serif");
                }));
  // This copy serves twice: for the checks of the picked font, and as the state that the cancelled
  // dialog further down must leave in place.
  SVORNMarkupTextFont got = text.GetFontData();
  EXPECT_EQ(got.pointSize, 20);
  EXPECT_EQ(got.faceName, "DejaVu Sans");
  EXPECT_EQ(got.familyCode, 4);
  EXPECT_EQ(got.weightCode, 1);
  EXPECT_EQ(text.GetColourValue(), (SVORNMarkupColour{0, 0, 200}));
  // The pick has to reach the controller's settings as well as the tool, since later text tools
  // take their font from there.
  EXPECT_EQ(markup.GetSettings().textPointSize, 20);
  EXPECT_STREQ(markup.GetSettings().textFaceName, "DejaVu Sans");
  EXPECT_EQ(markup.GetSettings().textColour[2], 200);
  // Cancel changes nothing.
  wxTEST_DIALOG(ClickButton(panel, 1800), ExpectAnswer<wxFontDialog>(wxID_CANCEL));
  EXPECT_EQ(text.GetFontData(), got);
  // The panel was given a pointer to a tool that is a local of this test, so the tool is detached
  // before the panel closes.
  panel->SetMarkupEntity(nullptr);
  panel->Close();

  // A tool that is not the text tool: no font dialog (an unexpected one fails the test).
  CVORNMarkupLine line(nullptr, nullptr, nullptr, false);
  auto* other = new CVORNMarkupHelperWindow(nullptr, &line, nullptr, 0, 905);
  bool shown = false;
  // Optional() lets the macro pass when no font dialog opens. The flag set in the callback is
  // therefore what tells whether one did.
  wxTEST_DIALOG(ClickButton(other, 1800), CExpectDo<wxFontDialog>([&](wxFontDialog*) {
                                      shown = true;
                                      return wxID_CANCEL;
                                    }).Optional());
  EXPECT_FALSE(shown);
  other->SetMarkupEntity(nullptr);
  other->Close();
}

}  // namespace
