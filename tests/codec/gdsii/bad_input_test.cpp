// Input that is not a GDSII file, or only part of one: a clean 0 or a partial document.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include "gdsii_test_support.h"
#include "probe_runner.h"

namespace {

using namespace gdsii_test;

int LoadPath(std::string const& path, CVORN2DApplicationInterface& doc) {
  SDllLoadOptions o;
  // The options take a pointer to changeable characters, so the path is copied. The copy lives
  // until the load returns.
  std::string name = path;
  o.fileName = name.data();
  o.applicationInterface = &doc;
  return GDSIILoadFile(&o, 0);
}

// Everything zlib's reader gives for the bytes before it stops.
Bytes Gunzip(Bytes const& bytes) {
  TempPath path("part.gz");
  WriteBytes(path.path(), bytes);
  Bytes out;
  gzFile gz = gzopen(path.path().c_str(), "rb");
  if (gz == nullptr) return out;
  unsigned char chunk[4096];
  // gzread gives 0 at the end and a negative number on an error. Both stop the loop, so what came
  // out before a damaged spot is kept. Input without a gzip header is passed through as it is.
  int n;
  while ((n = gzread(gz, chunk, sizeof chunk)) > 0) out.insert(out.end(), chunk, chunk + n);
  gzclose(gz);
  return out;
}

// A file with a record of every kind the reader makes an object of.
Bytes EveryRecordKind() {
  Gds g;
  g.Header().BgnLib().LibName("EVERY").Record(GDSII_REFLIBS, 6, Bytes(44, 0));
  g.Record(GDSII_FONTS, 6, Bytes(176, 0)).Shorts(GDSII_GENERATIONS, {3});
  g.Record(GDSII_ATTRTABLE, 6, Bytes(44, 0)).Units();
  g.BgnStr("LEAF").Boundary(1, 2, Square(0, 0, 50));
  g.Record(GDSII_BOX, 0).Bits(GDSII_ELFLAGS, 0, 1).Ints(GDSII_PLEX, {3}).Layer(3);
  g.Shorts(GDSII_BOXTYPE, {4}).XY(Square(0, 0, 20)).EndEl();
  g.Record(GDSII_PATH, 0).Layer(2).Datatype(1).Shorts(GDSII_PATHTYPE, {4}).Ints(GDSII_WIDTH, {10});
  g.Ints(GDSII_BGNEXTN, {5}).Ints(GDSII_ENDEXTN, {6}).XY({0, 0, 100, 0, 100, 100}).EndEl();
  g.Record(GDSII_NODE, 0).Layer(4).Shorts(GDSII_NODETYPE, {1}).XY({5, 5}).EndEl();
  g.Record(GDSII_TEXT, 0).Layer(5).Shorts(GDSII_TEXTTYPE, {0}).Bits(GDSII_PRESENTATION, 0, 0x16);
  g.Bits(GDSII_STRANS, 0x80, 0x06).Reals(GDSII_MAG, {0.5}).Reals(GDSII_ANGLE, {30});
  g.XY({1, 2}).String(GDSII_STRING, "label").Shorts(GDSII_PROPATTR, {1});
  g.String(GDSII_PROPVALUE, "value").EndEl();
  g.Record(GDSII_TEXTNODE, 0).Record(GDSII_STRCLASS, 2, {0, 0}).EndStr();
  g.BgnStr("TOP").Sref("LEAF", 10, 10);
  g.Record(GDSII_AREF, 0).String(GDSII_SNAME, "LEAF").Bits(GDSII_STRANS, 0, 0);
  // The two outer points are the whole extent and not one step: 400 over 4 columns and 300 over 3
  // rows give a pitch of 100 each way.
  g.Reals(GDSII_ANGLE, {90}).Shorts(GDSII_COLROW, {4, 3}).XY({0, 0, 400, 0, 0, 300}).EndEl();
  // No structure has this name. The reference must not stop the load or add a structure, and the
  // test below counts two.
  g.Sref("MISSING", 0, 0).EndStr();
  g.Shorts(GDSII_TAPENUM, {1}).Record(GDSII_TAPECODE, 3, Bytes(24, 0));
  g.Record(GDSII_FORMAT, 2, {0, 1}).String(GDSII_MASK, "m").Record(GDSII_ENDMASKS, 0);
  g.EndLib();
  // Zeros after the end of the library bring the file to at least 3000 bytes, so some cuts also
  // fall in the padding behind the last record.
  for (int i = 0; g.bytes.size() < 3000; ++i) g.Raw(Bytes(2, 0));
  return g.bytes;
}

TEST(GdsiiBadInput, FilesThatAreNoGdsiiGiveZero) {
  TempPath empty("empty.gds"), headerOnly("header.gds"), missing("missing.gds");
  WriteBytes(empty.path(), {});
  // The first four bytes of a header record, without the two bytes of data its length of 6
  // announces. That is enough to be taken as GDSII: result 1 with an empty document.
  WriteBytes(headerOnly.path(), Hex("00 06 00 02"));
  // mkdtemp writes the final name over the X characters, so this has to be an array and not a
  // pointer to a literal.
  char dir[] = "/tmp/gdsii_dir_XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  struct Case {
    char const* id;
    std::string path;
    int result;
  } const cases[] = {
      {"empty", empty.path(), 0},
      {"header only", headerOnly.path(), 1},
      {"directory", dir, 0},
      {"missing", missing.path(), 0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    CVORN2DApplicationInterface doc;
    EXPECT_EQ(LoadPath(c.path, doc), c.result);
    EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMain), 0);
  }
  ::rmdir(dir);
}

TEST(GdsiiBadInput, BrokenFilesKeepWhatWasComplete) {
  Gds past;
  // The boundary is complete, and the record after it claims 4000 bytes where only 8 follow. The
  // load stops there and keeps the one entity.
  past.Header().Boundary(1, 0, Square(0, 0, 1)).RecordWithLength(4000, GDSII_XY, 3, Bytes(8, 1));
  Gds nested;
  nested.OpenLibrary();
  // Each record opens a structure and none is closed, so the depth is 100000. Code that called
  // itself once per level, in reading or in freeing, could run out of stack.
  for (int i = 0; i < 100000; ++i) nested.Shorts(GDSII_BGNSTR, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  Gds chain;
  chain.OpenLibrary();
  // Each structure places the next, and the last places none. That leaves C0 as the only one
  // nothing refers to, so it alone becomes a top structure, at the head of a chain 2000 deep.
  for (int i = 0; i < 2000; ++i) {
    chain.BgnStr("C" + std::to_string(i)).Boundary(1, 0, Square(i, 0, 1));
    if (i + 1 < 2000) chain.Sref("C" + std::to_string(i + 1), 1, 0);
    chain.EndStr();
  }
  chain.EndLib();
  Bytes truncatedGzip = Gzip(ReferenceFixture());
  truncatedGzip.resize(truncatedGzip.size() / 2);
  // Found by the fuzz target: the file ends inside an element of a structure of a library,
  // so the library, the structure and the element are all still open.
  Gds open;
  open.OpenLibrary().BgnStr("S").Record(GDSII_BOUNDARY, 0).Layer(1).Datatype(2);
  // The closing record states a length far beyond the end of the file, so it does not count and
  // the element is never finished. That is why no entity is expected.
  open.XY(Square(0, 0, 4)).RecordWithLength(30980, GDSII_ENDEL, 0, {});
  struct Case {
    char const* id;
    Bytes bytes;
    size_t topEntities;
  } const cases[] = {
      {"a record past the end", past.bytes, 1},
      {"the end inside an open element", open.bytes, 0},
      {"truncated gzip", truncatedGzip, 0},
      {"100000 nested structures", nested.bytes, 0},
      {"a chain of 2000 structures", chain.bytes, 1},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    auto l = LoadBytes(c.bytes);
    EXPECT_EQ(l->result, 1);
    EXPECT_EQ(l->Main().size(), c.topEntities);
  }
  auto l = LoadBytes(chain.bytes);
  EXPECT_EQ(l->Tops(), std::vector<std::string>{"C0"});
  // Saving has to follow the chain all the way down as well. After the second load all 2000
  // structures must be there, not just the top one.
  const Saved s = SaveDocument(l->doc.get(), Options());
  EXPECT_EQ(s.result, 1);
  auto again = LoadBytes(s.bytes);
  ASSERT_NE(again->Library(), nullptr);
  EXPECT_EQ(again->Library()->numChildren, 2000);
}

TEST(GdsiiBadInput, EveryCutOfAFileLoadsWhatItHolds) {
  const Bytes whole = EveryRecordKind();
  ASSERT_GE(whole.size(), 3000u);
  {
    auto l = LoadBytes(whole);
    ASSERT_NE(l->Library(), nullptr);
    EXPECT_EQ(l->Library()->numChildren, 2);
  }
  // The loop includes the full length, so the uncut file is tested too. Below 4 bytes there is no
  // complete record header and the result is 0; from 4 on it is 1, wherever the cut falls.
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    auto l = LoadBytes(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
    ASSERT_EQ(l->result, cut < 4 ? 0 : 1) << cut;
  }
  // The probe takes a sample of the cuts. The step is odd, so they fall on both odd and even
  // offsets, inside records as well as between them.
  for (size_t cut = 0; cut <= whole.size(); cut += 59) {
    TempPath path("cut.gds");
    WriteBytes(path.path(), Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
    const ProbeRun run = RunProbe({path.path()});
    if (cut < 4) {
      // No GDSII stream; another codec may take so short a file (Gerber takes any of up to
      // 512 bytes).
      EXPECT_TRUE(run.status == 1 || run.out.rfind("type 1 ", 0) != 0) << cut;
      continue;
    }
    EXPECT_EQ(run.status, 0) << cut;
    EXPECT_TRUE(ParseProbe(run.out).wellFormed) << cut << "\n" << run.out;
  }
}

TEST(GdsiiBadInput, CutsOfACompressedCorpusFile) {
  const std::string corpus = CorpusDirectory();
  if (corpus.empty()) GTEST_SKIP() << "no shared corpus beside the project";
  const Bytes whole = ReadBytes(corpus + "/synthetic/features.gds.gz");
  ASSERT_FALSE(whole.empty());
  for (size_t cut = 0; cut <= whole.size(); cut += 97) {
    const Bytes part(whole.begin(), whole.begin() + static_cast<long>(cut));
    // 1 exactly when the part decompresses to at least the 4 bytes of the header.
    const Bytes plain = Gunzip(part);
    const int expected = plain.size() >= 4 && Bytes(plain.begin(), plain.begin() + 4) == Hex("00 06 00 02");
    auto l = LoadBytes(part);
    EXPECT_EQ(l->result, expected) << cut;
    // Only each eighth cut also goes through the probe.
    if (cut % (97 * 8) != 0) continue;
    TempPath path("cut.gds.gz");
    WriteBytes(path.path(), part);
    const ProbeRun run = RunProbe({path.path()});
    if (expected) {
      EXPECT_EQ(run.status, 0) << cut;
    } else {
      // Not read as GDSII; another codec may take a short file (Gerber takes any of up to 512
      // bytes).
      EXPECT_TRUE(run.status == 1 || run.out.rfind("type 1 ", 0) != 0) << cut;
    }
    // This holds whichever codec took the file: output that comes with status 0 has to be
    // complete.
    if (run.status == 0) {
      EXPECT_TRUE(ParseProbe(run.out).wellFormed) << cut;
    }
  }
}

// A compressed file large enough to be inflated ahead on a second thread: the same document as
// its plain twin, and cut short, the part before the cut.
TEST(GdsiiBadInput, LargeCompressedFilesReadAheadAsPlainOnes) {
  Gds g;
  g.OpenLibrary();
  // A fixed start value and unsigned arithmetic that wraps give the same shapes on each run. The
  // coordinates skip the lowest bits, which repeat after a few steps in a generator of this kind.
  // Scattered values also compress badly, which keeps the packed file above the size checked
  // below.
  uint32_t x = 12345;
  for (int s = 0; s < 3; ++s) {
    g.BgnStr("S" + std::to_string(s));
    for (int i = 0; i < 25000; ++i) {
      x = x * 1103515245u + 12345u;
      const int64_t px = (x >> 8) % 1000000, py = (x >> 4) % 1000000;
      g.Boundary(i % 7, 0, Square(px, py, 10 + (x % 500)));
    }
    g.EndStr();
  }
  g.EndLib();
  const Bytes packed = Gzip(g.bytes);
  ASSERT_GE(packed.size(), static_cast<size_t>(CDECODER_ParserBuffer::kReadAheadMinimum));
  TempPath plainPath("large.gds");
  TempPath packedPath("large.gds.gz");
  WriteBytes(plainPath.path(), g.bytes);
  WriteBytes(packedPath.path(), packed);
  const ProbeRun plain = RunProbe({plainPath.path()});
  const ProbeRun inflated = RunProbe({packedPath.path()});
  ASSERT_EQ(plain.status, 0);
  EXPECT_EQ(inflated.out, plain.out);
  // Layer 0 gets each i that 7 divides, from 0 to 24997: 3572 in a structure, and 10716 in three.
  // The count guards against two outputs that are equal but both wrong.
  EXPECT_NE(plain.out.find("layer 0 0 0 polygon=10716\n"), std::string::npos) << plain.out;

  // Cut in the middle of the compressed data, well past the read-ahead's first buffer.
  TempPath cutPath("large_cut.gds.gz");
  WriteBytes(cutPath.path(), Bytes(packed.begin(), packed.begin() + packed.size() * 2 / 3));
  const ProbeRun cut = RunProbe({cutPath.path()});
  // Compressed data that ends early is no failure here: the probe still succeeds and its output is
  // well formed.
  EXPECT_EQ(cut.status, 0);
  const ProbeSummary summary = ParseProbe(cut.out);
  EXPECT_TRUE(summary.wellFormed) << cut.out;
}

TEST(GdsiiBadInput, ProgressOfCompressedFilesStaysWithinAHundred) {
  const std::string corpus = CorpusDirectory();
  if (corpus.empty()) GTEST_SKIP() << "no shared corpus beside the project";
  const std::vector<std::string> files = CorpusGdsiiFiles(corpus, {".gds.gz"});
  ASSERT_FALSE(files.empty());
  for (std::string const& file : files) {
    SCOPED_TRACE(file);
    auto l = LoadBytes(ReadBytes(corpus + "/" + file));
    EXPECT_EQ(l->result, 1);
    // Without this check a load that never reported progress would pass, because the loop below
    // would have nothing to test.
    ASSERT_FALSE(l->callback.readingStatus.empty());
    for (int p : l->callback.readingStatus) {
      // Decompressed bytes outnumber those in the file, so progress that set the one against the
      // other's size would run past 100.
      EXPECT_GE(p, 0);
      EXPECT_LE(p, 100);
    }
  }
}

}  // namespace
