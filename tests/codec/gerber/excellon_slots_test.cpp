// Drilled slots ('X..Y..G85X..Y..'): an obround of the tool's drill from the first point to the
// second, written back as a slot on its drill tool, which gerbv draws as it draws the source.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "excellon_test_support.h"
#include "gerbv_pictures.h"
#include "obround.h"
#include "structure.h"

namespace {

using namespace gerber_test;
using excellon_test::LoadExcellon;

constexpr char kHeader[] = "M48\nINCH,LZ\nT1C0.05\n%\nT1\n";

// The drawn entities as text: "S cx cy ax ay a b" per obround (its centre, axis point and half
// axes), "P x y" per hit.
std::vector<std::string> Hits(Loaded& loaded) {
  std::vector<std::string> out;
  for (SVORN2DBaseEntity* e : Drawn(loaded)) {
    std::ostringstream line;
    const std::vector<long long> p = Points(e);
    if (e->GetBaseEntityType() == BaseEntityObround && p.size() == 4) {
      auto* slot = static_cast<SVORN2DBaseObround*>(e);
      line << "S " << e->GetXYCoord(0) << " " << e->GetXYCoord(1) << " " << p[2] << " " << p[3]
           << " " << slot->halfMajorAxis << " " << slot->halfMinorAxis;
    } else if (e->GetBaseEntityType() == BaseEntityPoint && p.size() == 2) {
      line << "P " << p[0] << " " << p[1];
    } else {
      line << "? type " << e->GetBaseEntityType();
    }
    out.push_back(line.str());
  }
  return out;
}

TEST(ExcellonSlots, AG85LineIsAnObroundOfTheToolsDrill) {
  // T1 drills 0.05 inch: 500 steps, a radius of 250.
  struct SCase {
    char const* name;
    char const* body;
    std::vector<std::string> hits;
  } const cases[] = {
      {"along x", "X2.0872Y0.6494G85X2.1463Y0.6494\n", {"S 21167.5 6494 21463 6494 545.5 250"}},
      {"along y, with blanks", "X0.5Y0.5 G85 X0.5Y0.7\n", {"S 5000 6000 5000 7000 1250 250"}},
      {"the end is the current point afterwards", "X0.5Y0.5G85X0.7Y0.5\nY0.9\n",
       {"S 6000 5000 7000 5000 1250 250", "P 7000 9000"}},
      {"a slot of no length is a hit", "X1.0Y1.0G85X1.0Y1.0\n", {"P 10000 10000"}},
      {"a tool without a drill: a hit at the first point", "T2\nX0.1Y0.1G85X0.2Y0.1\n",
       {"P 1000 1000"}},
      {"G851 is no slot", "X0.1Y0.1G851X0.2Y0.1\n", {"P 1000 1000"}},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.name);
    auto loaded = LoadExcellon(std::string(kHeader) + c.body + "M30\n");
    ASSERT_EQ(loaded->load, 1);
    EXPECT_EQ(Hits(*loaded), c.hits);
  }
}

// Saves src through layout-probe as Excellon into out; the probe's exit status.
int SaveAsExcellon(std::string const& src, std::string const& out) {
  int status = 0;
  RunCapture(gdsii_test::Quoted(gdsii_test::ProbePath()) + " " + gdsii_test::Quoted(src) +
                 " --save " + gdsii_test::Quoted(out) + " --as excellon >/dev/null 2>&1",
             status);
  return status;
}

std::string ReadAll(std::string const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Our Excellon save of slots, one of them rotated: slots again, read back as they were, and
// gerbv's picture of the save is its picture of the source.
TEST(ExcellonSlots, OurSaveIsASlotAgainInOurReaderAndInGerbv) {
  const std::string body = "X0.1Y0.1G85X0.4Y0.1\nX0.2Y0.3G85X0.5Y0.6\nX0.8Y0.8\n";
  TextFile source(std::string(kHeader) + body + "M30\n", "slots.drl");
  TempPath saved("slots_saved.drl");
  ASSERT_EQ(SaveAsExcellon(source.str(), saved.str()), 0);
  const std::string text = ReadAll(saved.str());
  EXPECT_NE(text.find("X001Y001G85X004Y001\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("X002Y003G85X005Y006\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("X008Y008\r\n"), std::string::npos) << text;

  auto original = LoadExcellon(ReadAll(source.str()));
  auto again = LoadExcellon(text);
  ASSERT_EQ(again->load, 1);
  EXPECT_EQ(Hits(*again), Hits(*original));

#ifdef QUILLON_SANITIZED_BUILD
  GTEST_SKIP() << "gerbv's pictures are not compared in the sanitizer build";
#endif
  if (::access(gerbv_pictures::kGerbv, X_OK) != 0) GTEST_SKIP() << "gerbv is not installed";
  gerbv_pictures::SWindow window;
  window.dpi = "400";
  window.x = window.y = "0";
  window.width = window.height = 400;
  TempPath theirs("slots_source.png"), ours("slots_saved.png");
  EXPECT_EQ(gerbv_pictures::GerbvPicture(source.str(), window, theirs.str()), "");
  EXPECT_EQ(gerbv_pictures::GerbvPicture(saved.str(), window, ours.str()), "");
  const gerbv_pictures::SComparison c = gerbv_pictures::ComparePictures(ours.str(), theirs.str());
  EXPECT_TRUE(c.ran);
  EXPECT_GT(c.gerbvDark, 1000);
  EXPECT_EQ(c.differing, 0);
}

// An obround that is no drilled slot (a Gerber oval pad's shape) is not written as one.
TEST(ExcellonSlots, OnlyObroundsOfDrillToolsAreSlots) {
  TextFile gerber("%FSLAX24Y24*%\n%MOIN*%\n%ADD10O,0.05X0.02*%\nD10*\nX1000Y1000D03*\nM02*\n");
  TempPath saved("oval_saved.drl");
  SaveAsExcellon(gerber.str(), saved.str());
  EXPECT_EQ(ReadAll(saved.str()).find("G85"), std::string::npos);
}

}  // namespace
