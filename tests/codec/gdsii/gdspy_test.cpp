// gdspy as an independent reader of what the codec writes: every corpus file saved through
// layout-probe reads in gdspy as its input does, and every shape without a GDSII element
// reads back with its point count. Skipped without /usr/bin/python3 and its gdspy.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "aperture.h"
#include "arc.h"
#include "ellipse.h"
#include "gdsii_test_support.h"
#include "obround.h"
#include "oval.h"
#include "point.h"
#include "probe_runner.h"

namespace {

using namespace gdsii_test;

// Two tests share a fixture that skips them unless the system Python can import gdspy. One saves
// every corpus file through layout-probe, lists input and output pairs in a text file and has the
// script compare them all in a single run. The other builds shapes in memory, saves them and
// matches the script's line-by-line description of the result. Both go through RunScript, and a
// failure shows what the script printed.
bool GdspyAvailable() {
  return std::system("/usr/bin/python3 -c 'import gdspy' >/dev/null 2>&1") == 0;
}

// Runs the comparison script; its exit status and what it printed.
ProbeRun RunScript(std::string const& arguments) {
  ProbeRun run;
  // Error output is folded into the pipe, so a Python traceback ends up in run.out and in the
  // test's failure message.
  const std::string command = "/usr/bin/python3 " + Quoted(QUILLON_GDSPY_CHECK) + " " + arguments + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) run.out.append(chunk, n);
  const int raw = ::pclose(pipe);
  // pclose returns a wait status, not an exit code. Anything but a normal exit becomes -1, which
  // cannot pass for the 0 the tests expect.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

class GdspyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!GdspyAvailable()) GTEST_SKIP() << "no gdspy for /usr/bin/python3";
  }
};

TEST_F(GdspyTest, SavedCorpusFilesReadAsTheirInputs) {
  const std::string corpus = CorpusDirectory();
  if (corpus.empty()) GTEST_SKIP() << "no shared corpus beside the project";
  const std::vector<std::string> files = CorpusGdsiiFiles(corpus, {".gds", ".gds.gz"});
  // An exact count keeps the test from passing on a corpus search that finds too few files.
  ASSERT_EQ(files.size(), 37u);
  // Kept until the script has run, because the list file holds only the paths.
  std::vector<std::unique_ptr<TempPath>> outputs;
  TempPath list("gdspy_list.txt");
  std::ofstream compared(list.path());
  for (std::string const& file : files) {
    SCOPED_TRACE(file);
    outputs.push_back(std::make_unique<TempPath>("saved.gds"));
    const ProbeRun run = RunProbe({corpus + "/" + file, "--save", outputs.back()->path()});
    ASSERT_EQ(run.status, 0);
    // One line per pair: input, tab, output. Only t11.gds gets a third field, no-mag.
    compared << corpus << "/" << file << "\t" << outputs.back()->path()
       << (file == "klayout/gds/t11.gds" ? "\tno-mag" : "") << "\n";
  }
  // The script is another process, so the buffered lines must reach the file before it starts.
  compared.close();
  const ProbeRun all = RunScript("compare " + Quoted(list.path()));
  EXPECT_EQ(all.status, 0) << all.out;
}

TEST_F(GdspyTest, ShapesWithoutAnElementReadBackWithTheirPointCounts) {
  CVORN2DApplicationInterface doc;
  doc.StartReadingFile("made");
  std::vector<SVORN2DBaseEntity*> shapes;
  auto* arc = Make<SVORN2DBaseArc>(doc, BaseEntityArc);
  // The centre, then a start and an end that coincide at (100, 0), which makes a full turn.
  double arcXY[6] = {0, 0, 100, 0, 100, 0};
  arc->SetXYCoords(6, arcXY);
  arc->SetRadius(100);
  // The pen makes this arc read back as a path, while the circle below, without one, reads back as
  // a polygon.
  arc->SetPenWidth(4);
  auto* circle = Make<SVORN2DBaseCircle>(doc, BaseEntityCircle);
  double centre[2] = {300, 0};
  circle->SetXYCoords(2, centre);
  circle->SetRadius(50);
  double axis[4] = {600, 0, 700, 0};
  auto* ellipse = Make<SVORN2DBaseEllipse>(doc, BaseEntityEllipse);
  auto* ellipticArc = Make<SVORN2DBaseEllipticArc>(doc, BaseEntityEllipticArc);
  for (SVORN2DBaseEllipse* e : {ellipse, static_cast<SVORN2DBaseEllipse*>(ellipticArc)}) {
    e->SetXYCoords(4, axis);
    e->SetHalfMajorAxis(80);
    e->SetHalfMinorAxis(40);
  }
  // Half a turn takes 16 steps and so 17 points, against 33 for the full turn.
  ellipticArc->SetEndParameter(3.141592653589793);
  auto* obround = Make<SVORN2DBaseObround>(doc, BaseEntityObround);
  auto* oval = Make<SVORN2DBaseOval>(doc, BaseEntityOval);
  for (SVORN2DBaseEntity* e : {static_cast<SVORN2DBaseEntity*>(obround), static_cast<SVORN2DBaseEntity*>(oval)}) {
    double place[4] = {900, 0, 1000, 0};
    e->SetXYCoords(4, place);
  }
  obround->SetHalfMajorAxis(60);
  obround->SetHalfMinorAxis(20);
  oval->SetHalfMajorAxis(60);
  oval->SetHalfMinorAxis(20);
  auto* aperture = Make<SVORN2DBaseAperture>(doc, BaseEntityAperture);
  aperture->CopyString(aperture->name, "D10");
  auto* flash = Make<SVORN2DBasePoint>(doc, BaseEntityPoint);
  double at[2] = {5, 5};
  flash->SetXYCoords(2, at);
  // The flash reads back as a reference carrying the aperture's name, D10.
  flash->flashAperture = aperture;
  for (SVORN2DBaseEntity* e : std::vector<SVORN2DBaseEntity*>{arc, circle, ellipse, ellipticArc, obround, oval, flash})
    shapes.push_back(OnLayer(doc, e, 1));
  SVORN2DBaseStructure* top = NewStructure(doc, "SHAPES", shapes);
  AddLibrary(doc, {top});
  const Saved s = SaveDocument(&doc, Options());
  ASSERT_EQ(s.result, 1);
  TempPath out("shapes.gds");
  WriteBytes(out.path(), s.bytes);
  const ProbeRun described = RunScript("describe " + Quoted(out.path()));
  ASSERT_EQ(described.status, 0) << described.out;
  // gdspy keeps a polygon without the point that closes it.
  EXPECT_EQ(described.out,
            "polygon 1 0 32\n"    // circle of pen 0: 33 points
            "polygon 1 0 32\n"    // ellipse: 33 points
            "polygon 1 0 32\n"    // filled obround: 33 points
            "polygon 1 0 128\n"   // filled oval: 129 points
            "path 1 0 33\n"       // full-turn arc
            "path 1 0 17\n"       // elliptic arc over half a turn
            "reference D10\n");
  // The aperture was never a child of the structure, only pointed to by the flash, so it is
  // deleted here, after the save that needed it.
  SVORNBaseEntity* a = aperture;
  doc.DeleteBaseEntity(a);
}

}  // namespace
