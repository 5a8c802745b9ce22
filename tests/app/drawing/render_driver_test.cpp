// The test driver layout-render, run as a program beside this test: its pictures of small GDSII
// files and its failures, and its drawings of small files that expand to billions of elements.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "gdsii_record.h"
#include "gdsii_test_support.h"
#include "golden_support.h"
#include "probe_runner.h"

namespace {

using gdsii_test::Bytes;
using gdsii_test::Gds;

// Runs layout-render with the arguments; its exit status and, in out, its standard error.
gdsii_test::ProbeRun Render(std::vector<std::string> const& args) {
  std::string command = gdsii_test::Quoted(gdsii_test::ExecutableDirectory() + "/layout-render");
  for (auto const& a : args) command += " " + gdsii_test::Quoted(a);
  return gdsii_test::RunCommand(command + " 2>&1 >/dev/null");
}

bool Exists(std::string const& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

TEST(LayoutRender, GoldensOfTheReferenceFile) {
  gdsii_test::TempPath gds("reference.gds");
  gdsii_test::WriteBytes(gds.path(), gdsii_test::ReferenceFixture());
  struct Case {
    char const* golden;
    std::vector<std::string> options;
  } const cases[] = {
      {"layout_render_reference", {"--size", "96x72"}},
      {"layout_render_reference_black", {"--size", "96x72", "--black", "--background", "000000"}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.golden);
    gdsii_test::TempPath png("out.png");
    std::vector<std::string> args = {gds.path(), png.path()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const gdsii_test::ProbeRun run = Render(args);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "");
    CVORNRasterSurface picture;
    ASSERT_TRUE(golden_test::ReadPng(png.path(), picture));
    golden_test::ExpectGolden(picture, c.golden);
  }
}

// An empty library: the background alone, and success.
TEST(LayoutRender, EmptyDocumentGivesTheBackground) {
  Gds g;
  g.OpenLibrary().EndLib();
  g.bytes.resize(2048, 0);
  gdsii_test::TempPath gds("empty.gds");
  gdsii_test::WriteBytes(gds.path(), g.bytes);
  gdsii_test::TempPath png("empty.png");
  const gdsii_test::ProbeRun run = Render({gds.path(), png.path(), "--size", "20x10", "--background", "123456"});
  ASSERT_EQ(run.status, 0) << run.out;
  CVORNRasterSurface picture;
  ASSERT_TRUE(golden_test::ReadPng(png.path(), picture));
  ASSERT_EQ(picture.Width(), 20);
  ASSERT_EQ(picture.Height(), 10);
  std::set<uint32_t> colours(picture.Pixels(), picture.Pixels() + 200);
  EXPECT_EQ(colours, std::set<uint32_t>{0x123456u});
}

// Every failure is one line on standard error and exit code 1, and writes no picture.
TEST(LayoutRender, Failures) {
  gdsii_test::TempPath gds("reference.gds");
  gdsii_test::WriteBytes(gds.path(), gdsii_test::ReferenceFixture());
  gdsii_test::TempPath png("never.png");
  const std::string missing = gds.path() + ".missing";
  struct Case {
    char const* id;
    std::vector<std::string> args;
    std::string line;
  } const cases[] = {
      {"missing file", {missing, png.path()}, "layout-render: cannot load: " + missing},
      {"directory", {::testing::TempDir(), png.path()},
       "layout-render: not a regular file: " + ::testing::TempDir()},
      {"size 0x0", {gds.path(), png.path(), "--size", "0x0"}, "layout-render: bad --size: 0x0"},
      {"size 9000x10", {gds.path(), png.path(), "--size", "9000x10"},
       "layout-render: bad --size: 9000x10"},
      {"size abc", {gds.path(), png.path(), "--size", "abc"}, "layout-render: bad --size: abc"},
      {"unknown top", {gds.path(), png.path(), "--top", "NOPE"},
       "layout-render: no structure NOPE: " + gds.path()},
      {"bad display", {gds.path(), png.path(), "--display", "shaded"},
       "layout-render: bad --display: shaded"},
      {"bad background", {gds.path(), png.path(), "--background", "12345g"},
       "layout-render: bad --background: 12345g"},
      {"unknown option", {gds.path(), png.path(), "--fast"}, "layout-render: unknown option: --fast"},
      {"unwritable picture", {gds.path(), missing + "/no/such/dir.png"},
       "layout-render: cannot write the PNG: " + missing + "/no/such/dir.png"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.id);
    const gdsii_test::ProbeRun run = Render(c.args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, c.line + "\n");
    EXPECT_FALSE(Exists(png.path()));
  }
  // The structure named with --top is drawn alone.
  const gdsii_test::ProbeRun top = Render({gds.path(), png.path(), "--top", "TOP", "--size", "8x8"});
  EXPECT_EQ(top.status, 0) << top.out;
  EXPECT_TRUE(Exists(png.path()));
}

// Small files that expand to billions of placements, drawn whole at the default size: each
// drawing ends on its own and paints the document.
Bytes Text(std::string const& s) { return Bytes(s.begin(), s.end()); }

// Three AREFs of 32767 x 32767, each placing the structure of the next, the last a square.
Bytes NestedArefs() {
  Gds g;
  g.OpenLibrary();
  g.BgnStr("LEAF").Boundary(1, 0, gdsii_test::Square(0, 0, 8)).EndStr();
  char const* names[] = {"LEAF", "A1", "A2", "TOP"};
  for (int level = 1; level <= 3; ++level) {
    g.BgnStr(names[level]);
    g.Record(GDSII_AREF, 0).String(GDSII_SNAME, names[level - 1]);
    g.Shorts(GDSII_COLROW, {32767, 32767});
    g.XY({0, 0, 32767 * 10, 0, 0, 32767 * 10}).EndEl();
    g.EndStr();
  }
  g.EndLib();
  return g.bytes;
}


// A MINSERT of 1e6 x 1e6 copies of a block holding one circle.
std::string DxfMinsert() {
  return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n0\nCIRCLE\n8\n1\n10\n0\n"
         "20\n0\n40\n0.4\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nB\n10\n"
         "0\n20\n0\n70\n1000000\n71\n1000000\n44\n1\n45\n1\n0\nENDSEC\n0\nEOF\n";
}

// 64 blocks, each inserting the next twice, one unit apart; the last holds a line (2^64 paths).
std::string DxfDoublingBlocks() {
  std::string s = "0\nSECTION\n2\nBLOCKS\n";
  for (int k = 0; k < 64; ++k) {
    s += "0\nBLOCK\n8\n0\n2\nB" + std::to_string(k) + "\n70\n0\n10\n0\n20\n0\n";
    if (k == 63) {
      s += "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n";
    } else {
      for (char const* x : {"0", "1"})
        s += "0\nINSERT\n8\n0\n2\nB" + std::to_string(k + 1) + "\n10\n" + x + "\n20\n0\n";
    }
    s += "0\nENDBLK\n";
  }
  return s + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nB0\n10\n0\n20\n0\n"
             "0\nENDSEC\n0\nEOF\n";
}

// An Excellon pattern of 20,000 hits repeated 20,000 times (4e8 holes).
std::string ExcellonPatternBomb() {
  std::string s = "M48\nINCH\nT1C0.010\n%\nT1\nM25\n";
  char line[40];
  for (int i = 0; i < 20000; ++i) {
    std::snprintf(line, sizeof line, "X%.4fY%.4f\n", (i % 200) * 0.005, (i / 200) * 0.005);
    s += line;
  }
  s += "M01\n";
  for (int i = 0; i < 20000; ++i) s += "M02X1Y0\n";
  return s + "M30\n";
}

TEST(HostileDrawing, ExpandingFilesDrawToTheirEnd) {
  struct Case {
    char const* name;
    char const* file;
    Bytes bytes;
  };
  const Case cases[] = {
      {"SR bomb", "srbomb.gbr",
       Text("%FSLAX24Y24*%%MOIN*%%AMOC8*5,1,8,0,0,1.08239X$1,22.5*%%ADD10OC8,0.05*%%ADD11C,0.01*%"
            "%SRX100000Y100000I0.1J0.1*%D10*X0Y0D03*D11*X0Y0D02*X1000Y1000D01*%SR*%M02*")},
      {"SR without steps", "zerosr.gbr",
       Text("%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*%SRX452Y161870000*%X0Y0D03*X100Y100D02*"
            "X200Y100D01*%SR*%M02*")},
      {"SR with zero steps", "zerosr2.gbr",
       Text("%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*%SRX452Y161870000I0J0*%X0Y0D03*X100Y100D02*"
            "X200Y100D01*%SR*%M02*")},
      {"wide SR", "widesr.gbr",
       Text("%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*%SRX40000Y1I0.1J0*%X0Y0D03*%SR*%M02*")},
      {"Excellon pattern bomb", "pattern.drl", Text(ExcellonPatternBomb())},
      {"nested AREFs", "arefs.gds", NestedArefs()},
      {"DXF MINSERT", "minsert.dxf", Text(DxfMinsert())},
      {"DXF doubling blocks", "doubling.dxf", Text(DxfDoublingBlocks())},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    gdsii_test::TempPath in(c.file);
    gdsii_test::WriteBytes(in.path(), c.bytes);
    gdsii_test::TempPath png("hostile.png");
    const gdsii_test::ProbeRun run = Render({in.path(), png.path()});
    ASSERT_EQ(run.status, 0) << run.out;
    CVORNRasterSurface picture;
    ASSERT_TRUE(golden_test::ReadPng(png.path(), picture));
    // Something besides the background.
    std::set<uint32_t> colours(picture.Pixels(),
                               picture.Pixels() + size_t(picture.Width()) * picture.Height());
    EXPECT_GT(colours.size(), 1u);
  }
}

}  // namespace
