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
#include "gerbv_pictures.h"
#include "probe_runner.h"

namespace {

using namespace gerber_test;
using namespace gerbv_pictures;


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

TEST(GerberGerbvComparison, PicturesAgreeWithGerbv) {
  const std::string missing = MissingOracle(kGerbv);
  if (!missing.empty()) GTEST_SKIP() << missing;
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
  RunAtOnce(
      rows.size(),
      [&rows](size_t k) { rows[k].result = Compare(Corpus() + "/" + rows[k].path, std::to_string(k)); },
      4);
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
