// The fixture and the Gerber files of the shared corpus: the fixture through layout-probe line
// by line, every listed corpus file loaded by the codec as Gerber, a sample of them and the files
// that are no Gerber through layout-probe. The corpus part is skipped when ../shared/corpus is
// not there.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gerber_test_support.h"
#include "point.h"
#include "polyline.h"
#include "probe_runner.h"

namespace {

using namespace gerber_test;

std::string Fixture(char const* name) { return std::string(QUILLON_GERBER_FIXTURES) + "/" + name; }

std::string Corpus() { return std::string(QUILLON_SOURCE_DIR) + "/../shared/corpus"; }

bool HaveCorpus() {
  std::ifstream probe(Corpus() + "/README.md");
  return probe.good();
}

std::vector<std::string> CorpusList() {
  std::vector<std::string> out;
  std::ifstream in(std::string(QUILLON_SOURCE_DIR) + "/tests/codec/gerber/corpus_gerber.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    out.push_back(line);
  }
  return out;
}

std::string ReadAll(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

constexpr char kFixtureSummary[] =
    "type 2 GERBER\n"
    "units 0.0001 2.54e-06\n"
    "structures 2\n"
    "tops 0\n"
    "layer 0 -1 0 circle=1 polygon=1\n"
    "layer 0 0 0 point=1 polyline=2\n"
    // Each tool's box is its children's boxes grown by half its aperture's size: the segments,
    // already 100 wide, reach 50 past their ends, and D10's half size adds 50 more.
    "bbox -100.000000 -100.000000 10100.000000 10100.000000\n";

TEST(GerberFixture, ProbePrintsTheSummaryPlainAndGzipped) {
  const std::string plain = Fixture("basic.gbr");
  TempPath gz("basic.gbr.gz");
  WriteGzip(gz.str(), ReadAll(plain));
  for (std::string const& path : {plain, gz.str()}) {
    SCOPED_TRACE(path);
    const gdsii_test::ProbeRun run = gdsii_test::RunProbe({path});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kFixtureSummary);
  }
}

TEST(GerberFixture, TreeAndAppliedApertures) {
  auto loaded = LoadPath(Fixture("basic.gbr"));
  auto libraries = Libraries(*loaded->doc);
  ASSERT_EQ(libraries.size(), 1u);
  SVORN2DBaseLibrary* library = libraries[0];
  ASSERT_EQ(library->numChildren, 4);
  std::vector<int> types;
  for (int i = 0; i < library->numChildren; ++i)
    types.push_back(library->children[i]->GetBaseEntityType());
  EXPECT_EQ(types, (std::vector<int>{BaseEntityTool, BaseEntityTool, BaseEntityStructure,
                                     BaseEntityStructure}));
  auto tools = Tools(*loaded);
  ASSERT_EQ(tools[0]->numChildren, 2);
  for (int i = 0; i < 2; ++i) {
    auto* segment = dynamic_cast<SVORN2DBasePolyline*>(tools[0]->children[i]);
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(segment->width, 100.0);
    EXPECT_EQ(segment->attribute, 2);
  }
  ASSERT_EQ(tools[1]->numChildren, 1);
  auto* point = dynamic_cast<SVORN2DBasePoint*>(tools[1]->children[0]);
  ASSERT_NE(point, nullptr);
  ASSERT_NE(point->flashAperture, nullptr);
  ASSERT_EQ(point->flashAperture->numShapes, 1);
  EXPECT_EQ(Points(point->flashAperture->shapes[0]),
            (std::vector<long long>{-300, -200, 300, -200, 300, 200, -300, 200, -300, -200}));
  auto statics = Children(library, BaseEntityStructure);
  EXPECT_STREQ(statics[0]->name, "ADD10");
  EXPECT_STREQ(statics[1]->name, "ADD11");
  EXPECT_TRUE(statics[0]->referenced && statics[1]->referenced);
}

TEST(GerberCorpus, EveryListedFileLoadsAsGerber) {
  if (!HaveCorpus()) GTEST_SKIP() << "no shared corpus";
  const auto list = CorpusList();
  EXPECT_GT(list.size(), 300u);
  for (std::string const& relative : list) {
    SCOPED_TRACE(relative);
#ifdef QUILLON_SANITIZED_BUILD
    // The sanitizers make reading slow: their build reads the files under 100 kB.
    struct stat st;
    if (::stat((Corpus() + "/" + relative).c_str(), &st) == 0 && st.st_size > 100000) continue;
#endif
    auto loaded = LoadPath(Corpus() + "/" + relative);
    EXPECT_EQ(loaded->probe, 1);
    EXPECT_EQ(loaded->load, 1);
    ASSERT_FALSE(loaded->callback.fileTypes.empty());
    EXPECT_EQ(loaded->callback.fileTypes.back(), FileLoaderTypeGerber);
  }
}

TEST(GerberCorpus, ThroughTheProbe) {
  if (!HaveCorpus()) GTEST_SKIP() << "no shared corpus";
  // A sample of the list, chosen for its writers and sizes; the whole list is loaded above.
  std::vector<char const*> sample = {"gerbv/example/orcad/rs232_cm.top",
                                     "synthetic/synth_g1k.gbr",
                                     "gerbv/inputs/test-aperture-polygon-flash-1.gbx"};
#ifndef QUILLON_SANITIZED_BUILD
  // Each run starts the probe, which the sanitizers make slow to start: their build takes three.
  sample.insert(sample.end(),
                {"gerbv/example/hellboard/hellboard.fab.gbr",
                 "gerbonara/resources/allegro-2/MinnowMax_RevA1_GAF_Gerber/MinnowMax_lyr2.art",
                 "gerbonara/resources/fritzing/combined.gtl", "klayout/pcb/simple/test1.gbr",
                 "tracespace/boards/mchck/mchck-Edge_Cuts.pho"});
#endif
  for (char const* relative : sample) {
    SCOPED_TRACE(relative);
    const gdsii_test::ProbeRun run = gdsii_test::RunProbe({Corpus() + "/" + relative});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("type 2 GERBER\n", 0), 0u);
  }
  for (char const* relative :
       {"gerbv/example/protel-pnp/SE_SG_IF_V2.DRL", "gerbv/example/protel-pnp/SE_SG_IF_V2.REP",
        "gerbv/example/pick-and-place/LED.xy"}) {
    SCOPED_TRACE(relative);
    EXPECT_EQ(gdsii_test::RunProbe({Corpus() + "/" + relative}).status, 1);
  }
}

}  // namespace
