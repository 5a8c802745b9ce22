// The layers dialog through the program: the Layers command (1160) on a window of one GDSII
// file and on a window of two, its lines, Apply and OK with the renderings they start, and a
// layer hidden by Apply leaving the presented picture and coming back on Cancel.

#include <wx/checklst.h>
#include <wx/testing.h>

#include <algorithm>
#include <chrono>

#include "application_interface.h"
#include "child_canvas.h"
#include "expect_modal.h"
#include "format_text.h"
#include "layer_info.h"
#include "layers_dialog.h"
#include "open_fixture.h"

namespace {

size_t CountPixels(CVORNChildCanvas* view, uint32_t pixel) {
  CVORNRasterSurface const& image = view->GetPresentationImage();
  uint32_t const* pixels = image.Pixels();
  return size_t(std::count(pixels, pixels + size_t(image.Width()) * size_t(image.Height()), pixel));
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

TEST_F(CLayersDialogProgramTest, ApplyHidesALayerAndCancelBringsItBack) {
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

}  // namespace
