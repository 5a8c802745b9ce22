// The options dialog through the main frame's Options command (1155): what its controls show,
// what OK stores, which layer-settings file the active window loads, which views take a new
// background colour and which render again.

#include <gtk/gtk.h>
#include <wx/colordlg.h>
#include <wx/notebook.h>

#include "checkbox_slider.h"
#include "options_dialog.h"
#include "options_fixture.h"
#include "pick_colour.h"

namespace {

// Works the real dialog from inside its modal loop. A test puts values into the main frame, runs
// the command with a callback that reads or sets controls and returns OK or Cancel, and then looks
// at the frame and the views. Two traces show what the command caused: failure messages in the
// recording prompter stand for attempted loads, and the canvases' redraw flags stand for rendering
// asked for. Both must be emptied after the windows are set up and before the command runs, or
// earlier activity would count.
const wxString kById = "For ID-driven files (GDSII)";
const wxString kByName = "For Name-driven files (DXF, GERBER)";

// Reads one pixel near the middle of the 42 by 18 swatch, away from its edges, and so gives the
// colour that the button really shows.
wxColour SwatchPixel(CVORNOptionsDialog* dialog) {
  const wxImage image = dialog->GetColorButton()->GetBitmapLabel().ConvertToImage();
  return wxColour(image.GetRed(20, 9), image.GetGreen(20, 9), image.GetBlue(20, 9));
}

// Starts a frame with the fake chooser for every test and finishes it before the base class tears
// down.
class COptionsTest : public CDocumentWindowTest {
 protected:
  void SetUp() override {
    CDocumentWindowTest::SetUp();
    ASSERT_NE(StartWithChooser(), nullptr);
  }
  void TearDown() override {
    Finish();
    CDocumentWindowTest::TearDown();
  }
  // Runs 1155; act sets the controls and answers.
  void RunOptions(std::function<int(CVORNOptionsDialog*)> act) {
    // The macro also fails the test if the command opens no options dialog, so act is sure to have
    // run when a test passes.
    wxTEST_DIALOG(RunCommand(frame, 1155), CAnswer<CVORNOptionsDialog>(std::move(act)));
  }
  // The views' render-again requests are cleared, so that what follows shows what the command
  // asked for.
  void ClearRedrawRequests() {
    for (CVORNChildFrame* window : Windows()) window->GetCanvas()->SetRedrawRequest(false);
  }
  bool Redraws(CVORNChildFrame* window) { return window->GetCanvas()->GetRedrawRequest(); }
  // The layer-settings files the document windows tried to load: none of the names exists, so
  // each load shows the failure message naming its file, over the window that loads.
  std::vector<wxString> LoadedFiles(CVORNChildFrame* expectedWindow) const {
    std::vector<wxString> loads;
    for (CRecordingPrompter::SMessage const& message : prompter.messages) {
      EXPECT_EQ(message.parent, expectedWindow);
      EXPECT_EQ(message.caption, "Failure");
      const wxString prefix = "Could not load the layer settings file: \n";
      // The name is what lies between the prefix and the next line break: "a.lsm" from a text that
      // goes on with a blank line and advice. The whole message is then rebuilt from that name and
      // compared, so a wrong cut would show.
      const wxString name = message.text.Mid(prefix.length()).BeforeFirst('\n');
      EXPECT_EQ(message.text, LayerSettingsLoadFailure(name));
      loads.push_back(name);
    }
    return loads;
  }

  // As a member it is in place before SetUp and until after TearDown, so messages from starting
  // and finishing the frame are caught too; its destructor puts the former prompter back.
  CRecordingPrompter prompter;
};

TEST_F(COptionsTest, PagesAndControls) {
  std::vector<wxString> pages;
  std::vector<wxString> labels;
  RunOptions([&](CVORNOptionsDialog* dialog) {
    EXPECT_EQ(dialog->GetTitle(), "Options");
    EXPECT_EQ(dialog->GetName(), "dialog");
    auto* notebook = dynamic_cast<wxNotebook*>(dialog->FindWindow("notebook"));
    EXPECT_NE(notebook, nullptr);
    // An ASSERT cannot be used in a callback that returns a value, so a missing notebook is
    // reported by the EXPECT and the dialog is left here, before the null pointer is used.
    if (notebook == nullptr) return wxID_CANCEL;
    for (size_t i = 0; i < notebook->GetPageCount(); ++i) pages.push_back(notebook->GetPageText(i));
    std::vector<wxWindow*> all;
    CollectDescendants(dialog, all);
    for (wxWindow* w : all) {
      // Takes check boxes and static texts alone; the titles of radio boxes and static boxes are
      // not in the list.
      if (dynamic_cast<wxCheckBox*>(w) != nullptr || dynamic_cast<wxStaticText*>(w) != nullptr)
        labels.push_back(w->GetLabel());
    }
    EXPECT_EQ(FindByLabel<wxButton>(dialog, "OK")->GetId(), wxID_OK);
    EXPECT_EQ(FindByLabel<wxButton>(dialog, "Cancel")->GetId(), wxID_CANCEL);
    EXPECT_EQ(dialog->FindWindow(1950)->GetLabel(), "Browse...");
    EXPECT_EQ(dialog->FindWindow(1951)->GetLabel(), "Browse...");
    EXPECT_EQ(dialog->FindWindow(1600), dialog->GetColorButton());
    EXPECT_EQ(dialog->GetColorButton()->GetBitmapLabel().GetSize(), wxSize(42, 18));
    EXPECT_NE(FindByLabel<wxStaticBox>(dialog, "Try to load a layer settings file automatically"),
              nullptr);
    return wxID_CANCEL;
  });
  EXPECT_EQ(pages, (std::vector<wxString>{"General", "Display", "Files"}));
  const std::vector<wxString> expected = {
      "Close the active window before opening a new file",
      "\"Pan\" Mode is dynamic",
      "\"Magnifying Glass\" size",
      "\"Magnifying Glass\" zoom factor",
      "\"Magnifying Window\" zoom factor",
      "Minimal entity size to snap",
      "Inverse the mouse wheel zoom",
      "Print in black only",
      kById,
      kByName,
      "Background Color",
      "Minimal entity size to display",
      "Deepest structure level to display\n(0 for unlimited level)",
      "Display in black only",
      "Transparent view (slow)",
      "0%",
      "100%",
      "NOTE: The open files should be reloaded\nfor these options to take effect.",
  };
  // The comparison is ordered, so it fixes the order in which the controls are found as well as
  // their wording.
  EXPECT_EQ(labels, expected);
}

// Without a main frame nothing is shown (the test main would refuse a modal dialog).
TEST_F(COptionsTest, WithoutMainFrameRunShowsNothing) {
  const int refusedBefore = quillon_test::RefusedDialogCount();
  CVORNOptionsDialog dialog(nullptr);
  EXPECT_FALSE(dialog.Run());
  // The controls are not even built when there is no main frame, so the getters give null after
  // such a Run.
  EXPECT_EQ(dialog.GetColorButton(), nullptr);
  EXPECT_EQ(quillon_test::RefusedDialogCount(), refusedBefore);
}

// The controls show the mapped values, and an untouched OK stores them back as mapped;
// the transparency settings stay exactly as they were.
TEST_F(COptionsTest, UntouchedOkStoresTheShownValues) {
  // The check box asks the opposite question, whether to close the active window, so false here
  // shows as ticked.
  frame->newWindowForEachFile = false;
  // The zoom field holds whole numbers: 2.5 is shown as 2, and OK then stores 2.0, so the fraction
  // is lost without any edit.
  frame->magnifyGlassZoomFactor = 2.5;
  frame->magnifyWindowZoomFactor = 100.0;
  frame->displayUseTransparency = true;
  // In floating point 0.29 * 100 comes out just below 29, so a plain cut to an integer would show
  // 28 instead of the expected 29.
  frame->displayTransparencyValue = 0.29;
  // Neither this 0 nor the display mode 7 survives: they are shown as Obround and Filled, and OK
  // stores the numbers of those choices, 1 and 2.
  frame->gerberOvalApertureType = 0;
  frame->displayMode = 7;
  RunOptions([&](CVORNOptionsDialog* dialog) {
    EXPECT_TRUE(FindByLabel<wxCheckBox>(dialog, "Close the active window before opening a new file")
                    ->GetValue());
    EXPECT_EQ(FindSpin(dialog, "\"Magnifying Glass\" zoom factor")->GetValue(), 2);
    EXPECT_EQ(FindSpin(dialog, "\"Magnifying Window\" zoom factor")->GetValue(), 100);
    EXPECT_EQ(dialog->GetTransparencyControl()->GetSliderValue(), 29);
    EXPECT_TRUE(dialog->GetTransparencyControl()->IsChecked());
    EXPECT_EQ(FindByLabel<wxRadioBox>(dialog, "View Type")->GetStringSelection(), "Filled");
    EXPECT_EQ(FindByLabel<wxRadioBox>(dialog, "Gerber Obround/Oval Apertures")
                  ->GetStringSelection(),
              "Obround");
    return wxID_OK;
  });
  EXPECT_FALSE(frame->newWindowForEachFile);
  EXPECT_EQ(frame->magnifyGlassZoomFactor, 2.0);
  EXPECT_EQ(frame->magnifyWindowZoomFactor, 100.0);
  EXPECT_TRUE(frame->displayUseTransparency);
  EXPECT_EQ(frame->displayTransparencyValue, 0.29);
  EXPECT_EQ(frame->gerberOvalApertureType, 1);
  EXPECT_EQ(frame->displayMode, 2);
}

TEST_F(COptionsTest, FiltersReachTheStatusBar) {
  // Starts from a limit of 5 so that the 0 set in the dialog is a real change; 0 means no limit
  // and reads "infinite" in the status bar.
  frame->maxStructureDepth = 5;
  RunOptions([](CVORNOptionsDialog* dialog) {
    FindSpin(dialog, "Minimal entity size to display")->SetValue(3);
    FindSpin(dialog, "Deepest structure level to display\n(0 for unlimited level)")->SetValue(0);
    return wxID_OK;
  });
  EXPECT_EQ(frame->entityPixelThreshold, 3);
  EXPECT_EQ(frame->maxStructureDepth, 0);
  EXPECT_EQ(StatusField(1), "Min. Ent. Size = 3,  Max. Str. Level = infinite");
}

// A table of settings before and after OK. The file type of the active window decides which pair
// counts: type 1 goes by ID, type 3 by name. A load needs the pair to be switched on. Switching on
// by-name while a GDSII window is active still asks for a redraw, and it loads a.lsm again if
// by-ID is on, although the by-ID pair did not change.
TEST_F(COptionsTest, LayerSettingsReloadAndRedraw) {
  CVORNChildFrame* gds = MakeWindowWithCanvas("a.gds", 1);
  CVORNChildFrame* dxf = MakeWindowWithCanvas("b.dxf", 3);
  struct SAuto {
    // One automatic-load setting: its check box and its file name. The name can change while the
    // box is off, and is then stored without a load.
    bool on;
    char const* name;
  };
  struct Row {
    char const* what;
    SAuto byIdBefore, byIdAfter, byNameBefore, byNameAfter;
    CVORNChildFrame* active;
    // The files the active window is expected to try, in order; empty when no load may happen.
    std::vector<wxString> loads;
    // Not the same as having loads: by-name switched on over a GDSII window with by-ID off redraws
    // without loading anything.
    bool redraw;
    // Set in the last row alone, since the display values it changes are not put back between
    // rows.
    bool otherChanges = false;
  } const rows[] = {
      {"by-ID switched on", {false, "a.lsm"}, {true, "a.lsm"}, {false, ""}, {false, ""}, gds,
       {"a.lsm"}, true},
      {"by-ID renamed", {true, "a.lsm"}, {true, "b.lsm"}, {false, ""}, {false, ""}, gds,
       {"b.lsm"}, true},
      {"by-ID unchanged", {true, "a.lsm"}, {true, "a.lsm"}, {false, ""}, {false, ""}, gds, {},
       false},
      {"by-ID off, renamed while off", {true, "a.lsm"}, {false, "c.lsm"}, {false, "n.lsm"},
       {false, "m.lsm"}, gds, {}, false},
      {"by-name switched on, DXF", {false, ""}, {false, ""}, {false, "n.lsm"}, {true, "n.lsm"},
       dxf, {"n.lsm"}, true},
      {"by-name switched on, GDSII, by-ID off", {false, "a.lsm"}, {false, "a.lsm"},
       {false, "n.lsm"}, {true, "n.lsm"}, gds, {}, true},
      {"by-name switched on, GDSII, by-ID on", {true, "a.lsm"}, {true, "a.lsm"},
       {false, "n.lsm"}, {true, "n.lsm"}, gds, {"a.lsm"}, true},
      {"display settings only", {true, "a.lsm"}, {true, "a.lsm"}, {false, ""}, {false, ""}, gds,
       {}, false, true},
  };
  for (Row const& row : rows) {
    SCOPED_TRACE(row.what);
    frame->loadLayerSettingsAutoById = row.byIdBefore.on;
    frame->layerSettingsFilenameById = row.byIdBefore.name;
    frame->loadLayerSettingsAutoByName = row.byNameBefore.on;
    frame->layerSettingsFilenameByName = row.byNameBefore.name;
    // Activation comes before the clearing, so that neither it nor the row before can leave a flag
    // or message that is taken for the command's work.
    Activate(row.active);
    ClearRedrawRequests();
    prompter.messages.clear();
    RunOptions([&](CVORNOptionsDialog* dialog) {
      FindByLabel<wxCheckBox>(dialog, kById)->SetValue(row.byIdAfter.on);
      dialog->GetLayerSettingsFileByIdText()->SetValue(row.byIdAfter.name);
      FindByLabel<wxCheckBox>(dialog, kByName)->SetValue(row.byNameAfter.on);
      dialog->GetLayerSettingsFileByNameText()->SetValue(row.byNameAfter.name);
      if (row.otherChanges) {
        // All of these differ from the values before, yet the row expects no redraw. That fits the
        // dialog's note that open files must be reloaded for such options.
        FindByLabel<wxRadioBox>(dialog, "View Type")->SetStringSelection("Solid");
        FindSpin(dialog, "Minimal entity size to display")->SetValue(4);
        FindSpin(dialog, "Minimal entity size to snap")->SetValue(9);
        FindSpin(dialog, "Deepest structure level to display\n(0 for unlimited level)")
            ->SetValue(6);
        FindByLabel<wxCheckBox>(dialog, "Display in black only")->SetValue(true);
      }
      return wxID_OK;
    });
    EXPECT_EQ(LoadedFiles(row.active), row.loads);
    EXPECT_EQ(Redraws(row.active), row.redraw);
    // The window that is not active must stay untouched whichever kind of setting changed.
    EXPECT_FALSE(Redraws(row.active == gds ? dxf : gds));
    EXPECT_EQ(frame->loadLayerSettingsAutoById, row.byIdAfter.on);
    EXPECT_EQ(frame->layerSettingsFilenameById, row.byIdAfter.name);
    EXPECT_EQ(frame->loadLayerSettingsAutoByName, row.byNameAfter.on);
    EXPECT_EQ(frame->layerSettingsFilenameByName, row.byNameAfter.name);
    if (row.otherChanges) {
      // "Solid" is stored as 3, one above the 2 stored for "Filled".
      EXPECT_EQ(frame->displayMode, 3);
      EXPECT_EQ(frame->entityPixelThreshold, 4);
      EXPECT_EQ(frame->maxStructureDepth, 6);
      EXPECT_TRUE(frame->displayForceToBlack);
    }
  }
}

// Transparency is an exception among the display settings: changing it does ask the view to render
// again.
TEST_F(COptionsTest, TransparencyChangeRedraws) {
  CVORNChildFrame* window = MakeWindowWithCanvas("a.gds", 1);
  frame->displayUseTransparency = false;
  frame->displayTransparencyValue = 0.29;
  ClearRedrawRequests();
  RunOptions([](CVORNOptionsDialog* dialog) {
    CVORNCheckBoxSliderControl* panel = dialog->GetTransparencyControl();
    ClickCheckBox(dynamic_cast<wxCheckBox*>(panel->FindWindow(2220)), true);
    // The slider counts in percent and the frame stores a fraction, so 40 becomes 0.4.
    panel->SetValue(40);
    return wxID_OK;
  });
  EXPECT_TRUE(frame->displayUseTransparency);
  EXPECT_DOUBLE_EQ(frame->displayTransparencyValue, 0.4);
  EXPECT_TRUE(Redraws(window));
}

// --- the background colour

// The background colour's chooser answered with a colour.
CExpectDo<wxColourDialog> PickColour(wxColour colour, wxColour expectedStart) {
  // Passes on to the overload with three arguments, so this is not a call to itself.
  return PickColour(colour, expectedStart, "Choose the background color");
}

TEST_F(COptionsTest, NewColourReachesEveryViewAndOnlyTheActiveDraws) {
  CVORNChildFrame* first = MakeWindowWithCanvas("a.gds", 1);
  // Made last, this window is the active one, which is why it alone is expected to redraw below.
  CVORNChildFrame* second = MakeWindowWithCanvas("b.gds", 1);
  frame->backgroundColor = {255, 255, 255};
  ClearRedrawRequests();
  const wxColour red(200, 10, 20);
  RunOptions([&](CVORNOptionsDialog* dialog) {
    // A bitmap copy shares its data with the original, and IsSameAs compares that shared data, not
    // pixels. It therefore tells whether the button was given another bitmap.
    const wxBitmap before = dialog->GetColorButton()->GetBitmapLabel();
    // The colour dialog opens on top of the options dialog, so a second expectation is nested
    // inside the first. It also checks that the chooser starts from white, the current colour.
    wxTEST_DIALOG(ClickButton(dialog, 1600), PickColour(red, *wxWHITE));
    // The pick waits in a separate edit colour while the dialog is open; the real background
    // colour changes with OK.
    EXPECT_EQ(frame->backgroundColorEdit, red);
    EXPECT_FALSE(dialog->GetColorButton()->GetBitmapLabel().IsSameAs(before));
    EXPECT_EQ(SwatchPixel(dialog), red);
    // Nothing is applied before OK.
    EXPECT_EQ(frame->backgroundColor, (SVORNColorRGB{255, 255, 255}));
    return wxID_OK;
  });
  EXPECT_EQ(frame->backgroundColor, (SVORNColorRGB{200, 10, 20}));
  EXPECT_EQ(first->GetCanvas()->GetWindowBackgroundColour(), red);
  EXPECT_EQ(second->GetCanvas()->GetWindowBackgroundColour(), red);
  // Both views take the new colour, but the redraw is asked of the active one; the other merely
  // holds the colour.
  EXPECT_TRUE(Redraws(second));
  EXPECT_FALSE(Redraws(first));
}

// With no view there is nothing to load into, so switching on by-ID with a name stores both and
// brings no failure message.
TEST_F(COptionsTest, WithoutDocumentWindowsOkStoresOnly) {
  frame->backgroundColor = {255, 255, 255};
  RunOptions([](CVORNOptionsDialog* dialog) {
    FindByLabel<wxCheckBox>(dialog, kById)->SetValue(true);
    dialog->GetLayerSettingsFileByIdText()->SetValue("a.lsm");
    wxTEST_DIALOG(ClickButton(dialog, 1600), PickColour(*wxBLACK, *wxWHITE));
    return wxID_OK;
  });
  EXPECT_TRUE(frame->loadLayerSettingsAutoById);
  EXPECT_EQ(frame->layerSettingsFilenameById, "a.lsm");
  EXPECT_EQ(frame->backgroundColor, (SVORNColorRGB{0, 0, 0}));
  EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(COptionsTest, PickingTheEditedColourChangesNothing) {
  CVORNChildFrame* window = MakeWindowWithCanvas("a.gds", 1);
  frame->backgroundColor = {255, 255, 255};
  ClearRedrawRequests();
  RunOptions([&](CVORNOptionsDialog* dialog) {
    const wxBitmap before = dialog->GetColorButton()->GetBitmapLabel();
    wxTEST_DIALOG(ClickButton(dialog, 1600), PickColour(*wxWHITE, *wxWHITE));
    // Picking the colour already shown leaves the very same bitmap on the button, and the OK that
    // follows asks for no redraw.
    EXPECT_TRUE(dialog->GetColorButton()->GetBitmapLabel().IsSameAs(before));
    return wxID_OK;
  });
  EXPECT_FALSE(Redraws(window));
}

// The dialog is cancelled after two edits, a colour and a filter, so that both kinds are shown to
// be dropped.
TEST_F(COptionsTest, CancelAfterPickingKeepsTheOldColour) {
  CVORNChildFrame* window = MakeWindowWithCanvas("a.gds", 1);
  frame->backgroundColor = {255, 255, 255};
  const wxColour before = window->GetCanvas()->GetWindowBackgroundColour();
  ClearRedrawRequests();
  RunOptions([&](CVORNOptionsDialog* dialog) {
    wxTEST_DIALOG(ClickButton(dialog, 1600), PickColour(wxColour(0, 0, 255), *wxWHITE));
    FindSpin(dialog, "Minimal entity size to display")->SetValue(8);
    return wxID_CANCEL;
  });
  EXPECT_EQ(frame->backgroundColor, (SVORNColorRGB{255, 255, 255}));
  // Cancel also sets the edit colour back to white; if the blue stayed there, the next opening
  // could start from it.
  EXPECT_EQ(frame->backgroundColorEdit, *wxWHITE);
  EXPECT_EQ(frame->entityPixelThreshold, 0);
  EXPECT_EQ(window->GetCanvas()->GetWindowBackgroundColour(), before);
  EXPECT_FALSE(Redraws(window));
  // Opens the dialog a second time, because a leftover of the cancelled pick might show in the
  // swatch while the stored colour looks right.
  wxColour reopened;
  RunOptions([&](CVORNOptionsDialog* dialog) {
    reopened = SwatchPixel(dialog);
    return wxID_CANCEL;
  });
  EXPECT_EQ(reopened, *wxWHITE);
}

// --- Browse

TEST_F(COptionsTest, BrowseFillsTheFieldOnlyWhenAccepted) {
  // The remembered directory is where the browse dialog starts, but choosing a settings file in
  // /other must not move it.
  frame->lastFilePath = "/data/layouts";
  frame->layerSettingsFilenameById = "old.lsm";
  frame->layerSettingsFilenameByName = "name.lsm";
  RunOptions([&](CVORNOptionsDialog* dialog) {
    chooser->accept = false;
    ClickButton(dialog, 1950);
    EXPECT_EQ(chooser->calls, 1);
    EXPECT_EQ(dialog->GetLayerSettingsFileByIdText()->GetValue(), "old.lsm");
    // The fake chooser records its arguments before it declines, so the question can be checked
    // after a refusal too.
    EXPECT_EQ(chooser->seenMessage, "Load layer settings");
    EXPECT_EQ(chooser->seenDirectory, "/data/layouts");
    EXPECT_EQ(chooser->seenWildcard, "Layer settings file(*.lsm)|*.lsm;*.LSM|Any file (*.*)|*");

    chooser->accept = true;
    chooser->answer = wxArrayString(1, wxString("/other/chosen.lsm"));
    // Button 1951 belongs to the by-name field and 1950 to the by-ID field; the by-ID text is read
    // again to show that the path did not land in both.
    ClickButton(dialog, 1951);
    EXPECT_EQ(dialog->GetLayerSettingsFileByNameText()->GetValue(), "/other/chosen.lsm");
    EXPECT_EQ(dialog->GetLayerSettingsFileByIdText()->GetValue(), "old.lsm");
    return wxID_CANCEL;
  });
  // Nothing is stored before OK, and the start directory stays.
  EXPECT_EQ(frame->layerSettingsFilenameByName, "name.lsm");
  EXPECT_EQ(frame->lastFilePath, "/data/layouts");
}

}  // namespace
