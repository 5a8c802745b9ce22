// The detection over the shared corpus: every drill file of corpus_drill.txt is recognised as
// Excellon by the probe (a sample also through layout-probe), text files that are neither format
// are refused, and no probe leaves anything behind (the leak checker of the sanitizer build
// watches that). The Gerber files of corpus_gerber.txt are loaded with the same refusing
// question by the Gerber corpus test, which checks that each is Gerber. Skipped without
// ../shared/corpus.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "excellon_test_support.h"
#include "probe_runner.h"

namespace {

std::string Corpus() { return std::string(QUILLON_SOURCE_DIR) + "/../shared/corpus"; }

bool HaveCorpus() {
  std::ifstream probe(Corpus() + "/README.md");
  return probe.good();
}

std::vector<std::string> DrillList() {
  std::vector<std::string> out;
  std::ifstream in(std::string(QUILLON_SOURCE_DIR) + "/tests/codec/gerber/corpus_drill.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != '#') out.push_back(line);
  }
  return out;
}

// The two detection scores of a file, as the probe computes them.
struct SScores {
  int gerber = -1, excellon = -1;
};

SScores Score(std::string const& path) {
  CVORN2DApplicationInterface doc;
  CGERBER_File file(path.c_str(), &doc, nullptr);
  SScores s;
  if (!file.OpenParser()) return s;
  int a = 0, b = 0;
  s.gerber = file.CheckFile_GERBER(a, b, 50);
  s.excellon = file.CheckFile_Excellon(a, b, 50);
  return s;
}

// Text files over 512 bytes that are neither Gerber nor Excellon: reports, logs, a
// pick-and-place list, notes.
constexpr char const* kOtherTexts[] = {
    "gerbv/example/protel-pnp/SE_SG_IF_V2.REP",
    "gerbv/example/pick-and-place/LED.xy",
    "gerbv/example/protel-pnp/README.txt",
    "gerbv/example/amacro-ref/README.txt",
    "gerbv/example/jj/README.txt",
    "gerbv/README.txt",
    "tracespace/README.md",
    "tracespace/gerber-filenames.json",
};

// The probe of the entry point with the question refused, as layout-probe's quiet callback
// does; the result and the type decided.
int ProbeType(std::string const& path, int& type) {
  gerber_test::Loaded loaded;
  loaded.callback.askAnswer = false;
  loaded.doc->SetBaseApplicationCallback(&loaded.callback);
  SDllLoadOptions options;
  options.fileName = const_cast<char*>(path.c_str());
  options.applicationInterface = loaded.doc.get();
  options.callback = &loaded.callback;
  const int result = GerberLoadFile(&options, 1);
  type = options.givenFileType;
  // A probe hands nothing to the document.
  EXPECT_EQ(loaded.doc->GetNumEntities(VORNEntityCategoryMain), 0);
  EXPECT_EQ(loaded.doc->GetNumFiles(), 0);
  return result;
}

TEST(ExcellonCorpus, EveryDrillFileIsRecognisedAsExcellon) {
  if (!HaveCorpus()) GTEST_SKIP() << "no shared corpus";
  const std::vector<std::string> list = DrillList();
  EXPECT_GT(list.size(), 50u);
  for (std::string const& relative : list) {
    SCOPED_TRACE(relative);
    int type = 0;
    EXPECT_EQ(ProbeType(Corpus() + "/" + relative, type), 1);
    EXPECT_EQ(type, FileLoaderTypeExcellon);
    const SScores s = Score(Corpus() + "/" + relative);
    std::printf("%-78s gerber %3d excellon %3d\n", relative.c_str(), s.gerber, s.excellon);
  }
}

TEST(ExcellonCorpus, OtherTextsAreRefused) {
  if (!HaveCorpus()) GTEST_SKIP() << "no shared corpus";
  for (char const* relative : kOtherTexts) {
    SCOPED_TRACE(relative);
    const SScores s = Score(Corpus() + "/" + relative);
    std::printf("%-78s gerber %3d excellon %3d\n", relative, s.gerber, s.excellon);
    int type = 0;
    EXPECT_EQ(ProbeType(Corpus() + "/" + relative, type), 0);
  }
}

TEST(ExcellonCorpus, ThroughLayoutProbe) {
  if (!HaveCorpus()) GTEST_SKIP() << "no shared corpus";
  // A sample of writers (the whole list is probed above): Altium, KiCad with decimal points,
  // Eagle, Allegro, a gzip-free board and the synthetic file.
  std::vector<char const*> sample = {"gerbv/inputs/Altium_inch_file_format.drl",
                                     "tracespace/boards/mchck/mchck.drl"};
#ifndef QUILLON_SANITIZED_BUILD
  // The sanitizer build starts fewer programs.
  sample.insert(sample.end(),
                {"gerbonara/resources/eagle-newer/drills.xln",
                 "gerbonara/resources/allegro-2/MinnowMax_RevA1_DRILL/MinnowMax_RevA1_NCROUTE.rou",
                 "gerbv/example/ekf2/drill0.exc", "synthetic/synth_g1k.drl"});
#endif
  for (char const* relative : sample) {
    SCOPED_TRACE(relative);
    const gdsii_test::ProbeRun run = gdsii_test::RunProbe({Corpus() + "/" + relative});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("type 17 Excellon drill\n", 0), 0u) << run.out.substr(0, 40);
  }
  for (char const* relative : {kOtherTexts[0], kOtherTexts[1]}) {
    SCOPED_TRACE(relative);
    EXPECT_EQ(gdsii_test::RunProbe({Corpus() + "/" + relative}).status, 1);
  }
}

}  // namespace
