// The real GDSII files of the shared corpus, loaded through layout-probe and checked against
// the record census and KLayout's statistics. Skipped when the corpus is not there.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "probe_runner.h"

namespace {

using namespace gdsii_test;

// What the record census says about one file. A kind the census did not list counts as zero
// through Element, so a file without boxes compares as BOX == 0 instead of failing a lookup.
struct Census {
  double units[2] = {0, 0};
  long long structures = 0;
  std::map<std::string, long long> elements;
  long long Element(char const* kind) const {
    const auto it = elements.find(kind);
    return it == elements.end() ? 0 : it->second;
  }
};

// Reads the census section by section. A line such as "== a.gds (" makes a.gds the current file,
// and the units, structures and elements lines after it belong to that file until the next such
// line. Lines before the first section are passed over. A census that cannot be opened gives an
// empty map, which the test notices when it looks up a file.
std::map<std::string, Census> ReadCensus(std::string const& path) {
  std::map<std::string, Census> out;
  std::ifstream in(path);
  std::string line, current;
  const std::regex head(R"(^== (\S+) \()");
  const std::regex units(R"(UNITS user/db \(([^,]+), ([^)]+)\))");
  const std::regex structures(R"(^\s+structures (\d+))");
  const std::regex element(R"('([A-Z]+)': (\d+))");
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, head)) {
      current = m[1];
      // Creates the entry even if nothing follows, so that a section without readable lines is
      // still found, with zero counts.
      out[current];
    } else if (current.empty()) {
      continue;
    } else if (std::regex_search(line, m, units)) {
      ParseDouble(m[1], out[current].units[0]);
      ParseDouble(m[2], out[current].units[1]);
    } else if (std::regex_search(line, m, structures)) {
      out[current].structures = std::stoll(m[1]);
    } else if (line.find("elements {") != std::string::npos) {
      // One line holds several pairs, so the search is repeated along it: 'PATH': 3, 'TEXT': 12
      // sets elements["PATH"] to 3 and elements["TEXT"] to 12.
      for (auto it = std::sregex_iterator(line.begin(), line.end(), element);
           it != std::sregex_iterator(); ++it)
        out[current].elements[(*it)[1]] = std::stoll((*it)[2]);
    }
  }
  return out;
}

struct KLayoutStats {
  bool ok = false;
  double dbu = 0;
  std::set<std::string> tops;
  bool hasBox = false;
  double boxUm[4] = {0, 0, 0, 0};
  std::map<std::pair<int, int>, long long> stored;  // (layer, datatype) -> stored shapes
};

// Keeps empty cells between tabs but gives none after a trailing tab: "a", tab, tab, "b" is three
// cells, while "a", tab is one. Callers therefore check the size before they index.
std::vector<std::string> SplitTabs(std::string const& line) {
  std::vector<std::string> out;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, '\t')) out.push_back(cell);
  return out;
}

// The table has two kinds of rows, told apart by the second cell. If it is filled, the row gives
// the file's status, database unit, top cells and box; if it is empty, the row gives one layer,
// with "layer/datatype" in cell 7 and the shape count in cell 8. Both kinds add to the entry under
// the file name in cell 0.
std::map<std::string, KLayoutStats> ReadKLayout(std::string const& path) {
  std::map<std::string, KLayoutStats> out;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);  // column names
  const std::regex box(R"(\(([-0-9.e]+),([-0-9.e]+);([-0-9.e]+),([-0-9.e]+)\))");
  const std::regex layer(R"(^(\d+)/(\d+)$)");
  std::smatch m;
  while (std::getline(in, line)) {
    const std::vector<std::string> c = SplitTabs(line);
    if (c.size() < 2) continue;
    KLayoutStats& s = out[c[0]];
    if (!c[1].empty()) {
      s.ok = c[1] == "ok";
      // A file KLayout could not load keeps ok at false and the defaults, but it has its entry, so
      // looking it up still succeeds.
      if (!s.ok || c.size() < 7) continue;
      ParseDouble(c[2], s.dbu);
      std::istringstream names(c[4]);
      std::string name;
      while (std::getline(names, name, ',')) s.tops.insert(name);
      // The whole cell has to match: "(0,-1;10,5)" gives left 0, bottom -1, right 10, top 5.
      // Anything else leaves hasBox false, which is how a file without a box is known.
      if (std::regex_match(c[6], m, box)) {
        s.hasBox = true;
        for (int i = 0; i < 4; ++i) ParseDouble(m[i + 1], s.boxUm[i]);
      }
    } else if (c.size() > 8 && std::regex_match(c[7], m, layer)) {
      s.stored[{std::stoi(m[1]), std::stoi(m[2])}] += std::stoll(c[8]);
    }
  }
  return out;
}

bool IsOneOf(std::string const& file, std::initializer_list<char const*> names) {
  for (char const* n : names) {
    if (file == n) return true;
  }
  return false;
}

class CorpusTest : public ::testing::Test {
 protected:
  // Skipping here keeps the test bodies from running, so they can rely on corpus being a real
  // directory.
  void SetUp() override {
    corpus = CorpusDirectory();
    if (corpus.empty()) GTEST_SKIP() << "no shared corpus beside the project";
    files = CorpusGdsiiFiles(corpus, {".gds", ".gds.gz"});
  }

  std::string corpus;
  std::vector<std::string> files;
};

TEST_F(CorpusTest, EveryGdsiiFileMatchesTheOracles) {
  // The count is fixed so that a file lost from or added to the corpus is noticed, instead of the
  // loop silently covering a different set.
  ASSERT_EQ(files.size(), 37u);
  const auto census = ReadCensus(corpus + "/peer-oracles/gds_record_census.txt");
  const auto klayout = ReadKLayout(corpus + "/peer-oracles/klayout-0.28.5_layout_stats.tsv");
  const std::string context = "$$$CONTEXT_INFO$$$";

  for (std::string const& file : files) {
    SCOPED_TRACE(file);
    const ProbeRun run = RunProbe({corpus + "/" + file});
    ASSERT_EQ(run.status, 0);
    const ProbeSummary p = ParseProbe(run.out);
    ASSERT_TRUE(p.wellFormed) << run.out;
    EXPECT_EQ(p.type, 1);
    EXPECT_EQ(p.typeName, "GDSII Binary");
    // This file is not looked up in the census; its database unit is checked against KLayout's
    // instead. The second unit is in metres, so 1e-9 times 1e6 gives 0.001 micrometres.
    const bool plainUnderGzName = file == "klayout/dxf/issue_1173_au.gds.gz";
    const auto k = klayout.find(file);
    ASSERT_NE(k, klayout.end());
    KLayoutStats const& kl = k->second;

    // Units and counts against the record census.
    if (plainUnderGzName) {
      EXPECT_NEAR(p.units[1] * 1e6, kl.dbu, kl.dbu * 1e-12);
    } else {
      const auto c = census.find(file);
      ASSERT_NE(c, census.end());
      EXPECT_EQ(p.units[0], c->second.units[0]);
      EXPECT_EQ(p.units[1], c->second.units[1]);
      EXPECT_EQ(p.structures, c->second.structures);
      // Only the sum can be compared, because a BOUNDARY becomes a polygon if it is closed and a
      // polyline if it is open.
      EXPECT_EQ(p.Count("polygon") + p.Count("polyline"),
                c->second.Element("BOUNDARY") + c->second.Element("PATH") + c->second.Element("BOX"));
      EXPECT_EQ(p.Count("text"), c->second.Element("TEXT"));
      EXPECT_EQ(p.Count("sref"), c->second.Element("SREF"));
      EXPECT_EQ(p.Count("aref"), c->second.Element("AREF"));
    }

    const std::set<std::string> tops(p.tops.begin(), p.tops.end());
    // There are no KLayout statistics to compare with here, so the file ends after its units,
    // counts and top structures.
    if (file == "klayout/gds/collect_basic.gds") {
      EXPECT_FALSE(kl.ok);
      EXPECT_EQ(tops, std::set<std::string>{context});
      continue;
    }
    ASSERT_TRUE(kl.ok);
    std::set<std::string> expectedTops = kl.tops;
    if (IsOneOf(file, {"klayout/gds/EX2.gds", "klayout/gds/basic_instances.gds",
                       "klayout/gds/bug_121a.gds", "klayout/gds/pcell_test_0.gds"}))
      expectedTops.insert(context);
    EXPECT_EQ(tops, expectedTops);

    // Layers: shapes per layer number, and per (layer, datatype), texts under their text type,
    // where no box can have moved to datatype 0.
    std::map<int, long long> ours, theirs;
    std::map<std::pair<int, int>, long long> oursRows, theirRows;
    for (ProbeLayer const& l : p.layers) {
      if (l.none) continue;
      long long n = 0;
      for (char const* kind : {"polygon", "polyline", "text"}) {
        const auto it = l.kinds.find(kind);
        if (it != l.kinds.end()) n += it->second;
      }
      // Both sides leave out zero counts. A key with the value 0 on one side only would make the
      // maps unequal although the shapes agree.
      if (n == 0) continue;
      ours[l.layer] += n;
      oursRows[{l.layer, l.datatype}] += n;
    }
    for (auto const& [id, n] : kl.stored) {
      if (n == 0) continue;
      theirs[id.first] += n;
      theirRows[id] += n;
    }
    EXPECT_EQ(ours, theirs);
    const auto c = census.find(file);
    // Reading files a BOX under datatype 0 whatever its box type, so the rows per datatype are
    // compared only if the census lists no BOX. The sums per layer above hold either way.
    if (c != census.end() && c->second.Element("BOX") == 0) {
      EXPECT_EQ(oursRows, theirRows);
    }

    // Boxes, in micrometres with one database unit of tolerance.
    if (file == "klayout/gds/EX2.gds") {
      EXPECT_FALSE(kl.hasBox);
      continue;
    }
    ASSERT_TRUE(p.hasBox);
    if (file == "klayout/gds/t11.gds") {
      EXPECT_EQ(std::vector<double>(p.box, p.box + 4), (std::vector<double>{0, 0, 31900, 11900}));
      continue;
    }
    ASSERT_TRUE(kl.hasBox);
    const double dbu = p.units[1] * 1e6;
    double um[4];
    for (int i = 0; i < 4; ++i) um[i] = p.box[i] * dbu;
    // The small factor keeps a difference of exactly one database unit from failing through
    // floating-point rounding.
    const double tolerance = dbu * (1 + 1e-9);
    // For these files the boxes must agree on all four sides. For the others the probe's box only
    // has to enclose KLayout's: it may be larger, but not smaller by more than the tolerance.
    const bool equal = IsOneOf(
        file, {"gdspy/fonts.gds", "klayout/dxf/dxf1.gds", "klayout/dxf/dxf3.gds",
               "klayout/dxf/dxf4.gds", "klayout/dxf/issue_1173_au.gds.gz", "klayout/gds/alm.gds",
               "klayout/gds/arefs.gds", "klayout/gds/arefs_skew.gds", "klayout/gds/arefs_skew1.gds",
               "klayout/gds/arefs_skew2.gds", "klayout/gds/comb.gds",
               "klayout/gds/issue_578_au.gds", "klayout/gds/issue_893.gds",
               "klayout/gds/lib_test4.gds", "klayout/gds/pcell_test_0.gds",
               "klayout/gds/resistor.gds", "klayout/gds/t166_au.gds.gz", "klayout/gds/t200.gds",
               "klayout/gds/texts.gds"});
    if (equal) {
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(um[i], kl.boxUm[i], tolerance) << "side " << i;
    } else {
      EXPECT_LE(um[0], kl.boxUm[0] + tolerance);
      EXPECT_LE(um[1], kl.boxUm[1] + tolerance);
      EXPECT_GE(um[2], kl.boxUm[2] - tolerance);
      EXPECT_GE(um[3], kl.boxUm[3] - tolerance);
    }
  }
}

// The whole output is compared, so it must not depend on the file's name or packing. The check for
// a well-formed summary keeps two equally empty outputs from passing.
TEST_F(CorpusTest, GzipAndPlainGiveTheSameDocument) {
  const ProbeRun plain = RunProbe({corpus + "/synthetic/features.gds"});
  const ProbeRun packed = RunProbe({corpus + "/synthetic/features.gds.gz"});
  ASSERT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out, packed.out);
  EXPECT_TRUE(ParseProbe(plain.out).wellFormed);
}

}  // namespace
