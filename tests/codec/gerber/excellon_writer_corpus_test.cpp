// Drill files of the corpus (every drill row of gerbv_compare.tsv marked "match") saved as
// Excellon through layout-probe with references expanded, and read back by our own reader: the
// same drills at the same places, and a second load and save gives the same bytes. Skipped
// without the corpus.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "aperture.h"
#include "arc.h"
#include "gerber_test_support.h"
#include "gerbv_pictures.h"
#include "point.h"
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

std::string Probe() { return std::string(QUILLON_SOURCE_DIR) + "/build/bin/layout-probe"; }

// Saves src as Excellon into out; the probe's first line ("type N ...").
std::string SaveAsExcellon(std::string const& src, std::string const& out) {
  int status = 0;
  const std::string text = RunCapture("'" + Probe() + "' '" + src + "' --save '" + out +
                                          "' --as excellon --flatten 2>/dev/null",
                                      status);
  return text.substr(0, text.find('\n'));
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

}  // namespace
