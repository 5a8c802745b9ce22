// What the Gerber writer makes of real files, checked by gerbv: Gerber files of the corpus and
// GDSII files of klayout/gds and gdspy are saved through layout-probe with native shapes,
// references and step and repeat. Then
//   1. gerbv renders the output without a word on its error output;
//   2. gerbv's picture of the output agrees with layout-raster's of the source (our document);
//   3. for the "match" rows of gerbv_compare.tsv, gerbv's picture of the output agrees with
//      gerbv's of the source;
//   4. the output read by our reader and saved again gives a picture that agrees with the
//      first output's and the same box within an output step and half the width of D10 (the
//      reader gives the draws of the output that width); that box lies within the source's,
//      grown as much (the source's may be larger: a tool's box grows by half its aperture,
//      and text is not written).
// A file listed in writer_deviations.tsv is reported, not asserted. By default a chosen part of
// the corpus is saved; QUILLON_GERBV_ALL=1 saves all of it. Skipped without gerbv or the corpus,
// and in the sanitizer build.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gerbv_pictures.h"

namespace {

using namespace gerbv_pictures;

constexpr char const* kChosenGerber[] = {
    "tracespace/gerbers/pads/circle-with-hole.gbr",
    "tracespace/gerbers/pads/obround-with-hole.gbr",
    "tracespace/gerbers/strokes/circle-tool-multi-segment.gbr",
    "gerbonara/resources/diptrace/mainboard_Top.gbr",
    "gerbv/example/orcad/rs232_cm.top",
};
constexpr char const* kChosenGds[] = {
    "klayout/gds/arefs_skew.gds",
    "klayout/gds/basic_instances.gds",
};

bool All() {
  char const* all = std::getenv("QUILLON_GERBV_ALL");
  return all != nullptr && std::string(all) == "1";
}

std::string SourceDir() { return std::string(QUILLON_SOURCE_DIR) + "/tests/codec/gerber"; }

// The non-comment lines' first two tab-separated fields.
std::map<std::string, std::string> ReadTable(std::string const& name) {
  std::map<std::string, std::string> rows;
  std::ifstream in(SourceDir() + "/" + name);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string path, second;
    std::getline(fields, path, '\t');
    std::getline(fields, second, '\t');
    rows[path] = second;
  }
  return rows;
}

std::vector<std::string> Sources() {
  std::vector<std::string> out;
  if (!All()) {
    for (char const* p : kChosenGerber) out.push_back(p);
    for (char const* p : kChosenGds) out.push_back(p);
    return out;
  }
  std::ifstream in(SourceDir() + "/corpus_gerber.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != '#') out.push_back(line);
  }
  for (char const* dir : {"klayout/gds", "gdspy"}) {
    int status = 0;
    std::istringstream names(
        RunCapture("ls " + gdsii_test::Quoted(Corpus() + "/" + dir), status));
    std::string name;
    while (names >> name) {
      if (name.find(".gds") != std::string::npos) out.push_back(std::string(dir) + "/" + name);
    }
  }
  return out;
}

std::string Probe() { return gdsii_test::ExecutableDirectory() + "/layout-probe"; }

bool SaveAsGerber(std::string const& source, std::string const& out) {
  int status = 0;
  RunCapture(gdsii_test::Quoted(Probe()) + " " + gdsii_test::Quoted(source) + " --save " + out +
                 " --as gerber --native-shapes --flatten --step-repeat",
             status);
  return status == 0;
}

// The probe's box in metres, and the size of its output step in metres and in file units.
struct SBox {
  bool ok = false;
  double box[4] = {0, 0, 0, 0};
  double metres = 0;
  double user = 0;
  // One output step plus half of D10, whose draws the reader gives D10's width: D10 is
  // 10^-max(d, 4) file units, one step for d of 4 or more.
  double Allowance() const {
    const double d = std::round(-std::log10(user));
    return metres * (1.0 + 0.5 * std::pow(10.0, std::min(0.0, d - 4.0))) * 1.000001;
  }
};

SBox ProbeBox(std::string const& file) {
  SBox b;
  int status = 0;
  std::istringstream in(RunCapture(gdsii_test::Quoted(Probe()) + " " + gdsii_test::Quoted(file),
                                   status));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "units") {
      words >> b.user >> b.metres;
    } else if (key == "bbox") {
      b.ok = static_cast<bool>(words >> b.box[0] >> b.box[1] >> b.box[2] >> b.box[3]);
    }
  }
  for (double& v : b.box) v *= b.metres;
  b.ok = b.ok && status == 0 && b.metres > 0 && b.user > 0;
  return b;
}

struct SResult {
  bool saved = false;
  std::string gerbvErrors;
  SComparison againstDocument, endToEnd, roundTrip;
  bool endToEndAsked = false;
  bool boxChecked = false, boxAgrees = false;
  std::string boxText;
};

SResult Check(std::string const& path, bool match, std::string const& tag) {
  SResult r;
  const std::string source = Corpus() + "/" + path;
  gerber_test::TempPath first(tag + "_1.gbr"), second(tag + "_2.gbr");
  r.saved = SaveAsGerber(source, first.str());
  if (!r.saved) return r;
  const SWindow w = FitWindow(source);
  if (!w.ok) return r;
  gerber_test::TempPath ours(tag + "_src.png"), written(tag + "_out.png"), again(tag + "_again.png");
  RasterPicture(source, w, ours.str());
  r.gerbvErrors = GerbvPicture(first.str(), w, written.str());
  r.againstDocument = ComparePictures(ours.str(), written.str());
  if (match) {
    gerber_test::TempPath theirs(tag + "_gerbv.png");
    GerbvPicture(source, w, theirs.str());
    r.endToEnd = ComparePictures(theirs.str(), written.str());
    r.endToEndAsked = true;
  }
  if (SaveAsGerber(first.str(), second.str())) {
    GerbvPicture(second.str(), w, again.str());
    r.roundTrip = ComparePictures(written.str(), again.str());
  }
  const SBox a = ProbeBox(source), b = ProbeBox(first.str()), c = ProbeBox(second.str());
  if (a.ok && b.ok && c.ok) {
    r.boxChecked = true;
    const double step = b.Allowance();
    r.boxAgrees = b.box[0] >= a.box[0] - step && b.box[1] >= a.box[1] - step &&
                  b.box[2] <= a.box[2] + step && b.box[3] <= a.box[3] + step;
    for (int i = 0; i < 4; ++i) r.boxAgrees = r.boxAgrees && std::fabs(c.box[i] - b.box[i]) <= step;
    std::ostringstream text;
    for (SBox const* box : {&a, &b, &c}) {
      text << "(" << box->box[0] << " " << box->box[1] << " " << box->box[2] << " " << box->box[3]
           << ") ";
    }
    r.boxText = text.str();
  }
  return r;
}

bool Passes(SResult const& r) {
  return r.saved && r.gerbvErrors.empty() && r.againstDocument.Passes() &&
         (!r.endToEndAsked || r.endToEnd.Passes()) && r.roundTrip.Passes() &&
         (!r.boxChecked || r.boxAgrees);
}

TEST(GerberWriterGerbv, WhatWeWriteGerbvReadsAsWeHoldIt) {
  const std::string missing = MissingOracle(kGerbv);
  if (!missing.empty()) GTEST_SKIP() << missing;
  const std::map<std::string, std::string> compare = ReadTable("gerbv_compare.tsv");
  const std::map<std::string, std::string> deviations = ReadTable("writer_deviations.tsv");
  const std::vector<std::string> sources = Sources();
  std::vector<SResult> results(sources.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (int k = 0; k < 4; ++k) {
    workers.emplace_back([&] {
      for (size_t i = next++; i < sources.size(); i = next++) {
        const auto row = compare.find(sources[i]);
        results[i] = Check(sources[i], row != compare.end() && row->second == "match",
                           "w" + std::to_string(i));
      }
    });
  }
  for (std::thread& t : workers) t.join();
  for (size_t i = 0; i < sources.size(); ++i) {
    SResult const& r = results[i];
    const bool deviates = deviations.count(sources[i]) != 0;
    const bool passes = Passes(r);
    std::printf("%-70s %s doc %lld/%lld e2e %s round %lld/%lld box %s%s\n", sources[i].c_str(),
                passes ? "pass" : "FAIL", r.againstDocument.differing, r.againstDocument.gerbvDark,
                r.endToEndAsked ? (r.endToEnd.Passes() ? "pass" : "fail") : "-",
                r.roundTrip.differing, r.roundTrip.gerbvDark,
                r.boxChecked ? (r.boxAgrees ? "ok" : r.boxText.c_str()) : "-",
                deviates ? " (listed)" : "");
    if (deviates) continue;
    SCOPED_TRACE(sources[i]);
    EXPECT_TRUE(r.saved);
    EXPECT_EQ(r.gerbvErrors, "");
    EXPECT_TRUE(r.againstDocument.Passes()) << r.againstDocument.differing;
    if (r.endToEndAsked) {
      EXPECT_TRUE(r.endToEnd.Passes()) << r.endToEnd.differing;
    }
    EXPECT_TRUE(r.roundTrip.Passes()) << r.roundTrip.differing;
    if (r.boxChecked) {
      EXPECT_TRUE(r.boxAgrees) << r.boxText;
    }
  }
}

}  // namespace
