// Saves of small files that expand enormously, end to end through layout-probe: every save
// that places references in full counts its output first and is refused, before it writes,
// with the size the output would reach and the reference that causes it, and leaves nothing in
// the output's directory; arrays wider than one GDSII AREF, DXF INSERT or Gerber SR block holds
// are written as tiles that keep every element. The written files are read back by this
// system's reader and, when they are installed, by KLayout and ezdxf.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "directory_entries.h"
#include "probe_runner.h"

namespace {

using gdsii_test::ParseProbe;
using gdsii_test::ProbePath;
using gdsii_test::Quoted;
using gdsii_test::RunCommand;

// ---- fixtures

constexpr char kSrBomb[] =
    "%FSLAX24Y24*%%MOIN*%%AMOC8*5,1,8,0,0,1.08239X$1,22.5*%%ADD10OC8,0.05*%%ADD11C,0.01*%"
    "%SRX100000Y100000I0.1J0.1*%D10*X0Y0D03*D11*X0Y0D02*X1000Y1000D01*%SR*%M02*";
constexpr char kWideSr[] = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*%SRX40000Y1I0.1J0*%X0Y0D03*%SR*%M02*";
// The wide array again, at a pitch that puts most of it beyond GDSII's 32-bit coordinates.
constexpr char kFarSr[] = "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*%SRX40000Y1I10J0*%X0Y0D03*%SR*%M02*";

// An Excellon M25 pattern of 20,000 hits repeated 20,000 times by M02X1Y0.
std::string PatternBomb() {
  std::string s = "M48\r\nINCH\r\nT01C0.0100\r\n%\r\nT01\r\nM25\r\n";
  for (int i = 1; i <= 20000; ++i) s += "X" + std::to_string(i) + "Y0\r\n";
  s += "M01\r\n";
  for (int i = 0; i < 20000; ++i) s += "M02X1Y0\r\n";
  return s + "M08\r\nM30\r\n";
}

// Blocks B0 .. B63, each inserting the next twice; B63 holds one line; the drawing inserts B0.
std::string BlockChain() {
  std::string s = "0\nSECTION\n2\nBLOCKS\n";
  for (int i = 0; i < 64; ++i) {
    s += "0\nBLOCK\n8\n0\n2\nB" + std::to_string(i) + "\n70\n0\n10\n0\n20\n0\n30\n0\n";
    if (i < 63) {
      for (int k = 0; k < 2; ++k)
        s += "0\nINSERT\n8\n0\n2\nB" + std::to_string(i + 1) + "\n10\n" + std::to_string(k) +
             "\n20\n0\n30\n0\n";
    } else {
      s += "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n";
    }
    s += "0\nENDBLK\n8\n0\n";
  }
  return s + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nB0\n10\n0\n20\n0\n30\n0\n"
             "0\nENDSEC\n0\nEOF\n";
}

void Put16(std::string& s, int v) {
  s += static_cast<char>((v >> 8) & 0xff);
  s += static_cast<char>(v & 0xff);
}
void Put32(std::string& s, int64_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
}
void Record(std::string& s, int type, int dataType, std::string const& payload = "") {
  Put16(s, static_cast<int>(4 + payload.size()));
  s += static_cast<char>(type);
  s += static_cast<char>(dataType);
  s += payload;
}
std::string Name(char const* text) {
  std::string n = text;
  if (n.size() % 2 != 0) n += '\0';
  return n;
}
std::string Shorts(std::vector<int> const& values) {
  std::string s;
  for (int v : values) Put16(s, v);
  return s;
}
std::string Longs(std::vector<int64_t> const& values) {
  std::string s;
  for (int64_t v : values) Put32(s, v);
  return s;
}

// A GDSII library: C0 holds a square; C1, C2 and C3 each hold an AREF of 32767 x 32767 of the
// one before.
std::string NestedArrays() {
  std::string s;
  const std::string date = Shorts({2026, 1, 1, 0, 0, 0, 2026, 1, 1, 0, 0, 0});
  Record(s, 0x00, 2, Shorts({600}));
  Record(s, 0x01, 2, date);
  Record(s, 0x02, 6, Name("LIB"));
  // UNITS 0.001 and 1e-9 as excess-64 reals.
  Record(s, 0x03, 5, std::string("\x3e\x41\x89\x37\x4b\xc6\xa7\xf0\x39\x44\xb8\x2f\xa0\x9b\x5a\x54", 16));
  auto structure = [&](char const* name) {
    Record(s, 0x05, 2, date);
    Record(s, 0x06, 6, Name(name));
  };
  structure("C0");
  Record(s, 0x08, 0);
  Record(s, 0x0d, 2, Shorts({1}));
  Record(s, 0x0e, 2, Shorts({0}));
  Record(s, 0x10, 3, Longs({0, 0, 10, 0, 10, 10, 0, 10, 0, 0}));
  Record(s, 0x11, 0);
  Record(s, 0x07, 0);
  for (int level = 1; level <= 3; ++level) {
    const std::string name = "C" + std::to_string(level);
    const std::string inner = "C" + std::to_string(level - 1);
    structure(name.c_str());
    Record(s, 0x0b, 0);
    Record(s, 0x12, 6, Name(inner.c_str()));
    Record(s, 0x13, 2, Shorts({32767, 32767}));
    Record(s, 0x10, 3, Longs({0, 0, 32767 * 20, 0, 0, 32767 * 20}));
    Record(s, 0x11, 0);
    Record(s, 0x07, 0);
  }
  Record(s, 0x04, 0);
  return s;
}

// ---- running the probe in a directory of its own

using test_support::DirectoryEntries;

class SaveBounds : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch.path().empty());
    dir = scratch.path();
    ASSERT_EQ(::mkdir((dir + "/out").c_str(), 0700), 0);
  }

  std::string Input(char const* name, std::string const& content) {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    return path;
  }

  // The probe's exit status and its standard output and error together.
  gdsii_test::ProbeRun Save(std::string const& input, std::string const& output,
                            std::vector<std::string> const& flags) {
    std::string command = Quoted(ProbePath()) + " " + Quoted(input) + " --save " + Quoted(output);
    for (std::string const& f : flags) command += " " + Quoted(f);
    return RunCommand(command + " 2>&1");
  }

  test_support::ScratchDirectory scratch{"quillon_save_bounds_"};
  std::string dir;
};

// ---- refusals

TEST_F(SaveBounds, EveryFlatteningSaveOfABombIsRefusedWithItsSize) {
  const std::string srBomb = Input("sr_bomb.gbr", kSrBomb);
  const std::string pattern = Input("pattern.drl", PatternBomb());
  const std::string nested = Input("nested.gds", NestedArrays());
  const std::string chain = Input("chain.dxf", BlockChain());
  struct SCase {
    std::string input;
    char const* format;
    char const* reference;
  } cases[] = {
      {srBomb, "gerber", "Block_used_in_Step_and_Repeat_1"},
      {srBomb, "excellon", "Block_used_in_Step_and_Repeat_1"},
      {srBomb, "dxf", "Block_used_in_Step_and_Repeat_1"},
      {pattern, "excellon", "Pattern"},
      {pattern, "gerber", "Pattern"},
      {pattern, "dxf", "Pattern"},
      {nested, "gerber", "C2"},
      {nested, "excellon", "C2"},
      {nested, "dxf", "C2"},
      {chain, "dxf", "B0"},
      {chain, "gerber", "B0"},
      {chain, "excellon", "B0"},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.input + " as " + c.format);
    const std::string out = dir + "/out/saved";
    const auto run = Save(c.input, out, {"--as", c.format, "--flatten"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("layout-probe: the output would be "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(" bytes), past the 2.0 GiB limit"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(std::string("through the reference to \"") + c.reference + "\""),
              std::string::npos)
        << run.out;
    EXPECT_EQ(DirectoryEntries(dir + "/out"), std::vector<std::string>{}) << "no output, no temporary";
  }
}

// The count is an upper bound of what is written: a save refused at one byte less than its
// own output would have been refused by the default limit had it been that large. A refused
// save with an existing target keeps the target as it was.
TEST_F(SaveBounds, TheCountBoundsTheOutputAndTheLimitIsTheCallers) {
  const std::string wide = Input("wide.gbr", kWideSr);
  const std::string nested = Input("nested.gds", NestedArrays());
  const std::string pattern = Input("pattern.drl", PatternBomb());
  struct SCase {
    std::string input;
    std::vector<std::string> flags;
  } cases[] = {
      {wide, {"--as", "gdsii"}},
      {wide, {"--as", "dxf"}},
      {wide, {"--as", "dxf", "--flatten"}},
      {wide, {"--as", "gerber", "--flatten", "--native-shapes"}},
      {wide, {"--as", "gerber", "--flatten", "--native-shapes", "--step-repeat"}},
      {wide, {"--as", "excellon", "--flatten"}},
      {nested, {"--as", "gdsii"}},
      {nested, {"--as", "dxf"}},
      {pattern, {"--as", "excellon"}},
  };
  for (SCase const& c : cases) {
    std::string id = c.input;
    for (auto const& f : c.flags) id += " " + f;
    SCOPED_TRACE(id);
    const std::string out = dir + "/out/saved";
    auto run = Save(c.input, out, c.flags);
    ASSERT_EQ(run.status, 0) << run.out;
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    const std::string written = std::to_string(st.st_size);
    std::vector<std::string> tight = c.flags;
    tight.insert(tight.end(), {"--output-limit", std::to_string(st.st_size - 1)});
    run = Save(c.input, out, tight);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("the output would be "), std::string::npos) << run.out;
    struct stat again {};
    ASSERT_EQ(::stat(out.c_str(), &again), 0);
    EXPECT_EQ(again.st_size, st.st_size) << "the refused save leaves the target as it was";
    EXPECT_EQ(DirectoryEntries(dir + "/out"), std::vector<std::string>{"saved"});
    ::unlink(out.c_str());
  }
}

// ---- tiles

TEST_F(SaveBounds, WideArraysAreWrittenAsTilesThatKeepEveryElement) {
  const std::string wide = Input("wide.gbr", kWideSr);
  const auto source = ParseProbe(RunCommand(Quoted(ProbePath()) + " " + Quoted(wide)).out);
  ASSERT_TRUE(source.wellFormed);
  struct SCase {
    char const* name;
    std::vector<std::string> flags;
  } cases[] = {
      {"wide.gds", {"--as", "gdsii"}},
      {"wide.dxf", {"--as", "dxf"}},
      {"wide_sr.gbr", {"--as", "gerber", "--flatten", "--native-shapes", "--step-repeat"}},
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = dir + "/out/" + c.name;
    const auto run = Save(wide, out, c.flags);
    ASSERT_EQ(run.status, 0) << run.out;
    const auto dump = RunCommand(Quoted(ProbePath()) + " " + Quoted(out) + " --dump");
    const auto back = ParseProbe(dump.out.substr(0, dump.out.find("\nstructure ") + 1));
    ASSERT_TRUE(back.wellFormed) << dump.out;
    // Two arrays, of 32767 and 7233 columns, the second where the first ends.
    EXPECT_EQ(back.Count("aref"), 2);
    EXPECT_NE(dump.out.find("cols=32767 rows=1"), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("cols=7233 rows=1"), std::string::npos) << dump.out;
    if (std::string(c.name) == "wide.gds") {
      // The flash in the block has lost its aperture on reading, and GDSII has no element for
      // a bare point: the block is empty and the box is the lattice's. The second tile starts
      // where the first ends.
      EXPECT_NE(dump.out.find(" 3.2767e+07,0 4e+07,0 "), std::string::npos) << dump.out;
      continue;
    }
    // The source's box, in user units (DXF writes them).
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(back.box[i] * back.units[0], source.box[i] * source.units[0], 1e-6) << i;
  }
}

TEST_F(SaveBounds, WideArrayTilesReadBackInThePeers) {
  const std::string wide = Input("wide.gbr", kWideSr);
  const bool haveKlayout = ::access("/usr/bin/klayout", X_OK) == 0;
  const bool haveEzdxf =
      RunCommand("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1 && echo yes").out == "yes\n";
  if (!haveKlayout && !haveEzdxf) GTEST_SKIP() << "neither klayout nor ezdxf is installed";
  const std::string script = Input("count.py",
                                   "import pya\n"
                                   "ly = pya.Layout()\n"
                                   "ly.read(infile)\n"
                                   "n = 0\n"
                                   "xmax = 0\n"
                                   "for c in ly.each_cell():\n"
                                   "  for i in c.each_inst():\n"
                                   "    n += i.size() if i.is_regular_array() else 1\n"
                                   "    a = i.cell_inst\n"
                                   "    last = a.trans.disp + a.a * (a.na - 1) + a.b * (a.nb - 1)\n"
                                   "    xmax = max(xmax, last.x)\n"
                                   "print('elements %d %d' % (n, xmax))\n");
  // The peers take a second or two to start: they run at once.
  std::string klayout, ezdxf;
  std::vector<std::thread> peers;
  if (haveKlayout) {
    peers.emplace_back([&] {
      const std::string out = dir + "/out/wide.gds";
      if (Save(wide, out, {"--as", "gdsii"}).status != 0) return;
      klayout = RunCommand("/usr/bin/klayout -b -r " + Quoted(script) + " -rd infile=" +
                           Quoted(out) + " 2>&1")
                    .out;
    });
  }
  if (haveEzdxf) {
    peers.emplace_back([&] {
      const std::string out = dir + "/out/wide.dxf";
      if (Save(wide, out, {"--as", "dxf"}).status != 0) return;
      ezdxf = RunCommand(
                  "/usr/bin/python3 -c \"import ezdxf, sys\n"
                  "d = ezdxf.readfile(sys.argv[1])\n"
                  "n = 0\n"
                  "xmax = 0\n"
                  "for e in d.modelspace().query('INSERT'):\n"
                  "  c = e.dxf.get('column_count', 1)\n"
                  "  n += c * e.dxf.get('row_count', 1)\n"
                  "  xmax = max(xmax, e.dxf.insert.x + (c - 1) * e.dxf.get('column_spacing', 0))\n"
                  "print('elements %d %.4f' % (n, xmax))\" " +
                  Quoted(out) + " 2>&1")
                  .out;
    });
  }
  for (std::thread& t : peers) t.join();
  // In GDSII every cell's placements count: the 40,000 elements and, inside the block, the
  // flash's placement of its aperture.
  if (haveKlayout) EXPECT_NE(klayout.find("elements 40001 39999000"), std::string::npos) << klayout;
  if (haveEzdxf) EXPECT_NE(ezdxf.find("elements 40000 3999.9000"), std::string::npos) << ezdxf;
}

// A tile whose place lies beyond GDSII's 32-bit coordinates fails the save with the
// reference's name, where the array used to be left out of a file that was reported saved.
TEST_F(SaveBounds, AnArrayBeyondTheCoordinatesFailsTheSaveWithItsName) {
  const std::string far = Input("far.gbr", kFarSr);
  const std::string out = dir + "/out/far.gds";
  const auto run = Save(far, out, {"--as", "gdsii"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("layout-probe: the reference to \"Block_used_in_Step_and_Repeat_1\" "
                         "lies beyond the coordinates a GDSII file can hold"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(DirectoryEntries(dir + "/out"), std::vector<std::string>{});
}

}  // namespace
