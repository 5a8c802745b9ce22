// The record model: what the reader makes of record sequences, which numbers it skips, how
// the record tree closes, and the lengths that end or skip the reading.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "gdsii_element_records.h"
#include "gdsii_test_support.h"
#include "polygon.h"
#include "polyline.h"
#include "read_stream.h"

namespace {

using namespace gdsii_test;

// A read stream over the first size bytes of a buffer that it does not own.
class ViewStream : public CVORNReadStream {
 public:
  // The bytes are borrowed and must outlive the stream.
  ViewStream(unsigned char const* bytes, int64_t n) : data(bytes), size(n) {}
  // A position past the end is accepted; Read then finds a negative remainder and delivers
  // nothing.
  bool Seek(int64_t p) override {
    if (p < 0) return false;
    position = p;
    return true;
  }
  // The end of the data is no failure: the call still returns true and only the count tells. With
  // 3 bytes left, a request for 10 copies 3 and reports 3.
  bool Read(void* destination, uint32_t n, uint32_t* got) override {
    const int64_t count = std::max<int64_t>(0, std::min<int64_t>(n, size - position));
    if (count > 0) std::memcpy(destination, data + position, static_cast<size_t>(count));
    position += count;
    if (got) *got = static_cast<uint32_t>(count);
    return true;
  }
  bool Stat(int64_t* n) override {
    *n = size;
    return true;
  }

 private:
  unsigned char const* data;
  int64_t size;
  int64_t position = 0;
};

// A parser over a read stream.
class StreamParser : public CGDSII_Parser {
 public:
  // Puts a buffer over the given stream in place of opening a file by name, hence the empty name.
  // The size is set before reading starts, and the stream has to outlive the parser.
  explicit StreamParser(CVORNReadStream* stream) : CGDSII_Parser("") {
    auto* buffer = new CGDSII_ParserBuffer(stream);
    parserBuffer = buffer;
    buffer->SetStreamSize();
    buffer->StartReadingStream();
  }
};

// Null stands for no library, for a number of children other than one, and for a child that is not
// a structure, so callers assert on the pointer before using it.
SVORN2DBaseStructure* OnlyStructure(Loaded& l) {
  SVORN2DBaseLibrary* lib = l.Library();
  if (lib == nullptr || lib->numChildren != 1) return nullptr;
  return dynamic_cast<SVORN2DBaseStructure*>(lib->children[0]);
}

// The skipped record sits between BGNSTR and a good BOUNDARY. If only its header were passed over,
// the payload bytes 11 11 would be taken for a record length of 4369 and the polygon would be
// lost.
TEST(GdsiiRecords, RecordsWithoutAClassAreSkippedByTheirLength) {
  struct Case {
    char const* id;
    int type;
  } const cases[] = {{"TEXTNODE", 20}, {"number 57", 57}, {"STRCLASS", 52}, {"SPACING", 24}};
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Gds g;
    g.OpenLibrary().BgnStr("S");
    g.Record(c.type, 2, Bytes(10, 0x11));
    g.Boundary(1, 0, Square(0, 0, 10)).EndStr().EndLib();
    auto l = LoadBytes(g.bytes);
    ASSERT_EQ(l->result, 1);
    SVORN2DBaseStructure* s = OnlyStructure(*l);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->numChildren, 1);
    EXPECT_EQ(s->children[0]->GetBaseEntityType(), BaseEntityPolygon);
  }
}

// Each block loads its own small stream, so the cases share no state.
TEST(GdsiiRecords, TheTreeRuleBuildsWhatTheRecordsSay) {
  {
    SCOPED_TRACE("second LAYER wins");
    Gds g;
    g.OpenLibrary().BgnStr("S").Record(GDSII_BOUNDARY, 0).Layer(3).Layer(7).XY(Square(0, 0, 4));
    g.EndEl().EndStr().EndLib();
    auto l = LoadBytes(g.bytes);
    SVORN2DBaseStructure* s = OnlyStructure(*l);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->numChildren, 1);
    EXPECT_EQ(s->children[0]->layer, 7);
  }
  {
    SCOPED_TRACE("a BOUNDARY outside any structure is a top-level entity");
    Gds g;
    g.Header().Boundary(2, 0, Square(0, 0, 4));
    auto l = LoadBytes(g.bytes);
    ASSERT_EQ(l->Main().size(), 1u);
    EXPECT_EQ(l->Main()[0]->GetBaseEntityType(), BaseEntityPolygon);
  }
  {
    SCOPED_TRACE("a structure without its ends gives no library");
    Gds g;
    g.OpenLibrary().BgnStr("S").Boundary(1, 0, Square(0, 0, 4));
    auto l = LoadBytes(g.bytes);
    // Reading still succeeds here; the empty document is the sign that a library is added only
    // once it has been closed.
    EXPECT_EQ(l->result, 1);
    EXPECT_TRUE(l->Main().empty());
  }
  {
    SCOPED_TRACE("NODE, ELFLAGS, PLEX, PROPATTR, PROPVALUE and BOXTYPE leave no trace");
    Gds g;
    g.OpenLibrary().BgnStr("S");
    // The NODE is a complete element with a layer and a point, so the single child expected below
    // shows that it made no entity.
    g.Record(GDSII_NODE, 0).Layer(1).Shorts(GDSII_NODETYPE, {2}).XY({0, 0}).EndEl();
    g.Record(GDSII_BOX, 0).Bits(GDSII_ELFLAGS, 0, 1).Ints(GDSII_PLEX, {5}).Layer(4);
    g.Shorts(GDSII_BOXTYPE, {7}).XY(Square(0, 0, 3)).Shorts(GDSII_PROPATTR, {1});
    g.String(GDSII_PROPVALUE, "v").EndEl().EndStr().EndLib();
    auto l = LoadBytes(g.bytes);
    SVORN2DBaseStructure* s = OnlyStructure(*l);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->numChildren, 1);
    auto* box = dynamic_cast<SVORN2DBasePolygon*>(s->children[0]);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->subType, Polygon2DTypeGDSIIBox);
    // The box type stays on the polygon as its data type 7, while the layer entry checked below
    // has datatype 0.
    EXPECT_EQ(box->dataType, 7);
    CVORNLayerInfo info;
    CVORNLayerInfo* out[1] = {&info};
    ASSERT_TRUE(l->doc->GetLayerInfos(1, out, true, 0x1));
    // The one entry asked for is the box's layer 4, not layer 1, which only the NODE names.
    EXPECT_EQ(info.layer, 4);
    EXPECT_EQ(info.datatype, 0);
  }
}

// Lengths below 4 end the reading as a length of 0 does; what was complete stays.
TEST(GdsiiRecords, ShortHeaderLengthsEndTheReading) {
  // The bad record stands between two equal boundaries. A count of 1 shows that the first was kept
  // and that the reader did not find its way to the second.
  for (unsigned length : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(length);
    Gds g;
    g.Header().Boundary(1, 0, Square(0, 0, 4));
    g.RecordWithLength(length, GDSII_STRNAME, 6, {'A', 'B', 'C', 'D'});
    g.Boundary(1, 0, Square(0, 0, 4));
    auto l = LoadBytes(g.bytes);
    EXPECT_EQ(l->result, 1);
    EXPECT_EQ(l->Main().size(), 1u);
  }
}

TEST(GdsiiRecords, OddLengthsAndShortXYPayloadsStayInsideTheirRecord) {
  {
    SCOPED_TRACE("odd length");
    Gds g;
    // Length 7 is the 4-byte header and three characters, so the next record starts at an odd
    // offset. A reader that rounded the length up to 8 would miss BGNSTR, and structure S with it.
    g.OpenLibrary().RecordWithLength(7, GDSII_LIBNAME, 6, {'X', 'Y', 'Z'});
    g.BgnStr("S").Boundary(1, 0, Square(0, 0, 4)).EndStr().EndLib();
    auto l = LoadBytes(g.bytes);
    ASSERT_NE(l->Library(), nullptr);
    EXPECT_STREQ(l->Library()->name, "XYZ");
    EXPECT_NE(l->Structure("S"), nullptr);
  }
  {
    SCOPED_TRACE("12-byte XY payload");
    Gds g;
    g.OpenLibrary().BgnStr("S").Record(GDSII_PATH, 0).Layer(1);
    // Length 16 leaves 12 payload bytes, which are the three integers 7, 8 and 9. Only whole pairs
    // make points, so 9 is dropped and the path keeps the point (7, 8); numXYCoords counts
    // numbers, not points, and is 2.
    g.RecordWithLength(16, GDSII_XY, 3, Hex("00 00 00 07 00 00 00 08 00 00 00 09"));
    g.EndEl().EndStr().EndLib();
    auto l = LoadBytes(g.bytes);
    SVORN2DBaseStructure* s = OnlyStructure(*l);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->numChildren, 1);
    ASSERT_EQ(s->children[0]->numXYCoords, 2);
    EXPECT_EQ(s->children[0]->GetXYCoord(0), 7);
    EXPECT_EQ(s->children[0]->GetXYCoord(1), 8);
  }
}

// Every length a string record can have: below 4 the reading ends, from 4 on the text is read
// and the next record is found where the length says.
TEST(GdsiiRecords, StringRecordsOfEveryLengthEndOrSkipCleanly) {
  // Room for the longest case: a record of 65535 bytes followed by the 4 of ENDSTR takes 65539.
  Bytes stream(65540, 'A');
  const Bytes end = Hex("00 04 07 00");
  for (unsigned length = 0; length <= 65535; ++length) {
    // The record at 0, ENDSTR where its length says the next record starts.
    const size_t next = std::max(length, 4u);
    // Clears the ENDSTR that the round before left in the buffer; otherwise it would lie inside
    // the text of the next, longer record.
    std::fill(stream.begin(), stream.end(), 'A');
    // The length is stored high byte first: 260 becomes 01 04.
    stream[0] = static_cast<unsigned char>(length >> 8);
    stream[1] = static_cast<unsigned char>(length);
    stream[2] = GDSII_STRNAME;
    stream[3] = 6;
    std::copy(end.begin(), end.end(), stream.begin() + static_cast<long>(next));
    // The view ends right behind ENDSTR, so a reader that steps too far finds no more data instead
    // of stray letters.
    ViewStream view(stream.data(), static_cast<int64_t>(next + 4));
    StreamParser parser(&view);
    CGDSII_RecordCreator creator(&parser, nullptr, nullptr);
    CGDSII_Record* record = nullptr;
    const bool first = creator.CreateRecordAndReadRecordData(record);
    if (length < 4) {
      ASSERT_FALSE(first) << length;
      // With no record made there is nothing to delete, so the loop can go straight on.
      ASSERT_EQ(record, nullptr);
      continue;
    }
    ASSERT_TRUE(first) << length;
    ASSERT_NE(record, nullptr);
    // The text is what remains after the header: empty for length 4, 65531 characters for 65535.
    // The cast relies on the type byte written above being STRNAME.
    ASSERT_EQ(static_cast<CGDSII_Record_STRNAME*>(record)->name.size(), length - 4) << length;
    // The records belong to the caller, and the same pointer receives the next one, so this one is
    // released first.
    delete record;
    ASSERT_TRUE(creator.CreateRecordAndReadRecordData(record)) << length;
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->GetRecordType(), GDSII_ENDSTR) << length;
    delete record;
  }
}

TEST(GdsiiRecords, EntitiesWithoutARecordWriteNothing) {
  CVORN2DApplicationInterface doc;
  SVORN2DBaseEntity grid(BaseEntityGrid);
  SVORN2DBaseFont font;
  SVORN2DBaseEntity file(BaseEntityFile);
  // The cast gives all three list items one pointer type, which the braced list needs.
  for (SVORN2DBaseEntity* e : {&grid, static_cast<SVORN2DBaseEntity*>(&font), &file}) {
    SCOPED_TRACE(e->GetBaseEntityType());
    const Written w = WriteEntity(&doc, e, Options());
    // Having no record form is reported as false, unlike the dropped polyline in the next test,
    // which succeeds with no bytes.
    EXPECT_FALSE(w.result);
    EXPECT_TRUE(w.bytes.empty());
  }
}

TEST(GdsiiRecords, CleanPolylinesDropsZeroLengthPolylines) {
  CVORN2DApplicationInterface doc;
  auto* p = Make<SVORN2DBasePolyline>(doc, BaseEntityPolyline);
  // Six numbers make three points, all at (5, 5), so the length is zero although there is more
  // than one point.
  double xy[6] = {5, 5, 5, 5, 5, 5};
  p->SetXYCoords(6, xy);
  SDllSaveOptions o = Options();
  o.gdsiiCleanPolylines = true;
  const Written w = WriteEntity(&doc, p, o);
  // Dropping the polyline counts as success: the option asks for it, so a true result with no
  // bytes is not an error.
  EXPECT_TRUE(w.result);
  EXPECT_TRUE(w.bytes.empty());
  SVORNBaseEntity* e = p;
  // The entity was made with this document and is given back through it, after the save has used
  // it.
  doc.DeleteBaseEntity(e);
}

}  // namespace
