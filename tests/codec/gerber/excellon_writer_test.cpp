// Whole Excellon drill programs of small documents built through the document interface and
// saved through the codec's save entry: the header, the tool table, the hits, the units and the
// scale, squares, flashes, references and the save transformation.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "excellon_records.h"
#include "excellon_tool.h"
#include "excellon_traverser.h"
#include "gerber_writer.h"
#include "writer_test_support.h"

namespace {

using gerber_writer_test::Count;
using gerber_writer_test::Fixture;
using gerber_writer_test::Lines;
using Strings = std::vector<std::string>;

// Builds small documents in a Fixture, saves them as Excellon and compares the written lines with
// the expected program. Most expectations rest on the default step of 0.0001 inch, in which a
// circle's radius gives half the drill diameter. InchProgram assembles a complete expected file,
// while Tools and Body pick out the table and the hits when only those matter. Two tests call the
// record creator on single entities as well, since a full save can give 1 although one of its
// entities failed.
SDllSaveOptions ExcellonOptions(Fixture& f, double userUnit = 1e-4, double metersPerUnit = 2.54e-6) {
  SDllSaveOptions o = f.Options(userUnit, metersPerUnit);
  o.outputFileType = FileLoaderTypeExcellon;
  o.writeNativeShapes = false;
  return o;
}

Strings SaveLines(Fixture& f, SDllSaveOptions const& o, int* result = nullptr) {
  return Lines(f.Save(o, result));
}

// The inch header of the given tool lines.
Strings InchProgram(Strings tools, Strings body) {
  // The result is the complete file from M48 to M30, so a comparison with it also catches surplus
  // lines. With two empty lists it is the program of a document without holes.
  Strings out{"M48", "M72", "INCH,LZ"};
  out.insert(out.end(), tools.begin(), tools.end());
  out.push_back("%");
  out.insert(out.end(), body.begin(), body.end());
  out.push_back("M30");
  return out;
}

// The lines between "%" and "M30".
Strings Body(Strings const& lines) {
  Strings out;
  bool in = false;
  for (std::string const& l : lines) {
    if (l == "M30") break;
    if (in) out.push_back(l);
    if (l == "%") in = true;
  }
  return out;
}

// The tool definition lines.
Strings Tools(Strings const& lines) {
  Strings out;
  for (std::string const& l : lines) {
    if (l == "%") break;
    // Stopping at "%" matters here, because the tool changes in the body begin with T as well.
    if (l.size() > 1 && l[0] == 'T') out.push_back(l);
  }
  return out;
}

TEST(ExcellonWriter, AProgramHasItsHeaderToolTableHitsAndEnd) {
  Fixture f;
  // A radius of 197 steps is a diameter of 394, written as 0.0394. Coordinates have two integer
  // and four decimal digits without the trailing zeros: 5000 steps are 0.5 inch, 005000, written
  // as X005, and 2500 steps become Y0025.
  f.Add(f.Circle(5000, 2500, 197));
  f.Add(f.Circle(10000, 5000, 236));
  int result = 0;
  const std::string text = f.Save(ExcellonOptions(f), &result);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(text,
            "M48\r\nM72\r\nINCH,LZ\r\nT01C0.0394\r\nT02C0.0472\r\n%\r\nT01\r\nX005Y0025\r\n"
            "T02\r\nX01Y005\r\nM30\r\n");

  Fixture none;
  none.Add(none.Polyline({0, 0, 100, 0}));
  EXPECT_EQ(SaveLines(none, ExcellonOptions(none), &result), InchProgram({}, {}));
  EXPECT_EQ(result, 1);
}

TEST(ExcellonWriter, ToolsChangeWhereverTheDiameterChanges) {
  Fixture f;
  f.Add(f.Circle(0, 0, 197));
  f.Add(f.Circle(1000, 0, 236));
  f.Add(f.Circle(0, 0, 0));  // a zero drill writes nothing
  f.Add(f.Circle(2000, 0, 197, false, 30));  // unfilled and with a pen: still a drill
  int result = 0;
  // Hits stay in document order and are not grouped by tool, so T01 is selected a second time for
  // the last circle. The zero drill gets neither a tool nor a hit.
  EXPECT_EQ(SaveLines(f, ExcellonOptions(f), &result),
            InchProgram({"T01C0.0394", "T02C0.0472"},
                        {"T01", "X0Y0", "T02", "X001Y0", "T01", "X002Y0"}));
  EXPECT_EQ(result, 1);
}

TEST(ExcellonWriter, DiametersAreQuantisedToOneStepAsBothPassesSeeThem) {
  Fixture f;
  f.Add(f.Circle(0, 0, 197.4));    // 0.03948 inch
  f.Add(f.Circle(100, 0, 197));    // 0.0394
  f.Add(f.Circle(200, 0, 197.475));  // 0.039495
  const double p = 0.0001;
  // Diameters are cut down to a whole step after a tenth of a step is added. 0.03948 gives 394.9
  // and falls to 394, the same tool as 0.0394, while 0.039495 gives 395.05 and becomes 0.0395.
  auto quantised = [p](double d) { return p * std::trunc((d + 0.1 * p) / p); };
  EXPECT_EQ(quantised(p * 2 * 197.4), quantised(p * 2 * 197));
  EXPECT_NE(quantised(p * 2 * 197.475), quantised(p * 2 * 197));
  EXPECT_EQ(SaveLines(f, ExcellonOptions(f)),
            InchProgram({"T01C0.0394", "T02C0.0395"}, {"T01", "X0Y0", "X0001Y0", "T02", "X0002Y0"}));
}

TEST(ExcellonWriter, ToolNumbersBelowTenHaveALeadingZero) {
  // The padding stays at two digits however long the table is: with 123 tools the ninth is still
  // T09, not T009.
  for (int n : {12, 123}) {
    Fixture f;
    for (int i = 1; i <= n; ++i) f.Add(f.Circle(0, 0, i));
    const Strings lines = SaveLines(f, ExcellonOptions(f));
    const Strings tools = Tools(lines);
    ASSERT_EQ(tools.size(), static_cast<size_t>(n));
    EXPECT_EQ(tools[8], "T09C0.0018");
    EXPECT_EQ(tools[9], "T10C0.0020");
    EXPECT_EQ(Count(Body(lines), "T09"), 1);
    EXPECT_EQ(Count(Body(lines), "T10"), 1);
    if (n == 123) EXPECT_EQ(tools.back(), "T123C0.0246");
  }
}

// One circle saved under one pair of units, with the two unit lines and the tool line expected for
// it. The hit is the same in each case.
struct SUnitCase {
  char const* name;
  double userUnit, metersPerUnit;
  double radius, x, y;
  Strings head;
  std::string tool;
};

// The output's unit by the user unit, its scale by the metres per step.
TEST(ExcellonWriter, TheUnitAndTheScaleFollowTheDocumentsStep) {
  // The positions are chosen so that each row gives X01Y005: 1 by 0.5 inch in 2.4 digits, or 10 by
  // 5 mm in 3.3 digits. The GDSII row has the same user unit as the 3.3 mm row but another metres
  // per step, and it comes out in inches. There 25400000 steps of 1 nm are 1 inch, and the 1 mm
  // hole, 0.03937 inch, is cut to 0.0393. The last two rows fall back to the inch step of the
  // first.
  const SUnitCase cases[] = {
      {"2.4 inch", 1e-4, 2.54e-6, 197, 10000, 5000, {"M72", "INCH,LZ"}, "T01C0.0394"},
      {"3.3 mm", 1e-3, 1e-6, 400, 10000, 5000, {"M71", "METRIC,LZ"}, "T01C0.800"},
      {"4.6 mm", 1e-6, 1e-9, 400000, 1e7, 5e6, {"M71", "METRIC,LZ"}, "T01C0.800"},
      {"2.5 inch", 1e-5, 2.54e-7, 2000, 100000, 50000, {"M72", "INCH,LZ"}, "T01C0.0400"},
      {"GDSII", 0.001, 1e-9, 500000, 25400000, 12700000, {"M72", "INCH,LZ"}, "T01C0.0393"},
      {"no units", 1.0, 1.0, 197, 10000, 5000, {"M72", "INCH,LZ"}, "T01C0.0394"},
      {"a unit that is no number", NAN, 1e-9, 197, 10000, 5000, {"M72", "INCH,LZ"},
       "T01C0.0394"},
  };
  for (SUnitCase const& c : cases) {
    Fixture f;
    f.Add(f.Circle(c.x, c.y, c.radius));
    int result = 0;
    const Strings lines = SaveLines(f, ExcellonOptions(f, c.userUnit, c.metersPerUnit), &result);
    EXPECT_EQ(result, 1) << c.name;
    // The eight lines are M48, two unit lines, one tool, the percent sign, T01, the hit and M30.
    // The indexing below depends on this count.
    ASSERT_EQ(lines.size(), 8u) << c.name;
    EXPECT_EQ(Strings(lines.begin() + 1, lines.begin() + 3), c.head) << c.name;
    EXPECT_EQ(lines[3], c.tool) << c.name;
    EXPECT_EQ(Body(lines), (Strings{"T01", "X01Y005"})) << c.name;
  }
  // Metric 3.3 drills of 0.8 and 1.0 mm.
  Fixture f;
  f.Add(f.Circle(0, 0, 400));
  f.Add(f.Circle(0, 0, 500));
  EXPECT_EQ(Tools(SaveLines(f, ExcellonOptions(f, 1e-3, 1e-6))),
            (Strings{"T01C0.800", "T02C1.000"}));
  // Given units divide by the user unit and are otherwise written as they stand.
  Fixture given;
  given.Add(given.Circle(1.0, 0.5, 0.0197));
  SDllSaveOptions o = ExcellonOptions(given, 1e-4, 1.0);
  // The coordinates are now lengths and not steps: 1.0 / 0.0001 gives 10000 steps, and the radius
  // 0.0197 gives 197, as in the first case above.
  o.unitsGiven = true;
  const Strings lines = SaveLines(given, o);
  EXPECT_EQ(Tools(lines), (Strings{"T01C0.0394"}));
  EXPECT_EQ(Body(lines), (Strings{"T01", "X01Y005"}));
}

TEST(ExcellonWriter, SquarePadsAreDrilledOnlyWhenAsked) {
  Fixture f;
  f.Add(f.Polygon({0, 0, 500, 0, 500, 500, 0, 500, 0, 0}));
  SDllSaveOptions o = ExcellonOptions(f);
  int result = 0;
  EXPECT_EQ(SaveLines(f, o, &result), InchProgram({}, {}));
  EXPECT_EQ(result, 1);
  o.squaresToDrills = true;
  // The drill takes the side of the square, 500 steps, and sits at its centre, 250 steps or 0.025
  // inch.
  EXPECT_EQ(SaveLines(f, o, &result), InchProgram({"T01C0.0500"}, {"T01", "X00025Y00025"}));
  EXPECT_EQ(result, 1);

  // A square turned by 45 degrees is drilled with its box side; a 2 x 1 rectangle is not.
  Fixture g;
  // The corners span 1000 steps in x and y, so the tool is 0.1000 although the edges are only
  // about 707 steps long.
  g.Add(g.Polygon({0, -500, 500, 0, 0, 500, -500, 0, 0, -500}));
  g.Add(g.Polygon({0, 0, 2000, 0, 2000, 1000, 0, 1000, 0, 0}));
  SDllSaveOptions p = ExcellonOptions(g);
  p.squaresToDrills = true;
  EXPECT_EQ(SaveLines(g, p, &result), InchProgram({"T01C0.1000"}, {"T01", "X0Y0"}));
  EXPECT_EQ(result, 1);
}

TEST(ExcellonWriter, FlashesDrillTheirAperturesRoundShapes) {
  Fixture f;
  auto* round = f.Aperture({f.Circle(0, 0, 250)});
  auto* holder = f.Structure("D10", {f.Point(0, 0, round), f.Point(10000, 0, round),
                                     f.Point(0, 10000, round)},
                             BaseEntityTool);
  f.Add(holder);
  // The same flashes through a reference scaled by 2.
  auto* block = f.Referenced("BLOCK", {f.Point(10000, 10000, round)});
  auto* ref = f.Make<SVORN2DBaseEntityReference>(BaseEntityEntityReference);
  ref->referencedEntity = block;
  ref->CopyString(ref->referenceName, "BLOCK");
  double at[2] = {0, 0};
  ref->SetXYCoords(2, at);
  // The scale acts on position and diameter alike: the flash at 10000 moves to 20000 and its hole
  // grows from 0.05 to 0.1 inch.
  ref->scale = 2.0;
  f.Add(ref);
  SDllSaveOptions o = ExcellonOptions(f);
  int result = 0;
  EXPECT_EQ(SaveLines(f, o, &result),
            InchProgram({"T01C0.0500", "T02C0.1000"},
                        {"T01", "X0Y0", "X01Y0", "X0Y01", "T02", "X02Y02"}));
  EXPECT_EQ(result, 1);
  // Without referenceMode the walk still lists the tool, but no referenced hit is written.
  o.referenceMode = false;
  EXPECT_EQ(SaveLines(f, o, &result),
            InchProgram({"T01C0.0500", "T02C0.1000"}, {"T01", "X0Y0", "X01Y0", "X0Y01"}));
}

TEST(ExcellonWriter, ABlockPlacedAtTwoScalesHasBothTools) {
  Fixture f;
  auto* round = f.Aperture({f.Circle(0, 0, 250)});
  auto* block = f.Referenced("BLOCK", {f.Point(10000, 0, round)});
  // Both references share one block, so its diameters have to be collected once per placement.
  // Visiting the block only once would leave the second scale without a tool.
  for (double scale : {1.0, 2.0}) {
    auto* ref = f.Make<SVORN2DBaseEntityReference>(BaseEntityEntityReference);
    ref->referencedEntity = block;
    ref->CopyString(ref->referenceName, "BLOCK");
    double at[2] = {0, 0};
    ref->SetXYCoords(2, at);
    ref->scale = scale;
    f.Add(ref);
  }
  int result = 0;
  EXPECT_EQ(SaveLines(f, ExcellonOptions(f), &result),
            InchProgram({"T01C0.0500", "T02C0.1000"}, {"T01", "X01Y0", "T02", "X02Y0"}));
  EXPECT_EQ(result, 1);
}

TEST(ExcellonWriter, TheSaveTransformationCountsOnlyWhileInForce) {
  Fixture f;
  f.Add(f.Circle(10000, 5000, 197));
  SVORN2DBaseTransformation twice;
  twice.m00 = twice.m11 = 2.0;
  twice.translationOnly = false;
  SDllSaveOptions o = ExcellonOptions(f);
  o.transformation = &twice;
  o.useTransformation = true;
  EXPECT_EQ(SaveLines(f, o), InchProgram({"T01C0.0788"}, {"T01", "X02Y01"}));
  EXPECT_TRUE(o.useTransformation);
  EXPECT_EQ(o.transformation, &twice);
  // The matrix stays attached while the flag is off, so the flag alone must decide whether it is
  // applied.
  o.useTransformation = false;
  EXPECT_EQ(SaveLines(f, o), InchProgram({"T01C0.0394"}, {"T01", "X01Y005"}));
  EXPECT_FALSE(o.useTransformation);
  EXPECT_EQ(o.transformation, &twice);
}

TEST(ExcellonWriter, HitsOutsideTheOutputRangeWriteNothingAndFail) {
  Fixture f;
  f.Add(f.Circle(0, 0, 197));
  // At 3e9 steps the hit lies 300,000 inches out, far beyond two integer digits. This circle and
  // the next have a valid diameter and so put T02 into the table, though no hit uses it; the huge
  // one gets no tool.
  auto* far = f.Add(f.Circle(3e9, 0, 236));
  auto* nan = f.Add(f.Circle(NAN, 0, 236));
  auto* huge = f.Add(f.Circle(0, 0, 1e300));
  f.Add(f.Circle(10000, 0, 197));
  int result = 0;
  // The program is written whole; its tools are those the walk could number.
  EXPECT_EQ(SaveLines(f, ExcellonOptions(f), &result),
            InchProgram({"T01C0.0394", "T02C0.0472"}, {"T01", "X0Y0", "X01Y0"}));
  EXPECT_EQ(result, 1);

  // Each of them alone fails.
  f.Finish();
  gerber_test::TempPath path("one.drl");
  CGERBER_File file(path.c_str(), f.doc.get(), nullptr);
  ASSERT_TRUE(file.OpenWriter(CompressionDiscard, 0));
  file.SetCurCoordFormat(2, 4, 2, 4, false);
  // No walk has numbered the tools here, so the diameter of the first two circles is entered by
  // hand; otherwise they could fail for want of a tool. The key is a double and is written as step
  // times count, because the literal 0.0472 might differ in its last bit.
  file.GetMapExcellonDoubleDrillDiameterToId()[0.0001 * 472] = 1;
  file.SetExcellonReadWriteStage(1);
  SDllSaveOptions o = ExcellonOptions(f);
  CEXCELLON_RecordCreator creator(nullptr, file.GetWriter(), &file);
  EXPECT_FALSE(creator.CreateRecordAndWriteRecordData(far, &o));
  EXPECT_FALSE(creator.CreateRecordAndWriteRecordData(nan, &o));
  EXPECT_FALSE(creator.CreateRecordAndWriteRecordData(huge, &o));
  EXPECT_EQ(file.GetCurToolID(), -1);  // not even the tool change was written
  CEXCELLON_Record_Tool tool(CGERBER_RecordCreator::WriteInfo(ExcellonRecordT), nullptr,
                             file.GetWriter(), &file);
  // Tool number 0 and a diameter that is no number are refused; the valid pair afterwards shows
  // that the record itself can write.
  EXPECT_FALSE(tool.WriteData_ToolDefinition(0, 0.0394));
  EXPECT_FALSE(tool.WriteData_ToolDefinition(1, NAN));
  EXPECT_TRUE(tool.WriteData_ToolDefinition(1, 0.0394));
}

TEST(ExcellonWriter, OutlinesThatAreNoClosedQuadrilateralFailWhenSquaresAreDrilled) {
  Fixture f;
  auto* six = f.Polygon({0, 0, 10, 0, 20, 5, 10, 10, 0, 10, 0, 0});
  // This outline has the five points of a closed square but ends at (0, 1) and not at its start.
  auto* open = f.Polygon({0, 0, 10, 0, 10, 10, 0, 10, 0, 1});
  f.Add(six);
  f.Finish();
  gerber_test::TempPath path("one.drl");
  CGERBER_File file(path.c_str(), f.doc.get(), nullptr);
  ASSERT_TRUE(file.OpenWriter(CompressionDiscard, 0));
  file.SetCurCoordFormat(2, 4, 2, 4, false);
  file.SetExcellonReadWriteStage(1);
  SDllSaveOptions o = ExcellonOptions(f);
  CEXCELLON_RecordCreator creator(nullptr, file.GetWriter(), &file);
  // While squares are not drilled, the same outline is passed over and counts as success.
  EXPECT_TRUE(creator.CreateRecordAndWriteRecordData(six, &o));
  o.squaresToDrills = true;
  EXPECT_FALSE(creator.CreateRecordAndWriteRecordData(six, &o));
  EXPECT_FALSE(creator.CreateRecordAndWriteRecordData(open, &o));
  // The open outline was never added to the fixture's content, so it has to be deleted here.
  SVORNBaseEntity* owned = open;
  f.doc->DeleteBaseEntity(owned);
}

}  // namespace
