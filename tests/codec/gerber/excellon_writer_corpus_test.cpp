// Drill files of the corpus (every drill row of gerbv_compare.tsv marked "match") saved as
// Excellon through layout-probe with references expanded, and read back by our own reader: the
// same drills at the same places, and a second load and save gives the same bytes. gerbv reads
// the outputs as we hold them, and draws them as layout-raster draws their sources; two Gerber
// boards give one hit per round flash. Skipped without the corpus (and gerbv).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "aperture.h"
#include "arc.h"
#include "gerber_test_support.h"
#include "gerbv_pictures.h"
#include "obround.h"
#include "point.h"
#include "polygon.h"
#include "probe_runner.h"
#include "reference.h"
#include "structure.h"
#include "transformation.h"

namespace {

using namespace gerber_test;

// A drill: centre and diameter in metres.
using Drill = std::tuple<double, double, double>;

// The side of the box of a closed five-vertex outline (the last vertex repeating the first)
// whose box is a square, placed by t; 0 for any other shape. This is what squares drill as.
double SquareSide(SVORN2DBaseEntity const* shape, SVORN2DBaseTransformation const* t,
                  double& cx, double& cy) {
  auto const* p = dynamic_cast<SVORN2DBasePolygon const*>(shape);
  if (p == nullptr || p->numXYCoords != 10) return 0.0;
  if (p->GetXYCoord(0) != p->GetXYCoord(8) || p->GetXYCoord(1) != p->GetXYCoord(9)) return 0.0;
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (int i = 0; i < 10; i += 2) {
    double x = p->GetXYCoord(i), y = p->GetXYCoord(i + 1);
    VORNApplyTransformation(t, x, y);
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
  }
  const double w = x1 - x0, h = y1 - y0;
  cx = (x0 + x1) / 2;
  cy = (y0 + y1) / 2;
  return w > 0 && std::fabs(w - h) <= 1e-9 * w ? w : 0.0;
}

// The diameter a flash of the aperture drills, its only shape a circle; 0 for any other
// aperture.
double RoundDiameter(SVORN2DBaseAperture const& a) {
  if (a.numShapes != 1 || a.shapes == nullptr) return 0.0;
  auto const* c = dynamic_cast<SVORN2DBaseCircle const*>(a.shapes[0]);
  return c != nullptr && c->radius > 0 ? 2 * c->radius : 0.0;
}

// The drills of a document, referenced structures expanded: its flashes of round apertures, its
// drilled slots, and with squares also its square outlines, flashed or not.
void CollectDrills(SVORN2DBaseEntity* e, SVORN2DBaseTransformation const* t, double meters,
                   std::vector<Drill>& out, bool squares, int depth = 0) {
  if (e == nullptr || depth > 64) return;
  switch (e->GetBaseEntityType()) {
    case BaseEntityLibrary: {
      auto* library = static_cast<SVORN2DBaseLibrary*>(e);
      for (int i = 0; library->children != nullptr && i < library->numChildren; ++i) {
        auto* s = dynamic_cast<SVORN2DBaseStructure*>(library->children[i]);
        if (s != nullptr && !s->referenced) CollectDrills(s, t, meters, out, squares, depth + 1);
      }
      break;
    }
    case BaseEntityStructure:
    case BaseEntityTool: {
      auto* s = static_cast<SVORN2DBaseStructure*>(e);
      for (int i = 0; s->children != nullptr && i < s->numChildren; ++i)
        CollectDrills(s->children[i], t, meters, out, squares, depth + 1);
      break;
    }
    case BaseEntityEntityReference: {
      auto* r = static_cast<SVORN2DBaseEntityReference*>(e);
      SVORN2DBaseTransformation m = r->Create2DBaseTransformation(0.0);
      if (t != nullptr) m.MultiplyLeft(*t, true);
      CollectDrills(r->referencedEntity, &m, meters, out, squares, depth + 1);
      break;
    }
    case BaseEntityPoint: {
      auto* p = static_cast<SVORN2DBasePoint*>(e);
      SVORN2DBaseAperture* a = p->flashAperture;
      double x = 0, y = 0;
      if (a == nullptr || !p->GetXYCoords(0, x, y)) break;
      const double diameter = RoundDiameter(*a);
      if (diameter > 0) {
        VORNApplyTransformation(t, x, y);
        out.emplace_back(x * meters, y * meters, diameter * VORNScaleOf(t) * meters);
      } else if (squares && a->numShapes == 1 && a->shapes != nullptr &&
                 a->shapes[0] != nullptr && a->shapes[0]->GetBaseEntityType() == BaseEntityPolygon) {
        SVORN2DBaseTransformation m = p->Create2DBaseTransformation(0.0);
        if (t != nullptr) m.MultiplyLeft(*t, true);
        CollectDrills(a->shapes[0], &m, meters, out, squares, depth + 1);
      }
      break;
    }
    case BaseEntityPolygon: {
      double cx = 0, cy = 0;
      const double side = squares ? SquareSide(e, t, cx, cy) : 0.0;
      if (side > 0) out.emplace_back(cx * meters, cy * meters, side * meters);
      break;
    }
    case BaseEntityObround: {
      // A drilled slot, by its first end (the centre of the end circle away from its axis
      // point) and its width, as gerbv's re-export begins its slot lines.
      auto* slot = static_cast<SVORN2DBaseObround*>(e);
      double cx = 0, cy = 0, px = 0, py = 0;
      if (!slot->GetXYCoords(0, cx, cy) || !slot->GetXYCoords(2, px, py)) break;
      const double length = std::hypot(px - cx, py - cy);
      const double reach = slot->halfMajorAxis - slot->halfMinorAxis;
      double x = cx, y = cy;
      if (length > 0) x -= (px - cx) / length * reach, y -= (py - cy) / length * reach;
      VORNApplyTransformation(t, x, y);
      out.emplace_back(x * meters, y * meters, 2 * slot->halfMinorAxis * VORNScaleOf(t) * meters);
      break;
    }
    default: break;
  }
}

std::vector<Drill> Drills(Loaded& loaded, bool squares = false) {
  std::vector<Drill> out;
  const double meters = loaded.doc->GetUnit(VORNUnitMetersPerUnit);
  for (SVORN2DBaseLibrary* library : Libraries(*loaded.doc))
    CollectDrills(library, nullptr, meters, out, squares);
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

// Saves src as Excellon into out, with the flags after --flatten; the probe's first line
// ("type N ...").
std::string SaveAsExcellon(std::string const& src, std::string const& out,
                           std::string const& flags = "") {
  int status = 0;
  const std::string text = RunCapture("'" + Probe() + "' '" + src + "' --save '" + out +
                                          "' --as excellon --flatten " + flags + " 2>/dev/null",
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

// The drill files of the corpus (corpus_drill.txt) with a "match" row in gerbv_compare.tsv. The
// list of drill files spares a save of every Gerber row only to learn its type.
std::vector<std::string> DrillRows() {
  const std::string dir = std::string(QUILLON_SOURCE_DIR) + "/tests/codec/gerber/";
  std::set<std::string> drills;
  std::ifstream drillList(dir + "corpus_drill.txt");
  std::string line;
  while (std::getline(drillList, line)) {
    if (!line.empty() && line[0] != '#') drills.insert(line);
  }
  std::vector<std::string> rows;
  std::ifstream list(dir + "gerbv_compare.tsv");
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string path, verdict;
    std::getline(fields, path, '\t');
    std::getline(fields, verdict, '\t');
    if (verdict == "match" && drills.count(path) != 0) rows.push_back(path);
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
  struct SRow {
    std::string path;
    bool gerber = false, saved = false;
    std::string errors;
    std::vector<Drill> theirs, theirsOfSource;
    std::unique_ptr<TempPath> out;
  };
  std::vector<SRow> rows;
  for (std::string const& path : DrillRows()) {
    rows.emplace_back();
    rows.back().path = path;
  }
  for (char const* board : {"synthetic/synth_g1k.gbr", "gerbv/example/hellboard/hellboard.front.gbr"}) {
    rows.emplace_back();
    rows.back().path = board;
    rows.back().gerber = true;
  }
  // The programs' runs (the save, gerbv's picture and re-exports) a few at once; our own reads
  // afterwards.
  gerbv_pictures::RunAtOnce(rows.size(), [&rows](size_t k) {
    SRow& row = rows[k];
    const std::string src = gerbv_pictures::Corpus() + "/" + row.path;
    if (!std::ifstream(src)) return;
    row.out = std::make_unique<TempPath>("gerbv_out" + std::to_string(k) + ".drl");
    const std::string type = SaveAsExcellon(src, row.out->str());
    if (type.rfind(row.gerber ? "type 2 " : "type 17", 0) != 0 || !std::ifstream(row.out->str()))
      return;
    row.saved = true;
    int status = 0;
    TempPath png("gerbv_out" + std::to_string(k) + ".png");
    row.errors = RunCaptureErrors(std::string(gerbv_pictures::kGerbv) + " -x png -o '" +
                                      png.str() + "' '" + row.out->str() + "'",
                                  status);
    row.theirs = GerbvDrills(row.out->str());
    if (!row.gerber) row.theirsOfSource = GerbvDrills(src);
  });
  int checked = 0;
  for (SRow const& row : rows) {
    if (!row.saved) continue;
    ++checked;
    EXPECT_EQ(row.errors, "") << row.path;
    auto back = LoadPath(row.out->str());
    const std::vector<Drill> ours = Drills(*back);
    const double user = back->doc->GetUnit(VORNUnitUser);
    const double meters = back->doc->GetUnit(VORNUnitMetersPerUnit);
    const double step = std::fabs(meters - user * 0.001) < 1e-10 ? 1e-6 : 2.54e-6;
    // gerbv's re-export rounds to 0.0001 inch.
    const double tolerance = std::max(step, 0.5 * 2.54e-6) * 1.0001 + 1.27e-6;
    EXPECT_EQ(Unpaired(ours, row.theirs, tolerance), 0) << row.path;
    if (!row.gerber) {
      EXPECT_EQ(Unpaired(row.theirsOfSource, row.theirs, tolerance), 0) << row.path;
    }
  }
  EXPECT_GE(checked, 2);
}

// The drill rows whose pictures are compared by default: decimal points, blanks between words,
// the number format from a comment, repeats, both units and a few real boards.
// QUILLON_GERBV_ALL=1 in the environment compares every drill row.
constexpr char const* kChosenPictures[] = {
    "gerbv/inputs/Altium_inch_file_format.drl",
    "gerbv/inputs/test-drill-spaces.exc",
    "gerbv/inputs/test-drill-repeat-1.exc",
    "gerbv/inputs/test-drill-trailing-zero-1.exc",
    "gerbv/example/ekf2/drill0.exc",
    "tracespace/boards/mchck/mchck.drl",
    "gerbonara/resources/diptrace/mainboard.drl",
    "gerbonara/resources/kicad-x2-tests/x2ap/Flashpads-PTH.drl",
    "synthetic/synth_g1k.drl",
};

bool AllRows() {
  char const* all = std::getenv("QUILLON_GERBV_ALL");
  return all != nullptr && std::string(all) == "1";
}

// gerbv's picture of each output, in the window layout-raster fits around the source, agrees
// with layout-raster's picture of the source under the rule of the Gerber comparison.
TEST(ExcellonWriterCorpus, GerbvDrawsTheOutputsAsWeDrawTheSources) {
  const std::string missing = gerbv_pictures::MissingOracle(gerbv_pictures::kGerbv);
  if (!missing.empty()) GTEST_SKIP() << missing;
  if (!std::ifstream(Probe()) || !std::ifstream(gdsii_test::ExecutableDirectory() + "/layout-raster"))
    GTEST_SKIP() << "no layout-probe or layout-raster";
  struct SRow {
    std::string path;
    bool saved = false;
    std::string errors;
    gerbv_pictures::SComparison result;
  };
  std::vector<SRow> rows;
  for (std::string const& row : DrillRows()) {
    const bool chosen = std::find_if(std::begin(kChosenPictures), std::end(kChosenPictures),
                                     [&row](char const* c) { return row == c; }) !=
                        std::end(kChosenPictures);
    if ((chosen || AllRows()) && std::ifstream(gerbv_pictures::Corpus() + "/" + row)) {
      rows.emplace_back();
      rows.back().path = row;
    }
  }
  gerbv_pictures::RunAtOnce(rows.size(), [&rows](size_t k) {
    SRow& row = rows[k];
    const std::string src = gerbv_pictures::Corpus() + "/" + row.path;
    const std::string tag = "pic" + std::to_string(k);
    TempPath out(tag + ".drl"), ours(tag + "_ours.png"), theirs(tag + "_gerbv.png");
    if (SaveAsExcellon(src, out.str()).rfind("type 17", 0) != 0 || !std::ifstream(out.str())) return;
    row.saved = true;
    const gerbv_pictures::SWindow window = gerbv_pictures::FitWindow(src);
    if (!window.ok || !gerbv_pictures::RasterPicture(src, window, ours.str())) return;
    row.errors = gerbv_pictures::GerbvPicture(out.str(), window, theirs.str());
    row.result = gerbv_pictures::ComparePictures(ours.str(), theirs.str());
  });
  int compared = 0;
  for (SRow const& row : rows) {
    if (!row.saved) continue;  // no drill file, or nothing to save
    gerbv_pictures::SComparison const& c = row.result;
    std::printf("%-70s %s differing %lld of %lld dark (%.4f)\n", row.path.c_str(),
                c.Passes() ? "agrees" : "differs", c.differing, c.gerbvDark, c.Ratio());
    EXPECT_EQ(row.errors, "") << row.path;
    if (c.ran && c.gerbvDark == 0 && c.differing == 0) {
      // Two empty pictures show nothing: altium-old-composite-drill.txt holds holes of
      // 0.01 to 0.03 inch ten inches apart, under a pixel at the window's 32 dpi.
      std::printf("  both pictures are empty: every drill is under a pixel there\n");
      continue;
    }
    ++compared;
    EXPECT_TRUE(c.ran) << row.path;
    EXPECT_TRUE(c.Passes()) << row.path << ": " << c.differing << " differing pixels of "
                            << c.gerbvDark << " dark";
  }
  EXPECT_GE(compared, std::min<int>(rows.size(), 5));
}

// The two Gerber boards saved as drill programs: every flash of a round aperture is one hit of
// its diameter and nothing else is, or with --squares-to-drills also every flash of a square;
// the metric board (4.6 mm) keeps metric tools of their own size.
TEST(ExcellonWriterCorpus, RoundFlashesOfGerberBoardsBecomeOneHitEach) {
  if (!std::ifstream(Probe()) || !std::ifstream(gerbv_pictures::Corpus() + "/synthetic/synth_g1k.gbr"))
    GTEST_SKIP() << "no corpus or no layout-probe";
  for (char const* row : {"synthetic/synth_g1k.gbr", "gerbv/example/hellboard/hellboard.front.gbr"}) {
    for (bool squares : {false, true}) {
      SCOPED_TRACE(std::string(row) + (squares ? " --squares-to-drills" : ""));
      const std::string src = gerbv_pictures::Corpus() + "/" + row;
      TempPath out("flashes.drl");
      ASSERT_EQ(SaveAsExcellon(src, out.str(), squares ? "--squares-to-drills" : "").rfind("type 2 ", 0),
                0u);
      auto source = LoadPath(src);
      auto back = LoadPath(out.str());
      ASSERT_EQ(back->load, 1);
      const std::vector<Drill> flashes = Drills(*source, squares), hits = Drills(*back);
      ASSERT_FALSE(flashes.empty());
      const double user = back->doc->GetUnit(VORNUnitUser);
      const double meters = back->doc->GetUnit(VORNUnitMetersPerUnit);
      const double step = std::fabs(meters - user * 0.001) < 1e-10 ? 1e-6 : 2.54e-6;
      // Positions within one output step, diameters quantised to the step below.
      EXPECT_EQ(Unpaired(flashes, hits, step * 1.0001), 0);
    }
  }
  // synth_g1k.gbr is metric with 1e-6 mm steps: its 0.8 mm aperture is a 0.800 mm tool.
  TempPath out("metric.drl");
  SaveAsExcellon(gerbv_pictures::Corpus() + "/synthetic/synth_g1k.gbr", out.str());
  const std::string program = Contents(out.str());
  EXPECT_NE(program.find("M71\r\nMETRIC,LZ\r\n"), std::string::npos);
  EXPECT_NE(program.find("C0.800\r\n"), std::string::npos);
  EXPECT_NE(program.find("C1.000\r\n"), std::string::npos);
  EXPECT_EQ(program.find("C800.000"), std::string::npos);
}

}  // namespace
