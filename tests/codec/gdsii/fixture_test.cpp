// The reference file: one library, one structure, one square, read and written back byte for
// byte, plain and compressed, through the codec and through layout-probe.

#include <gtest/gtest.h>
#include <zlib.h>

#include "gdsii_test_support.h"
#include "polygon.h"
#include "probe_runner.h"

namespace {

using namespace gdsii_test;

constexpr char kFixtureHex[] =
    "00 06 00 02 00 05 00 1c 01 02 00 6d 00 01 00 02 00 03 00 04 00 05 00 6d 00 01 00 02 00 03 "
    "00 04 00 05 00 08 02 06 4c 49 42 00 00 14 03 05 3e 41 89 37 4b c6 a7 f0 39 44 b8 2f a0 9b "
    "5a 54 00 1c 05 02 00 6d 00 01 00 02 00 03 00 04 00 05 00 6d 00 01 00 02 00 03 00 04 00 05 "
    "00 08 06 06 54 4f 50 00 00 04 08 00 00 06 0d 02 00 01 00 06 0e 02 00 00 00 2c 10 03 00 00 "
    "00 00 00 00 00 00 00 00 00 0a 00 00 00 00 00 00 00 0a 00 00 00 0a 00 00 00 00 00 00 00 0a "
    "00 00 00 00 00 00 00 00 00 04 11 00 00 04 07 00 00 04 04 00";

// Compared as a whole, so the order of the lines and the number formats count too. The box is in
// database units: the square's side shows as 10, not as 0.01.
constexpr char kProbeText[] =
    "type 1 GDSII Binary\n"
    "units 0.001 1e-09\n"
    "structures 1\n"
    "tops 1\n"
    "top TOP\n"
    "layer 0 1 0 polygon=1\n"
    "bbox 0.000000 0.000000 10.000000 10.000000\n";

// The listed bytes are followed by zeros up to one block of 2048 bytes, as a saved file has them.
Bytes Fixture() {
  Bytes b = Hex(kFixtureHex);
  b.resize(2048, 0);
  return b;
}

// Goes through a temporary file because gzopen takes a path. gzread returns 0 at the end and a
// negative number on an error, and both stop the loop, so damaged data comes out short and fails
// the caller's comparison.
Bytes Gunzip(Bytes const& packed) {
  TempPath path("packed.gz");
  WriteBytes(path.path(), packed);
  Bytes out;
  gzFile gz = gzopen(path.path().c_str(), "rb");
  unsigned char chunk[4096];
  int n;
  while ((n = gzread(gz, chunk, sizeof chunk)) > 0) out.insert(out.end(), chunk, chunk + n);
  gzclose(gz);
  return out;
}

// The size is checked before the padding, which would hide a byte dropped from the end of the text
// if that byte were zero.
TEST(GdsiiFixture, TheBuilderMakesTheReferenceBytes) {
  ASSERT_EQ(Hex(kFixtureHex).size(), 170u);
  EXPECT_EQ(ReferenceFixture(), Fixture());
}

TEST(GdsiiFixture, LoadsOneLibraryWithOneSquare) {
  auto l = LoadBytes(Fixture());
  ASSERT_EQ(l->result, 1);
  ASSERT_EQ(l->Main().size(), 1u);
  SVORN2DBaseLibrary* lib = l->Library();
  ASSERT_NE(lib, nullptr);
  EXPECT_STREQ(lib->name, "LIB");
  EXPECT_EQ(lib->userUnit, 0.001);
  EXPECT_EQ(lib->metersPerUnit, 1e-9);
  EXPECT_EQ(l->Tops(), std::vector<std::string>{"TOP"});
  SVORN2DBaseStructure* top = l->Structure("TOP");
  ASSERT_NE(top, nullptr);
  ASSERT_EQ(top->numChildren, 1);
  auto* square = dynamic_cast<SVORN2DBasePolygon*>(top->children[0]);
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(square->numXYCoords, 10);
  EXPECT_EQ(square->subType, Polygon2DTypeGDSIIBoundary);
  EXPECT_EQ(square->layer, 1);
  CVORNLayerInfo info;
  CVORNLayerInfo* out[1] = {&info};
  ASSERT_TRUE(l->doc->GetLayerInfos(1, out, true, 0x1));
  // The polygon's qlnLayerId must be the index of the layer entry, which links the shape to its
  // layer and datatype.
  EXPECT_EQ(info.index, square->qlnLayerId);
  EXPECT_EQ(info.fileId, 0);
  EXPECT_EQ(info.layer, 1);
  EXPECT_EQ(info.datatype, 0);
  EXPECT_EQ(l->doc->GetUnit(VORNUnitUser), 0.001);
  EXPECT_EQ(l->doc->GetUnit(VORNUnitMetersPerUnit), 1e-9);
  short digits = -1, decimals = -1;
  l->doc->GetCoordFormat2D(digits, decimals);
  EXPECT_EQ(digits, 0);
  // Three decimals fit the user unit of 0.001, one step in the last place being one database unit.
  EXPECT_EQ(decimals, 3);
  ASSERT_FALSE(l->callback.readingStatus.empty());
  // Progress must rise with every report; a repeated or falling value fails.
  for (size_t i = 1; i < l->callback.readingStatus.size(); ++i)
    EXPECT_GT(l->callback.readingStatus[i], l->callback.readingStatus[i - 1]);
}

TEST(GdsiiFixture, SavesBackByteForByte) {
  struct Case {
    char const* id;
    enumCompression compression;
  } const cases[] = {{"plain", CompressionPlain}, {"gzip", CompressionGzip}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    auto l = LoadBytes(Fixture());
    SDllSaveOptions o = Options();
    // The units just read are handed to the writer, so the saved file gets the same ones. In the
    // gzip case the unpacked content is compared, since the packed bytes depend on the compressor.
    o.userUnit = l->doc->GetUnit(VORNUnitUser);
    o.metersPerUnit = l->doc->GetUnit(VORNUnitMetersPerUnit);
    o.compression = c.compression;
    const Saved s = SaveDocument(l->doc.get(), o);
    EXPECT_EQ(s.result, 1);
    EXPECT_EQ(c.compression == CompressionGzip ? Gunzip(s.bytes) : s.bytes, Fixture());
  }
}

// SOURCE_DATE_EPOCH fixes the time the probe writes into the file. With the current time the date
// fields would differ from the reference on each run.
TEST(GdsiiFixture, TheProbePrintsTheSummaryAndSavesTheSameBytes) {
  TempPath in("fixture.gds"), out("fixture_out.gds");
  WriteBytes(in.path(), Fixture());
  const ProbeRun run =
      RunProbe({in.path(), "--save", out.path()}, "SOURCE_DATE_EPOCH=1230865445 ");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kProbeText);
  EXPECT_EQ(ReadBytes(out.path()), Fixture());
}

TEST(GdsiiFixture, TheProbeReportsFailuresOnOneLine) {
  TempPath missing("missing.gds");
  const ProbeRun run = RunProbe({missing.path()});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out.empty());
  // RunProbe shows that standard output stays empty, so a second run sends the error stream into
  // the pipe to read the message. fgets keeps the newline, which the expected text therefore
  // includes.
  std::string command = Quoted(ProbePath()) + " " + Quoted(missing.path()) + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[512] = {};
  ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
  ::pclose(pipe);
  EXPECT_EQ(std::string(line), "layout-probe: cannot load: " + missing.path() + "\n");
}

}  // namespace
