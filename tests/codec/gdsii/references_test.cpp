// SREF, AREF and TEXT: placement, arrays, presentation and the records written back.

#include <gtest/gtest.h>

#include <cstring>

#include "gdsii_test_support.h"
#include "reference.h"
#include "text.h"

namespace {

using namespace gdsii_test;
using Lines_t = std::vector<std::string>;

// Builds small GDSII streams or bare entities, runs them through the loader and the entity writer,
// and compares fields and records with expected values. The loading tests append records to a Gds,
// wrap them with OneElement, load the bytes and pick the entity out with FirstChild. The others
// fill a reference or text on the stack and pass it straight to the writer with their own save
// options. WrittenLines gives one text line per record, so an expected list also fixes the order
// of the records and shows which ones are left out.
constexpr double kPi = 3.141592653589793;

// Puts the element's raw bytes into structure S and defines B after it, so a reference to B can be
// resolved only once the later structure has been read.
Bytes OneElement(Gds const& element) {
  Gds g;
  g.OpenLibrary().BgnStr("S").Raw(element.bytes).EndStr();
  g.BgnStr("B").Boundary(1, 0, Square(0, 0, 1)).EndStr().EndLib();
  return g.bytes;
}

// Yields null when S is missing or has no children. A dynamic_cast of null is null too, so the
// callers' ASSERT_NE on the cast result covers a failed load, an empty structure and a wrong
// entity type alike.
SVORN2DBaseEntity* FirstChild(Loaded& l) {
  SVORN2DBaseStructure* s = l.Structure("S");
  return s != nullptr && s->numChildren > 0 ? s->children[0] : nullptr;
}

Lines_t WrittenLines(Loaded& l, SVORN2DBaseEntity* e, SDllSaveOptions o = Options()) {
  return Lines(WriteEntity(l.doc.get(), e, o).bytes);
}

TEST(GdsiiSref, PlacementFromStrans) {
  Gds e;
  e.Record(GDSII_SREF, 0).String(GDSII_SNAME, "B").Bits(GDSII_STRANS, 0x80, 0);
  e.Reals(GDSII_MAG, {2.0}).Reals(GDSII_ANGLE, {90.0}).XY({100, 200}).EndEl();
  auto l = LoadBytes(OneElement(e));
  auto* ref = dynamic_cast<SVORN2DBaseEntityReference*>(FirstChild(*l));
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->reflectionFlags, 0x0001);
  EXPECT_EQ(ref->scale, 2.0);
  EXPECT_EQ(ref->angle, kPi / 2);
  EXPECT_EQ(ref->referencedEntity, l->Structure("B"));
  const SVORN2DBaseTransformation t = ref->Create2DBaseTransformation(0);
  // Follows (1, 3) through the placement: mirroring about x gives (1, -3), magnification 2 gives
  // (2, -6), the turn by 90 degrees gives (6, 2), and the origin moves it to (106, 202). Another
  // order of mirror and rotation would end elsewhere.
  double x = 1, y = 3;
  t.ApplyTransformationToPoint(x, y);
  EXPECT_NEAR(x, 100 + 2 * 3, 1e-12);
  EXPECT_NEAR(y, 200 + 2 * 1, 1e-12);
  EXPECT_EQ(WrittenLines(*l, ref),
            (Lines_t{"SREF", "SNAME B", "STRANS 80 00", "MAG 2", "ANGLE 90", "XY 100 200", "ENDEL"}));
}

// STRANS can mirror about the x axis only, so the other mirrors are written with the help of a
// rotation. Mirroring about y is a mirror about x followed by 180 degrees: (x, y) to (x, -y) to
// (-x, y). Both mirrors together are just the half turn, so the mirror bit stays clear. A scale of
// 0 writes no MAG, as a scale of 1 does.
TEST(GdsiiSref, FlagsAreWrittenAsGdsiiCanSayThem) {
  struct Case {
    char const* id;
    uint16_t flags;
    double scale;
    double s;  // output scale
    Lines_t strans;
  } const cases[] = {
      {"none", 0, 1.0, 1, {"STRANS 00 00"}},
      {"mirror about y", 0x0002, 1.0, 1, {"STRANS 80 00", "ANGLE 180"}},
      {"mirror about both", 0x0003, 1.0, 1, {"STRANS 00 00", "ANGLE 180"}},
      {"absolute magnification and angle", 0x000C, 1.0, 1, {"STRANS 00 06"}},
      {"scale 0", 0, 0.0, 1, {"STRANS 00 00"}},
      {"scale 0.5 ignores the output scale", 0, 0.5, 2, {"STRANS 00 00", "MAG 0.5"}},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Loaded l;
    SVORN2DBaseEntityReference ref;
    ref.CopyString(ref.referenceName, "B");
    ref.reflectionFlags = c.flags;
    ref.scale = c.scale;
    double xy[2] = {0, 0};
    ref.SetXYCoords(2, xy);
    SVORN2DBaseTransformation t;
    t.translationOnly = false;
    // The output scale must not reach MAG: with 0.5 under an output scale of 2 the record still
    // says 0.5. The reference lies at the origin, so XY stays 0 0 whatever the scale.
    t.m00 = t.m11 = c.s;
    SDllSaveOptions o = Options();
    o.useTransformation = true;
    o.transformation = &t;
    const double angleBefore = ref.angle;
    Lines_t expected = {"SREF", "SNAME B"};
    expected.insert(expected.end(), c.strans.begin(), c.strans.end());
    expected.insert(expected.end(), {"XY 0 0", "ENDEL"});
    EXPECT_EQ(WrittenLines(l, &ref, o), expected);
    // Writing adds ANGLE 180 for some flags, but the entity's own angle has to stay untouched.
    // Comparing the bytes also works for a NaN, which never equals itself, and notices a changed
    // sign of zero.
    EXPECT_EQ(std::memcmp(&ref.angle, &angleBefore, sizeof angleBefore), 0);
  }
}

// The reading side of the 0x000C case above: the two low STRANS bits 0x06 arrive one place higher
// in the flag word and go back to 0x06 when written.
TEST(GdsiiSref, StransBitsReadIntoTheFlagWord) {
  Gds e;
  e.Record(GDSII_SREF, 0).String(GDSII_SNAME, "B").Bits(GDSII_STRANS, 0, 0x06).XY({0, 0}).EndEl();
  auto l = LoadBytes(OneElement(e));
  auto* ref = dynamic_cast<SVORN2DBaseEntityReference*>(FirstChild(*l));
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->reflectionFlags, 0x000C);
  // Index 2 is the STRANS line, after SREF and SNAME.
  EXPECT_EQ(WrittenLines(*l, ref)[2], "STRANS 00 06");
}

TEST(GdsiiAref, ColumnsRowsAndPointsSurvive) {
  Gds e;
  e.Record(GDSII_AREF, 0).String(GDSII_SNAME, "B").Shorts(GDSII_COLROW, {3, 2});
  // The second and third points lie a whole array away from the origin, not one step: 300 over 3
  // columns and 200 over 2 rows both make a pitch of 100. That is why element (1, 1) is expected
  // at (100, 100).
  e.XY({0, 0, 300, 0, 0, 200}).EndEl();
  auto l = LoadBytes(OneElement(e));
  auto* array = dynamic_cast<SVORN2DBaseArrayReference*>(FirstChild(*l));
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(array->numCols, 3);
  EXPECT_EQ(array->numRows, 2);
  const SVORN2DBaseTransformation t = array->Create2DBaseTransformationForElement(1, 1, 0);
  double x = 0, y = 0;
  t.ApplyTransformationToPoint(x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 100);
  EXPECT_EQ(WrittenLines(*l, array), (Lines_t{"AREF", "SNAME B", "STRANS 00 00", "COLROW 3 2",
                                              "XY 0 0 300 0 0 200", "ENDEL"}));
}

TEST(GdsiiText, PresentationSizeAndUnit) {
  {
    SCOPED_TRACE("font 1, middle, right");
    Gds e;
    // The presentation byte 0x16 is 01 01 10 in binary: font 1, vertical code 1 (middle) and
    // horizontal code 2 (right). The entity holds the justifications as single bits instead, 1 <<
    // 1 = 2 and 1 << 2 = 4, so reading and writing must convert between the two forms.
    e.Record(GDSII_TEXT, 0).Layer(5).Shorts(GDSII_TEXTTYPE, {3}).Bits(GDSII_PRESENTATION, 0, 0x16);
    e.XY({7, 8}).String(GDSII_STRING, "HELLO").EndEl();
    auto l = LoadBytes(OneElement(e));
    auto* text = dynamic_cast<SVORN2DBaseText*>(FirstChild(*l));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->fontNumber, 1);
    EXPECT_EQ(text->verticalJustification, 2);
    EXPECT_EQ(text->horizontalJustification, 4);
    EXPECT_EQ(text->size, 1.0);
    EXPECT_EQ(text->sizeUnit, 0.001);
    EXPECT_STREQ(text->text, "HELLO");
    // The text type files the text as a datatype files a boundary, and is written back.
    EXPECT_EQ(LayerOf(*l, text).layer, 5);
    EXPECT_EQ(LayerOf(*l, text).datatype, 3);
    EXPECT_EQ(WrittenLines(*l, text),
              (Lines_t{"TEXT", "LAYER 5", "TEXTTYPE 3", "PRESENTATION 00 16", "STRANS 00 00",
                       "XY 7 8", "STRING HELLO", "ENDEL"}));
  }
  {
    SCOPED_TRACE("top left, font 0, size 0.5 under scale 2");
    Loaded l;
    SVORN2DBaseText text;
    text.CopyString(text.text, "T");
    // Unlike a reference's scale, the text size is multiplied by the output scale: 0.5 * 2 = 1,
    // and a magnification of 1 needs no MAG record. Nor is PRESENTATION written for font 0 at top
    // left.
    text.size = 0.5;
    double xy[2] = {0, 0};
    text.SetXYCoords(2, xy);
    SVORN2DBaseTransformation t;
    t.translationOnly = false;
    t.m00 = t.m11 = 2;
    SDllSaveOptions o = Options();
    o.useTransformation = true;
    o.transformation = &t;
    EXPECT_EQ(WrittenLines(l, &text, o), (Lines_t{"TEXT", "LAYER 0", "TEXTTYPE 0", "STRANS 00 00",
                                                  "XY 0 0", "STRING T", "ENDEL"}));
  }
}

// Loads, saves the whole document and loads again, so a text type lost in either direction shows
// up. The text without a TEXTTYPE comes back as type 0 and is saved with an explicit TEXTTYPE 0.
TEST(GdsiiText, TextTypesSurviveASave) {
  // Pin labels on the text types of PDK layer maps, and a text without TEXTTYPE.
  struct Case {
    int layer;
    int texttype;  // -1: no TEXTTYPE record
  } const cases[] = {{67, 5}, {68, 5}, {8, 25}, {3, -1}};
  Gds e;
  for (auto const& c : cases) {
    e.Record(GDSII_TEXT, 0).Layer(c.layer);
    if (c.texttype >= 0) e.Shorts(GDSII_TEXTTYPE, {c.texttype});
    e.XY({c.layer, 0}).String(GDSII_STRING, "PIN").EndEl();
  }
  auto l = LoadBytes(OneElement(e));
  const Saved saved = SaveDocument(l->doc.get(), Options());
  ASSERT_EQ(saved.result, 1);
  auto back = LoadBytes(saved.bytes);
  SVORN2DBaseStructure* s = back->Structure("S");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->numChildren, 4);
  std::vector<std::string> texttypes;
  for (std::string const& line : Lines(saved.bytes)) {
    if (line.rfind("TEXTTYPE", 0) == 0) texttypes.push_back(line);
  }
  EXPECT_EQ(texttypes, (Lines_t{"TEXTTYPE 5", "TEXTTYPE 5", "TEXTTYPE 25", "TEXTTYPE 0"}));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const LayerKey key = LayerOf(*back, s->children[i]);
    EXPECT_EQ(key.layer, cases[i].layer);
    EXPECT_EQ(key.datatype, cases[i].texttype < 0 ? 0 : cases[i].texttype);
  }
}

TEST(GdsiiText, SwitchesSkipTextsAndRoundEnds) {
  Loaded l;
  SVORN2DBaseText text;
  text.CopyString(text.text, "T");
  double xy[2] = {1, 2};
  text.SetXYCoords(2, xy);
  SDllSaveOptions skip = Options();
  skip.gdsiiSkipTexts = true;
  const Written skipped = WriteEntity(l.doc.get(), &text, skip);
  // Skipping a text counts as success with no bytes, so a caller cannot take an empty result for a
  // failure.
  EXPECT_TRUE(skipped.result);
  EXPECT_TRUE(skipped.bytes.empty());
  SDllSaveOptions round = Options();
  round.gdsiiRoundPathEnds = true;
  EXPECT_EQ(WrittenLines(l, &text, round),
            (Lines_t{"TEXT", "LAYER 0", "TEXTTYPE 0", "PATHTYPE 1", "STRANS 00 00", "XY 1 2",
                     "STRING T", "ENDEL"}));
}

// The name comes from the reference first, then from the referenced structure, and is generated
// when both are missing. The length field counts the four header bytes and the padding: five
// characters take 4 + 5 + 1 = 10 bytes (00 0A), the same as six characters without padding.
TEST(GdsiiSname, NamesArePaddedAndGeneratedWhenMissing) {
  struct Case {
    char const* id;
    char const* referenceName;
    char const* structureName;
    char const* header;
  } const cases[] = {
      {"five characters", "ABCDE", nullptr, "00 0A 12 06 41 42 43 44 45 00"},
      {"six characters", "ABCDEF", nullptr, "00 0A 12 06 41 42 43 44 45 46"},
      {"the structure's own name", nullptr, "CELL", "00 08 12 06 43 45 4C 4C"},
      {"a generated name", nullptr, nullptr, "00 10 12 06 53 54 52 55 43 54 55 52 45 5F 30 00"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Loaded l;
    // Declared before the reference that points to it, so it is destroyed after it.
    SVORN2DBaseStructure target;
    if (c.structureName) target.CopyString(target.name, c.structureName);
    SVORN2DBaseEntityReference ref;
    if (c.referenceName) ref.CopyString(ref.referenceName, c.referenceName);
    ref.referencedEntity = &target;
    double xy[2] = {0, 0};
    ref.SetXYCoords(2, xy);
    const Written w = WriteEntity(l.doc.get(), &ref, Options());
    EXPECT_TRUE(w.result);
    const Bytes expected = Hex(c.header);
    // The first four bytes are the SREF record, a bare header without data. The size check keeps
    // the range taken below inside the buffer.
    ASSERT_GT(w.bytes.size(), 4 + expected.size());
    EXPECT_EQ(Bytes(w.bytes.begin() + 4, w.bytes.begin() + 4 + static_cast<long>(expected.size())),
              expected);
  }
}

}  // namespace
