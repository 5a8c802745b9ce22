// Pictures of corpus files by layout-raster beside gerbv's in the same window. The list is
// gerbv_compare.tsv: "match" rows must agree, "deviates" rows are reported (and reported again
// when they agree, so that the list stays true). Each file costs three program starts, so by
// default a chosen dozen of the list is compared; QUILLON_GERBV_ALL=1 in the environment
// compares every row. Skipped without gerbv or the corpus.

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gerber_test_support.h"
#include "probe_runner.h"

namespace {

using namespace gerber_test;

constexpr char kGerbv[] = "/usr/bin/gerbv";

// The rows compared by default: every aperture kind, holes, strokes, fine lines and real boards
// of several writers.
constexpr char const* kChosen[] = {
    "tracespace/gerbers/pads/circle-with-hole.gbr",
    "tracespace/gerbers/pads/polygon-rotated.gbr",
    "tracespace/gerbers/pads/obround-with-hole.gbr",
    "tracespace/gerbers/strokes/circle-tool-multi-segment.gbr",
    "gerbonara/resources/example_holes_dont_clear.gbr",
    "gerbonara/resources/test_fine_lines_x.gbr",
    "gerbonara/resources/diptrace/mainboard_Top.gbr",
    "gerbonara/resources/fritzing/combined.gtl",
    "gerbonara/resources/kicad-x2-tests/x2ap/Flashpads-F_Silkscreen.gbr",
    "gerbv/example/orcad/rs232_cm.top",
    "gerbv/example/protel-pnp/SE_SG_IF_V2.GM2",
    "tracespace/boards/usbvil/pic18f14k50.gtl",
    // Aperture macros: the polygon primitive, an outline, a thermal cut by the Boolean pass, an
    // expression-heavy macro file and Eagle's octagon pads.
    "tracespace/gerbers/macro-primitives/rotated-polygon-primitive.gbr",
    "tracespace/gerbers/macro-primitives/rotated-outline-primitive.gbr",
    "tracespace/gerbers/macros/clear-with-thermal.gbr",
    "gerbv/example/amacro-ref/full-ex.grb",
    "gerbonara/resources/top_copper.GTL",
    // Drill files: the number format from a comment, decimal points, blanks between words.
    "gerbv/inputs/Altium_inch_file_format.drl",
    "tracespace/boards/mchck/mchck.drl",
    "gerbv/inputs/test-drill-spaces.exc",
};

bool Chosen(std::string const& path) {
  char const* all = std::getenv("QUILLON_GERBV_ALL");
  if (all != nullptr && std::string(all) == "1") return true;
  for (char const* c : kChosen) {
    if (path == c) return true;
  }
  return false;
}

std::string Corpus() { return std::string(QUILLON_SOURCE_DIR) + "/../shared/corpus"; }

// Dark pixels of a PNG, row by row; empty when it cannot be read.
struct SPicture {
  int width = 0, height = 0;
  std::vector<unsigned char> dark;
  bool At(int c, int r) const { return dark[static_cast<size_t>(r) * width + c] != 0; }
};

SPicture ReadPicture(std::string const& path) {
  SPicture p;
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(s);
    p.width = cairo_image_surface_get_width(s);
    p.height = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    unsigned char const* data = cairo_image_surface_get_data(s);
    const bool alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
    p.dark.resize(static_cast<size_t>(p.width) * p.height);
    for (int r = 0; r < p.height; ++r) {
      for (int c = 0; c < p.width; ++c) {
        uint32_t px;
        std::memcpy(&px, data + static_cast<size_t>(r) * stride + 4 * c, 4);
        const int red = (px >> 16) & 0xff, green = (px >> 8) & 0xff, blue = px & 0xff;
        const int a = alpha ? (px >> 24) & 0xff : 255;
        // Premultiplied: a transparent pixel counts as the white background.
        const int lum = (red + green + blue) / 3 + (255 - a);
        p.dark[static_cast<size_t>(r) * p.width + c] = lum < 128 ? 1 : 0;
      }
    }
  }
  cairo_surface_destroy(s);
  return p;
}

// Pixels of a whose value no pixel of its 3 x 3 neighbourhood in b has.
long long Unmatched(SPicture const& a, SPicture const& b) {
  long long n = 0;
  for (int r = 0; r < a.height; ++r) {
    for (int c = 0; c < a.width; ++c) {
      const bool v = a.At(c, r);
      bool found = false;
      for (int dr = -1; dr <= 1 && !found; ++dr) {
        for (int dc = -1; dc <= 1 && !found; ++dc) {
          const int rr = r + dr, cc = c + dc;
          if (rr >= 0 && rr < b.height && cc >= 0 && cc < b.width && b.At(cc, rr) == v)
            found = true;
        }
      }
      if (!found) ++n;
    }
  }
  return n;
}

struct SComparison {
  bool ran = false;
  long long differing = 0, gerbvDark = 0;
  double Ratio() const { return gerbvDark > 0 ? double(differing) / gerbvDark : 0; }
  bool Passes() const {
    const long long allowed = std::max<long long>(100, gerbvDark / 100);
    return ran && differing <= allowed;
  }
};

SComparison Compare(std::string const& file, std::string const& tag) {
  SComparison out;
  const std::string raster = gdsii_test::ExecutableDirectory() + "/layout-raster";
  int status = 0;
  const std::string fit = RunCapture(gdsii_test::Quoted(raster) + " " + gdsii_test::Quoted(file) + " --fit", status);
  std::istringstream in(fit);
  std::string w1, w2, w3, dpi, x, y;
  int width = 0, height = 0;
  in >> w1 >> dpi >> w2 >> x >> y >> w3 >> width >> height;
  if (status != 0 || w1 != "dpi" || width <= 0 || height <= 0) return out;
  // gerbv refuses an origin argument longer than about 20 characters ("-14.657480x-10.427480"),
  // so both programs get the origin rounded to 0.1 mil.
  auto shorter = [](std::string const& v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", std::strtod(v.c_str(), nullptr));
    return std::string(text);
  };
  x = shorter(x);
  y = shorter(y);
  TempPath ours(tag + "_ours.png"), theirs(tag + "_gerbv.png");
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  RunCapture(gdsii_test::Quoted(raster) + " " + gdsii_test::Quoted(file) + " " + ours.str() +
                 " --dpi " + dpi + " --origin " + x + "," + y + " --size " + size,
             status);
  if (status != 0) return out;
  RunCapture(std::string(kGerbv) + " -x png -D " + dpi + " -O " + x + "x" + y + " -w " + size +
                 " -B 0 -b '#ffffff' -f '#000000ff' -o " + theirs.str() + " " +
                 gdsii_test::Quoted(file),
             status);
  const SPicture a = ReadPicture(ours.str()), b = ReadPicture(theirs.str());
  if (a.dark.empty() || b.dark.empty() || a.width != b.width || a.height != b.height) return out;
  out.ran = true;
  out.differing = Unmatched(a, b) + Unmatched(b, a);
  for (unsigned char d : b.dark) out.gerbvDark += d;
  return out;
}

TEST(GerberGerbvComparison, PicturesAgreeWithGerbv) {
#ifdef QUILLON_SANITIZED_BUILD
  // A comparison with an outside program checks pictures, not memory; the normal build runs it.
  GTEST_SKIP() << "not in the sanitizer build";
#endif
  if (::access(kGerbv, X_OK) != 0) GTEST_SKIP() << "gerbv is not installed";
  std::ifstream probe(Corpus() + "/README.md");
  if (!probe.good()) GTEST_SKIP() << "no shared corpus";
  struct SRow {
    std::string path, verdict;
    SComparison result;
  };
  std::vector<SRow> rows;
  std::ifstream list(std::string(QUILLON_SOURCE_DIR) + "/tests/codec/gerber/gerbv_compare.tsv");
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    SRow row;
    std::getline(fields, row.path, '\t');
    std::getline(fields, row.verdict, '\t');
    if (Chosen(row.path)) rows.push_back(row);
  }
  // The work is starting programs, so a few run at once.
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([&rows, &next] {
      for (size_t k = next++; k < rows.size(); k = next++)
        rows[k].result = Compare(Corpus() + "/" + rows[k].path, std::to_string(k));
    });
  }
  for (std::thread& t : workers) t.join();
  for (SRow const& row : rows) {
    SCOPED_TRACE(row.path);
    SComparison const& c = row.result;
    std::printf("%-70s %-8s %s differing %lld of %lld dark (%.4f)\n", row.path.c_str(),
                row.verdict.c_str(), c.Passes() ? "agrees" : "differs", c.differing,
                c.gerbvDark, c.Ratio());
    if (row.verdict == "match") {
      EXPECT_TRUE(c.ran);
      EXPECT_TRUE(c.Passes()) << c.differing << " differing pixels of " << c.gerbvDark;
    } else if (c.Passes()) {
      std::printf("  listed as deviating but agrees now: %s\n", row.path.c_str());
    }
  }
}

}  // namespace

namespace {

// The Gerber files that the reader must load (corpus_gerber.txt) all have a row in the compare
// list, and every "deviates" row gives its reason.
TEST(GerberGerbvComparison, EveryCorpusGerberFileHasARow) {
  auto paths = [](std::string const& name, bool withVerdict) {
    std::vector<std::string> out;
    std::ifstream list(std::string(QUILLON_SOURCE_DIR) + "/tests/codec/gerber/" + name);
    std::string line;
    while (std::getline(list, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      std::string path, verdict, reason;
      std::getline(fields, path, '\t');
      if (withVerdict) {
        std::getline(fields, verdict, '\t');
        std::getline(fields, reason);
        EXPECT_TRUE(verdict == "match" || (verdict == "deviates" && !reason.empty())) << line;
      }
      out.push_back(path);
    }
    return out;
  };
  const std::vector<std::string> rows = paths("gerbv_compare.tsv", true);
  for (std::string const& file : paths("corpus_gerber.txt", false)) {
    EXPECT_TRUE(std::find(rows.begin(), rows.end(), file) != rows.end())
        << file << " has no row in gerbv_compare.tsv";
  }
}

}  // namespace
