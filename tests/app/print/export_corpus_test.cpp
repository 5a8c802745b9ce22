// The exports from end to end in the running program over real files opened through File >
// Open: pictures against layout-render's drawing of the same file, monochrome tiles against
// one untiled drawing, PostScript pages rendered by Ghostscript, and failed saves.

#include <sys/stat.h>
#include <unistd.h>
#include <wx/image.h>
#include <wx/spinctrl.h>
#include <wx/testing.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "application_interface.h"
#include "child_canvas.h"
#include "export_entries.h"
#include "mono_bitmap.h"
#include "open_fixture.h"
#include "print_test_support.h"
#include "raster_surface.h"
#include "save_picture_dialog.h"
#include "save_postscript_dialog.h"

namespace {

constexpr char kFeatures[] = "synthetic/features.gds";
constexpr char kSram[] = "gf180mcu/gf180mcu_fd_ip_sram__sram512x8m8wm1.gds";
constexpr char kBoard[] = "tracespace/boards/arduino-uno/arduino-uno.cmp";

using CPictureAnswer = CAnswer<CVORNSavePictureDialog>;
using CPostScriptAnswer = CAnswer<CVORNSavePostScriptDialog>;

bool Have(char const* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

class CExportCorpusTest : public COpenTest {
 protected:
  bool Open(char const* relative) {
    const wxString path = CorpusFile(relative);
    if (!std::filesystem::exists(path.utf8_string()) || StartOnWholeFiles() == nullptr)
      return false;
    bool opened = false;
    wxTEST_DIALOG(opened = OpenByCommand({path}, 1),
                  CAnswer<CVORNFileFormatDialog>([](CVORNFileFormatDialog*) { return wxID_OK; })
                      .Optional());
    if (!opened) return false;
    view = Windows()[0]->GetCanvas();
    return view != nullptr && view->GetApplicationInterface() != nullptr && WaitUntilShown(view);
  }
  CVORNBaseApplicationInterface* Document() const { return view->GetApplicationInterface(); }
  // Exports a picture of the kind through the dialog: size, range entry, box texts.
  bool Export(int kind, std::string const& name, int w, int h, int range = 0,
              std::vector<wxString> const& box = {}) {
    bool proceed = true, result = false;
    wxTEST_DIALOG(result = SavePicture(view, Document(), proceed, kind, name),
                  CPictureAnswer([&](CVORNSavePictureDialog* d) {
                    d->GetWidthSpin()->SetValue(w);
                    d->GetHeightSpin()->SetValue(h);
                    d->GetRangeRadio()->SetSelection(range);
                    for (size_t i = 0; i < box.size(); ++i) d->GetBoxField(int(i))->ChangeValue(box[i]);
                    return wxID_OK;
                  }));
    return result;
  }

  CVORNChildCanvas* view = nullptr;
  CScratch dir;
};

struct SImageCompare {
  int differing = -1;
  double meanDifference = -1;
};

SImageCompare Compare(wxImage const& a, wxImage const& b) {
  SImageCompare c;
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return c;
  const size_t n = size_t(a.GetWidth()) * a.GetHeight() * 3;
  unsigned char const* pa = a.GetData();
  unsigned char const* pb = b.GetData();
  c.differing = 0;
  double sum = 0;
  for (size_t i = 0; i < n; i += 3) {
    const int d = std::abs(pa[i] - pb[i]) + std::abs(pa[i + 1] - pb[i + 1]) +
                  std::abs(pa[i + 2] - pb[i + 2]);
    c.differing += d != 0;
    sum += d / 3.0;
  }
  c.meanDifference = sum / (n / 3);
  return c;
}

class CPictureCorpusTest : public CExportCorpusTest,
                           public testing::WithParamInterface<char const*> {};

TEST_P(CPictureCorpusTest, WholeDocumentPicturesEqualLayoutRender) {
  if (!Open(GetParam())) GTEST_SKIP() << "the shared corpus or the document library is absent";
  const std::string render = std::string(QUILLON_BIN_DIR) + "/layout-render";
  if (!std::filesystem::exists(render)) GTEST_SKIP() << "layout-render is not built";
  const std::string reference = dir.File("reference.png");
  const std::string command = render + " '" + CorpusFile(GetParam()).utf8_string() + "' '" +
                              reference + "' --size 1200x900 >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  wxImage expected;
  ASSERT_TRUE(expected.LoadFile(reference, wxBITMAP_TYPE_PNG));
  for (int kind : {12, 10, 13, 11}) {
    SCOPED_TRACE(kind);
    const std::string name = dir.File("p" + std::to_string(kind));
    ASSERT_TRUE(Export(kind, name, 1200, 900));
    wxImage back;
    ASSERT_TRUE(back.LoadFile(name));
    ASSERT_EQ(back.GetWidth(), 1200);
    ASSERT_EQ(back.GetHeight(), 900);
    const SImageCompare c = Compare(back, expected);
    if (kind == 11)
      EXPECT_LT(c.meanDifference, 16.0);
    else
      EXPECT_EQ(c.differing, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CPictureCorpusTest, testing::Values(kFeatures, kSram, kBoard));

// The view's area and a typed box: each picture is the engine's placement of that range.
TEST_F(CExportCorpusTest, ScreenOnlyAndTypedBoxArePlacedAsTheRangeSays) {
  if (!Open(kFeatures)) GTEST_SKIP() << "the shared corpus or the document library is absent";
  double box[4];
  ASSERT_TRUE(view->GetDrawingBoundingBox(4, box, false));
  const double unit = Document()->GetUnit(VORNUnitUser);
  // The left half of the drawing, typed in display units.
  const double typed[4] = {box[0], box[1], (box[0] + box[2]) / 2, box[3]};
  std::vector<wxString> texts;
  for (double v : typed) texts.push_back(wxString::FromCDouble(v * unit, 6));
  ASSERT_TRUE(Export(12, dir.File("screen.png"), 400, 300, 1));
  ASSERT_TRUE(Export(12, dir.File("box.png"), 400, 300, 2, texts));
  struct SCase {
    char const* name;
    int range;
  };
  for (SCase const& c : {SCase{"screen.png", 1}, SCase{"box.png", 3}}) {
    SCOPED_TRACE(c.name);
    SVORNViewGeometry g = view->GetViewGeometry();
    g.rangeMode = c.range;
    if (c.range == 3) {
      double read = 0;
      for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(texts[i].ToCDouble(&read));
        (&g.boxMinX)[i] = read / unit;
      }
    }
    CVORNRasterSurface expected;
    ASSERT_TRUE(expected.Create(400, 300));
    ASSERT_TRUE(view->DrawToPicture(expected, g));
    wxImage back;
    ASSERT_TRUE(back.LoadFile(dir.File(c.name)));
    int differing = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x) {
        const uint32_t p = expected.Pixel(x, y);
        differing += back.GetRed(x, y) != uint8_t(p >> 16) ||
                     back.GetGreen(x, y) != uint8_t(p >> 8) || back.GetBlue(x, y) != uint8_t(p);
      }
    EXPECT_EQ(differing, 0);
  }
}

// 20,001 x 3,000 in 21 x 3 tiles against one drawing of the same stretched rectangle through
// the same pixel rule: the tiles meet the untiled picture except within a pixel of their seams.
TEST_F(CExportCorpusTest, MonochromeTilesMatchOneDrawingOfTheRectangle) {
  if (!Open(kFeatures)) GTEST_SKIP() << "the shared corpus or the document library is absent";
  frame->conversionMonoBitmap = true;
  constexpr int W = 20001, H = 3000;
  const std::string name = dir.File("tiles.bmp");
  ASSERT_TRUE(Export(10, name, W, H));
  const std::string bytes = ReadWhole(name);
  const uint64_t rowSize = VORNMonoRowSize(W);
  ASSERT_EQ(bytes.size(), 62 + rowSize * H);
  const SVORNTileGrid grid = VORNMonoTileGrid(W, H);
  EXPECT_EQ(grid.columns, 21);
  EXPECT_EQ(grid.rows, 3);

  double box[4];
  ASSERT_TRUE(view->GetDrawingBoundingBox(4, box, true));
  SVORNWorldRect rect{box[0], box[1], box[2], box[3]};
  ASSERT_TRUE(VORNMatchAspect(W, H, rect));
  SVORNViewGeometry g = view->GetViewGeometry();
  g.rangeMode = 3;
  g.colourMode = 2;
  g.boxMinX = rect.minX, g.boxMinY = rect.minY, g.boxMaxX = rect.maxX, g.boxMaxY = rect.maxY;
  CVORNRasterSurface whole;
  ASSERT_TRUE(whole.Create(W, H));
  ASSERT_TRUE(view->DrawToPicture(whole, g));
  const SVORNColour bg{255, 255, 255, true};
  std::vector<uint8_t> row(rowSize);
  long seam = 0, elsewhere = 0;
  for (int y = 0; y < H; ++y) {
    std::fill(row.begin(), row.end(), 0);
    VORNPackMonoRow(whole.Pixels() + int64_t(y) * W, W, bg.Pixel(), false, row.data());
    char const* fileRow = bytes.data() + 62 + uint64_t(H - 1 - y) * rowSize;
    for (int x = 0; x < W; ++x) {
      const bool a = row[x / 8] >> (7 - x % 8) & 1;
      const bool b = uint8_t(fileRow[x / 8]) >> (7 - x % 8) & 1;
      if (a == b) continue;
      const int fromBottom = H - 1 - y;
      const bool nearSeam = x % 1000 <= 1 || x % 1000 >= 999 || fromBottom % 1000 <= 1 ||
                            fromBottom % 1000 >= 999;
      (nearSeam ? seam : elsewhere) += 1;
    }
  }
  RecordProperty("seam_differences", std::to_string(seam));
  std::printf("monochrome tiles: %ld pixels differ within a pixel of a seam, %ld elsewhere\n",
              seam, elsewhere);
  // Each tile fits its own box, so its scale may differ from the whole picture's in the last
  // bits: a pixel centre lying on an edge may then fall either way anywhere, a few pixels in
  // millions; the seams themselves add nothing beyond that.
  EXPECT_LE(elsewhere, long(W) * H / 1000000);
}

// The PostScript page rendered by Ghostscript: the drawing where the placement puts it.
TEST_F(CExportCorpusTest, PostScriptPagesPlaceTheDrawing) {
  if (!Have("gs")) GTEST_SKIP() << "Ghostscript is absent";
  if (!Open(kFeatures)) GTEST_SKIP() << "the shared corpus or the document library is absent";
  double box[4];
  ASSERT_TRUE(view->GetDrawingBoundingBox(4, box, false));
  const double bw = box[2] - box[0], bh = box[3] - box[1];
  struct SCase {
    int paper, resolution, orientation, range;
    int userDpi;
    double pageW, pageH;  // points, the portrait sheet
  };
  // Letter portrait at 300 dpi, A4 landscape at 720 dpi, A4 landscape at 10000 dpi.
  const SCase cases[] = {{0, 5, 0, 0, 0, 612, 792},
                         {0, 5, 0, 2, 0, 612, 792},
                         {2, 0, 1, 0, 0, 595, 842},
                         {2, 0, 1, 2, 0, 595, 842},
                         {2, 8, 1, 2, 10000, 595, 842}};
  int index = 0;
  for (SCase const& c : cases) {
    SCOPED_TRACE(index);
    const std::string ps = dir.File("p" + std::to_string(index) + ".ps");
    const std::string png = dir.File("p" + std::to_string(index++) + ".png");
    bool report = true, result = false;
    wxTEST_DIALOG(result = SavePostScript(view, Document(), report, ps),
                  CPostScriptAnswer([&](CVORNSavePostScriptDialog* d) {
                    d->GetPaperList()->SetSelection(c.paper);
                    d->GetResolutionList()->SetSelection(c.resolution);
                    if (c.userDpi != 0) d->GetResolutionSpin()->SetValue(c.userDpi);
                    d->GetOrientationRadio()->SetSelection(c.orientation);
                    d->GetRangeRadio()->SetSelection(c.range);
                    return wxID_OK;
                  }));
    ASSERT_TRUE(result);
    // The file names its paper in a comment only: the page is given to Ghostscript.
    const std::string command =
        "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -dFIXEDMEDIA -dDEVICEWIDTHPOINTS=" +
        std::to_string(int(c.pageW)) + " -dDEVICEHEIGHTPOINTS=" + std::to_string(int(c.pageH)) +
        " -o '" + png + "' '" + ps + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    wxImage page;
    ASSERT_TRUE(page.LoadFile(png, wxBITMAP_TYPE_PNG));
    ASSERT_NEAR(page.GetWidth(), c.pageW, 1);
    ASSERT_NEAR(page.GetHeight(), c.pageH, 1);
    int x0 = page.GetWidth(), y0 = page.GetHeight(), x1 = -1, y1 = -1;
    for (int y = 0; y < page.GetHeight(); ++y)
      for (int x = 0; x < page.GetWidth(); ++x)
        if (page.GetRed(x, y) < 250 || page.GetGreen(x, y) < 250 || page.GetBlue(x, y) < 250) {
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    ASSERT_GE(x1, 0) << "nothing drawn";
    // Range 2 fits the box with its 2.5 % margin, range 3 the box itself; either is centred
    // and fills the limiting direction.
    // A landscape page lies turned on the portrait sheet.
    const bool landscape = c.orientation == 1;
    const double paperW = landscape ? c.pageH : c.pageW, paperH = landscape ? c.pageW : c.pageH;
    const double grow = c.range == 0 ? 1.05 : 1.0;
    const double e = std::min(paperW / (bw * grow), paperH / (bh * grow));
    const double w = (landscape ? bh : bw) * e, h = (landscape ? bw : bh) * e;
    EXPECT_NEAR((x0 + x1 + 1) / 2.0, c.pageW / 2, 2);
    EXPECT_NEAR((y0 + y1 + 1) / 2.0, c.pageH / 2, 2);
    EXPECT_NEAR(x1 + 1 - x0, w, 2);
    EXPECT_NEAR(y1 + 1 - y0, h, 2);
  }
}

// Exports onto a directory or into a directory without write permission: each format's
// message or false, an existing file untouched, nothing reserved left behind.
TEST_F(CExportCorpusTest, FailedExportsLeaveTheDirectoryAsItWas) {
  if (!Open(kFeatures)) GTEST_SKIP() << "the shared corpus or the document library is absent";
  // A directory's permissions do not hold for root: then only the directory target is tried.
  const bool canLock = ::geteuid() != 0;
  CRecordingPrompter prompter;
  const std::string locked = dir.File("locked");
  ASSERT_EQ(::mkdir(locked.c_str(), 0700), 0);
  const std::string kept = locked + "/kept.png";
  WriteWhole(kept, "kept");
  if (canLock) ASSERT_EQ(::chmod(locked.c_str(), 0500), 0);
  struct SCase {
    int kind;
    bool mono;
    int width;
    char const* message;
  };
  const SCase cases[] = {{12, false, 200, "Could not save a PNG file"},
                         {11, false, 200, "Could not save a JPEG file"},
                         {13, false, 200, "Could not save a TIFF file"},
                         {10, false, 200, "Could not save a bitmap file"},
                         // The monochrome writer fails, says so, and the plain BMP fails too.
                         {10, true, 200, "Could not save a bitmap file"},
                         {10, true, 12000, nullptr}};
  std::vector<std::string> targets{locked};
  if (canLock) targets.push_back(kept);
  for (std::string const& target : targets) {
    for (SCase const& c : cases) {
      SCOPED_TRACE(target + " " + std::to_string(c.kind));
      frame->conversionMonoBitmap = c.mono;
      prompter.messages.clear();
      EXPECT_FALSE(Export(c.kind, target, c.width, 150));
      if (c.message != nullptr) {
        ASSERT_EQ(prompter.messages.size(), c.mono ? 2u : 1u);
        EXPECT_EQ(prompter.messages.back().text, c.message);
        if (c.mono)
          EXPECT_EQ(prompter.messages[0].text,
                    "Could not save as monochrome bitmap file.\n Saving as a regular bitmap.");
        EXPECT_EQ(prompter.messages.back().caption, "Error");
        EXPECT_EQ(prompter.messages.back().style, long(wxOK | wxICON_ERROR));
        EXPECT_EQ(prompter.messages.back().parent, nullptr);
      } else {
        EXPECT_TRUE(prompter.messages.empty());
      }
    }
    bool report = true, result = true;
    wxTEST_DIALOG(result = SavePostScript(view, Document(), report, target),
                  CPostScriptAnswer([](CVORNSavePostScriptDialog*) { return wxID_OK; }));
    EXPECT_FALSE(result);
  }
  EXPECT_EQ(ReadWhole(kept), "kept");
  EXPECT_EQ(test_support::DirectoryEntries(locked), std::vector<std::string>{"kept.png"});
  ::chmod(locked.c_str(), 0700);
}

}  // namespace
