// The test driver layout-render, run as a program beside this test: its pictures of small GDSII
// files and its failures.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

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

}  // namespace
