// The corpus GDSII files with one top cell and no TEXT drawn solid and black by layout-render
// beside KLayout's picture of the same view, compared by black and white: a pixel differs when
// no pixel of its 3 x 3 neighbourhood in the other picture has its value. At most 1 % of the
// pixels of a file may differ, except for the few files whose difference is explained below.
// Skipped without klayout or without ../shared/corpus.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "golden_support.h"
#include "probe_runner.h"
#include "temp_path.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

std::string Corpus() { return std::string(QUILLON_SOURCE_DIR) + "/../shared/corpus"; }

bool IsFile(std::string const& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Files of the KLayout statistics that read well with one top cell and whose record census lists
// their elements, none of them a TEXT; t11.gds left out.
std::vector<std::string> ChosenFiles() {
  const std::string oracles = Corpus() + "/peer-oracles/";
  std::ifstream census(oracles + "gds_record_census.txt");
  std::set<std::string> withoutText;
  std::string line, current;
  while (std::getline(census, line)) {
    if (line.rfind("== ", 0) == 0) current = line.substr(3, line.find(" (") - 3);
    if (line.find("elements {") != std::string::npos && line.find("'TEXT'") == std::string::npos)
      withoutText.insert(current);
  }
  std::ifstream stats(oracles + "klayout-0.28.5_layout_stats.tsv");
  std::vector<std::string> files;
  std::getline(stats, line);
  while (std::getline(stats, line)) {
    std::vector<std::string> f;
    std::stringstream row(line);
    std::string cell;
    while (std::getline(row, cell, '\t')) f.push_back(cell);
    if (f.size() < 5 || f[1] != "ok" || f[0].find(".gds") == std::string::npos) continue;
    if (f[4].empty() || f[4].find(',') != std::string::npos || !withoutText.count(f[0])) continue;
    if (f[0].substr(f[0].rfind('/') + 1) == "t11.gds") continue;
    files.push_back(f[0]);
  }
  return files;
}

// Dark pixels of a picture: its drawing on the white background.
std::vector<bool> Dark(CVORNRasterSurface const& p) {
  std::vector<bool> dark(size_t(p.Width()) * size_t(p.Height()));
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) {
      const uint32_t v = p.Pixel(x, y);
      const int sum = int((v >> 16) & 0xFF) + int((v >> 8) & 0xFF) + int(v & 0xFF);
      dark[size_t(y) * size_t(p.Width()) + size_t(x)] = sum < 384;
    }
  return dark;
}

// Pixels of a without a pixel of the same value in their 3 x 3 neighbourhood in b.
int64_t Unmatched(std::vector<bool> const& a, std::vector<bool> const& b) {
  int64_t n = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const bool v = a[size_t(y) * kWidth + size_t(x)];
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) {
          const int u = x + dx, w = y + dy;
          if (u >= 0 && w >= 0 && u < kWidth && w < kHeight && b[size_t(w) * kWidth + size_t(u)] == v)
            found = true;
        }
      if (!found) ++n;
    }
  return n;
}

// Files whose pictures differ for known reasons, with the share they may not exceed. When top
// names a structure, the reason is that our document draws more top structures than KLayout
// does: the picture of that structure alone (layout-render --top) must then agree within 1 %.
struct SExplained {
  char const* file;
  double percent;
  char const* top;
  char const* reason;
};
constexpr SExplained kExplained[] = {
    {"klayout/dxf/dxf2.gds", 21.0, nullptr,
     "the view is fitted to the document box, and a wide path's box moves out by its full width "
     "on every side (the entity model's polyline box): the flush-ended L of width 100 from "
     "(200, 200) over (1000, 200) to (1000, 1000) gets (100, 100)-(1100, 1100) where KLayout "
     "fits its outline (200, 150)-(1050, 1000), so our drawing is 15 % smaller; fitted to the "
     "outline box the two pictures agree to 0.00 %"},
    {"klayout/gds/comb.gds", 7.5, nullptr,
     "every filled polygon is drawn with its layer's one-pixel pen over its fill at device "
     "vertices truncated toward zero, so a bar covers the rows trunc(y0) to trunc(y1), both "
     "included: the 43 bars of 1.35 px at a pitch of 2.7 px cover 2 or 3 rows each and close "
     "about two gaps in three, where KLayout's bars cover 2 rows each and close one in three"},
    {"klayout/gds/meander.gds.gz", 3.5, nullptr,
     "the view is fitted to the document box, and a wide path's box moves out by its full width "
     "on every side (the entity model's polyline box): the flush-ended paths of width 10 widen "
     "the box to (0, -5)-(725, 55) against KLayout's (0, 0)-(715, 50), so our drawing is "
     "about 1.4 % smaller and the right end lands 5 px short; fitted to the outline box the two "
     "pictures agree to 0.11 %"},
    {"klayout/gds/pcell_test_0.gds", 2.5, "TOP",
     "KLayout reads the cell $$$CONTEXT_INFO$$$ as its own meta-data and does not draw it (it "
     "draws the guiding box of the rounded polygon's cell besides); in our document that cell "
     "is an unreferenced structure and so a second top structure, whose TEXT, TEXT$1 and "
     "ROUND_POLYGON$1 at the origin and magnification 1 lie across TOP's text"},
};

SExplained const* Explained(std::string const& file) {
  for (SExplained const& e : kExplained)
    if (file == e.file) return &e;
  return nullptr;
}

constexpr char kMaskScript[] =
    "import pya, os\n"
    "for f in files.split(\";\"):\n"
    "    lv = pya.LayoutView(); lv.set_config(\"background-color\", \"#ffffff\")\n"
    "    lv.set_config(\"grid-visible\", \"false\"); lv.set_config(\"text-visible\", \"false\")\n"
    "    idx = lv.load_layout(f, True); lv.max_hier()\n"
    "    it = lv.begin_layers()\n"
    "    while not it.at_end():\n"
    "        p = pya.LayerPropertiesNode(); p.source = it.current().source\n"
    "        p.fill_color = 0; p.frame_color = 0; p.dither_pattern = 0; p.width = 1\n"
    "        lv.set_layer_properties(it, p); it.next()\n"
    "    ly = lv.cellview(idx).layout(); b = pya.DBox()\n"
    "    for c in ly.top_cells(): b += c.dbbox()\n"
    "    dx = b.right - b.left; dy = b.top - b.bottom\n"
    "    lv.update_content()\n"
    "    lv.zoom_box(pya.DBox(b.left-0.025*dx, b.bottom-0.025*dy, b.right+0.025*dx, "
    "b.top+0.025*dy))\n"
    "    lv.save_image(os.path.join(outdir, os.path.basename(f) + \".png\"), int(w), int(h))\n";

TEST(KLayoutOracle, SolidBlackPicturesAgree) {
  if (!IsFile("/usr/bin/klayout")) GTEST_SKIP() << "klayout is not installed";
  if (!IsFile(Corpus() + "/peer-oracles/klayout-0.28.5_layout_stats.tsv"))
    GTEST_SKIP() << "no corpus at " << Corpus();
  const std::vector<std::string> files = ChosenFiles();
  ASSERT_FALSE(files.empty());
  const std::string dir = std::string(QUILLON_TEST_OUTPUT_DIR) + "/klayout";
  ASSERT_EQ(std::system(("mkdir -p " + gdsii_test::Quoted(dir)).c_str()), 0);
  const std::string script = dir + "/mask.py";
  std::ofstream(script) << kMaskScript;
  std::string list;
  for (auto const& f : files) list += (list.empty() ? "" : ";") + Corpus() + "/" + f;
  const std::string klayout = "klayout -b -r " + gdsii_test::Quoted(script) + " -rd " +
                              gdsii_test::Quoted("files=" + list) + " -rd " +
                              gdsii_test::Quoted("outdir=" + dir) + " -rd w=400 -rd h=300" +
                              " >/dev/null 2>&1";
  ASSERT_EQ(std::system(klayout.c_str()), 0);
  const std::string render = gdsii_test::ExecutableDirectory() + "/layout-render";
  // Our picture of a file, drawn whole or from one top structure, as dark pixels.
  auto ours = [&](std::string const& f, std::string const& top, std::vector<bool>& dark) {
    const std::string base = f.substr(f.rfind('/') + 1);
    const std::string png = dir + "/" + base + (top.empty() ? "" : "." + top) + ".ours.png";
    std::string command = gdsii_test::Quoted(render) + " " + gdsii_test::Quoted(Corpus() + "/" + f) +
                          " " + gdsii_test::Quoted(png) + " --size 400x300 --display solid --black";
    if (!top.empty()) command += " --top " + gdsii_test::Quoted(top);
    ASSERT_EQ(std::system((command + " 2>/dev/null").c_str()), 0);
    CVORNRasterSurface a;
    ASSERT_TRUE(golden_test::ReadPng(png, a));
    ASSERT_EQ(a.Width(), kWidth);
    ASSERT_EQ(a.Height(), kHeight);
    dark = Dark(a);
  };
  auto differing = [](std::vector<bool> const& a, std::vector<bool> const& b) {
    return 100.0 * double(Unmatched(a, b) + Unmatched(b, a)) / (kWidth * kHeight);
  };
  std::printf("%-36s %8s\n", "file", "differ");
  for (auto const& f : files) {
    SCOPED_TRACE(f);
    const std::string base = f.substr(f.rfind('/') + 1);
    CVORNRasterSurface b;
    ASSERT_TRUE(golden_test::ReadPng(dir + "/" + base + ".png", b));
    ASSERT_EQ(b.Width(), kWidth);
    ASSERT_EQ(b.Height(), kHeight);
    // Both black drawings on white.
    const std::vector<bool> drawnTheirs = Dark(b);
    std::vector<bool> drawnOurs;
    ours(f, "", drawnOurs);
    if (HasFatalFailure()) return;
    const double percent = differing(drawnOurs, drawnTheirs);
    SExplained const* explained = Explained(f);
    std::printf("%-36s %7.2f%%\n", f.c_str(), percent);
    EXPECT_LE(percent, explained ? explained->percent : 1.0);
    if (explained && explained->top) {
      std::vector<bool> topOnly;
      ours(f, explained->top, topOnly);
      if (HasFatalFailure()) return;
      const double topPercent = differing(topOnly, drawnTheirs);
      std::printf("%-36s %7.2f%%  (--top %s)\n", f.c_str(), topPercent, explained->top);
      EXPECT_LE(topPercent, 1.0) << "drawn from " << explained->top << " alone";
    }
  }
}

}  // namespace
