// The record creator, the read driver, sections, tables and blocks.

#include "dxf_parser.h"
#include "dxf_record.h"
#include "dxf_test_support.h"

namespace dxf_test {
namespace {

// Drives the record creator by hand over a few code and value pairs, then loads whole drawings and
// checks the structures, entities, layers and references that come out. The drawings are built as
// text with the chained Dxf helper; the progress test writes its text to a plain and a gzipped
// file for LoadFile. Structures and entities are looked up by their order in the text, so moving a
// piece of input shifts the expected indices.
TEST(DxfCreator, SharedRecordsAndSkippedCodes) {
  TempPath path("pairs.dxf");
  WriteText(path.path(), " 62\n7\n 70\n1\n1001\nAPP\n330\n1F\n-1\nx\n  0\nLINE\n");
  CDXF_File file(path.path(), nullptr);
  ASSERT_TRUE(file.OpenParser());
  CDXF_RecordCreator creator(file.GetParser(), nullptr, &file);
  ASSERT_TRUE(creator.CreateNondeletableEntities());
  CDXF_Record* record = nullptr;
  bool ok = false;
  ASSERT_TRUE(creator.CreateRecordAndReadRecordData(record, ok));
  CDXF_Record* first = record;
  ASSERT_EQ(first, creator.recordInt);
  EXPECT_EQ(creator.recordInt->value, 7);
  EXPECT_EQ(first->recordType, eDXF_GROUP_62);
  EXPECT_EQ(first->groupCode, 62);
  // One integer record is reused: this read turns its value from 7 into 1 behind the same pointer,
  // so a caller must take what it needs before the next call.
  ASSERT_TRUE(creator.CreateRecordAndReadRecordData(record, ok));
  EXPECT_EQ(record, first);
  EXPECT_EQ(creator.recordInt->value, 1);
  EXPECT_EQ(record->recordType, eDXF_GROUP_70);
  // A skipped pair still returns true but leaves the record null, so true alone does not mean
  // there is a record to use.
  for (int i = 0; i < 2; ++i) {  // 1001 and 330 make no record
    ASSERT_TRUE(creator.CreateRecordAndReadRecordData(record, ok));
    EXPECT_EQ(record, nullptr);
  }
  // A LINE pair still follows in the text, so recordEnd comes from the code -1 and not from
  // running out of pairs.
  ASSERT_TRUE(creator.CreateRecordAndReadRecordData(record, ok));  // -1 ends the input
  EXPECT_EQ(record, creator.recordEnd);
  EXPECT_EQ(record->recordType, eDXF_EOF);
}

TEST(DxfReading, ProgressOnlyIncreases) {
  Dxf d;
  d.Section("ENTITIES");
  for (int i = 0; i < 4000; ++i) d.Line(i, 0, i, 1);
  d.EndSec().Eof();
  for (bool gzip : {false, true}) {
    TempPath path(gzip ? "progress.dxf.gz" : "progress.dxf");
    if (gzip) {
      WriteGzip(path.path(), d.text);
    } else {
      WriteText(path.path(), d.text);
    }
    auto loaded = LoadFile(path.path());
    std::vector<int> const& p = loaded->callback.readingStatus;
    ASSERT_FALSE(p.empty()) << gzip;
    // Strictly greater, so a value reported twice fails too; with rising values, the checks of the
    // first and the last below hold all of them within 0 to 100.
    for (size_t i = 1; i < p.size(); ++i) EXPECT_GT(p[i], p[i - 1]) << gzip;
    EXPECT_GE(p.front(), 0);
    EXPECT_LE(p.back(), 100);
    EXPECT_EQ(loaded->NumEntities(), 4000);
  }
}

TEST(DxfReading, LayersByName) {
  auto loaded = LoadText(InEntities(Dxf()
                                        .Line(0, 0, 1, 0, "B")
                                        .Line(0, 0, 2, 0, "A")
                                        .Line(0, 0, 3, 0, "B")
                                        .Zero("LINE")
                                        .G(8, "C")
                                        .G(8, "D")
                                        .G(11, 1.0)
                                        .Zero("LINE")
                                        .G(11, 1.0)
                                        .text));
  ASSERT_EQ(loaded->NumEntities(), 5);
  // Layers are numbered by first use, not alphabetically: B comes first and gets 0, A gets 1, and
  // the third line finds B again at 0.
  EXPECT_EQ(loaded->Entity(0)->layer, 0);
  EXPECT_EQ(loaded->Entity(1)->layer, 1);
  EXPECT_EQ(loaded->Entity(2)->layer, 0);
  EXPECT_EQ(loaded->LayerName(loaded->Entity(0)), "B");
  EXPECT_EQ(loaded->LayerName(loaded->Entity(1)), "A");
  EXPECT_EQ(loaded->LayerName(loaded->Entity(3)), "C");  // of two group 8 the first
  EXPECT_EQ(loaded->Entity(4)->layer, -1);               // no group 8, no layer
}

TEST(DxfSections, BlocksFirstThenEntities) {
  Dxf d;
  d.Section("HEADER").G(9, "$ACADVER").G(1, "AC1009").EndSec();
  d.Section("TABLES").Zero("TABLE").G(2, "LAYER").I(70, 1);
  d.Zero("LAYER").G(2, "COLOURED").I(70, 0).I(62, 3).G(6, "DASHED").Zero("ENDTAB").EndSec();
  d.Section("BLOCKS").Block("A").Line(0, 0, 1, 1).EndBlk();
  d.Block("B").Zero("CIRCLE").G(10, 0.0).G(20, 0.0).G(40, 1.0).EndBlk().EndSec();
  d.Section("ENTITIES");
  for (int i = 0; i < 5; ++i) d.Line(0, 0, i, 1);
  d.EndSec().Eof();
  auto loaded = LoadText(d.text);
  ASSERT_EQ(loaded->NumStructures(), 3);
  EXPECT_STREQ(loaded->At(0)->name, "A");
  // Both blocks count as referenced although no INSERT in the text places them.
  EXPECT_TRUE(loaded->At(0)->referenced);
  EXPECT_STREQ(loaded->At(1)->name, "B");
  EXPECT_TRUE(loaded->At(1)->referenced);
  EXPECT_STREQ(loaded->At(2)->name, "ENTITIES");
  EXPECT_FALSE(loaded->At(2)->referenced);
  EXPECT_EQ(loaded->At(2)->numChildren, 5);
  // The LAYER table leaves no trace: only layer 0 named by the entities exists.
  EXPECT_EQ(loaded->LayerName(loaded->Entity(0)), "0");
  EXPECT_EQ(loaded->doc->GetNumLayers(0), 2);  // the file's own layer and "0"
  EXPECT_STREQ(loaded->Library()->name, loaded->options.fileName);
}

TEST(DxfSections, WhatSectionsGive) {
  const struct {
    char const* name;
    std::string text;
    int structures;  // -1: no library
    int entities;    // of "ENTITIES", -1 when there is none
  } cases[] = {
      {"empty ENTITIES", Dxf().Section("ENTITIES").EndSec().Eof().text, 1, 0},
      {"lower-case name", Dxf().Section("entities").Line(0, 0, 1, 1).EndSec().Eof().text, -1, -1},
      {"HEADER and TABLES only",
       Dxf().Section("HEADER").EndSec().Section("TABLES").EndSec().Eof().text, -1, -1},
      {"each ENTITIES section a structure",
       Dxf().Section("ENTITIES").Line(0, 0, 1, 1).EndSec().Section("ENTITIES").EndSec().Eof().text,
       2, 1},
      {"section without ENDSEC ends at the next",
       Dxf().Section("ENTITIES").Line(0, 0, 1, 1).Section("ENTITIES").Line(0, 0, 1, 1).Eof().text,
       2, 1},
      {"no EOF mark", Dxf().Section("ENTITIES").Line(0, 0, 1, 1).EndSec().text, 1, 1},
  };
  for (auto const& c : cases) {
    auto loaded = LoadText(c.text);
    // The result is 1 even in the cases without a library, so a successful load does not promise a
    // non-null Library().
    EXPECT_EQ(loaded->result, 1) << c.name;
    if (c.structures < 0) {
      EXPECT_EQ(loaded->Library(), nullptr) << c.name;
      EXPECT_EQ(loaded->doc->GetNumEntities(VORNEntityCategoryMain), 0) << c.name;
      continue;
    }
    EXPECT_EQ(loaded->NumStructures(), c.structures) << c.name;
    ASSERT_NE(loaded->At(0), nullptr) << c.name;
    // Only the first structure's children are compared: in the cases with two ENTITIES sections it
    // holds the one line of the first, and the second section shows only in the count.
    EXPECT_EQ(loaded->At(0)->numChildren, c.entities) << c.name;
  }
}

TEST(DxfBlocks, NamesEndsAndBasePoints) {
  Dxf d;
  d.Section("BLOCKS");
  d.Line(5, 5, 6, 6);  // outside any block: deleted, no slot
  d.Zero("BLOCK").G(2, "A").G(3, "B").G(10, 10.0).G(20, 10.0).Line(0, 0, 1, 1);  // no ENDBLK
  // The name groups stand in the opposite order to the block above, yet both blocks are named B:
  // group 3 wins over group 2 in either order.
  d.Zero("BLOCK").G(3, "B").G(2, "A").Line(0, 0, 2, 2).EndBlk();
  d.EndSec().Section("ENTITIES").Insert("B").EndSec().Eof();
  auto loaded = LoadText(d.text);
  ASSERT_EQ(loaded->NumStructures(), 3);
  EXPECT_STREQ(loaded->At(0)->name, "B");
  EXPECT_STREQ(loaded->At(1)->name, "B");
  // The second BLOCK ends the first, which keeps just its own line.
  ASSERT_EQ(loaded->At(0)->numChildren, 1);
  // The block's base point (10, 10) is not subtracted: its line still runs from (0, 0) to (1, 1).
  EXPECT_EQ(XY(loaded->At(0)->children[0]), (std::vector<double>{0, 0, 1, 1}));
  // Of two blocks alike the INSERT binds the later.
  auto* ref = dynamic_cast<SVORN2DBaseEntityReference*>(loaded->Entity(0));
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->referencedEntity, loaded->At(1));
}

TEST(DxfBlocks, UnboundReferences) {
  Dxf d;
  d.Section("BLOCKS").Block("SELF").Line(0, 0, 1, 1).Insert("SELF").EndBlk().EndSec();
  d.Section("ENTITIES").Insert("ENTITIES").Insert("MISSING").Insert("SELF").EndSec().Eof();
  auto loaded = LoadText(d.text);
  auto* self = loaded->Structure("SELF");
  ASSERT_NE(self, nullptr);
  ASSERT_EQ(self->numChildren, 2);
  // Child 0 is the line and child 1 the INSERT of the block into itself, which stays unbound; the
  // INSERT of SELF from ENTITIES does bind.
  EXPECT_EQ(dynamic_cast<SVORN2DBaseReference*>(self->children[1])->referencedEntity, nullptr);
  // ENTITIES is a structure but no block, and MISSING is defined nowhere; both INSERTs are kept as
  // entities with a null reference rather than dropped.
  for (int k = 0; k < 2; ++k) {
    auto* r = dynamic_cast<SVORN2DBaseReference*>(loaded->Entity(k));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->referencedEntity, nullptr) << k;
  }
  EXPECT_EQ(dynamic_cast<SVORN2DBaseReference*>(loaded->Entity(2))->referencedEntity, self);
}

}  // namespace
}  // namespace dxf_test
