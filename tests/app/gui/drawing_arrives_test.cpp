// From File > Open to the picture on the window, pausing a drawing, and closing the program
// while views draw.

#include <algorithm>
#include <chrono>
#include <iostream>

#include "child_canvas.h"
#include "drawer_thread.h"
#include "open_fixture.h"

namespace {

std::vector<uint32_t> Presented(CVORNChildCanvas* view) {
  CVORNRasterSurface const& image = view->GetPresentationImage();
  return std::vector<uint32_t>(image.Pixels(),
                               image.Pixels() + size_t(image.Width()) * size_t(image.Height()));
}

// After the toolkit's idle handling has put the active tab's menu bar in place.
void SaveScreenAs(const char* name) {
  quillon_test::PumpFor(std::chrono::milliseconds(300));
  EXPECT_TRUE(quillon_test::SaveScreen(QUILLON_SCREENSHOT_DIR, name)) << name;
}

class CDrawingTest : public COpenTest {
 protected:
  void SetUp() override {
    COpenTest::SetUp();
    if (!HaveCorpus()) GTEST_SKIP() << "no shared corpus";
    ASSERT_NE(StartOnWholeFiles(), nullptr);
    frame->SetSize(0, 0, 1600, 1200);
    quillon_test::PumpFor(std::chrono::milliseconds(50));
  }
  void TearDown() override {
    CVORN2DDrawerThread::SetTestHold(false);
    COpenTest::TearDown();
  }
};

// The picture the view presents after an open is the synchronous rendering of the same
// document at its client size.
TEST_F(CDrawingTest, TheDrawingArrives) {
  size_t n = 0;
  for (char const* file : {"klayout/gds/t10.gds", "synthetic/features.gds"}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(OpenByCommand({CorpusFile(file)}, ++n));
    CVORNChildCanvas* canvas = Windows().back()->GetCanvas();
    ASSERT_TRUE(WaitUntilShown(canvas));
    const std::vector<uint32_t> presented = Presented(canvas);
    int w = 0;
    int h = 0;
    canvas->wxScrolledWindow::GetClientSize(&w, &h);
    EXPECT_EQ(presented.size(), size_t(w) * size_t(h));
    const uint32_t white = SVORNColour{255, 255, 255, true}.Pixel();
    EXPECT_LT(size_t(std::count(presented.begin(), presented.end(), white)), presented.size());
    if (n == 1) SaveScreenAs("quillon-t10-filled.png");

    canvas->SetThreadedDrawing(false);
    canvas->Redraw(true);
    ASSERT_TRUE(WaitUntilShown(canvas));
    EXPECT_EQ(presented, Presented(canvas));
    canvas->SetThreadedDrawing(true);
  }
}

TEST_F(CDrawingTest, TheSramOpensAndDraws) {
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(OpenByCommand({CorpusFile("gf180mcu/gf180mcu_fd_ip_sram__sram512x8m8wm1.gds")}, 1));
  CVORNChildCanvas* canvas = Windows()[0]->GetCanvas();
  ASSERT_TRUE(WaitUntilShown(canvas));
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
  std::cout << "[ timing ] SRAM from Open to the final picture: " << ms << " ms\n";
  RecordProperty("sram_open_to_picture_ms", static_cast<int>(ms));
  EXPECT_EQ(StatusField(2), "GDSII Binary");
  SaveScreenAs("quillon-sram-filled.png");
}

TEST_F(CDrawingTest, PauseAndResumeARunningDrawing) {
  CVORN2DDrawerThread::SetTestHold(true);
  ASSERT_TRUE(OpenByCommand({CorpusFile("synthetic/features.gds")}, 1));
  CVORNChildFrame* window = Windows()[0];
  CVORNChildCanvas* canvas = window->GetCanvas();
  ASSERT_TRUE(Pump([&] { return CVORN2DDrawerThread::GetHeldCount() == 1; }));
  ASSERT_TRUE(canvas->IsDrawing());
  wxToolBar* toolBar = frame->GetToolBar();

  EXPECT_TRUE(window->TogglePauseRefreshing());
  EXPECT_TRUE(canvas->IsDrawingPaused());
  EXPECT_TRUE(toolBar->GetToolState(1105));
  EXPECT_TRUE(window->TogglePauseRefreshing());
  EXPECT_FALSE(canvas->IsDrawingPaused());
  EXPECT_FALSE(toolBar->GetToolState(1105));

  CVORN2DDrawerThread::SetTestHold(false);
  EXPECT_TRUE(WaitUntilShown(canvas));
}

// Closing the program while three views draw: every window goes, every view joins its thread
// and gives its document back to the library before the library is unloaded; no follow-up
// command is queued, and the settings file lists the three files.
TEST_F(CDrawingTest, ClosingTheProgramWhileViewsDraw) {
  CVORN2DDrawerThread::SetTestHold(true);
  const char* const files[] = {"gf180mcu/gf180mcu_fd_ip_sram__sram512x8m8wm1.gds",
                               "gf180mcu/gf180mcu_fd_sc_mcu7t5v0.gds",
                               "klayout/gds/t166_au.gds.gz"};
  size_t n = 0;
  for (char const* file : files) {
    ASSERT_TRUE(OpenByCommand({CorpusFile(file)}, ++n));
    // Only the active view draws; each is held before its final picture.
    ASSERT_TRUE(Pump([&] { return CVORN2DDrawerThread::GetHeldCount() >= 1; })) << file;
  }
  int updates = 0;
  frame->Bind(wxEVT_MENU, [&](wxCommandEvent& event) { ++updates; event.Skip(); }, 1650);
  quillon_test::PumpFor(std::chrono::milliseconds(20));
  updates = 0;
  frame->Close(true);
  EXPECT_TRUE(Pump([] { return GetMainFrame() == nullptr; }));
  EXPECT_EQ(updates, 0);
  EXPECT_EQ(CVORN2DDrawerThread::GetLiveCount(), 0);
  FinishAfterClose();
  const std::string ini = ReadIni();
  for (char const* name :
       {"gf180mcu_fd_ip_sram__sram512x8m8wm1.gds", "gf180mcu_fd_sc_mcu7t5v0.gds", "t166_au.gds.gz"}) {
    EXPECT_NE(ini.find(name), std::string::npos) << name;
  }
}

}  // namespace
