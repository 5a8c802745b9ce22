// The colours-and-fills dialog under Xvfb: its two swatches and buttons, the colour chooser and
// the fill editor it opens (answered through the modal-dialog hook), what Run answers and what
// the owner reads back.

#include <gtest/gtest.h>
#include <wx/colordlg.h>
#include <wx/wx.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "colour_swatch.h"
#include "colours_fills_dialog.h"
#include "dialog_keys.h"
#include "expect_modal.h"
#include "fake_program_services.h"
#include "fill_editor.h"
#include "fill_pattern.h"
#include "pick_colour.h"
#include "wx_test_support.h"

namespace {

using Dialog = CVORNColorsFillingsDialog;

class CColoursFillsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = new wxFrame(nullptr, wxID_ANY, "owner");
    owner->Show();
  }
  void TearDown() override { owner->Destroy(); }

  static void Click(wxWindow* dialog, int id) {
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(dialog->FindWindow(id));
    dialog->GetEventHandler()->ProcessEvent(event);
  }
  static wxImage Swatch(wxWindow* dialog, int id) {
    auto* button = dynamic_cast<wxBitmapButton*>(dialog->FindWindow(id));
    return button != nullptr ? button->GetBitmapLabel().ConvertToImage() : wxImage();
  }
  static wxColour At(wxImage const& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
  }
  // Runs a dialog over black and the given pattern, answered by act; what Run answered.
  bool RunWith(Dialog& dialog, std::function<int(Dialog*)> act) {
    bool answer = true;
    wxTEST_DIALOG(answer = dialog.Run(), CExpectDo<Dialog>(std::move(act)));
    return answer;
  }
  static void ChooseColour(Dialog* dialog, wxColour const& colour, wxColour const& start) {
    wxTEST_DIALOG(Click(dialog, Dialog::kColourId),
                  PickColour(colour, start, "Choose the layer color"));
  }
  static void EditFill(Dialog* dialog, std::function<int(CVORNFillingEditorFrame*)> act) {
    wxTEST_DIALOG(Click(dialog, Dialog::kFillId), CExpectDo<CVORNFillingEditorFrame>(act));
  }

  wxFrame* owner = nullptr;
};

TEST_F(CColoursFillsDialogTest, TwoSwatchesAboveOkAndCancel) {
  const wxBitmap cross = CVORNFillingEditorCanvas::GetStandardPattern(4);
  Dialog dialog(owner, "Colour and fill", *wxBLACK, cross);
  EXPECT_EQ(dialog.FindWindow(Dialog::kColourId), nullptr);  // built by Run
  EXPECT_FALSE(RunWith(dialog, [&](Dialog* shown) {
    EXPECT_EQ(shown->GetTitle(), "Colour and fill");
    EXPECT_EQ(shown->GetParent(), owner);
    for (auto [id, label] : {std::pair{wxID_OK, "OK"}, std::pair{wxID_CANCEL, "Cancel"}}) {
      auto* button = dynamic_cast<wxButton*>(shown->FindWindow(id));
      EXPECT_TRUE(button != nullptr && button->GetLabel() == label) << label;
    }
    EXPECT_TRUE(quillon_test::AnswersEnterAndEscape(shown, wxID_OK));
    const wxImage colour = Swatch(shown, Dialog::kColourId);
    const wxImage fill = Swatch(shown, Dialog::kFillId);
    EXPECT_EQ(colour.GetSize(), wxSize(66, 34));
    EXPECT_EQ(fill.GetSize(), wxSize(66, 34));
    EXPECT_EQ(At(colour, 33, 17), *wxBLACK);
    // The fill swatch is the pattern in the colour over white (no program runs).
    EXPECT_TRUE(fill.IsOk());
    if (!fill.IsOk()) return wxID_CANCEL;
    const wxImage expected = MakeFillSwatch(66, 34, *wxBLACK, cross, true).ConvertToImage();
    EXPECT_TRUE(std::equal(fill.GetData(), fill.GetData() + 66 * 34 * 3, expected.GetData()));
    EXPECT_EQ(At(fill, 3, 3), *wxBLACK);
    EXPECT_EQ(At(fill, 2, 3), *wxWHITE);
    // The colour's and the fill button sit side by side, the colour on the left.
    EXPECT_LT(shown->FindWindow(Dialog::kColourId)->GetPosition().x,
              shown->FindWindow(Dialog::kFillId)->GetPosition().x);
    return wxID_OK;
  }));
}

// What each sequence of answers makes Run answer and the owner read back.
TEST_F(CColoursFillsDialogTest, RunAnswersAndTheValuesReadBack) {
  const wxBitmap solid = CVORNFillingEditorCanvas::GetStandardPattern(11);
  auto redAndCross = [](Dialog* d) {
    ChooseColour(d, *wxRED, *wxBLACK);
    EditFill(d, [](CVORNFillingEditorFrame* e) {
      Click(e, CVORNFillingEditorFrame::kStandardPatternId + 4);
      return wxID_OK;
    });
  };
  struct SCase {
    char const* name;
    std::function<void(Dialog*)> act;
    int end;
    bool answer;
    wxColour colour;
    int patternK;  // the standard pattern read back
  };
  const std::vector<SCase> cases{
      {"the same colour, OK",
       [](Dialog* d) { ChooseColour(d, *wxBLACK, *wxBLACK); }, wxID_OK, false, *wxBLACK, 11},
      {"the editor confirmed without an edit, OK",
       [](Dialog* d) { EditFill(d, [](CVORNFillingEditorFrame*) { return wxID_OK; }); }, wxID_OK,
       true, *wxBLACK, 11},
      {"the editor cancelled after pattern 4, OK",
       [](Dialog* d) {
         EditFill(d, [](CVORNFillingEditorFrame* e) {
           Click(e, CVORNFillingEditorFrame::kStandardPatternId + 4);
           return wxID_CANCEL;
         });
       },
       wxID_OK, false, *wxBLACK, 11},
      {"red and pattern 4, OK",
       redAndCross,
       wxID_OK, true, *wxRED, 4},
      {"red and pattern 4, Cancel",
       redAndCross,
       wxID_CANCEL, false, *wxBLACK, 11},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.name);
    Dialog dialog(owner, "Colour and fill", *wxBLACK, solid);
    EXPECT_EQ(RunWith(dialog,
                      [&](Dialog* shown) {
                        c.act(shown);
                        return c.end;
                      }),
              c.answer);
    EXPECT_EQ(dialog.GetColour(), c.colour);
    EXPECT_EQ(VORNReadFillPattern(dialog.GetPattern()), CVORNFillPattern::Standard(c.patternK));
  }
}

// The close box of a real modal loop after both changed: false, and the given values back.
TEST_F(CColoursFillsDialogTest, TheCloseBoxGivesTheValuesBack) {
  Dialog dialog(owner, "Colour and fill", *wxBLACK,
                CVORNFillingEditorCanvas::GetStandardPattern(11));
  wxColour seen;
  wxTheApp->CallAfter([&] {
    ChooseColour(&dialog, *wxRED, *wxBLACK);
    EditFill(&dialog, [](CVORNFillingEditorFrame* e) {
      Click(e, CVORNFillingEditorFrame::kStandardPatternId + 4);
      return wxID_OK;
    });
    seen = dialog.GetColour();
    dialog.Close();
  });
  bool answer = true;
  {
    quillon_test::CRealModalDialogs realModal;
    answer = dialog.Run();
  }
  EXPECT_EQ(seen, *wxRED);
  EXPECT_FALSE(answer);
  EXPECT_EQ(dialog.GetColour(), *wxBLACK);
  EXPECT_EQ(VORNReadFillPattern(dialog.GetPattern()), CVORNFillPattern::Standard(11));
}

// A new colour redraws both swatches: the fill's outline and set pixels take it.
TEST_F(CColoursFillsDialogTest, BothSwatchesFollowTheColourAndTheFill) {
  const wxBitmap cross = CVORNFillingEditorCanvas::GetStandardPattern(4);
  Dialog dialog(owner, "Colour and fill", *wxBLACK, cross);
  RunWith(dialog, [&](Dialog* shown) {
    ChooseColour(shown, *wxRED, *wxBLACK);
    wxImage colour = Swatch(shown, Dialog::kColourId);
    wxImage fill = Swatch(shown, Dialog::kFillId);
    EXPECT_EQ(colour.GetSize(), wxSize(66, 34));
    EXPECT_EQ(At(colour, 0, 0), *wxRED);
    EXPECT_EQ(At(colour, 65, 33), *wxRED);
    EXPECT_EQ(At(fill, 0, 0), *wxRED);    // outline
    EXPECT_EQ(At(fill, 65, 20), *wxRED);  // outline
    EXPECT_EQ(At(fill, 3, 3), *wxRED);    // set pixel of the cross
    EXPECT_EQ(At(fill, 2, 3), *wxWHITE);  // clear pixel
    // The chooser opens on the current colour; pattern 11 from the editor fills the swatch.
    ChooseColour(shown, *wxBLUE, *wxRED);
    EditFill(shown, [](CVORNFillingEditorFrame* e) {
      Click(e, CVORNFillingEditorFrame::kStandardPatternId + 11);
      return wxID_OK;
    });
    fill = Swatch(shown, Dialog::kFillId);
    EXPECT_EQ(fill.GetSize(), wxSize(66, 34));
    EXPECT_EQ(At(fill, 2, 3), *wxBLUE);
    EXPECT_EQ(At(fill, 33, 17), *wxBLUE);
    return wxID_OK;
  });
  EXPECT_EQ(dialog.GetColour(), *wxBLUE);
}

// While the colour chooser or the fill editor runs, another click on either swatch opens
// nothing (the test main refuses a modal dialog that no answer expects).
TEST_F(CColoursFillsDialogTest, ASecondClickWaitsWhileAChooserRuns) {
  Dialog dialog(owner, "Colour and fill", *wxBLACK,
                CVORNFillingEditorCanvas::GetStandardPattern(4));
  int asked = 0;
  RunWith(dialog, [&](Dialog* shown) {
    auto clickBoth = [&] {
      ++asked;
      Click(shown, Dialog::kColourId);
      Click(shown, Dialog::kFillId);
    };
    auto clickBothAndCancel = [&](wxColourDialog*) {
      clickBoth();
      return wxID_CANCEL;
    };
    wxTEST_DIALOG(Click(shown, Dialog::kColourId),
                  CExpectDo<wxColourDialog>(clickBothAndCancel));
    EditFill(shown, [&](CVORNFillingEditorFrame*) {
      clickBoth();
      return wxID_CANCEL;
    });
    return wxID_CANCEL;
  });
  EXPECT_EQ(asked, 2);
}

// The clear pixels of the fill swatch show the view background of the program.
TEST_F(CColoursFillsDialogTest, ClearPixelsShowTheViewBackground) {
  CFakeProgramServices services;
  services.settings.backgroundColor = SVORNColorRGB{0, 0, 80};
  Dialog dialog(owner, "Colour and fill", *wxRED, CVORNFillingEditorCanvas::GetStandardPattern(0));
  RunWith(dialog, [&](Dialog* shown) {
    const wxImage fill = Swatch(shown, Dialog::kFillId);
    EXPECT_EQ(At(fill, 0, 0), *wxRED);
    EXPECT_EQ(At(fill, 33, 17), wxColour(0, 0, 80));
    return wxID_CANCEL;
  });
}

}  // namespace
