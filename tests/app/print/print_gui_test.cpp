// Printing and its dialogs in the running program, over a corpus GDSII file opened through
// File > Open; every job prints to PostScript files through the toolkit's native printing.

#include <unistd.h>
#include <wx/cmndata.h>
#include <wx/dcprint.h>
#include <wx/image.h>
#include <wx/print.h>
#include <wx/generic/prntdlgg.h>
#include <wx/progdlg.h>
#include <wx/testing.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "child_canvas.h"
#include "child_frame.h"
#include "drawer_thread.h"
#include "fake_view.h"
#include "format_text.h"
#include "open_fixture.h"
#include "print_job_core.h"
#include "print_options_dialog.h"
#include "print_test_support.h"
#include "print_view.h"
#include "printout.h"
#include "prompter.h"
#include "raster_surface.h"
#include "recording_surface.h"

namespace {

bool HaveGhostscript() { return std::system("gs --version >/dev/null 2>&1") == 0; }

bool GhostscriptAccepts(std::string const& name) {
  const std::string command =
      "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage '" + name + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Where an image is not white: its centre of ink.
struct SInk {
  double cx = 0, cy = 0;
  long count = 0;
};
SInk InkOf(wxImage const& image) {
  SInk ink;
  for (int y = 0; y < image.GetHeight(); ++y)
    for (int x = 0; x < image.GetWidth(); ++x)
      if (image.GetRed(x, y) < 250 || image.GetGreen(x, y) < 250 || image.GetBlue(x, y) < 250)
        ink.cx += x, ink.cy += y, ++ink.count;
  if (ink.count > 0) ink.cx /= double(ink.count), ink.cy /= double(ink.count);
  return ink;
}

bool Exists(std::string const& name) { return std::ifstream(name).good(); }

// A page rendered by Ghostscript at 600 dpi onto a sheet of the given points: its pixels as
// 0xRRGGBB, row by row from the top; empty when gs failed.
struct SPageImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};
SPageImage RenderAt600(std::string const& ps, std::string const& ppm, int pointsW, int pointsH) {
  SPageImage page;
  const std::string command =
      "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r600 -dFIXEDMEDIA -dDEVICEWIDTHPOINTS=" +
      std::to_string(pointsW) + " -dDEVICEHEIGHTPOINTS=" + std::to_string(pointsH) + " -o '" +
      ppm + "' '" + ps + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return page;
  std::ifstream in(ppm, std::ios::binary);
  // The header's words, past the comment lines Ghostscript writes.
  auto word = [&in] {
    std::string text;
    while (in >> text && text[0] == '#') std::getline(in, text);
    return text;
  };
  const std::string magic = word();
  const int w = std::atoi(word().c_str()), h = std::atoi(word().c_str());
  const int maxValue = std::atoi(word().c_str());
  in.get();
  if (magic != "P6" || w <= 0 || h <= 0 || maxValue != 255) return page;
  std::vector<unsigned char> bytes(size_t(w) * size_t(h) * 3);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) return page;
  page.width = w, page.height = h;
  page.pixels.resize(size_t(w) * size_t(h));
  for (size_t i = 0; i < page.pixels.size(); ++i)
    page.pixels[i] = uint32_t(bytes[3 * i]) << 16 | uint32_t(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];
  return page;
}

// Over the area both cover, b moved by (dx, dy): the pixels of a that differ from b by more
// than a quarter of the range in a channel, the pixels of b that are not white, and the pixels
// compared.
struct SPixelDifference {
  long differing = 0, ink = 0, compared = 0;
};
SPixelDifference ComparePixels(SPageImage const& a, CVORNRasterSurface const& b, int dx = 0,
                               int dy = 0) {
  SPixelDifference d;
  const int w = std::min(a.width, int(b.Width())), h = std::min(a.height, int(b.Height()));
  for (int y = 2; y < h - 2; ++y)
    for (int x = 2; x < w - 2; ++x) {
      const uint32_t p = a.pixels[size_t(y) * size_t(a.width) + size_t(x)];
      const uint32_t q = b.Pixel(x + dx, y + dy) & 0xFFFFFF;
      ++d.compared;
      if (q != 0xFFFFFF) ++d.ink;
      for (int shift : {0, 8, 16})
        if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > 64) {
          ++d.differing;
          break;
        }
    }
  return d;
}

// Answers every message box with a set answer and keeps its text and caption.
class CPrintPrompter : public CVORNPrompter {
 public:
  CPrintPrompter() : previous(VORNServiceRegistry().GetPrompter()) {
    VORNServiceRegistry().SetPrompter(this);
  }
  ~CPrintPrompter() override { VORNServiceRegistry().SetPrompter(previous); }
  int Ask(wxString const& message, wxString const& caption, long style, wxWindow*) override {
    messages.push_back(message);
    captions.push_back(caption);
    styles.push_back(style);
    return (style & wxYES_NO) != 0 ? answer : wxOK;
  }
  std::vector<wxString> messages;
  std::vector<wxString> captions;
  std::vector<long> styles;
  int answer = wxNO;

 private:
  CVORNPrompter* previous;
};

// The preview frame open now, or null.
wxPreviewFrame* OpenPreviewFrame() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* f = dynamic_cast<wxPreviewFrame*>(w); f != nullptr && !f->IsBeingDeleted()) return f;
  return nullptr;
}

constexpr char kSram[] = "gf180mcu/gf180mcu_fd_ip_sram__sram512x8m8wm1.gds";
constexpr char kBoard[] = "tracespace/boards/arduino-uno/arduino-uno.cmp";

using COptionsAnswer = CAnswer<CVORNPrintOptionsDialog>;

class CPrintTest : public COpenTest {
 protected:
  bool OpenFeatures() {
    if (!HaveCorpus() || StartOnWholeFiles() == nullptr) return false;
    if (!OpenByCommand({CorpusFile("synthetic/features.gds")}, 1)) return false;
    view = Windows()[0]->GetCanvas();
    if (view == nullptr || view->GetApplicationInterface() == nullptr || !WaitUntilShown(view))
      return false;
    // Every job prints to files.
    wxPrintData* data = frame->GetPrintData();
    data->SetPrintMode(wxPRINT_MODE_FILE);
    data->SetFilename(dir.File("out.ps"));
    return true;
  }
  // Opens a corpus file through File > Open into a window of its own, the format question (if
  // any) answered with its proposal.
  bool OpenCorpus(char const* relative, size_t windows) {
    const wxString path = CorpusFile(relative);
    if (!std::filesystem::exists(path.utf8_string())) return false;
    if (frame == nullptr && StartOnWholeFiles() == nullptr) return false;
    bool opened = false;
    wxTEST_DIALOG(opened = OpenByCommand({path}, windows),
                  CAnswer<CVORNFileFormatDialog>([](CVORNFileFormatDialog*) { return wxID_OK; })
                      .Optional());
    if (!opened) return false;
    view = Windows().back()->GetCanvas();
    return view != nullptr && view->GetApplicationInterface() != nullptr && WaitUntilShown(view);
  }
  SVORNPrintOptions Whole(int16_t columns = 1, int16_t rows = 1) const {
    SVORNPrintOptions o;
    o.rangeMode = 2;
    o.columns = columns;
    o.rows = rows;
    return o;
  }
  // Pumps until the running jobs are back to count.
  bool WaitForJobs(int count) {
    return quillon_test::PumpUntil([&] { return VORNRunningPrintJobs() == count; },
                                   std::chrono::milliseconds(20000));
  }
  void TearDown() override {
    CVORN2DDrawerThread::SetTestHold(false);
    COpenTest::TearDown();
  }

  CVORNChildCanvas* view = nullptr;
  CScratch dir;
};

TEST_F(CPrintTest, OptionsDialogControlsAndReading) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  CVORNBaseApplicationInterface* document = view->GetApplicationInterface();
  double box[4] = {0, 0, 0, 0};
  ASSERT_TRUE(view->GetDrawingBoundingBox(4, box, false));
  for (bool preview : {false, true}) {
    SVORNPrintOptions options = Whole();
    bool seen = false;
    const bool asked = [&] {
      bool r = false;
      wxTEST_DIALOG(r = VORNAskPrintOptions(*view, options, preview ? "Preview" : "Print",
                                            preview ? "Preview range" : "Print range"),
                    COptionsAnswer([&](CVORNPrintOptionsDialog* d) {
                      seen = true;
                      EXPECT_EQ(d->GetTitle(), preview ? "Preview" : "Print");
                      EXPECT_EQ(d->GetRangeBox()->GetLabel(),
                                preview ? "Preview range" : "Print range");
                      EXPECT_EQ(d->GetRangeBox()->GetSelection(), 0);
                      // Enter answers OK from the start: the default button has the focus.
                      wxWindow* answer = d->GetDefaultItem();
                      EXPECT_TRUE(answer != nullptr && answer->GetId() == wxID_OK);
                      for (int i = 0; i < 4; ++i) {
                        EXPECT_EQ(d->GetBoxField(i)->GetValue(),
                                  FormatCoordinate(box[i], document));
                        EXPECT_FALSE(d->GetBoxField(i)->IsEnabled());
                      }
                      d->GetRangeBox()->SetSelection(2);
                      wxCommandEvent e(wxEVT_RADIOBOX, d->GetRangeBox()->GetId());
                      e.SetInt(2);
                      d->GetEventHandler()->ProcessEvent(e);
                      EXPECT_TRUE(d->GetBoxField(0)->IsEnabled());
                      EXPECT_TRUE(d->GetBoxField(0)->IsEditable());
                      EXPECT_EQ(d->GetColumnsSpin()->GetMin(), 1);
                      EXPECT_EQ(d->GetColumnsSpin()->GetMax(), 100);
                      EXPECT_EQ(d->GetRowsSpin()->GetValue(), 1);
                      d->GetColumnsSpin()->SetValue(3);
                      d->GetRowsSpin()->SetValue(2);
                      d->GetPrintTypeBox()->SetSelection(1);
                      return preview ? wxID_CANCEL : wxID_OK;
                    }));
      return r;
    }();
    EXPECT_TRUE(seen);
    EXPECT_EQ(asked, !preview);
    if (preview) {
      EXPECT_EQ(options.columns, 1);
      EXPECT_EQ(options.colourMode, 1);
    } else {
      EXPECT_EQ(options.rangeMode, 3);
      EXPECT_EQ(options.columns * options.rows, 6);
      EXPECT_EQ(options.colourMode, 2);
    }
  }
  Finish();
}

TEST_F(CPrintTest, OnePageJobWritesOnePostScriptFile) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  const int before = VORNRunningPrintJobs();
  auto* job = new CVORNPrintout(view, Whole(), false);
  EXPECT_EQ(VORNRunningPrintJobs(), before + 1);
  ASSERT_TRUE(job->Start(false));
  ASSERT_TRUE(WaitForJobs(before));
  const std::string name = dir.File("out.ps");
  ASSERT_TRUE(Exists(name));
  EXPECT_FALSE(Exists(dir.File("out-1.ps")));
  if (HaveGhostscript()) {
    EXPECT_TRUE(GhostscriptAccepts(name));
    // The page at 72 dpi holds the drawing where a picture of the page's size puts it.
    const std::string png = dir.File("page.png");
    const std::string command =
        "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -dFIXEDMEDIA "
        "-dDEVICEWIDTHPOINTS=612 -dDEVICEHEIGHTPOINTS=792 -o '" + png + "' '" + name +
        "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    wxImage page;
    ASSERT_TRUE(page.LoadFile(png, wxBITMAP_TYPE_PNG));
    CVORNRasterSurface picture;
    ASSERT_TRUE(picture.Create(612, 792));
    view->DrawToPicture(picture, Whole());
    wxImage expected(612, 792);
    for (int y = 0; y < 792; ++y)
      for (int x = 0; x < 612; ++x) {
        const uint32_t v = picture.Pixel(x, y);
        expected.SetRGB(x, y, uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
      }
    const SInk got = InkOf(page), want = InkOf(expected);
    ASSERT_GT(got.count, 0) << "nothing printed";
    // Ghostscript samples the 600 ppi page down to 72 dpi and loses single pixels (the drawing's
    // lone corner point), so the centre of ink is compared: a page turned or moved moves it
    // by hundreds of pixels.
    EXPECT_NEAR(got.cx, want.cx, 6);
    EXPECT_NEAR(got.cy, want.cy, 6);
  }
  Finish();
}

TEST_F(CPrintTest, TiledJobPrintsTheChosenPagesEachAsAFile) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  const int before = VORNRunningPrintJobs();
  auto* job = new CVORNPrintout(view, Whole(2, 2), false);
  ASSERT_TRUE(job->StartRange(2, 3));
  ASSERT_TRUE(WaitForJobs(before));
  std::vector<std::string> files = test_support::DirectoryEntries(dir.path);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"out-2.ps", "out-3.ps"}));
  if (HaveGhostscript())
    for (std::string const& f : files) EXPECT_TRUE(GhostscriptAccepts(dir.File(f))) << f;
  Finish();
}

// Each printed page of a tiled job is the picture of its tile: Ghostscript's 600 dpi rendering
// of the page file against a picture of the tile's record at the printer page's size, on a
// Gerber board whose drawing fills every tile. A6 sheets keep the files small.
TEST_F(CPrintTest, TiledPagesAreThePicturesOfTheirTiles) {
  if (!HaveGhostscript()) GTEST_SKIP() << "Ghostscript is absent";
  {
    if (!OpenCorpus(kBoard, 1)) GTEST_SKIP() << "corpus or document library missing";
    wxPrintData* data = frame->GetPrintData();
    data->SetPaperId(wxPAPER_A6);
    data->SetPrintMode(wxPRINT_MODE_FILE);
    data->SetFilename(dir.File("out.ps"));
    const SVORNPrintOptions options = Whole(2, 2);
    auto* job = new CVORNPrintout(view, options, false);
    ASSERT_TRUE(job->StartRange(2, 3));
    ASSERT_TRUE(WaitForJobs(0));
    int w = 0, h = 0;
    {
      wxPrinterDC dc(*data);
      ASSERT_TRUE(dc.IsOk());
      dc.GetSize(&w, &h);
    }
    // The sheet in points: the context's 600 ppi page.
    const int pointsW = int(std::lround(w * 72.0 / 600.0));
    const int pointsH = int(std::lround(h * 72.0 / 600.0));
    double box[4] = {0, 0, 0, 0};
    ASSERT_TRUE(view->GetDrawingBoundingBox(4, box, true));
    SVORNPrintOptions fitted = options;
    fitted.boxMinX = box[0], fitted.boxMinY = box[1], fitted.boxMaxX = box[2];
    fitted.boxMaxY = box[3];
    for (int page : {2, 3}) {
      SCOPED_TRACE(page);
      const std::string name = dir.File("out-" + std::to_string(page) + ".ps");
      ASSERT_TRUE(Exists(name));
      const SPageImage printed = RenderAt600(name, dir.File("page.ppm"), pointsW, pointsH);
      ::unlink(name.c_str());
      ASSERT_GT(printed.width, 0) << "Ghostscript did not render the page";
      EXPECT_NEAR(printed.width, w, 1);
      EXPECT_NEAR(printed.height, h, 1);
      SVORNPrintOptions record;
      ASSERT_TRUE(VORNTiledPageRecord(fitted, w, h, page, record));
      CVORNRasterSurface picture;
      ASSERT_TRUE(picture.Create(w, h));
      ASSERT_TRUE(view->DrawToPicture(picture, record));
      const SPixelDifference d = ComparePixels(printed, picture);
      ASSERT_GT(d.ink, 1000) << "the tile holds no drawing";
      // The PostScript image path puts the band's pixels one to one on the 600 dpi sheet; the
      // same picture moved by one pixel differs in a large share of its ink.
      EXPECT_LE(double(d.differing), 0.001 * double(d.ink)) << d.differing << " of " << d.ink;
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        EXPECT_LT(2 * d.differing, ComparePixels(printed, picture, dx, dy).differing)
            << dx << " " << dy;
    }
  }
  Finish();
}

// The blocks of 32 x 32 pixels (four stipple periods a side) whose darkness, the mean ink of
// their channels (0 white, 1 black), differs between a and b by more than 5 %, and all blocks.
struct SBlockDifference {
  long differing = 0, blocks = 0;
};
SBlockDifference CompareBlocks(CVORNRasterSurface const& a, CVORNRasterSurface const& b) {
  constexpr int kSide = 32;
  auto ink = [](uint32_t v) {
    return 765 - int((v >> 16) & 255) - int((v >> 8) & 255) - int(v & 255);
  };
  SBlockDifference d;
  const int w = std::min(a.Width(), b.Width()), h = std::min(a.Height(), b.Height());
  for (int by = 0; by + kSide <= h; by += kSide)
    for (int bx = 0; bx + kSide <= w; bx += kSide) {
      long sum = 0;
      for (int y = by; y < by + kSide; ++y)
        for (int x = bx; x < bx + kSide; ++x) sum += ink(a.Pixel(x, y)) - ink(b.Pixel(x, y));
      ++d.blocks;
      if (std::abs(double(sum)) > 0.05 * 765.0 * kSide * kSide) ++d.differing;
    }
  return d;
}

// The band thread draws a page as the picture of its tile also where a memory array's cells,
// copied from one image, overlap with stippled fills: a copy keeps the stipple's phase of
// the place it lands on, as a fill drawn there would (out of phase, two cells' patterns
// together darkened a third of the array). A copy lands on whole pixels, so the cells' edges
// may differ by a pixel at the array's fractional pitch: the pages are compared by the darkness
// of small blocks. The band is taken from the job core, without a printer.
TEST_F(CPrintTest, BandOfACellArrayIsThePictureOfItsTile) {
  if (!OpenCorpus(kSram, 1)) GTEST_SKIP() << "corpus or document library missing";
  // An A6 sheet at 600 ppi.
  constexpr int w = 2480, h = 3496;
  double box[4] = {0, 0, 0, 0};
  ASSERT_TRUE(view->GetDrawingBoundingBox(4, box, true));
  SVORNPrintOptions fitted = Whole(2, 2);
  fitted.boxMinX = box[0], fitted.boxMinY = box[1], fitted.boxMaxX = box[2];
  fitted.boxMaxY = box[3];
  for (int page : {2, 3}) {
    SCOPED_TRACE(page);
    SVORNPrintOptions record;
    ASSERT_TRUE(VORNTiledPageRecord(fitted, w, h, page, record));
    CVORNRasterSurface picture;
    ASSERT_TRUE(picture.Create(w, h));
    ASSERT_TRUE(view->DrawToPicture(picture, record));
    CVORNPrintJobCore core;
    CVORNRecordingSurface sheet;
    sheet.SetSize(w, h);
    ASSERT_TRUE(view->DrawPrintBand(sheet, record, &core, page));
    ASSERT_TRUE(quillon_test::PumpUntil(
        [&] {
          core.JoinEndedBands();
          return !core.IsBandRunning();
        },
        std::chrono::milliseconds(20000)));
    SBlockDifference d;
    ASSERT_TRUE(core.UsePageImage([&](CVORNRasterSurface const& band, int) {
      d = CompareBlocks(band, picture);
    }));
    ASSERT_GT(d.blocks, 8000);
    EXPECT_LE(d.differing * 100, d.blocks) << d.differing << " of " << d.blocks;
  }
  Finish();
}

// The progress dialog of a printout, or null.
CVORNPrintoutStateDialog* OpenProgressDialog() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* d = dynamic_cast<CVORNPrintoutStateDialog*>(w); d != nullptr && d->IsShown()) return d;
  return nullptr;
}

// The real files from File > Open to the page files: Print (5010) with a 2 x 2 mosaic and the
// print dialog sending the job to a file writes four pages, each with its part of the drawing;
// Print Preview (5013) shows the four pages; a Cancel in the progress dialog while the first
// page is rendered prints nothing. It prints sixteen A6 pages of real drawings (about 50 MB of
// PostScript each, read again by Ghostscript): a few seconds.
TEST_F(CPrintTest, CorpusFilesPrintFromTheMenu) {
  if (!HaveGhostscript()) GTEST_SKIP() << "Ghostscript is absent";
  const char* files[] = {kSram, kBoard};
  size_t windows = 0;
  for (char const* file : files) {
    SCOPED_TRACE(file);
    if (!OpenCorpus(file, ++windows)) GTEST_SKIP() << "corpus or document library missing";
    // Small sheets keep the page files small.
    frame->GetPrintData()->SetPaperId(wxPAPER_A6);
    const std::string stem = std::filesystem::path(file).stem().string();
    const std::string target = dir.File(stem + ".ps");
    auto twoByTwo = [](CVORNPrintOptionsDialog* d) {
      d->GetColumnsSpin()->SetValue(2);
      d->GetRowsSpin()->SetValue(2);
      return wxID_OK;
    };
    bool asked = false;
    wxTEST_DIALOG(
        {
          PostCommandTo(frame, 5010);
          EXPECT_TRUE(Pump([&] { return asked; }));
        },
        COptionsAnswer(twoByTwo),
        CAnswer<wxGenericPrintDialog>([&](wxGenericPrintDialog* d) {
          asked = true;
          wxPrintDialogData& data = d->GetPrintDialogData();
          EXPECT_EQ(data.GetMaxPage(), 4);
          data.SetPrintToFile(true);
          data.GetPrintData().SetPrintMode(wxPRINT_MODE_FILE);
          data.GetPrintData().SetFilename(target);
          return wxID_OK;
        }));
    ASSERT_TRUE(WaitForJobs(0));
    for (int page = 1; page <= 4; ++page) {
      SCOPED_TRACE(page);
      const std::string name = dir.File(stem + "-" + std::to_string(page) + ".ps");
      ASSERT_TRUE(Exists(name));
      const std::string png = dir.File("page.png");
      const std::string command =
          "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r36 -o '" + png + "' '" + name +
          "' >/dev/null 2>&1";
      ASSERT_EQ(std::system(command.c_str()), 0);
      wxImage image;
      ASSERT_TRUE(image.LoadFile(png, wxBITMAP_TYPE_PNG));
      EXPECT_GT(InkOf(image).count, 0) << "an empty page";
      ::unlink(name.c_str());
    }
    EXPECT_FALSE(Exists(target));
    // The preview of the same mosaic.
    bool previewed = false;
    wxTEST_DIALOG(
        {
          PostCommandTo(frame, 5013);
          EXPECT_TRUE(Pump([&] { return OpenPreviewFrame() != nullptr; }));
        },
        COptionsAnswer([&](CVORNPrintOptionsDialog* d) {
          previewed = true;
          return twoByTwo(d);
        }));
    ASSERT_TRUE(previewed);
    wxPreviewFrame* preview = OpenPreviewFrame();
    ASSERT_NE(preview, nullptr);
    wxPrintout* shown = preview->GetControlBar()->GetPrintPreview()->GetPrintout();
    for (int page = 1; page <= 5; ++page) EXPECT_EQ(shown->HasPage(page), page <= 4) << page;
    preview->Close(true);
    ASSERT_TRUE(WaitForJobs(0));
    // Cancel while page 1 is rendered: no page is printed.
    CVORN2DDrawerThread::SetTestHold(true);
    wxTEST_DIALOG(
        {
          PostCommandTo(frame, 5010);
          EXPECT_TRUE(Pump([&] { return OpenProgressDialog() != nullptr; }));
        },
        COptionsAnswer(twoByTwo),
        CAnswer<wxGenericPrintDialog>([&](wxGenericPrintDialog* d) {
          d->GetPrintDialogData().GetPrintData().SetPrintMode(wxPRINT_MODE_FILE);
          d->GetPrintDialogData().GetPrintData().SetFilename(target);
          return wxID_OK;
        }));
    CVORNPrintoutStateDialog* progress = OpenProgressDialog();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->GetPageLabel()->GetLabel(), "Preparing page 1");
    wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
    progress->GetEventHandler()->ProcessEvent(cancel);
    ASSERT_TRUE(WaitForJobs(0));
    CVORN2DDrawerThread::SetTestHold(false);
    EXPECT_EQ(test_support::DirectoryEntries(dir.path), (std::vector<std::string>{"page.png"}));
    ::unlink(dir.File("page.png").c_str());
  }
  Finish();
}

// A printout that presses Cancel in the toolkit's own progress dialog of its print call, as
// the document begins.
class CCancelledPrintout : public CVORNPrintout {
 public:
  using CVORNPrintout::CVORNPrintout;
  bool OnBeginDocument(int startPage, int endPage) override {
    const bool begun = CVORNPrintout::OnBeginDocument(startPage, endPage);
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* d = dynamic_cast<wxGenericProgressDialog*>(w)) {
        wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
        d->GetEventHandler()->ProcessEvent(cancel);
        ++cancelled;
      }
    return begun;
  }
  static inline int cancelled = 0;
};

TEST_F(CPrintTest, CancelInThePrintCallSaysSo) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  CPrintPrompter prompter;
  CCancelledPrintout::cancelled = 0;
  auto* job = new CCancelledPrintout(view, Whole(2, 1), false);
  ASSERT_TRUE(job->Start(false));
  ASSERT_TRUE(WaitForJobs(0));
  ASSERT_EQ(CCancelledPrintout::cancelled, 1);
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0], "You canceled printing");
  EXPECT_EQ(prompter.captions[0], "Printing");
  // The job took no further page, and the cancelled page left no file.
  EXPECT_TRUE(test_support::DirectoryEntries(dir.path).empty());
  Finish();
}

// A printout whose band for one page waits at the drawer threads' hold.
class CHoldingPrintout : public CVORNPrintout {
 public:
  CHoldingPrintout(CVORNChildCanvas* canvas, SVORNPrintOptions const& options, int page)
      : CVORNPrintout(canvas, options, false), holdAt(page) {}
  CVORN2DDrawerThreadPrintout* StartDrawerThread() override {
    if (GetCurrentPage() == holdAt) CVORN2DDrawerThread::SetTestHold(true);
    return CVORNPrintout::StartDrawerThread();
  }

 private:
  int holdAt;
};

TEST_F(CPrintTest, CancelDuringAPageEndsTheJob) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  const int before = VORNRunningPrintJobs();
  const int liveBefore = CVORN2DDrawerThread::GetLiveCount();
  auto* job = new CHoldingPrintout(view, Whole(3, 1), 2);
  ASSERT_TRUE(job->Start(false));
  ASSERT_TRUE(quillon_test::PumpUntil([] { return CVORN2DDrawerThread::GetHeldCount() == 1; },
                                      std::chrono::milliseconds(20000)));
  EXPECT_TRUE(Exists(dir.File("out-1.ps")));
  EXPECT_EQ(job->GetCurrentPage(), 2);
  CVORNPrintoutStateDialog* dialog = job->GetProgressDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->IsShown());
  EXPECT_EQ(dialog->GetPageLabel()->GetLabel(), "Preparing page 2");
  wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
  dialog->GetEventHandler()->ProcessEvent(cancel);
  // The band is joined at once, the dialog hidden; the job goes with the next pump.
  EXPECT_EQ(CVORN2DDrawerThread::GetLiveCount(), liveBefore);
  EXPECT_FALSE(dialog->IsShown());
  ASSERT_TRUE(WaitForJobs(before));
  CVORN2DDrawerThread::SetTestHold(false);
  std::vector<std::string> files = test_support::DirectoryEntries(dir.path);
  EXPECT_EQ(files, (std::vector<std::string>{"out-1.ps"}));
  Finish();
}

TEST_F(CPrintTest, ProgressDialogsOfTwoJobs) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  const int before = VORNRunningPrintJobs();
  CVORN2DDrawerThread::SetTestHold(true);
  auto* first = new CVORNPrintout(view, Whole(), false);
  EXPECT_EQ(first->GetProgressDialog()->GetPageLabel()->GetLabel(), "Preparing page      ");
  first->GetProgressDialog()->SetPage(12);
  EXPECT_EQ(first->GetProgressDialog()->GetPageLabel()->GetLabel(), "Preparing page 12");
  ASSERT_TRUE(first->Start(false));
  auto* second = new CVORNPrintout(view, Whole(), false);
  second->GetPrintDialogData().GetPrintData().SetFilename(dir.File("second.ps"));
  ASSERT_TRUE(second->Start(false));
  EXPECT_EQ(VORNRunningPrintJobs(), before + 2);
  EXPECT_NE(first->GetProgressDialog(), second->GetProgressDialog());
  wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
  second->GetProgressDialog()->GetEventHandler()->ProcessEvent(cancel);
  ASSERT_TRUE(WaitForJobs(before + 1));
  EXPECT_TRUE(first->GetProgressDialog()->IsShown());
  CVORN2DDrawerThread::SetTestHold(false);
  ASSERT_TRUE(WaitForJobs(before));
  EXPECT_TRUE(Exists(dir.File("out.ps")));
  EXPECT_FALSE(Exists(dir.File("second.ps")));
  Finish();
}

TEST_F(CPrintTest, RunningJobQuestion) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  CPrintPrompter prompter;
  const int before = VORNRunningPrintJobs();
  ASSERT_EQ(before, 0);
  CVORN2DDrawerThread::SetTestHold(true);
  auto* held = new CVORNPrintout(view, Whole(), false);
  ASSERT_TRUE(held->Start(false));
  // No: nothing more.
  prompter.answer = wxNO;
  EXPECT_FALSE(view->Print(false, Whole()));
  EXPECT_FALSE(view->PrintPreview());
  ASSERT_EQ(prompter.captions.size(), 2u);
  EXPECT_EQ(prompter.captions[0], "Printing");
  EXPECT_EQ(prompter.captions[1], "Previewing");
  EXPECT_EQ(prompter.messages[0],
            "Previous \"Print\" or \"Print Preview\" has not finished.\nDo you want to "
            "continue?\n(Click \"Yes\" to continue, click \"No\" to cancel.)");
  EXPECT_NE(prompter.styles[0] & wxNO_DEFAULT, 0);
  EXPECT_EQ(VORNRunningPrintJobs(), 1);
  CVORN2DDrawerThread::SetTestHold(false);
  ASSERT_TRUE(WaitForJobs(0));
  Finish();
}

TEST_F(CPrintTest, PrintIntoAnUnwritableDirectoryFails) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  CPrintPrompter prompter;
  frame->GetPrintData()->SetFilename(dir.File("missing/out.ps"));
  auto* job = new CVORNPrintout(view, Whole(), false);
  ASSERT_TRUE(job->Start(false));
  ASSERT_TRUE(WaitForJobs(0));
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0],
            "There was a problem printing.\nPerhaps your current printer is not set correctly?");
  EXPECT_EQ(prompter.captions[0], "Printing");
  Finish();
}

TEST_F(CPrintTest, ClosingTheViewEndsAWaitingJob) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  const int liveBefore = CVORN2DDrawerThread::GetLiveCount();
  CVORN2DDrawerThread::SetTestHold(true);
  auto* job = new CVORNPrintout(view, Whole(2, 2), false);
  ASSERT_TRUE(job->Start(false));
  EXPECT_EQ(VORNRunningPrintJobs(), 1);
  Windows()[0]->Close(true);
  ASSERT_TRUE(Pump([&] { return Windows().empty(); }));
  ASSERT_TRUE(WaitForJobs(0));
  EXPECT_EQ(CVORN2DDrawerThread::GetLiveCount(), liveBefore);
  CVORN2DDrawerThread::SetTestHold(false);
  EXPECT_TRUE(test_support::DirectoryEntries(dir.path).empty());
  Finish();
}

TEST_F(CPrintTest, PreviewShowsThePagesAndPrintsThroughAJobOfItsOwn) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  const int before = VORNRunningPrintJobs();
  bool opened = false;
  wxTEST_DIALOG(opened = view->PrintPreview(), COptionsAnswer([](CVORNPrintOptionsDialog* d) {
                  EXPECT_EQ(d->GetTitle(), "Preview");
                  d->GetColumnsSpin()->SetValue(3);
                  return wxID_OK;
                }));
  ASSERT_TRUE(opened);
  wxPreviewFrame* frame = OpenPreviewFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetTitle(), "Print Preview");
  EXPECT_EQ(VORNRunningPrintJobs(), before + 2);
  wxPrintPreviewBase* preview = frame->GetControlBar()->GetPrintPreview();
  ASSERT_NE(preview, nullptr);
  for (int page = 1; page <= 4; ++page)
    EXPECT_EQ(preview->GetPrintout()->HasPage(page), page <= 3) << page;
  EXPECT_FALSE(preview->GetPrintoutForPrinting()->HasPage(1));
  int minPage = 0, maxPage = 0, from = 0, to = 0;
  preview->GetPrintoutForPrinting()->GetPageInfo(&minPage, &maxPage, &from, &to);
  EXPECT_EQ(maxPage, 3);
  EXPECT_EQ(to, 3);
  // Its print dialog offers the three pages, to a file as the settings print.
  wxPrintDialogData& offered = preview->GetPrintDialogData();
  EXPECT_EQ(offered.GetFromPage(), 1);
  EXPECT_EQ(offered.GetToPage(), 3);
  EXPECT_EQ(offered.GetMaxPage(), 3);
  EXPECT_TRUE(offered.GetPrintToFile());
  // Its print spawns a third job, which writes the pages where the preview prints and ends.
  ASSERT_TRUE(preview->Print(false));
  ASSERT_TRUE(WaitForJobs(before + 2));
  std::vector<std::string> files = test_support::DirectoryEntries(dir.path);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"out-1.ps", "out-2.ps", "out-3.ps"}));
  frame->Close(true);
  ASSERT_TRUE(WaitForJobs(before));
  Finish();
}

TEST_F(CPrintTest, ClosingTheViewClosesItsPreview) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  bool opened = false;
  wxTEST_DIALOG(opened = view->PrintPreview(),
                COptionsAnswer([](CVORNPrintOptionsDialog*) { return wxID_OK; }));
  ASSERT_TRUE(opened);
  ASSERT_NE(OpenPreviewFrame(), nullptr);
  EXPECT_EQ(VORNRunningPrintJobs(), 2);
  Windows()[0]->Close(true);
  ASSERT_TRUE(Pump([&] { return Windows().empty() && OpenPreviewFrame() == nullptr; }));
  ASSERT_TRUE(WaitForJobs(0));
  Finish();
}

// The document window's entries: PrintWholeDocument and PrintScreen show only the print
// dialog, PrintWithOptions the options first; print-force-to-black offers "Black". Cancelled
// dialogs print nothing and say nothing.
TEST_F(CPrintTest, EntriesAskWhatTheirKindAsks) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  CPrintPrompter prompter;
  frame->printForceToBlack = true;
  CVORNChildFrame* window = Windows()[0];
  using CPrintDialogAnswer = CAnswer<wxGenericPrintDialog>;
  for (bool screen : {false, true}) {
    bool asked = false;
    wxTEST_DIALOG(screen ? window->PrintScreen() : window->PrintWholeDocument(),
                  CPrintDialogAnswer([&](wxGenericPrintDialog* d) {
                    asked = true;
                    EXPECT_EQ(d->GetPrintDialogData().GetMaxPage(), 1);
                    // The settings print to files: the dialog offers that again.
                    EXPECT_TRUE(d->GetPrintDialogData().GetPrintToFile());
                    return wxID_CANCEL;
                  }));
    EXPECT_TRUE(asked);
  }
  bool offeredBlack = false;
  wxTEST_DIALOG(window->PrintWithOptions(), COptionsAnswer([&](CVORNPrintOptionsDialog* d) {
                  offeredBlack = d->GetPrintTypeBox()->GetSelection() == 1;
                  return wxID_CANCEL;
                }));
  EXPECT_TRUE(offeredBlack);
  ASSERT_TRUE(WaitForJobs(0));
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_TRUE(test_support::DirectoryEntries(dir.path).empty());
  Finish();
}

TEST_F(CPrintTest, ScreenThePrintWindows) {
  if (!OpenFeatures()) GTEST_SKIP() << "corpus or document library missing";
  SVORNPrintOptions options = Whole();
  wxTEST_DIALOG(VORNAskPrintOptions(*view, options, "Print", "Print range"),
                COptionsAnswer([](CVORNPrintOptionsDialog* d) {
                  d->Show();
                  d->Raise();
                  ShootScreen("print-options");
                  d->Hide();
                  return wxID_CANCEL;
                }));
  // The toolkit's print dialog, cancelled: the job ends with nothing printed.
  auto* asked = new CVORNPrintout(view, Whole(2, 2), false);
  wxTEST_DIALOG(asked->Start(true), CAnswer<wxGenericPrintDialog>([](wxGenericPrintDialog* d) {
                  d->Show();
                  d->Raise();
                  ShootScreen("print-dialog");
                  d->Hide();
                  return wxID_CANCEL;
                }));
  ASSERT_TRUE(WaitForJobs(0));
  CVORN2DDrawerThread::SetTestHold(true);
  auto* job = new CVORNPrintout(view, Whole(2, 2), false);
  ASSERT_TRUE(job->Start(false));
  job->GetProgressDialog()->Raise();
  ShootScreen("print-progress");
  job->Finish();
  CVORN2DDrawerThread::SetTestHold(false);
  ASSERT_TRUE(WaitForJobs(0));
  wxTEST_DIALOG(view->PrintPreview(), COptionsAnswer([](CVORNPrintOptionsDialog* d) {
                  d->GetColumnsSpin()->SetValue(2);
                  d->GetRowsSpin()->SetValue(2);
                  return wxID_OK;
                }));
  wxPreviewFrame* frame = OpenPreviewFrame();
  ASSERT_NE(frame, nullptr);
  frame->SetSize(900, 1000);
  frame->Raise();
  ShootScreen("print-preview");
  frame->Close(true);
  ASSERT_TRUE(WaitForJobs(0));
  Finish();
}

}  // namespace
