// The layers dialog through the program: the Layers command (1160) on a window of one GDSII
// file and on a window of two, its lines, Apply and OK with the renderings they start, and a
// layer hidden by Apply leaving the presented picture and coming back on Cancel; then that
// layer's colour and fill chosen in the colours-and-fills dialog, kept in a layer-settings file
// and loaded into a new window of the file.

#include <wx/checklst.h>
#include <wx/testing.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "application_interface.h"
#include "child_canvas.h"
#include "colour_swatch.h"
#include "colours_fills_dialog.h"
#include "expect_modal.h"
#include "fill_editor.h"
#include "fill_pattern.h"
#include "format_text.h"
#include "layer_info.h"
#include "layers_dialog.h"
#include "open_fixture.h"
#include "pick_colour.h"
#include "wx_test_support.h"

namespace {

size_t CountPixels(CVORNChildCanvas* view, uint32_t pixel) {
  CVORNRasterSurface const& image = view->GetPresentationImage();
  uint32_t const* pixels = image.Pixels();
  return size_t(std::count(pixels, pixels + size_t(image.Width()) * size_t(image.Height()), pixel));
}

// The dialog of type T that runs its modal loop now, or null.
template <class T>
T* RunningModal() {
  for (wxWindow* window : wxTopLevelWindows) {
    auto* dialog = dynamic_cast<T*>(window);
    if (dialog != nullptr && dialog->IsModal()) return dialog;
  }
  return nullptr;
}

// Shows a dialog of type T really modal through show; while its own loop runs, the screen is
// saved under name (for a person to look at) and the dialog is ended with Cancel. Whether the
// shot was taken inside the dialog.
template <class T>
bool ShootModal(std::function<void()> const& show, char const* name) {
  bool shot = false;
  wxTheApp->CallAfter([&] {
    quillon_test::PumpFor(std::chrono::milliseconds(400));
    if (T* dialog = RunningModal<T>()) {
      shot = quillon_test::SaveScreen(QUILLON_SCREENSHOT_DIR, name);
      dialog->EndModal(wxID_CANCEL);
    }
  });
  quillon_test::CRealModalDialogs realModal;
  show();
  return shot;
}

class CLayersDialogProgramTest : public COpenTest {
 protected:
  void SetUp() override {
    COpenTest::SetUp();
    if (!HaveCorpus()) GTEST_SKIP() << "no shared corpus";
    ASSERT_NE(StartWithChooser(), nullptr);
    frame->SetSize(0, 0, 1200, 900);
    quillon_test::PumpFor(std::chrono::milliseconds(50));
  }
};

TEST_F(CLayersDialogProgramTest, HiddenByApplyBackOnCancelThenANewColourAndFillKept) {
  ASSERT_TRUE(OpenByCommand({CorpusFile("klayout/gds/t10.gds")}, 1));
  CVORNChildFrame* window = Windows().back();
  CVORNChildCanvas* canvas = window->GetCanvas();
  ASSERT_TRUE(WaitUntilShown(canvas));

  // A layer drawn in a colour no other layer has, with pixels in the fitted view; the dialog's
  // lines are in the order of these records.
  std::vector<CVORNLayerDisplaySettings> records;
  ASSERT_TRUE(canvas->GetLayerSettings(records));
  int line = -1;
  uint32_t colour = 0;
  for (size_t i = 0; i < records.size() && line < 0; ++i) {
    const uint32_t pixel = records[i].colour.Pixel();
    const bool shared = std::any_of(records.begin(), records.end(), [&](auto const& other) {
      return &other != &records[i] && other.colour.Pixel() == pixel;
    });
    if (!shared && CountPixels(canvas, pixel) > 0) {
      line = int(i);
      colour = pixel;
    }
  }
  ASSERT_GE(line, 0) << "no layer of its own colour in view";

  size_t whileApplied = 0;
  wxString title;
  wxTEST_DIALOG(window->ShowLayersDialog(),
                CExpectDo<CVORNLayersDialog>([&](CVORNLayersDialog* dialog) {
                  title = dialog->GetTitle();
                  dialog->GetList()->Check(line, false);
                  wxCommandEvent apply(wxEVT_BUTTON, CVORNLayersDialog::kApplyId);
                  dialog->GetEventHandler()->ProcessEvent(apply);
                  EXPECT_TRUE(WaitUntilShown(canvas));
                  whileApplied = CountPixels(canvas, colour);
                  return wxID_CANCEL;
                }));
  EXPECT_EQ(title, "Choose the layers to display");
  EXPECT_EQ(whileApplied, 0u);
  ASSERT_TRUE(WaitUntilShown(canvas));
  EXPECT_GT(CountPixels(canvas, colour), 0u);

  // That layer in a colour no layer has, filled solid: the pixels it covers.
  const wxColour unused(17, 201, 83);
  const SVORNColour unusedColour{17, 201, 83, true};
  CVORNLayerDisplaySettings record = records[line];
  record.colour = unusedColour;
  const uint8_t solid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  record.brush = SVORNBrush::Stipple(unusedColour, solid);
  ASSERT_TRUE(canvas->ApplyLayerSettings({record}, false, false));
  canvas->Redraw(true);
  ASSERT_TRUE(WaitUntilShown(canvas));
  std::vector<size_t> covered;
  {
    CVORNRasterSurface const& image = canvas->GetPresentationImage();
    for (size_t i = 0; i < size_t(image.Width()) * size_t(image.Height()); ++i)
      if (image.Pixels()[i] == unusedColour.Pixel()) covered.push_back(i);
  }
  ASSERT_GT(covered.size(), 100u);
  ASSERT_TRUE(canvas->ApplyLayerSettings({records[line]}, false, false));

  // The colours-and-fills dialog over the layer's colour and pattern: the new colour from the
  // chooser, standard pattern 4 (the diagonal cross) from the editor.
  const wxColour given(records[line].colour.r, records[line].colour.g, records[line].colour.b);
  uint8_t rows[8] = {};
  std::copy(std::begin(records[line].brush.rows), std::end(records[line].brush.rows), rows);
  {  // a child of the view: gone before the view
    CVORNColorsFillingsDialog colours(canvas, "Colour and fill", given,
                                      VORNMakeFillPatternBitmap(CVORNFillPattern::FromRows(rows)));
    bool changed = false;
    wxTEST_DIALOG(changed = colours.Run(),
                  CExpectDo<CVORNColorsFillingsDialog>([&](CVORNColorsFillingsDialog* dialog) {
                    wxCommandEvent pick(wxEVT_BUTTON, CVORNColorsFillingsDialog::kColourId);
                    wxTEST_DIALOG(dialog->GetEventHandler()->ProcessEvent(pick),
                                  PickColour(unused, given, "Choose the layer color"));
                    wxCommandEvent fill(wxEVT_BUTTON, CVORNColorsFillingsDialog::kFillId);
                    auto crossAndOk = [](CVORNFillingEditorFrame* editor) {
                      wxCommandEvent cross(wxEVT_BUTTON,
                                           CVORNFillingEditorFrame::kStandardPatternId + 4);
                      editor->GetEventHandler()->ProcessEvent(cross);
                      return wxID_OK;
                    };
                    wxTEST_DIALOG(dialog->GetEventHandler()->ProcessEvent(fill),
                                  CExpectDo<CVORNFillingEditorFrame>(crossAndOk));
                    return wxID_OK;
                  }));
    ASSERT_TRUE(changed);
    ASSERT_EQ(colours.GetColour(), unused);
    uint8_t chosenRows[8] = {};
    ASSERT_TRUE(VORNReadFillPattern(colours.GetPattern()).ToRows(chosenRows));
    record.brush = SVORNBrush::Stipple(unusedColour, chosenRows);
  }
  ASSERT_TRUE(canvas->ApplyLayerSettings({record}, false, false));

  // Kept with 1008, then a new window of the file loads it with 1002.
  namespace fs = std::filesystem;
  const fs::path file = fs::temp_directory_path() /
                        ("quillon-layers-dialog-" + std::to_string(::getpid()) + ".lsm");
  auto runWithAnswer = [&](int command) {
    chooser->answer.clear();
    chooser->answer.Add(wxString(file.string()));
    const int before = chooser->calls;
    PostCommandTo(frame, command);
    const bool asked = Pump([&] { return chooser->calls > before; });
    quillon_test::PumpFor(std::chrono::milliseconds(20));
    return asked;
  };
  ASSERT_TRUE(runWithAnswer(1008));
  ASSERT_TRUE(fs::exists(file));
  window->Close(true);
  ASSERT_TRUE(Pump([&] { return Windows().empty(); }));
  ASSERT_TRUE(OpenByCommand({CorpusFile("klayout/gds/t10.gds")}, 1));
  CVORNChildCanvas* again = Windows().back()->GetCanvas();
  ASSERT_TRUE(WaitUntilShown(again));
  EXPECT_EQ(CountPixels(again, unusedColour.Pixel()), 0u);
  ASSERT_TRUE(runWithAnswer(1002));
  fs::remove(file);
  ASSERT_TRUE(WaitUntilShown(again));
  // The new colour is in the picture, and where the solid fill covered the layer the cross
  // leaves background pixels between its lines.
  CVORNRasterSurface const& image = again->GetPresentationImage();
  size_t coloured = 0, background = 0;
  for (size_t i : covered) {
    if (image.Pixels()[i] == unusedColour.Pixel()) ++coloured;
    if (image.Pixels()[i] == 0xFFFFFFu) ++background;
  }
  EXPECT_GT(coloured, 0u);
  EXPECT_GT(background, 0u);
}

// Command 1160 on t10.gds alone and on a window of t10.gds and features.gds: the lines are the
// label function's texts (with the file of each layer only in the window of two files), the
// first is selected, and Apply of one hidden layer renders the view once, after which OK
// answers false and renders nothing more.
TEST_F(CLayersDialogProgramTest, TheLayersCommandOnOneFileAndOnTwo) {
  for (bool twoFiles : {false, true}) {
    SCOPED_TRACE(twoFiles);
    const size_t before = Windows().size();
    if (twoFiles) {
      bool opened = false;
      wxTEST_DIALOG(opened = OpenByCommand({CorpusFile("klayout/gds/t10.gds"),
                                            CorpusFile("synthetic/features.gds")},
                                           before + 1),
                    CAnswer<CVORNOpenSeveralFilesDialog>([](CVORNOpenSeveralFilesDialog* d) {
                      FindRadio(d, "")->SetSelection(1);  // all files in one window
                      return wxID_OK;
                    }));
      ASSERT_TRUE(opened);
    } else {
      ASSERT_TRUE(OpenByCommand({CorpusFile("klayout/gds/t10.gds")}, before + 1));
    }
    CVORNChildFrame* window = Windows().back();
    CVORNChildCanvas* canvas = window->GetCanvas();
    ASSERT_TRUE(WaitUntilShown(canvas));
    CVORNBaseApplicationInterface* document = canvas->GetApplicationInterface();
    const int files = twoFiles ? 2 : 1;
    ASSERT_EQ(document->GetNumFiles(), files);

    // The document's layers as the dialog reads them: sorted, without the per-file layers.
    int16_t count = 0;
    CVORNLayerInfo** infos = nullptr;
    ASSERT_TRUE(frame->GetLayerInfos(document, count, infos, true, 1));
    std::vector<wxString> expected;
    std::vector<int> fileIds;
    for (int i = 0; i < count; ++i) {
      expected.push_back(GetLayerLabel(infos[i], files));
      fileIds.push_back(infos[i]->fileId);
    }
    const int32_t firstIndex = infos[0]->index;
    frame->FreeLayerInfos(count, infos);

    std::vector<wxString> lines;
    int selected = -1;
    bool hiddenAtApply = false;
    int renderingsAtApply = -1;
    bool answered = false;
    const int rendersBefore = canvas->GetRenderCount();
    wxTEST_DIALOG(
        {
          PostCommandTo(frame, 1160);
          EXPECT_TRUE(Pump([&] { return answered; }));
        },
        CExpectDo<CVORNLayersDialog>([&](CVORNLayersDialog* dialog) {
          EXPECT_EQ(dialog->GetTitle(), "Choose the layers to display");
          EXPECT_EQ(dialog->GetParent(), canvas);
          for (wxString const& line : dialog->GetList()->GetStrings()) lines.push_back(line);
          selected = dialog->GetList()->GetSelection();
          dialog->GetList()->Check(0, false);
          wxCommandEvent apply(wxEVT_BUTTON, CVORNLayersDialog::kApplyId);
          dialog->GetEventHandler()->ProcessEvent(apply);
          EXPECT_TRUE(WaitUntilShown(canvas));
          renderingsAtApply = canvas->GetRenderCount() - rendersBefore;
          int16_t n = 0;
          CVORNLayerInfo** now = nullptr;
          if (frame->GetLayerInfos(document, n, now, true, 1)) {
            hiddenAtApply = now[0]->index == firstIndex && !now[0]->visible;
            frame->FreeLayerInfos(n, now);
          }
          answered = true;
          return wxID_OK;
        }));
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(selected, 0);
    EXPECT_TRUE(hiddenAtApply);
    EXPECT_EQ(renderingsAtApply, 1);
    ASSERT_TRUE(WaitUntilShown(canvas));
    EXPECT_EQ(canvas->GetRenderCount() - rendersBefore, 1);  // OK after Apply: nothing more
    for (size_t i = 0; i < lines.size(); ++i) {
      const bool suffixed = lines[i].EndsWith(wxString::Format("  [File = %d]", fileIds[i] + 1));
      EXPECT_EQ(suffixed, twoFiles) << lines[i];
    }
    if (twoFiles) {  // layers of both files are listed
      EXPECT_EQ(fileIds.front(), 0);
      EXPECT_EQ(fileIds.back(), 1);
    }
  }
}

// The wizard button with a pending mark in a real modal loop: the dialog ends as with OK (the
// layer hidden, the view rendered anew), and the main frame hears 1005 only once the dialog is
// gone.
TEST_F(CLayersDialogProgramTest, TheWizardButtonEndsAsOkAndTheFrameHearsTheCommandAfter) {
  ASSERT_TRUE(OpenByCommand({CorpusFile("klayout/gds/t10.gds")}, 1));
  CVORNChildFrame* window = Windows().back();
  CVORNChildCanvas* canvas = window->GetCanvas();
  ASSERT_TRUE(WaitUntilShown(canvas));
  std::vector<bool> dialogGoneAtCommand;
  auto heard = [&](wxCommandEvent&) {
    bool gone = true;
    for (wxWindow* top : wxTopLevelWindows)
      gone = gone && dynamic_cast<CVORNLayersDialog*>(top) == nullptr;
    dialogGoneAtCommand.push_back(gone);
  };
  frame->Bind(wxEVT_MENU, heard, CVORNLayersDialog::kEditLayerSettingsCommand);
  bool clicked = false;
  wxTheApp->CallAfter([&] {
    CVORNLayersDialog* dialog = RunningModal<CVORNLayersDialog>();
    if (dialog == nullptr) return;
    dialog->GetList()->Check(0, false);
    wxCommandEvent wizard(wxEVT_BUTTON, CVORNLayersDialog::kWizardId);
    dialog->GetEventHandler()->ProcessEvent(wizard);
    clicked = true;
  });
  const int rendersBefore = canvas->GetRenderCount();
  {
    quillon_test::CRealModalDialogs realModal;
    window->ShowLayersDialog();
  }
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(dialogGoneAtCommand.empty());  // queued, not yet heard
  ASSERT_TRUE(Pump([&] { return !dialogGoneAtCommand.empty(); }));
  EXPECT_EQ(dialogGoneAtCommand, std::vector<bool>{true});
  frame->Unbind(wxEVT_MENU, heard, CVORNLayersDialog::kEditLayerSettingsCommand);
  ASSERT_TRUE(WaitUntilShown(canvas));
  EXPECT_EQ(canvas->GetRenderCount() - rendersBefore, 1);
  int16_t count = 0;
  CVORNLayerInfo** infos = nullptr;
  ASSERT_TRUE(frame->GetLayerInfos(canvas->GetApplicationInterface(), count, infos, true, 1));
  EXPECT_FALSE(infos[0]->visible);
  EXPECT_TRUE(infos[count - 1]->visible);
  frame->FreeLayerInfos(count, infos);
}

// Screenshots: the layers dialog over t10.gds and over the SRAM (a long list), and the
// colours-and-fills dialog over t10's first layer with pattern 4.
TEST_F(CLayersDialogProgramTest, ScreenTheLayersAndTheColoursAndFillsDialogs) {
  VORNServiceRegistry().SetTopStructureChooser(nullptr);  // every file opens whole
  struct SShot {
    char const* file;
    char const* name;
  };
  const SShot shots[] = {
      {"klayout/gds/t10.gds", "quillon-layers-dialog-t10.png"},
      {"gf180mcu/gf180mcu_fd_ip_sram__sram512x8m8wm1.gds", "quillon-layers-dialog-sram.png"}};
  for (SShot const& shot : shots) {
    SCOPED_TRACE(shot.file);
    ASSERT_TRUE(OpenByCommand({CorpusFile(shot.file)}, Windows().size() + 1));
    CVORNChildFrame* window = Windows().back();
    ASSERT_TRUE(WaitUntilShown(window->GetCanvas()));
    EXPECT_TRUE(ShootModal<CVORNLayersDialog>([&] { window->ShowLayersDialog(); }, shot.name));
  }
  CVORNChildFrame* t10 = Windows().front();
  t10->Activate();
  CVORNChildCanvas* canvas = t10->GetCanvas();
  quillon_test::PumpFor(std::chrono::milliseconds(100));
  ASSERT_TRUE(WaitUntilShown(canvas));
  std::vector<CVORNLayerDisplaySettings> records;
  ASSERT_TRUE(canvas->GetLayerSettings(records));
  ASSERT_FALSE(records.empty());
  const SVORNColour c = records[0].colour;
  const wxString title = "Layer " + wxString(records[0].layerKey);
  CVORNColorsFillingsDialog dialog(canvas, title, wxColour(c.r, c.g, c.b),
                                   CVORNFillingEditorCanvas::GetStandardPattern(4));
  EXPECT_TRUE(ShootModal<CVORNColorsFillingsDialog>([&] { dialog.Run(); },
                                                    "quillon-colours-fills-dialog.png"));
}

}  // namespace
