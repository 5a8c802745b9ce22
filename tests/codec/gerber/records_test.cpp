// Parameters, draws, flashes and mode codes, read from small texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gerber_apertures.h"
#include "gerber_draw_records.h"
#include "gerber_parameter_records.h"
#include "gerber_test_support.h"
#include "point.h"
#include "polygon.h"
#include "polyline.h"

namespace {

using namespace gerber_test;
using Strings = std::vector<std::string>;

// The drawn entities as text: "L x0 y0 x1 y1" per segment, "A cx cy x1 y1 x2 y2" per arc,
// "P x y" or "P x y clear" per flash, "R clear" per clear polygon.
Strings Describe(Loaded& loaded) {
  Strings out;
  for (SVORN2DBaseEntity* e : Drawn(loaded)) {
    // The coordinate count is checked together with the type, so an entity of an unexpected shape
    // falls through to the "? type" line and shows up in the comparison. A dark polygon ends there
    // too.
    const auto p = Points(e);
    std::string line;
    if (e->GetBaseEntityType() == BaseEntityPolyline && p.size() == 4) {
      line = "L " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " +
             std::to_string(p[2]) + " " + std::to_string(p[3]);
    } else if (e->GetBaseEntityType() == BaseEntityArc && p.size() == 6) {
      line = "A";
      for (long long v : p) line += " " + std::to_string(v);
    } else if (e->GetBaseEntityType() == BaseEntityPoint && p.size() == 2) {
      line = "P " + std::to_string(p[0]) + " " + std::to_string(p[1]);
      if (!static_cast<SVORN2DBasePoint*>(e)->aperturePolarity) line += " clear";
    } else if (e->GetBaseEntityType() == BaseEntityPolygon &&
               !static_cast<SVORN2DBasePolygon*>(e)->polarity) {
      line = "R clear";
    } else {
      line = "? type " + std::to_string(e->GetBaseEntityType());
    }
    out.push_back(line);
  }
  return out;
}

constexpr char kHead[] = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.01*%\n%ADD11C,0.02*%\nD10*\n";

Strings Draw(std::string const& body) {
  auto loaded = LoadText(kHead + body + "M02*\n");
  // EXPECT is used because ASSERT returns without a value and would not compile in a function that
  // returns one.
  EXPECT_EQ(loaded->load, 1);
  return Describe(*loaded);
}

// The body is placed between kHead and M02, so its first draw starts from 0,0 unless it moves
// first.
struct DrawCase {
  char const* name;
  std::string body;
  Strings drawn;
};

// A coordinate left out keeps its last value: after X1000Y2000D01 the move X3000D02 goes to
// 3000,2000, where the next segment starts. D01 stays in force for later blocks without a D code,
// while after D03 such a block draws nothing.
TEST(GerberDraws, SegmentsAndFlashesFollowTheGraphicsState) {
  const DrawCase cases[] = {
      {"draw then move", "X1000Y2000D01*\nX3000D02*\nX3000Y0D01*\n",
       {"L 0 0 1000 2000", "L 3000 2000 3000 0"}},
      {"a flash is not modal", "X500Y500D03*\nX600Y500*\n", {"P 500 500"}},
      {"draws are modal", "X0Y0D01*\nX10Y0*\n", {"L 0 0 0 0", "L 0 0 10 0"}},
      {"D03 alone flashes at the current point", "X7Y8D02*\nD03*\n", {"P 7 8"}},
      {"G11 is not scaled", "G01X100Y0D01*\nG11X200Y0D01*\n", {"L 0 0 100 0", "L 100 0 200 0"}},
      {"G01 alone with the exposure on", "X5Y5D01*\nG01*\n", {"L 0 0 5 5", "L 5 5 5 5"}},
      {"G01 alone with the exposure off", "X5Y5D02*\nG01*\n", {}},
      {"G01 with a flash", "G01X50Y50D03*\nX60Y60*\n", {"P 50 50"}},
      {"G00 does not move", "X10Y10D02*\nG00X100Y100*\nX200Y200D01*\n", {"L 10 10 200 200"}},
      {"G91 keeps absolute values", "G91*\nX10Y10D01*\nX10Y10D01*\n",
       {"L 0 0 10 10", "L 10 10 10 10"}},
      {"a comment draws nothing", "G04 any text X100Y100D01*\nX1Y1D03*\n", {"P 1 1"}},
      {"clear flashes and draws", "%LPC*%\nX1Y1D03*\nX2Y2D01*\n%LPD*%\nX3Y3D03*\nX4Y4D01*\n",
       {"P 1 1 clear", "R clear", "P 3 3", "L 3 3 4 4"}},
      {"a word that cannot be read", "X1Y1D02*\nX99999999999D01*\nX5Y5D03*\n", {"P 5 5"}},
      {"a circular block draws an arc", "G75*\nX100Y0D02*\nG03X0Y100I-100J0D01*\nX1Y1D03*\n",
       {"A 0 0 100 0 0 100", "P 1 1"}},
  };
  for (DrawCase const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Draw(c.body), c.drawn);
  }
}

TEST(GerberDraws, ImageParametersChangeNoEntity) {
  const std::string body = "X100Y200D02*\nX300Y200D01*\nX50Y50D03*\n";
  // The same body without a parameter is the reference, so the test does not depend on the exact
  // entities, just on their staying equal. Draw also checks that each text still loads.
  const Strings plain = Draw(body);
  for (char const* parameter : {"%IPNEG*%\n", "%SFA2.0B2.0*%\n", "%MIA1B0*%\n", "%IR90*%\n",
                                "%ASAYBX*%\n", "%IOA1.0B1.0*%\n", "%OFA1.0*%\n", "%KO*%\n",
                                "%INNAME*%\n", "%PFX*%\n", "%IFother.gbr*%\n"}) {
    SCOPED_TRACE(parameter);
    EXPECT_EQ(Draw(parameter + body), plain);
  }
}

TEST(GerberDraws, EachSelectMakesAToolWithItsAperture) {
  auto loaded = LoadText(std::string(kHead) +
                         "X0Y0D01*\nX1Y0D01*\nX2Y0D01*\nD11*\nX3Y0D01*\nG54D10*\nX4Y0D01*\n"
                         "G54D12*\nX5Y0D01*\nM02*\n");
  auto tools = Tools(*loaded);
  // The initial D10 and the three later selects give one tool each. Selecting D10 again opens a
  // new tool instead of returning to the first, and the two share one aperture object. The size is
  // asserted because the lines below index the list.
  ASSERT_EQ(tools.size(), 4u);
  EXPECT_EQ(tools[0]->numChildren, 3);
  EXPECT_EQ(tools[1]->numChildren, 1);
  EXPECT_EQ(tools[2]->numChildren, 1);
  EXPECT_EQ(tools[0]->aperture, tools[2]->aperture);
  ASSERT_NE(tools[0]->aperture, nullptr);
  ASSERT_NE(tools[1]->aperture, nullptr);
  EXPECT_STREQ(tools[0]->aperture->name, "ADD10");
  EXPECT_STREQ(tools[1]->aperture->name, "ADD11");
  EXPECT_EQ(tools[3]->aperture, nullptr);  // D12 has no aperture
  // After the end of the reading the tools' apertures are applied to their children.
  auto* segment = dynamic_cast<SVORN2DBasePolyline*>(tools[0]->children[0]);
  ASSERT_NE(segment, nullptr);
  // 0.01 inch times 10000 units per inch is 100.
  EXPECT_EQ(segment->width, 100.0);
}

TEST(GerberDraws, G54LeavesTheCurrentCodeAndDnnSetsIt) {
  // Both codes are read before the state is checked: D11 stores 11 as the current code, and G54D12
  // keeps 12 in its own record without replacing it.
  Session session("D11*G54D12*");
  auto dnn = session.NextRecord();
  auto g54 = session.NextRecord();
  auto* d = dynamic_cast<CGERBER_Record_Dnn_ApertureDefinedByAD*>(dnn.get());
  auto* g = dynamic_cast<CGERBER_Record_G54_ToolPrepare*>(g54.get());
  ASSERT_NE(d, nullptr);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(d->apertureCode, 11);
  EXPECT_EQ(g->apertureCode, 12);
  EXPECT_EQ(session.file.GetCurApertureCodeNumber(), 11);
}

// ok is the result of reading the parameter; a record is expected even when that fails.
struct ParameterCase {
  char const* block;
  bool ok;
};

TEST(GerberParameters, ReadResults) {
  // Refusals come from a short format (X2), an unknown template, unit or polarity, a code too
  // large for an int, one axis given twice (AXBX), a mirror flag of 2, or a number missing after
  // its letter. An empty layer name and a negative offset are accepted.
  const ParameterCase cases[] = {
      {"%FSLAX25Y25*%", true}, {"%FSLAX2Y25*%", false}, {"%ADD10C,0.010*%", true},
      {"%ADD10X,0.010*%", false}, {"%ADD11OC8,0.05*%", true}, {"%ADD99999999999C,0.1*%", false},
      {"%LPC*%", true}, {"%LPX*%", false}, {"%MOMM*%", true}, {"%MOCM*%", false},
      {"%IJALB2.0*%", false}, {"%IJACBC*%", true}, {"%IPPOS*%", true}, {"%IPXYZ*%", false},
      {"%ASAXBY*%", true}, {"%ASAXBX*%", false}, {"%MIA1B2*%", false}, {"%IOA1.5B-2*%", true},
      {"%IOAB*%", false}, {"%SFA2.0B*%", false}, {"%LNTOP*%", true}, {"%LN*%", true},
      {"%KO*%", true}, {"%IR90*%", true}, {"%IRX*%", false},
  };
  for (ParameterCase const& c : cases) {
    SCOPED_TRACE(c.block);
    Session session(c.block);
    // Starting from the opposite of the expected result makes the case fail if the call leaves the
    // flag unset.
    bool readOk = !c.ok;
    auto record = session.NextRecord(&readOk);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(readOk, c.ok);
  }
}

TEST(GerberParameters, EffectsOnTheState) {
  {
    // A format that fails partway keeps what was read before the failure. The state is first set
    // to the opposite values, so L and A can be seen to take effect, while the short X2 leaves the
    // earlier 3 in the coordinate format.
    Session s("%FSLAX2Y25*%");
    s.file.SetOmitLeadingZeroes(false);
    s.file.SetAbsoluteCoordValues(false);
    s.file.SetCurCoordFormat(3, 3, 3, 3, false);
    s.NextRecord();
    EXPECT_TRUE(s.file.GetOmitLeadingZeroes());
    EXPECT_TRUE(s.file.GetAbsoluteCoordValues());
    unsigned a, b, c, d;
    s.file.GetCurCoordFormat(a, b, c, d);
    EXPECT_EQ(b, 3u);
  }
  {
    Session s("%FSTIX34Y34*%");
    s.NextRecord();
    EXPECT_FALSE(s.file.GetOmitLeadingZeroes());
    EXPECT_FALSE(s.file.GetAbsoluteCoordValues());
  }
  {
    // C stores false and L stores true. The second parameter names B alone, so A must keep the
    // value from the first. Both variables start true, so the first pair of false values has to
    // come from the getter.
    Session s("%IJACBC*%%IJBL*%");
    s.NextRecord();
    bool a = true, b = true;
    ASSERT_TRUE(s.file.GetImageJustify(a, b));
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    s.NextRecord();
    ASSERT_TRUE(s.file.GetImageJustify(a, b));
    EXPECT_FALSE(a);  // kept from the first
    EXPECT_TRUE(b);
  }
  {
    // The A part can be read but the B part cannot, and then no justification is stored: the
    // getter returns false, and a and b are not looked at.
    Session s("%IJALB2.0*%");
    s.NextRecord();
    bool a, b;
    EXPECT_FALSE(s.file.GetImageJustify(a, b));
  }
  {
    // Each NextRecord takes one parameter. The refused MOCM and LPX must leave the millimetres and
    // clear polarity set by the parameter before them.
    Session s("%MOMM*%%MOCM*%%LPC*%%LPX*%");
    s.NextRecord();
    s.NextRecord();
    EXPECT_FALSE(s.file.GetUnitInch());
    s.NextRecord();
    s.NextRecord();
    EXPECT_FALSE(s.file.GetCurLayerPolarity());
  }
  {
    // doc is declared before the session that receives its address, so it is destroyed after it.
    // The format is read first because an aperture gets its entity once the format is known.
    CVORN2DApplicationInterface doc;
    Session s("%FSLAX24Y24*%%ADD10C,0.010*%%ADD10X,0.010*%%ADD11OC8,0.05*%", &doc);
    s.NextRecord();
    auto d10 = s.NextRecord();
    d10->CreateBaseEntity();
    EXPECT_NE(s.file.GetBaseAperture(10), nullptr);
    auto x = s.NextRecord();
    // An unknown template still gives a definition record, but one without an aperture, so users
    // of the record must check the pointer.
    EXPECT_EQ(static_cast<CGERBER_Record_ApertureDefinition*>(x.get())->aperture, nullptr);
    auto macro = s.NextRecord();
    auto* m = dynamic_cast<CGERBER_Aperture_Macro*>(
        static_cast<CGERBER_Record_ApertureDefinition*>(macro.get())->aperture);
    // A name that is not a standard template is taken as a macro reference. Reading succeeds
    // although OC8 is not defined here; the lookup comes to nothing later, when the entity is to
    // be created.
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->macroName, "OC8");
    macro->CreateBaseEntity();  // an unknown macro gives no entity
    EXPECT_EQ(s.file.GetBaseAperture(11), nullptr);
  }
}

TEST(GerberParameters, UnitsAndFormatReachTheDocument) {
  auto five = LoadText("%FSLAX25Y25*%\n%ADD10C,0.01*%\nD10*\nX1Y1D03*\nM02*\n");
  // Five decimals make one unit 0.00001.
  EXPECT_DOUBLE_EQ(five->doc->GetUnit(VORNUnitUser), 0.00001);
  auto mm = LoadText("G71*\n%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.01*%\nD10*\nX1Y1D03*\nM02*\n");
  // MOIN comes after G71 and wins: 0.0001 inch times 0.0254 metres per inch.
  EXPECT_DOUBLE_EQ(mm->doc->GetUnit(VORNUnitMetersPerUnit), 0.0001 * 0.0254);
  auto trailing = LoadText("%FSTIX34Y34*%\n%ADD10C,0.01*%\nD10*\nX1Y1D03*\nX1Y1D03*\nM02*\n");
  EXPECT_EQ(Describe(*trailing), (Strings{"P 1000000 1000000", "P 1000000 1000000"}));
  // An aperture defined before the format gets its entity when the format arrives.
  auto late = LoadText("%ADD10C,0.01*%\n%FSLAX24Y24*%\nD10*\nX1Y1D03*\nM02*\n");
  auto tools = Tools(*late);
  ASSERT_EQ(tools.size(), 1u);
  // The select comes after the format here, so the tool must already find the entity made from the
  // early definition.
  EXPECT_NE(tools[0]->aperture, nullptr);
}

}  // namespace
