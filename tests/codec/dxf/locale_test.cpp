// Numbers are read in the "C" locale whatever locale the process runs under: a drawing loaded
// under a locale whose decimal point is a comma gives the same geometry as under "C".

#include <charconv>
#include <sstream>

#include "comma_locale.h"
#include "dxf_test_support.h"
#include "dxf_writer_support.h"
#include "file_loader.h"

namespace dxf_test {
namespace {

// std::to_chars ignores the locale and writes the shortest text that reads back to the same
// double, so two equal strings mean equal values and the comma locale cannot alter the dump
// itself. It adds no terminating null, hence the string is built from the range up to r.ptr.
std::string Number(double v) {
  char text[64];
  const auto r = std::to_chars(text, text + sizeof text, v);
  return std::string(text, r.ptr);
}

// Every structure's children: type, XY and Z values, and the kind's own numbers.
std::string Geometry(Loaded& loaded) {
  // The dump holds one header line per structure and one line per child, in document order, so a
  // changed order shows as a difference just as a changed number does.
  std::string out;
  for (int i = 0; i < loaded.NumStructures(); ++i) {
    SVORN2DBaseStructure* s = loaded.At(i);
    out += std::string("structure ") + (s->name ? s->name : "") + "\n";
    for (int k = 0; k < s->numChildren; ++k) {
      SVORN2DBaseEntity* e = s->children[k];
      out += std::to_string(e->GetBaseEntityType());
      for (double v : XY(e)) out += " " + Number(v);
      for (double v : Z(e)) out += " z" + Number(v);
      // The casts are separate tests, not an else chain: an entity adds the numbers of each kind
      // it casts to, and one that matches none still shows its type and coordinates.
      if (auto* a = dynamic_cast<SVORN2DBaseArc*>(e)) out += " r" + Number(a->GetRadius());
      if (auto* c = dynamic_cast<SVORN2DBaseCircle*>(e)) out += " r" + Number(c->radius);
      if (auto* t = dynamic_cast<SVORN2DBaseText*>(e))
        out += " h" + Number(t->size) + " a" + Number(t->angle);
      if (auto* p = dynamic_cast<SVORN2DBasePolyline*>(e)) {
        out += " w" + Number(p->width);
        for (int b = 0; b < p->numBulges; ++b) out += " b" + Number(p->bulges[b]);
      }
      if (auto* r = dynamic_cast<SVORN2DBaseReference*>(e))
        out += " s" + Number(r->scale) + " a" + Number(r->angle);
      out += "\n";
    }
  }
  return out;
}

TEST(DxfLocale, CommaLocaleReadsLikeC) {
  // The values carry fractions because a parser that obeyed the comma locale would stop at the
  // point: 1.25 would read as 1, and -2.5e3 as -2 with its exponent lost.
  std::vector<std::string> texts = {InEntities(Dxf()
                                                   .Zero("ARC")
                                                   .G(10, 1.25)
                                                   .G(20, -2.5e3)
                                                   .G(40, 0.75)
                                                   .G(50, 12.5)
                                                   .G(51, 99.5)
                                                   .Zero("LWPOLYLINE")
                                                   .I(70, 1)
                                                   .G(43, 0.125)
                                                   .G(10, 0.5)
                                                   .G(20, 1.5)
                                                   .G(42, 0.25)
                                                   .G(10, 2.5)
                                                   .G(20, 3.5)
                                                   .Zero("TEXT")
                                                   .G(10, 1.5)
                                                   .G(40, 2.5)
                                                   .G(50, 7.5)
                                                   .G(1, "x")
                                                   .text)};
  const std::string corpus = CorpusRoot() + "/synthetic/r12_all_entities.dxf";
  if (FileExists(corpus)) texts.push_back(ReadText(corpus));
  std::vector<std::string> inC;
  // The reference dumps must be taken before the comma locale is entered below; taken after it,
  // both sides would be read under the same locale and the comparison would prove nothing.
  for (std::string const& t : texts) inC.push_back(Geometry(*LoadText(t)));
  test_support::CCommaDecimalLocale comma;
  ASSERT_TRUE(comma.Entered()) << comma.Why();
  for (size_t i = 0; i < texts.size(); ++i) {
    auto loaded = LoadText(texts[i]);
    // Index 0 is the drawing built above, index 1 the corpus file when it is present.
    EXPECT_EQ(Geometry(*loaded), inC[i]) << i;
  }
}

// The DXF text of a save of the document: the fixture, or a GDSII file loaded through the
// document library's loader and saved through SaveIntoFile as the program saves it.
std::string SavedText(CVORN2DApplicationInterface& doc, SDllSaveOptions options) {
  TempPath path("locale.dxf");
  // The options are a by-value copy, so the pointer to this function's temporary path never
  // reaches the caller's options, which can be used for a second save.
  options.fileName = path.c_str();
  options.sourceInterface = &doc;
  if (options.sourceFileType == FileLoaderTypeGDSIIBinary) {
    if (!doc.SaveIntoFile(&options)) return "failed";
  } else if (DXFSaveFile(&options) != 1) {
    return "failed";
  }
  return ReadText(path.path());
}

TEST(DxfLocale, CommaLocaleWritesLikeC) {
  CodecDirectory codecs;
  ASSERT_TRUE(test_support::CodecFound("dxfcodec.dll"));
  ASSERT_TRUE(test_support::CodecFound("gdsiicodec.dll"));
  Doc fixture;
  BuildFixture(fixture);
  const std::string fixtureC = SavedText(fixture.doc, FixtureSetup().options);
  CVORN2DApplicationInterface gds;
  SDllSaveOptions gdsSave;
  const std::string t166 = CorpusRoot() + "/klayout/gds/t166_au.gds.gz";
  std::string gdsC;
  // Without the corpus file gdsC stays empty, and that is what skips the second GDSII comparison
  // at the end.
  if (FileExists(t166)) {
    SDllLoadOptions load;
    std::string name = t166;
    load.fileName = name.data();
    load.applicationInterface = &gds;
    CVORNFileLoader loader;
    ASSERT_EQ(loader.LoadFile(&load, 0), 1);
    gdsSave.sourceFileType = FileLoaderTypeGDSIIBinary;
    gdsSave.outputFileType = FileLoaderTypeDXFAscii;
    // The units come from the loaded document, so they can be read only after LoadFile has
    // succeeded.
    gdsSave.userUnit = gds.GetUnit(VORNUnitUser);
    gdsSave.metersPerUnit = gds.GetUnit(VORNUnitMetersPerUnit);
    gdsC = SavedText(gds, gdsSave);
    ASSERT_NE(gdsC, "failed");
  }
  // Both reference saves and the GDSII load are done by now, so only the writing differs between
  // the two runs.
  test_support::CCommaDecimalLocale comma;
  ASSERT_TRUE(comma.Entered()) << comma.Why();
  // The whole files are compared byte for byte; EXPECT_TRUE on the equality keeps a mismatch from
  // printing both texts in full.
  EXPECT_TRUE(SavedText(fixture.doc, FixtureSetup().options) == fixtureC);
  if (!gdsC.empty()) {
    EXPECT_TRUE(SavedText(gds, gdsSave) == gdsC);
  }
}

}  // namespace
}  // namespace dxf_test
