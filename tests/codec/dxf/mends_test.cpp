// Mends and hostile input: reference cycles, huge array counts, bulges without a vertex,
// entities waiting for a SEQEND that never comes, unknown names, the 16-bit layer range, huge
// lines and truncated files. Each loads cleanly: no crash, hang or unbounded allocation.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "dxf_test_support.h"

namespace dxf_test {
namespace {

// Gives null for a missing structure, an index past the last child, or a child that is not a
// reference. A negative k is not checked; the tests pass 0 or 1.
SVORN2DBaseReference* Ref(SVORN2DBaseStructure* s, int k) {
  if (s == nullptr || k >= s->numChildren) return nullptr;
  return dynamic_cast<SVORN2DBaseReference*>(s->children[k]);
}

// Whether the document's box and the exact box of its entities are finite.
void ExpectFiniteBox(Loaded& loaded, std::string const& what) {
  double box[4];
  // A failed ASSERT leaves only this helper, so the calling test goes on. The document's own box
  // and the one computed from the entities are checked in turn, through the same array.
  ASSERT_TRUE(loaded.doc->Get2DBoundingBox(4, box, 0, 0, nullptr, false)) << what;
  for (double v : box) EXPECT_TRUE(std::isfinite(v)) << what;
  ASSERT_TRUE(loaded.ExactBox(box)) << what;
  for (double v : box) EXPECT_TRUE(std::isfinite(v)) << what;
}

// Blocks named by the chain, each inserting the next; the last inserts the first again when
// closed, else holds a line.
std::string Chain(std::vector<std::string> const& names, bool closed) {
  Dxf d;
  d.Section("BLOCKS");
  for (size_t i = 0; i < names.size(); ++i) {
    // The line comes first, so in every block that inserts another the reference is child 1, and
    // each block has an extent of its own.
    d.Block(names[i]).Line(0, 0, 1, 1);
    if (i + 1 < names.size()) {
      d.Insert(names[i + 1], 1, 0);
    } else if (closed) {
      d.Insert(names[0], 1, 0);
    }
    d.EndBlk();
  }
  // ENTITIES inserts only the first block; the others are reached through the chain, which should
  // leave ENTITIES as the single top structure.
  return d.EndSec().Section("ENTITIES").Insert(names[0]).EndSec().Eof().text;
}

TEST(DxfMends, ReferenceCyclesAreBroken) {
  // The last cycle is one block that inserts itself. It has no forward link, so the inner loop
  // below runs zero times and only the cut reference is checked.
  const std::vector<std::vector<std::string>> cycles = {{"A", "B"}, {"A", "B", "C"}, {"A"}};
  for (auto const& names : cycles) {
    auto loaded = LoadText(Chain(names, true));
    const std::string what = std::to_string(names.size()) + " blocks";
    EXPECT_EQ(loaded->Tops(), std::vector<std::string>{"ENTITIES"}) << what;
    EXPECT_EQ(Ref(loaded->Structure("ENTITIES"), 0)->referencedEntity, loaded->Structure("A"));
    for (size_t i = 0; i + 1 < names.size(); ++i) {
      EXPECT_EQ(Ref(loaded->Structure(names[i]), 1)->referencedEntity,
                loaded->Structure(names[i + 1]))
          << what << " " << names[i];
    }
    // The insert that would close the loop stays in place as child 1 but points to nothing. The
    // cut falls on the last block, since the walk from ENTITIES meets the first block first.
    EXPECT_EQ(Ref(loaded->Structure(names.back()), 1)->referencedEntity, nullptr) << what;
    ExpectFiniteBox(*loaded, what);
  }
  std::vector<std::string> long_chain;
  // No cycle here, only depth: 2000 nested blocks must all stay linked and the box must be found
  // through every level. With ENTITIES that makes 2001 structures.
  for (int i = 0; i < 2000; ++i) long_chain.push_back("B" + std::to_string(i));
  auto chain = LoadText(Chain(long_chain, false));
  EXPECT_EQ(chain->NumStructures(), 2001);
  ExpectFiniteBox(*chain, "chain");
}

// Counts end up between 1 and 32767. A pair of 2147483647 is cut to 32767 each, and -5 columns
// become 1 while the 3 rows stay. A zero count, or one with too many digits for an int, gives a
// plain reference instead of an array.
TEST(DxfMends, ArrayCountsInSixteenBits) {
  const struct {
    std::string counts;
    enumBaseEntityType type;
    int cols, rows;
  } cases[] = {
      {Dxf().I(70, 2147483647).I(71, 2147483647).text, BaseEntityArrayReference, 32767, 32767},
      {Dxf().I(70, -5).I(71, 3).text, BaseEntityArrayReference, 1, 3},
      {Dxf().I(70, 0).text, BaseEntityEntityReference, 1, 1},
      {Dxf().G(70, "99999999999").text, BaseEntityEntityReference, 1, 1},
  };
  for (auto const& c : cases) {
    Dxf d;
    d.Section("BLOCKS").Block("B").Line(0, 0, 1, 1).EndBlk().EndSec();
    // The counts go in as raw text, so values that no int can hold reach the loader too. With
    // steps of 2, the last of 32767 columns starts 65532 units from the first, so the box stays
    // finite.
    d.Section("ENTITIES").Insert("B").Raw(c.counts).G(44, 2.0).G(45, 2.0).EndSec().Eof();
    auto loaded = LoadText(d.text);
    SVORN2DBaseEntity* e = loaded->Entity(0);
    ASSERT_NE(e, nullptr) << c.counts;
    EXPECT_EQ(e->GetBaseEntityType(), c.type) << c.counts;
    // The expected counts are compared only when the entity really is an array; the 1, 1 of the
    // plain references just fills the table.
    if (auto* a = dynamic_cast<SVORN2DBaseArrayReference*>(e)) {
      EXPECT_EQ(a->numCols, c.cols);
      EXPECT_EQ(a->numRows, c.rows);
    }
    ExpectFiniteBox(*loaded, c.counts);
  }
}

TEST(DxfMends, BulgeWithoutVertexIsDropped) {
  // The bulge (group 42) comes before the first point, so there is no vertex it could belong to.
  // The closed outline must load as a plain polygon, as if the group were not there.
  auto lw = LoadText(InEntities(Dxf()
                                    .Zero("LWPOLYLINE")
                                    .I(70, 1)
                                    .G(42, 0.5)
                                    .G(10, 0.0)
                                    .G(20, 0.0)
                                    .G(10, 1.0)
                                    .G(20, 0.0)
                                    .G(10, 1.0)
                                    .G(20, 1.0)
                                    .text));
  ASSERT_NE(lw->Entity(0), nullptr);
  EXPECT_EQ(lw->Entity(0)->GetBaseEntityType(), BaseEntityPolygon);
  // The same in the older form: the bulge stands in the POLYLINE record itself, ahead of the first
  // VERTEX.
  auto classic = LoadText(InEntities(Dxf()
                                         .Zero("POLYLINE")
                                         .I(66, 1)
                                         .I(70, 1)
                                         .G(42, 0.5)
                                         .Zero("VERTEX")
                                         .G(10, 0.0)
                                         .G(20, 0.0)
                                         .Zero("VERTEX")
                                         .G(10, 1.0)
                                         .G(20, 0.0)
                                         .Zero("VERTEX")
                                         .G(10, 1.0)
                                         .G(20, 1.0)
                                         .Zero("SEQEND")
                                         .text));
  ASSERT_NE(classic->Entity(0), nullptr);
  EXPECT_EQ(classic->Entity(0)->GetBaseEntityType(), BaseEntityPolygon);
  // Three vertices make 6 numbers and the closing point 2 more, so the bulge has added no arc
  // points.
  EXPECT_EQ(classic->Entity(0)->numXYCoords, 8);
}

TEST(DxfMends, MissingSeqendEndsAtStructure) {
  // Both texts stop while their entity is still open: group 66 announces that more records follow,
  // but no SEQEND ends them.
  const std::string polyline = Dxf()
                                   .Zero("POLYLINE")
                                   .G(8, "0")
                                   .I(66, 1)
                                   .Zero("VERTEX")
                                   .G(10, 0.0)
                                   .G(20, 0.0)
                                   .Zero("VERTEX")
                                   .G(10, 1.0)
                                   .G(20, 1.0)
                                   .text;
  const std::string insert = Dxf().Insert("X").I(66, 1).Zero("ATTRIB").G(1, "v").text;
  for (std::string const& open : {polyline, insert}) {
    auto loaded = LoadText(Dxf().Section("ENTITIES").Raw(open).text);  // EOF without a mark
    // The one main entity is the library. The open entity must be inside it, not lost and not
    // placed beside it in the document.
    EXPECT_EQ(loaded->doc->GetNumEntities(VORNEntityCategoryMain), 1);
    ASSERT_NE(loaded->Library(), nullptr);
    EXPECT_EQ(loaded->NumEntities(), 1);
  }
  Dxf d;
  // Here ENDBLK has to end the open POLYLINE. If it stayed open, block B and the LINE in ENTITIES
  // could be taken for records that belong to it.
  d.Section("BLOCKS").Block("A").Raw(polyline).EndBlk().Block("B").Line(0, 0, 1, 1).EndBlk();
  d.EndSec().Section("ENTITIES").Line(0, 0, 2, 2).EndSec().Eof();
  auto loaded = LoadText(d.text);
  EXPECT_EQ(loaded->doc->GetNumEntities(VORNEntityCategoryMain), 1);  // only the library
  // Blocks A and B plus ENTITIES, each with a single child.
  ASSERT_EQ(loaded->NumStructures(), 3);
  EXPECT_EQ(loaded->Structure("A")->numChildren, 1);
  EXPECT_EQ(loaded->Structure("B")->numChildren, 1);
  EXPECT_EQ(loaded->NumEntities(), 1);
}

// Kept as written: other entities before the SEQEND keep the POLYLINE open, and a LINE among
// them reaches the document outside the library.
TEST(DxfMends, EntitiesBeforeSeqendKeepItOpen) {
  auto loaded = LoadText(InEntities(Dxf()
                                        .Zero("POLYLINE")
                                        .I(66, 1)
                                        .Zero("VERTEX")
                                        .G(10, 0.0)
                                        .G(20, 0.0)
                                        .Line(5, 5, 6, 6)
                                        .Zero("VERTEX")
                                        .G(10, 1.0)
                                        .G(20, 1.0)
                                        .Zero("SEQEND")
                                        .Line(7, 7, 8, 8)
                                        .text));
  // The library and the LINE from 5,5 to 6,6, which came while the POLYLINE was open.
  EXPECT_EQ(loaded->doc->GetNumEntities(VORNEntityCategoryMain), 2);
  // The POLYLINE and the LINE from 7,7 to 8,8, which follows the SEQEND.
  EXPECT_EQ(loaded->NumEntities(), 2);
}

TEST(DxfMends, UnknownNamesTakeTheirGroups) {
  // An unknown name still ends the entity before it. If FOOBAR did not, its 99, 99 would become a
  // third point of the LWPOLYLINE. BLOCK_X checks that a name is matched whole and does not pass
  // for BLOCK because it begins like it.
  auto loaded = LoadText(InEntities(Dxf()
                                        .Zero("LWPOLYLINE")
                                        .G(10, 1.0)
                                        .G(20, 2.0)
                                        .G(10, 3.0)
                                        .G(20, 4.0)
                                        .Zero("FOOBAR")
                                        .G(10, 99.0)
                                        .G(20, 99.0)
                                        .Zero("BLOCK_X")
                                        .G(3, "NAME")
                                        .text));
  ASSERT_EQ(loaded->NumEntities(), 1);
  EXPECT_EQ(XY(loaded->Entity(0)), (std::vector<double>{1, 2, 3, 4}));
}

TEST(DxfMends, LayerIdsInSixteenBits) {
  Dxf d;
  d.Section("ENTITIES");
  // Each POINT has only a layer name, a new one each time, and still counts as an entity without
  // coordinates.
  for (int i = 0; i < 40000; ++i) d.Zero("POINT").G(8, "L" + std::to_string(i));
  d.EndSec().Eof();
  auto loaded = LoadText(d.text);
  ASSERT_EQ(loaded->NumEntities(), 40000);
  // The document holds 32767 layers, its file layer among them; later names get none.
  EXPECT_EQ(loaded->doc->GetNumLayers(0), 32767);
  // Beside the file layer there is room for 32766 names, L0 to L32765. L32766 is the first to get
  // -1, and its entity is kept all the same.
  EXPECT_EQ(loaded->Entity(32765)->layer, 32765);
  EXPECT_EQ(loaded->Entity(32766)->layer, -1);
  EXPECT_EQ(loaded->Entity(39999)->layer, -1);
}

TEST(DxfHostile, UnendedAndOddLines) {
  // Ends on group code 8, so whatever is appended is read as the value of that group.
  const std::string head = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n";
  // With CR alone the text is a single line: the parser drops what follows a CR up to the next LF,
  // so no section is found and the result is 0. The NUL case needs an explicit length, because a
  // string built from the bare literal would stop at the first NUL; 44 takes in the literal's
  // closing NUL as well.
  const struct {
    char const* name;
    std::string text;
    int result;
  } cases[] = {
      {"10 MB without line end", head + std::string(10 << 20, 'x'), 1},
      {"CR-only line ends", "  0\rSECTION\r  2\rENTITIES\r  0\rEOF\r", 0},
      {"NUL bytes in lines",
       std::string("  0\nSECTION\n  2\nENTI\0TIES\n 10\n1\0.5\n  0\nEOF\n", 44), 1},
  };
  for (auto const& c : cases) {
    auto loaded = LoadText(c.text);
    EXPECT_EQ(loaded->result, c.result) << c.name;
  }
}

// Peak resident memory of the process in kB, or -1 when it can't be read. The peak does not drop
// when memory is freed, so a difference of two readings also shows buffers that a load has already
// released.
long HighWaterKb() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
  }
  std::fclose(f);
  return kb;
}

// A gzip file of concatenated members: a section head, 2^31 + 10 bytes of one value line, then
// the end; made once in the build tree.
std::string HugeLineFile() {
  const std::string path = std::string(QUILLON_BINARY_DIR) + "/dxf_huge_value_line.dxf.gz";
  if (FileExists(path)) return path;
  // Written under another name and renamed at the end, so that an interrupted run leaves no
  // half-made file that later runs would take as finished.
  const std::string partial = path + ".part";
  FILE* out = std::fopen(partial.c_str(), "wb");
  if (out == nullptr) return "";
  auto member = [out](std::string const& data) {
    // compressBound is meant for the zlib wrapper; the 64 extra bytes leave room for the larger
    // gzip header and trailer. With enough output space a single deflate call with Z_FINISH
    // completes the member.
    std::string packed(compressBound(static_cast<uLong>(data.size())) + 64, '\0');
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip wrapper instead of its own.
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = static_cast<uInt>(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    return packed;
  };
  std::fputs("", out);
  const std::string head = member("  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n  1\n");
  // Compressed once and written 2048 times: 2048 times 2^20 bytes is 2^31, already one more than a
  // signed 32-bit length can hold. The data is never held in memory as a whole.
  const std::string block = member(std::string(1 << 20, 'A'));
  // The first ten letters still belong to the long line, which ends at the first line feed here.
  // The group after it shows whether reading picks up again at the right place.
  const std::string tail = member(std::string(10, 'A') + "\n 10\n1.5\n  0\nENDSEC\n  0\nEOF\n");
  std::fwrite(head.data(), 1, head.size(), out);
  for (int i = 0; i < 2048; ++i) std::fwrite(block.data(), 1, block.size(), out);
  std::fwrite(tail.data(), 1, tail.size(), out);
  std::fclose(out);
  std::rename(partial.c_str(), path.c_str());
  return path;
}

TEST(DxfHostile, HugeValueLineInGzip) {
  const std::string path = HugeLineFile();
  ASSERT_FALSE(path.empty());
  // Read after the file exists, so the memory used to make it is not charged to the load.
  const long before = HighWaterKb();
  auto loaded = LoadFile(path);
  const long after = HighWaterKb();
  EXPECT_EQ(loaded->result, 1);
  auto* text = dynamic_cast<SVORN2DBaseText*>(loaded->Entity(0));
  ASSERT_NE(text, nullptr);
  // The parser keeps the first 4095 bytes of a line and skips the rest.
  EXPECT_EQ(std::strlen(text->text), 4095u);
  EXPECT_EQ(XY(text)[0], 1.5);
  // In kB, so 64 MiB for a line of 2 GiB: the line must be skipped as it streams, not collected.
  EXPECT_LT(after - before, 64 * 1024);
}

// Every entity of the document is a known kind with coordinates its kind can hold.
void ExpectWellFormed(Loaded& loaded, std::string const& what) {
  for (int i = 0; i < loaded.NumStructures(); ++i) {
    SVORN2DBaseStructure* s = loaded.At(i);
    ASSERT_NE(s, nullptr) << what;
    for (int k = 0; k < s->numChildren; ++k) {
      SVORN2DBaseEntity* e = s->children[k];
      ASSERT_NE(e, nullptr) << what;
      // Coordinates are stored as x, y pairs, so an odd count would mean half a point; an entity
      // without points is not allowed either.
      EXPECT_EQ(e->numXYCoords % 2, 0) << what;
      EXPECT_GT(e->numXYCoords, 0) << what;
    }
  }
}

void Sweep(std::string const& text, size_t step, std::string const& what) {
  TempPath path("cut.dxf");
  // Starts with the empty file. With a step of 1 the last round loads the whole text; a larger
  // step may stop short of it.
  for (size_t n = 0; n <= text.size(); n += step) {
    WriteText(path.path(), text.substr(0, n));
    auto loaded = LoadFile(path.path());
    const std::string at = what + " cut at " + std::to_string(n);
    // A refused load must leave the document empty, with nothing half built.
    if (loaded->result == 0) {
      EXPECT_EQ(loaded->doc->GetNumEntities(VORNEntityCategoryMain), 0) << at;
      continue;
    }
    ExpectWellFormed(*loaded, at);
    // rfind from position 0 tests how the dump begins: 0 if it starts with the word, npos if not.
    // The dump must start with a structure exactly when there is a library, as a load can succeed
    // without one.
    EXPECT_EQ(DumpOf(*loaded).rfind("structure ", 0),
              loaded->Library() != nullptr ? 0u : std::string::npos)
        << at;
  }
}

// Under AddressSanitizer a load costs some twenty times as much: the sweeps take every few
// offsets there.
#ifdef __SANITIZE_ADDRESS__
constexpr size_t kSanitizerStride = 5;
#else
constexpr size_t kSanitizerStride = 1;
#endif

TEST(DxfHostile, TruncationSweep) {
  // A small drawing with many entity kinds, so that cuts fall inside names, group codes and values
  // of each of them.
  Dxf d;
  d.Section("HEADER").G(9, "$ACADVER").G(1, "AC1009").EndSec();
  d.Section("BLOCKS").Block("B").Zero("POLYLINE").I(66, 1).I(70, 1);
  for (int i = 0; i < 3; ++i) d.Zero("VERTEX").G(10, 1.0 * i).G(20, 0.5 * i).G(42, 0.25);
  d.Zero("SEQEND").EndBlk().EndSec().Section("ENTITIES");
  d.Insert("B", 1, 1).I(70, 2).I(71, 2).G(44, 3.0).G(45, 3.0);
  d.Zero("LWPOLYLINE").I(70, 1).G(10, 0.0).G(20, 0.0).G(10, 4.0).G(20, 0.0).G(42, 1.0);
  d.Zero("TEXT").G(10, 1.0).G(20, 2.0).G(40, 1.0).G(1, "cut").I(72, 1).G(11, 2.0).G(21, 2.0);
  // Some entities lack groups even before the cut: the ARC has no centre and the SOLID no fourth
  // corner, and further on the POINT has no y.
  d.Zero("ARC").G(40, 1.0).G(50, 10.0).G(51, 80.0).Zero("SOLID").G(10, 0.0).G(20, 0.0);
  d.G(11, 1.0).G(21, 0.0).G(12, 0.0).G(22, 1.0);
  d.Zero("CIRCLE").G(8, "C").G(10, 5.0).G(20, 5.0).G(40, 2.0).Zero("POINT").G(10, 3.0);
  d.Zero("ELLIPSE").G(11, 2.0).G(21, 1.0).G(40, 0.5).G(41, 0.5).G(42, 2.0);
  for (int i = 0; i < 6; ++i) d.Line(0, i, 9, 9, "L").G(39, 0.5).G(30, 1.0 * i);
  d.EndSec().Eof();
  // Guards the sweep itself: were the builder to yield little or no text, the loop would pass
  // having tested almost nothing.
  ASSERT_GT(d.text.size(), 900u);
  Sweep(d.text, kSanitizerStride, "fixture");
  // Stands after the first sweep, so the built-in drawing is tested even where the corpus is
  // missing.
  DXF_REQUIRE_CORPUS();
  const std::string corpus = ReadText(CorpusRoot() + "/synthetic/r12_all_entities.dxf");
  if (corpus.empty()) GTEST_SKIP() << "no synthetic/r12_all_entities.dxf";
  Sweep(corpus, 7 * kSanitizerStride, "r12_all_entities");
}

}  // namespace
}  // namespace dxf_test
