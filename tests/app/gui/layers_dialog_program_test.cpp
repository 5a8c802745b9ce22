// The layers dialog through the program: the view's Layers command on a GDSII file opened by
// File > Open, a layer hidden by Apply leaving the presented picture and coming back on Cancel.

#include <wx/checklst.h>
#include <wx/testing.h>

#include <algorithm>
#include <chrono>

#include "child_canvas.h"
#include "expect_modal.h"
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

}  // namespace
