// Drill files of the corpus (every drill row of gerbv_compare.tsv marked "match") saved as
// Excellon through layout-probe with references expanded, and read back by our own reader: the
// same drills at the same places, and a second load and save gives the same bytes. Skipped
// without the corpus.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "aperture.h"
#include "arc.h"
#include "gerber_test_support.h"
#include "gerbv_pictures.h"
#include "point.h"
#include "probe_runner.h"
#include "reference.h"
#include "structure.h"
#include "transformation.h"

namespace {

using namespace gerber_test;

// A drill: centre and diameter in metres.
using Drill = std::tuple<double, double, double>;

void CollectDrills(SVORN2DBaseEntity* e, SVORN2DBaseTransformation const* t, double meters,
                   std::vector<Drill>& out, int depth = 0) {
  if (e == nullptr || depth > 64) return;
  switch (e->GetBaseEntityType()) {
    case BaseEntityLibrary: {
      auto* library = static_cast<SVORN2DBaseLibrary*>(e);
      for (int i = 0; library->children != nullptr && i < library->numChildren; ++i) {
        auto* s = dynamic_cast<SVORN2DBaseStructure*>(library->children[i]);
        if (s != nullptr && !s->referenced) CollectDrills(s, t, meters, out, depth + 1);
      }
      break;
    }
    case BaseEntityStructure:
    case BaseEntityTool: {
      auto* s = static_cast<SVORN2DBaseStructure*>(e);
      for (int i = 0; s->children != nullptr && i < s->numChildren; ++i)
        CollectDrills(s->children[i], t, meters, out, depth + 1);
      break;
    }
    case BaseEntityEntityReference: {
      auto* r = static_cast<SVORN2DBaseEntityReference*>(e);
      SVORN2DBaseTransformation m = r->Create2DBaseTransformation(0.0);
      if (t != nullptr) m.MultiplyLeft(*t, true);
      CollectDrills(r->referencedEntity, &m, meters, out, depth + 1);
      break;
    }
    case BaseEntityPoint: {
      auto* p = static_cast<SVORN2DBasePoint*>(e);
      SVORN2DBaseAperture* a = p->flashAperture;
      double x = 0, y = 0;
      if (a == nullptr || a->numShapes < 1 || !p->GetXYCoords(0, x, y)) break;
      auto* c = dynamic_cast<SVORN2DBaseCircle*>(a->shapes[0]);
      if (c == nullptr || !(c->radius > 0)) break;
      VORNApplyTransformation(t, x, y);
      out.emplace_back(x * meters, y * meters, 2 * c->radius * VORNScaleOf(t) * meters);
      break;
    }
    default: break;
  }
}

std::vector<Drill> Drills(Loaded& loaded) {
  std::vector<Drill> out;
  const double meters = loaded.doc->GetUnit(VORNUnitMetersPerUnit);
  for (SVORN2DBaseLibrary* library : Libraries(*loaded.doc)) CollectDrills(library, nullptr, meters, out);
  std::sort(out.begin(), out.end());
  return out;
}

std::string Contents(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Probe() { return gdsii_test::ProbePath(); }

// Saves src as Excellon into out; the probe's first line ("type N ...").
std::string SaveAsExcellon(std::string const& src, std::string const& out) {
  int status = 0;
  const std::string text = RunCapture("'" + Probe() + "' '" + src + "' --save '" + out +
                                          "' --as excellon --flatten 2>/dev/null",
                                      status);
  return text.substr(0, text.find('\n'));
}


// The drills of gerbv's re-export of a drill file ("INCH,TZ", coordinates in 0.0001 inch), in
// metres, sorted; empty when gerbv fails.
std::vector<Drill> GerbvDrills(std::string const& file) {
  TempPath re("gerbv_re.drl");
  int status = 0;
  RunCapture(std::string(gerbv_pictures::kGerbv) + " -x drill -o '" + re.str() + "' '" + file +
                 "' 2>/dev/null",
             status);
  std::ifstream in(re.str());
  std::map<int, double> sizes;
  std::vector<Drill> out;
  double size = 0, x = 0, y = 0;
  std::string line;
  const double inch = 0.0254;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 1 && line[0] == 'T') {
      const size_t c = line.find('C');
      const int tool = std::atoi(line.c_str() + 1);
      if (c != std::string::npos) {
        sizes[tool] = std::atof(line.c_str() + c + 1) * inch;
      } else {
        size = sizes.count(tool) ? sizes[tool] : 0.0;
      }
    } else if (!line.empty() && (line[0] == 'X' || line[0] == 'Y')) {
      const size_t px = line.find('X'), py = line.find('Y');
      if (px != std::string::npos) x = std::atof(line.c_str() + px + 1) * 1e-4 * inch;
      if (py != std::string::npos) y = std::atof(line.c_str() + py + 1) * 1e-4 * inch;
      out.emplace_back(x, y, size);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// How many drills of a find no partner in b (greedy, by position within tolerance and
// diameter within 0.0005 inch); -1 when the counts differ.
long long Unpaired(std::vector<Drill> const& a, std::vector<Drill> b, double tolerance) {
  if (a.size() != b.size()) return -1;
  long long unpaired = 0;
  std::vector<bool> used(b.size(), false);
  for (Drill const& d : a) {
    bool found = false;
    const auto from = std::lower_bound(b.begin(), b.end(),
                                       Drill(std::get<0>(d) - tolerance, -1e300, -1e300));
    for (auto it = from; it != b.end() && std::get<0>(*it) <= std::get<0>(d) + tolerance; ++it) {
      const size_t k = static_cast<size_t>(it - b.begin());
      if (used[k] || std::fabs(std::get<1>(*it) - std::get<1>(d)) > tolerance ||
          std::fabs(std::get<2>(*it) - std::get<2>(d)) > 0.0005 * 0.0254 * 1.0001)
        continue;
      used[k] = true;
      found = true;
      break;
    }
    unpaired += !found;
  }
  return unpaired;
}

std::vector<std::string> DrillRows() {
  std::vector<std::string> rows;
  std::ifstream list(std::string(QUILLON_SOURCE_DIR) + "/tests/codec/gerber/gerbv_compare.tsv");
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string path, verdict;
    std::getline(fields, path, '\t');
    std::getline(fields, verdict, '\t');
    if (verdict == "match") rows.push_back(path);
  }
  return rows;
}

TEST(ExcellonWriterCorpus, DrillFilesComeBackThroughOurReader) {
  std::ifstream probe(Probe());
  if (!probe || !std::ifstream(gerbv_pictures::Corpus() + "/synthetic/synth_g1k.drl"))
    GTEST_SKIP() << "no corpus or no layout-probe";
  int checked = 0;
#ifdef QUILLON_SANITIZED_BUILD
  // The sanitizer build checks the first drill files only.
  const int most = 8;
#else
  const int most = 1 << 30;
#endif
  for (std::string const& row : DrillRows()) {
    if (checked >= most) break;
    const std::string src = gerbv_pictures::Corpus() + "/" + row;
    if (!std::ifstream(src)) continue;
    TempPath out("corpus_out.drl"), again("corpus_again.drl");
    if (SaveAsExcellon(src, out.str()).rfind("type 17", 0) != 0) continue;  // not a drill file
    ++checked;
    auto source = LoadPath(src);
    if (!std::ifstream(out.str())) {
      // A document without entities is not saved.
      EXPECT_TRUE(Drills(*source).empty()) << row;
      continue;
    }
    auto back = LoadPath(out.str());
    ASSERT_EQ(back->load, 1) << row;
    EXPECT_EQ(SaveAsExcellon(out.str(), again.str()).rfind("type 17", 0), 0u) << row;
    EXPECT_EQ(Contents(out.str()), Contents(again.str())) << row;

    const double user = source->doc->GetUnit(VORNUnitUser);
    const double meters = source->doc->GetUnit(VORNUnitMetersPerUnit);
    const bool metric = std::fabs(meters - user * 0.001) < 1e-10;
    const double step = metric ? 1e-6 : 2.54e-6;
    const bool sameSteps = std::fabs(meters - step) < 1e-15;
    const std::vector<Drill> a = Drills(*source), b = Drills(*back);
    ASSERT_EQ(a.size(), b.size()) << row;
    // Positions: the same steps, or within one output step; diameters within one step (the
    // writer quantises them to the step below).
    const double tolerance = sameSteps ? 1e-3 * step : step;
    int bad = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      const double dx = std::fabs(std::get<0>(a[i]) - std::get<0>(b[i]));
      const double dy = std::fabs(std::get<1>(a[i]) - std::get<1>(b[i]));
      const double dd = std::fabs(std::get<2>(a[i]) - std::get<2>(b[i]));
      if (dx > tolerance || dy > tolerance || dd > step * 1.0001) ++bad;
    }
    EXPECT_EQ(bad, 0) << row;
  }
  EXPECT_GE(checked, std::min(most, 20));
}

// gerbv reads each output as we hold it (its picture without a complaint, its drill re-export
// the drills we read back), and reads the source as it reads the output; two Gerber boards give
// their round flashes as drills.
TEST(ExcellonWriterCorpus, GerbvReadsTheOutputsAsWeHoldThem) {
#ifdef QUILLON_SANITIZED_BUILD
  GTEST_SKIP() << "the oracle's runs are left to the plain build";
#endif
  const std::string missing = gerbv_pictures::MissingOracle(gerbv_pictures::kGerbv);
  if (!missing.empty()) GTEST_SKIP() << missing;
  if (!std::ifstream(Probe()) || !std::ifstream(gerbv_pictures::Corpus() + "/synthetic/synth_g1k.drl"))
    GTEST_SKIP() << "no corpus or no layout-probe";
  std::vector<std::string> rows = DrillRows();
  rows.push_back("synthetic/synth_g1k.gbr");
  rows.push_back("gerbv/example/hellboard/hellboard.front.gbr");
  int checked = 0;
  for (std::string const& row : rows) {
    const std::string src = gerbv_pictures::Corpus() + "/" + row;
    if (!std::ifstream(src)) continue;
    TempPath out("gerbv_out.drl");
    const std::string type = SaveAsExcellon(src, out.str());
    const bool gerber = type.rfind("type 2 ", 0) == 0;
    if (!gerber && type.rfind("type 17", 0) != 0) continue;
    if (gerber && row != "synthetic/synth_g1k.gbr" &&
        row != "gerbv/example/hellboard/hellboard.front.gbr")
      continue;
    if (!std::ifstream(out.str())) continue;
    ++checked;
    int status = 0;
    TempPath png("gerbv_out.png");
    const std::string errors = RunCaptureErrors(std::string(gerbv_pictures::kGerbv) +
                                                    " -x png -o '" + png.str() + "' '" +
                                                    out.str() + "'",
                                                status);
    EXPECT_EQ(errors, "") << row;
    auto back = LoadPath(out.str());
    const std::vector<Drill> ours = Drills(*back);
    const std::vector<Drill> theirs = GerbvDrills(out.str());
    const double user = back->doc->GetUnit(VORNUnitUser);
    const double meters = back->doc->GetUnit(VORNUnitMetersPerUnit);
    const double step = std::fabs(meters - user * 0.001) < 1e-10 ? 1e-6 : 2.54e-6;
    // gerbv's re-export rounds to 0.0001 inch.
    const double tolerance = std::max(step, 0.5 * 2.54e-6) * 1.0001 + 1.27e-6;
    EXPECT_EQ(Unpaired(ours, theirs, tolerance), 0) << row;
    if (!gerber)
      EXPECT_EQ(Unpaired(GerbvDrills(src), theirs, tolerance), 0) << row;
  }
  EXPECT_GE(checked, 2);
}

}  // namespace
