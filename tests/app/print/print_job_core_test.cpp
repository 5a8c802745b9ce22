// The print job's core without a toolkit window: the page geometry of a tiled job, the page
// range, the page files' names, the page-image bound, and the band hand-over with the real
// engine and band threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "drawer_thread.h"
#include "print_job_core.h"
#include "print_options_values.h"
#include "recording_surface.h"
#include "thread_fixture.h"

namespace {

using thread_test::AddSquares;
using thread_test::SViewHarness;

SVORNPrintOptions Tiled(double x0, double y0, double x1, double y1, int16_t columns,
                        int16_t rows) {
  SVORNPrintOptions o;
  o.rangeMode = 3;
  o.boxMinX = x0;
  o.boxMinY = y0;
  o.boxMaxX = x1;
  o.boxMaxY = y1;
  o.columns = columns;
  o.rows = rows;
  o.displayMode = 1;
  o.colourMode = 2;
  return o;
}

TEST(PrintTileGeometry, PagesOfTheMosaic) {
  struct Case {
    char const* name;
    SVORNPrintOptions options;
    double pageW, pageH;
    std::vector<SVORNPrintArea> pages;  // page 1 first
  };
  const std::vector<Case> cases = {
      // r = (2000 / 1400) / 2 ~ 0.714: y heightened about 25 by 1.4.
      {"2 x 1 heightened", Tiled(0, 0, 100, 50, 2, 1), 1000, 1400,
       {{0, -10, 50, 60}, {50, -10, 100, 60}}},
      // r = 0.5: the lower tile first.
      {"1 x 2 heightened", Tiled(0, 0, 10, 10, 1, 2), 1000, 1000, {{0, -5, 10, 5}, {0, 5, 10, 15}}},
      // r = 3: widened about 5 to thirds of -10 ... 20.
      {"3 x 1 widened", Tiled(0, 0, 10, 10, 3, 1), 1000, 1000,
       {{-10, 0, 0, 10}, {0, 0, 10, 10}, {10, 0, 20, 10}}},
      // Row by row from the bottom left; the box already has the mosaic's proportions.
      {"2 x 2 row order", Tiled(0, 0, 20, 20, 2, 2), 500, 500,
       {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 10, 10, 20}, {10, 10, 20, 20}}},
      // Page sizes in millimetres give the same tiles as pixels of the same proportions.
      {"millimetre page", Tiled(0, 0, 100, 50, 2, 1), 215.9, 302.26,
       {{0, -10, 50, 60}, {50, -10, 100, 60}}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t i = 0; i < c.pages.size(); ++i) {
      SVORNPrintOptions r;
      ASSERT_TRUE(VORNTiledPageRecord(c.options, c.pageW, c.pageH, int(i) + 1, r)) << i;
      EXPECT_EQ(r.rangeMode, 3);
      EXPECT_EQ(r.columns, 1);
      EXPECT_EQ(r.rows, 1);
      EXPECT_EQ(r.displayMode, 1);
      EXPECT_EQ(r.colourMode, 2);
      EXPECT_NEAR(r.boxMinX, c.pages[i].minX, 1e-9) << i;
      EXPECT_NEAR(r.boxMinY, c.pages[i].minY, 1e-9) << i;
      EXPECT_NEAR(r.boxMaxX, c.pages[i].maxX, 1e-9) << i;
      EXPECT_NEAR(r.boxMaxY, c.pages[i].maxY, 1e-9) << i;
    }
    SVORNPrintOptions r;
    EXPECT_FALSE(VORNTiledPageRecord(c.options, c.pageW, c.pageH, int(c.pages.size()) + 1, r));
    EXPECT_FALSE(VORNTiledPageRecord(c.options, c.pageW, c.pageH, 0, r));
  }
}

TEST(PrintTileGeometry, AreasThatEndTheJob) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    char const* name;
    SVORNPrintOptions options;
    double pageW, pageH;
  };
  const std::vector<Case> cases = {
      {"flat in x", Tiled(5, 0, 5, 10, 2, 1), 1000, 1000},
      {"flat in y", Tiled(0, 3, 10, 3, 2, 1), 1000, 1000},
      {"reversed", Tiled(10, 0, 0, 10, 2, 1), 1000, 1000},
      {"no page width", Tiled(0, 0, 10, 10, 2, 1), 0, 1000},
      {"negative page", Tiled(0, 0, 10, 10, 2, 1), -1000, 1000},
      {"NaN page", Tiled(0, 0, 10, 10, 2, 1), nan, 1000},
      {"NaN box", Tiled(0, 0, nan, 10, 2, 1), 1000, 1000},
      {"no columns", Tiled(0, 0, 10, 10, 0, 1), 1000, 1000},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    SVORNPrintArea a;
    EXPECT_FALSE(VORNFitPrintMosaic(c.options, c.pageW, c.pageH, a));
    SVORNPrintOptions r;
    EXPECT_FALSE(VORNTiledPageRecord(c.options, c.pageW, c.pageH, 1, r));
  }
}

TEST(PrintTileGeometry, PageRange) {
  // 2 x 2 with pages 2 to 3 chosen.
  std::vector<int> printed;
  for (int p = 0; p <= 5; ++p)
    if (VORNIsPageInJob(p, 2, 2, 2, 3)) printed.push_back(p);
  EXPECT_EQ(printed, (std::vector<int>{2, 3}));
  EXPECT_TRUE(VORNIsPageInJob(1, 1, 1, 1, 1));
  EXPECT_FALSE(VORNIsPageInJob(2, 1, 1, 1, 32000));
}

TEST(PrintPageFiles, NamesPerPage) {
  struct Case {
    std::string name;
    int page;
    bool tiled;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"out.ps", 1, false, "out.ps"},
      {"out.ps", 2, true, "out-2.ps"},
      {"dir/out.ps", 4, true, "dir/out-4.ps"},
      {"dir/out.ps", 3, true, "dir/out-3.ps"},
      {"out", 2, true, "out-2"},
      {"a.b/out", 3, true, "a.b/out-3"},
      {"a.b/out.eps", 12, true, "a.b/out-12.eps"},
      {"dir/.hidden", 2, true, "dir/.hidden-2"},
      {"two.dots.ps", 2, true, "two.dots-2.ps"},
  };
  for (Case const& c : cases)
    EXPECT_EQ(VORNPageFileName(c.name, c.page, c.tiled), c.expected) << c.name << " " << c.page;
}

TEST(PrintPageBound, Reduction) {
  struct Case {
    char const* name;
    int32_t w, h;
    int k;
  };
  const std::vector<Case> cases = {
      {"Letter 600 ppi", 5100, 6600, 1}, {"A4 600 ppi", 4958, 7008, 1},
      {"A3 600 ppi", 7016, 9921, 1},     {"E sheet 600 ppi", 20400, 26400, 3},
      {"empty", 0, 6600, 0},
  };
  for (Case const& c : cases) EXPECT_EQ(VORNPageReduction(c.w, c.h), c.k) << c.name;
  // A side beyond the bound needs a reduction whatever the area.
  const int k = VORNPageReduction(32768, 10);
  EXPECT_GE(k, 2);
  for (auto [w, h] : {std::pair{32768, 10}, std::pair{20400, 26400}, std::pair{100000, 100000}}) {
    const int r = VORNPageReduction(w, h);
    const int64_t rw = (w + r - 1) / r, rh = (h + r - 1) / r;
    EXPECT_LE(rw, kVORNMaxPageImageSide);
    EXPECT_LE(uint64_t(rw * rh * 4), kVORNMaxPageImageBytes);
  }
}

// A job core whose band start is counted.
class CCountingCore : public CVORNPrintJobCore {
 public:
  CVORN2DDrawerThreadPrintout* StartDrawerThread() override {
    last = CVORNPrintJobCore::StartDrawerThread();
    return last;
  }
  int started = 0;
  CVORN2DDrawerThreadPrintout* last = nullptr;

 protected:
  void OnBandStarted() override { ++started; }
};

bool WaitForBand(CVORNPrintJobCore& core) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (core.IsBandRunning()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  core.JoinEndedBands();
  return true;
}

void WaitForHeldBand() {
  while (CVORN2DDrawerThread::GetHeldCount() == 0)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// The band's own surface becomes the page image: its memory is the thread's, and its pixels are
// those of a synchronous picture of the same record at the same size.
TEST(PrintBandHandOver, PixelsOfTheBandWithoutACopy) {
  SViewHarness h(300, 220);
  AddSquares(h.doc, 400, 20, -2);
  SVORNPrintOptions page = Tiled(0, 0, 20, 20, 1, 1);
  CVORNRecordingSurface size;
  size.SetSize(300, 220);
  CCountingCore core;
  CVORN2DDrawerThread::SetTestHold(true);
  ASSERT_TRUE(h.engine->DrawPrintBand(size, page, &core, 2));
  EXPECT_EQ(core.started, 1);
  WaitForHeldBand();
  uint32_t const* bandMemory = core.last->GetMainSurface()->Pixels();
  CVORN2DDrawerThread::SetTestHold(false);
  ASSERT_TRUE(WaitForBand(core));
  EXPECT_EQ(core.PageImagePixels(), bandMemory);

  CVORNRasterSurface picture;
  ASSERT_TRUE(picture.Create(300, 220));
  ASSERT_TRUE(h.engine->DrawToPicture(picture, page));
  int band = 0;
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(core.UsePageImage([&](CVORNRasterSurface const& image, int b) {
    band = b;
    EXPECT_EQ(image.Width(), 300);
    EXPECT_EQ(image.Height(), 220);
    pixels.assign(image.Pixels(), image.Pixels() + 300 * 220);
  }));
  EXPECT_EQ(band, 2);
  EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0xFFFFFFu; }),
            100);
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), picture.Pixels()));
  // The next band frees the image before it draws.
  core.FreePageImage();
  EXPECT_EQ(core.PageImagePixels(), nullptr);
}

// Cancel during a held band: the thread is joined and its late image dropped.
TEST(PrintBandHandOver, CancelDuringABandDropsItsImage) {
  SViewHarness h(200, 160);
  AddSquares(h.doc, 100, 10, -2);
  CVORNRecordingSurface size;
  size.SetSize(200, 160);
  const int liveBefore = CVORN2DDrawerThread::GetLiveCount();
  {
    CCountingCore core;
    CVORN2DDrawerThread::SetTestHold(true);
    ASSERT_TRUE(h.engine->DrawPrintBand(size, Tiled(0, 0, 20, 20, 1, 1), &core, 1));
    WaitForHeldBand();
    core.MarkDead();
    core.StopDrawerThread();
    CVORN2DDrawerThread::SetTestHold(false);
    EXPECT_FALSE(core.IsBandRunning());
    EXPECT_EQ(CVORN2DDrawerThread::GetLiveCount(), liveBefore);
    EXPECT_FALSE(core.UsePageImage([](CVORNRasterSurface const&, int) {}));
  }
  EXPECT_EQ(CVORN2DDrawerThread::GetLiveCount(), liveBefore);
}

// Stops racing the band's own exit and its ReleaseDrawerThread, and new bands replacing old
// ones, never deadlock and leave no thread behind.
TEST(PrintBandHandOver, StopsRacingTheBandsExit) {
  SViewHarness h(120, 100);
  AddSquares(h.doc, 50, 10, -2);
  CVORNRecordingSurface size;
  size.SetSize(120, 100);
  const int liveBefore = CVORN2DDrawerThread::GetLiveCount();
  CCountingCore core;
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(h.engine->DrawPrintBand(size, Tiled(0, 0, 20, 20, 1, 1), &core, i + 1));
    if (i % 3 == 0) std::this_thread::yield();
    if (i % 2 == 0) core.StopDrawerThread();
  }
  core.StopDrawerThread();
  core.JoinEndedBands();
  EXPECT_EQ(core.started, 40);
  EXPECT_EQ(CVORN2DDrawerThread::GetLiveCount(), liveBefore);
}

}  // namespace

namespace {

// The options dialog's reading, from its controls' values.
TEST(PrintOptionsReading, OfferedAndRead) {
  SVORNPrintOptions built = Tiled(1, 2, 3, 4, 4, 2);
  built.colourMode = 2;
  built.displayMode = 3;
  // Offered: "Whole document", one column and row, the print type of the colour mode.
  SVORNPrintOptionsControls offered = VORNOfferedPrintOptions(built);
  EXPECT_EQ(offered.rangeEntry, 0);
  EXPECT_EQ(offered.columns, 1);
  EXPECT_EQ(offered.rows, 1);
  EXPECT_EQ(offered.printTypeEntry, 1);
  built.colourMode = 1;
  EXPECT_EQ(VORNOfferedPrintOptions(built).printTypeEntry, 0);

  struct Case {
    char const* name;
    SVORNPrintOptionsControls controls;
    double unit;
    int rangeMode;
    double box[4];
    int colourMode;
    int pages;
  };
  auto controls = [](int entry, std::array<char const*, 4> box, int type, int c, int r) {
    SVORNPrintOptionsControls v;
    v.rangeEntry = entry;
    for (int i = 0; i < 4; ++i) v.box[i] = box[i];
    v.printTypeEntry = type;
    v.columns = c;
    v.rows = r;
    return v;
  };
  const std::vector<Case> cases = {
      // OK without changes: range 2, the box as built.
      {"whole", controls(0, {"9", "9", "9", "9"}, 0, 1, 1), 1, 2, {1, 2, 3, 4}, 1, 1},
      {"screen", controls(1, {"9", "9", "9", "9"}, 1, 1, 1), 1, 1, {1, 2, 3, 4}, 2, 1},
      // Reversed x swapped after the unit division; equal y kept.
      {"box swapped", controls(2, {"10", "5", "2", "5"}, 0, 1, 1), 0.5, 3, {4, 10, 20, 10},
       1, 1},
      // Letters, or a number followed by letters, keep the coordinate.
      {"box letters", controls(2, {"abc", "12abc", "7", "8"}, 0, 3, 2), 1, 3, {1, 2, 7, 8}, 1, 6},
      // A unit of 0 gives no finite quotient: no field reads.
      {"unit zero", controls(2, {"1", "1", "9", "9"}, 1, 1, 1), 0, 3, {1, 2, 3, 4}, 2, 1},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    const SVORNPrintOptions r = VORNReadPrintOptions(built, c.controls, true, c.unit);
    EXPECT_EQ(r.rangeMode, c.rangeMode);
    EXPECT_DOUBLE_EQ(r.boxMinX, c.box[0]);
    EXPECT_DOUBLE_EQ(r.boxMinY, c.box[1]);
    EXPECT_DOUBLE_EQ(r.boxMaxX, c.box[2]);
    EXPECT_DOUBLE_EQ(r.boxMaxY, c.box[3]);
    EXPECT_EQ(r.colourMode, c.colourMode);
    EXPECT_EQ(r.columns * r.rows, c.pages);
    EXPECT_EQ(r.displayMode, 3);
  }
}

}  // namespace
