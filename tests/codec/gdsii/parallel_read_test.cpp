// Large files, plain or compressed, read their structures on several threads. The limits are lowered here so
// that small files take that road too; every document must be the one the single-threaded
// reading gives for the same bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "entity_pool.h"
#include "gdsii_parallel_read.h"
#include "gdsii_stream.h"
#include "read_stream.h"
#include "gdsii_test_support.h"
#include "probe_runner.h"
#include "reference.h"

namespace {

using namespace gdsii_test;

// What a loaded document is made of: the result, the layer count, every entity of the tree
// (type, layer fields, point count, name of a reference's target) in order, the progress
// reports, and the bytes it saves to.
struct Fingerprint {
  int result = 0;
  int layers = 0;
  std::vector<std::string> entities;
  std::vector<int> progress;
  Bytes saved;
};

void Describe(SVORNBaseEntity* e, std::vector<std::string>& out) {
  auto* e2 = dynamic_cast<SVORN2DBaseEntity*>(e);
  if (e2 == nullptr) return;
  std::string line = std::to_string(e2->GetBaseEntityType()) + " q" +
                     std::to_string(e2->qlnLayerId) + " l" + std::to_string(e2->layer) + " f" +
                     std::to_string(e2->fileId) + " n" + std::to_string(e2->numXYCoords);
  if (auto* r = dynamic_cast<SVORN2DBaseReference*>(e2)) {
    auto* target = dynamic_cast<SVORN2DBaseStructure*>(r->referencedEntity);
    line += " ->" + std::string(target != nullptr && target->name ? target->name : "-");
  }
  if (auto* s = dynamic_cast<SVORN2DBaseStructure*>(e2)) {
    line += " " + std::string(s->name ? s->name : "-") + (s->referenced ? " ref" : " top");
    out.push_back(line);
    for (int i = 0; i < s->numChildren; ++i) Describe(s->children[i], out);
    return;
  }
  out.push_back(line);
}

// failAllocation: the n-th record allocation of the load fails (0: none); failPoolTake: the
// n-th piece of the document's entity pool (an entity or a coordinate store) does.
Fingerprint Take(Bytes const& bytes, bool parallel, int failEvery = 0, int failAllocation = 0,
                 int failPoolTake = 0) {
  if (parallel) {
    CGDSII_ParallelReader::SetLimits(0, 4, 1);
    CGDSII_ParallelReader::FailChunksForTests(failEvery);
  } else {
    CGDSII_ParallelReader::SetLimits(1LL << 62, 1, 0);
  }
  CGDSII_RecordPool::FailAllocationForTests(failAllocation);
  CVORNEntityPool::FailTakeForTests(failPoolTake);
  auto l = LoadBytes(bytes);
  CGDSII_RecordPool::FailAllocationForTests(0);
  CVORNEntityPool::FailTakeForTests(0);
  CGDSII_ParallelReader::ResetLimits();
  Fingerprint f;
  f.result = l->result;
  f.layers = l->doc->GetNumLayers(0);
  for (SVORNBaseEntity* e : l->Main()) Describe(e, f.entities);
  f.progress = l->callback.readingStatus;
  if (l->Library() != nullptr) f.saved = SaveDocument(l->doc.get(), Options()).bytes;
  return f;
}

void ExpectSame(Fingerprint const& a, Fingerprint const& b, std::string const& what) {
  EXPECT_EQ(a.result, b.result) << what;
  EXPECT_EQ(a.layers, b.layers) << what;
  EXPECT_EQ(a.entities, b.entities) << what;
  EXPECT_EQ(a.saved, b.saved) << what;
  EXPECT_TRUE(std::is_sorted(b.progress.begin(), b.progress.end())) << what;
  EXPECT_TRUE(b.progress.empty() || (b.progress.front() >= 0 && b.progress.back() <= 100)) << what;
}

// Structures of every kind the workers take, and of the kinds they leave to the file's
// thread: references forwards and backwards and in a cycle, a same-named later structure,
// layers that the document refuses, a shape that makes no entity, a second STRNAME, STRCLASS,
// a STRANS outside any element, an unknown record, a library record inside a structure; and
// when asked, an element without ENDEL, after which no structure closes.
Bytes Mixed(bool unendedElement = false) {
  Gds g;
  g.OpenLibrary();
  for (int s = 0; s < 12; ++s) {
    g.BgnStr("S" + std::to_string(s));
    for (int i = 0; i < 3; ++i) g.Boundary((s + i) % 5, i, Square(10 * i, s, 5 + i));
    if (s > 0) g.Sref("S" + std::to_string(s - 1), s, 0);
    if (s == 2) g.Sref("S7", 0, 0);
    if (s == 7) g.Sref("S2", 0, 0);
    if (s == 3) g.Boundary(-2, 0, Square(0, 0, 9));
    if (s == 4) g.Record(GDSII_BOUNDARY, 0).Layer(1).XY({0, 0, 5, 5}).EndEl();
    if (s == 5) g.String(GDSII_STRNAME, "S5B").Record(GDSII_STRCLASS, 2, {0, 0});
    if (s == 6) {
      g.Record(GDSII_PATH, 0).Layer(2).Ints(GDSII_WIDTH, {4}).XY({0, 0, 50, 0, 50, 50}).EndEl();
      g.Record(GDSII_TEXT, 0).Layer(3).Bits(GDSII_STRANS, 0x80, 0).Reals(GDSII_MAG, {2});
      g.XY({1, 1}).String(GDSII_STRING, "t").EndEl();
      g.Record(GDSII_AREF, 0).String(GDSII_SNAME, "S1").Shorts(GDSII_COLROW, {2, 3});
      g.XY({0, 0, 20, 0, 0, 30}).EndEl();
    }
    if (s == 8 && unendedElement) g.Record(GDSII_BOUNDARY, 0).Layer(1).XY(Square(0, 0, 3));
    if (s == 9) g.Bits(GDSII_STRANS, 0, 0);
    if (s == 10) g.Record(60, 0);
    if (s == 11) g.Units();
    g.EndStr();
  }
  g.BgnStr("S1").Boundary(9, 9, Square(0, 0, 1)).EndStr();
  g.BgnStr("TAIL").Boundary(4, 0, Square(0, 0, 2)).EndStr();
  g.EndLib();
  return g.bytes;
}

TEST(GdsiiParallelRead, GivesTheSingleThreadedDocument) {
  const Bytes mixed = Mixed();
  const Fingerprint one = Take(mixed, false);
  ASSERT_EQ(one.result, 1);
  ASSERT_FALSE(one.saved.empty());
  ExpectSame(one, Take(mixed, true), "mixed");
  const Bytes unended = Mixed(true);
  ExpectSame(Take(unended, false), Take(unended, true), "unended element");
  const Bytes packed = Gzip(mixed);
  ExpectSame(one, Take(packed, true), "compressed");
  // Chunks the workers could not read are read again on the file's thread.
  for (int every : {1, 2, 3}) {
    ExpectSame(one, Take(mixed, true, every), "failing " + std::to_string(every));
    ExpectSame(one, Take(packed, true, every), "compressed, failing " + std::to_string(every));
  }
  // In chunks of several structures, and on two threads.
  for (auto [threads, chunk] : {std::pair{2, 1}, std::pair{4, 300}, std::pair{3, 100000}}) {
    CGDSII_ParallelReader::SetLimits(0, threads, chunk);
    auto l = LoadBytes(mixed);
    CGDSII_ParallelReader::ResetLimits();
    std::vector<std::string> entities;
    for (SVORNBaseEntity* e : l->Main()) Describe(e, entities);
    EXPECT_EQ(entities, one.entities) << threads << " " << chunk;
  }
}

// Structures larger than the parser's buffer is at the start: on a plain file the workers'
// scan moves the parser on from record to record and the chunks are read again from the file;
// on a compressed one the parser holds each structure whole (its buffer grows for that and
// shrinks after) and the chunks are copies. The document is the single-threaded reading's, also
// when the workers fail chunks.
TEST(GdsiiParallelRead, StructuresLargerThanTheParsersBufferGiveTheSingleThreadedDocument) {
  Gds g;
  g.OpenLibrary();
  for (int s = 0; s < 3; ++s) {
    g.BgnStr("BIG" + std::to_string(s));
    // About 1.4 MB for the first and the last, a small one between.
    const int count = s == 1 ? 10 : 24000;
    for (int i = 0; i < count; ++i) g.Boundary(i % 7, s, Square(i, s, 3 + i % 5));
    g.EndStr();
  }
  g.EndLib();
  ASSERT_GT(g.bytes.size(), 2u * CGDSII_ParserBuffer::kStartCapacity);
  const Fingerprint one = Take(g.bytes, false);
  ASSERT_EQ(one.result, 1);
  const Bytes packed = Gzip(g.bytes);
  for (int every : {0, 2}) {
    ExpectSame(one, Take(g.bytes, true, every), "plain, failing " + std::to_string(every));
    ExpectSame(one, Take(packed, true, every), "compressed, failing " + std::to_string(every));
  }
}

TEST(GdsiiParallelRead, EveryCutGivesTheSingleThreadedDocument) {
  // Every cut of the plain file; of the compressed one, whose cuts mostly end the same
  // inflated part, every third.
  for (auto const& [whole, step] : {std::pair{Mixed(), 1}, std::pair{Gzip(Mixed()), 3}}) {
    for (size_t cut = 0; cut <= whole.size(); cut += step) {
      const Bytes part(whole.begin(), whole.begin() + static_cast<long>(cut));
      const Fingerprint one = Take(part, false);
      ExpectSame(one, Take(part, true), "cut " + std::to_string(cut));
      if (cut % 7 == 0) ExpectSame(one, Take(part, true, 2), "failing, cut " + std::to_string(cut));
    }
  }
}

// Structures that each end in a TEXT whose string has an odd length, stored without its padding
// byte (KLayout reads such a record with a warning): none is of the plain form, so the run of
// the workers ends at each, between plain structures. The document is the single-threaded
// reading's, plain and compressed (where the workers' scan never moves the parser back).
Bytes OddTexts() {
  Gds g;
  g.OpenLibrary();
  for (int s = 0; s < 400; ++s) {
    g.BgnStr("S" + std::to_string(s));
    for (int i = 0; i < 4; ++i) g.Boundary(s % 3, 0, Square(i * 20, s, 10));
    if (s % 3 != 2) {
      g.Record(GDSII_TEXT, 0).Layer(1).Shorts(GDSII_TEXTTYPE, {0}).XY({s, 0});
      g.RecordWithLength(4 + 3, GDSII_STRING, 6, {'o', 'd', 'd'}).EndEl();
    }
    g.EndStr();
  }
  g.EndLib();
  return g.bytes;
}

TEST(GdsiiParallelRead, OddLengthTextsGiveTheSingleThreadedDocument) {
  const Bytes odd = OddTexts();
  const Fingerprint one = Take(odd, false);
  ASSERT_EQ(one.result, 1);
  ASSERT_GT(one.saved.size(), 6000u);
  ExpectSame(one, Take(odd, true), "odd texts");
  ExpectSame(one, Take(Gzip(odd), true), "odd texts, compressed");
  ExpectSame(one, Take(Gzip(odd), false), "odd texts, compressed, one thread");
  ExpectSame(one, Take(Gzip(odd), true, 2), "odd texts, compressed, failing");
}

// A stream over bytes that counts the moves back before the position of the move before: the
// parser's buffer asks the stream to seek at each refill, to where its new contents begin, and
// that never goes back while a file is read in order.
class CountingStream : public CVORNReadStream {
 public:
  explicit CountingStream(Bytes b) : bytes(std::move(b)) {}
  bool Seek(int64_t to) override {
    if (to < 0 || static_cast<size_t>(to) > bytes.size()) return false;
    if (to < lastSeek) ++backward;
    lastSeek = to;
    position = static_cast<size_t>(to);
    return true;
  }
  bool Read(void* destination, uint32_t n, uint32_t* got) override {
    const size_t count = std::min<size_t>(n, bytes.size() - position);
    std::copy_n(bytes.data() + position, count, static_cast<unsigned char*>(destination));
    position += count;
    furthest = std::max(furthest, static_cast<int64_t>(position));
    *got = static_cast<uint32_t>(count);
    return true;
  }
  bool Stat(int64_t* size) override {
    *size = static_cast<int64_t>(bytes.size());
    return true;
  }
  Bytes bytes;
  size_t position = 0;
  int64_t furthest = 0;
  int64_t lastSeek = 0;
  int backward = 0;
};

// The workers' scan reads on through the file's parser and never sends it back, so a source
// that cannot go back cheaply (a gzip stream) is never read twice: here a stream, which every
// refill of the parser's buffer asks to seek, sees no move back, with runs that end at
// structures the workers do not take and chunks the workers fail.
TEST(GdsiiParallelRead, TheWorkersNeverMoveTheFilesParserBack) {
  for (Bytes const& bytes : {OddTexts(), Mixed()}) {
    for (int failEvery : {0, 2}) {
      CGDSII_ParallelReader::SetLimits(0, 4, 1);
      CGDSII_ParallelReader::FailChunksForTests(failEvery);
      CVORN2DApplicationInterface doc;
      CountingStream stream(bytes);
      CGDSII_File file("stream.gds", &doc);
      auto* parser = new CGDSII_Parser("stream.gds");
      file.parser = parser;
      ASSERT_TRUE(parser->OpenStream(&stream));
      EXPECT_TRUE(file.ReadFile());
      CGDSII_ParallelReader::ResetLimits();
      EXPECT_EQ(stream.backward, 0) << failEvery;
      EXPECT_EQ(stream.furthest, static_cast<int64_t>(bytes.size()));
      EXPECT_EQ(doc.GetNumEntities(VORNEntityCategoryMain), 1);
      file.CloseParser();
    }
  }
}

// A record allocation or a piece of the document's entity pool that fails (the n-th of the
// load, for several n) ends the reading where it is, on the file's thread as at a truncated
// file; on a worker only its chunk fails, which the file's thread reads again. Never a crash,
// a double release or a leak (the sanitizer build runs this too).
TEST(GdsiiParallelRead, FailedAllocationsEndTheLoadCleanly) {
  const Bytes mixed = Mixed();
  const Bytes packed = Gzip(mixed);
  const Fingerprint whole = Take(mixed, false);
  for (bool poolPiece : {false, true}) {
    for (int n : {1, 2, 3, 4, 5, 7, 10, 16, 25, 40, 64, 100, 150, 250, 400, 700, 1000, 100000}) {
      for (bool parallel : {false, true}) {
        for (Bytes const* bytes : {&mixed, &packed}) {
          const Fingerprint f = poolPiece ? Take(*bytes, parallel, 0, 0, n)
                                          : Take(*bytes, parallel, 0, n);
          const std::string what = std::to_string(n) + (poolPiece ? " pool" : " record") +
                                   (parallel ? " workers" : " one thread") +
                                   (bytes == &packed ? " gzip" : "");
          EXPECT_TRUE(f.result == 0 || f.result == 1) << what;
          if (n == 100000) ExpectSame(whole, f, what);
        }
      }
    }
  }
}

TEST(GdsiiParallelRead, CorpusFilesGiveTheSingleThreadedDocument) {
  const std::string corpus = CorpusDirectory();
  if (corpus.empty()) GTEST_SKIP() << "no shared corpus beside the project";
  const std::vector<std::string> files = CorpusGdsiiFiles(corpus, {".gds", ".gds.gz"});
  ASSERT_FALSE(files.empty());
  for (std::string const& file : files) {
    const Bytes bytes = ReadBytes(corpus + "/" + file);
    ExpectSame(Take(bytes, false), Take(bytes, true), file);
  }
}

}  // namespace
