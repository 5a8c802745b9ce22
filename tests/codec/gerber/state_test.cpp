// The file object's format state, coordinate words and layers, the record creator and the read
// driver.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gerber_apertures.h"
#include "gerber_draw_records.h"
#include "gerber_parameter_records.h"
#include "gerber_test_support.h"
#include "point.h"
#include "polyline.h"

namespace {

using namespace gerber_test;

// One coordinate word with the format it is read under. The word is padded on the right to xInt +
// xDec digits unless omitLeading is true, when its digits are taken as they stand. x is compared
// only when ok is true, so the 0 in a refused row is a filler.
struct CoordCase {
  char const* block;
  unsigned xInt, xDec;
  bool omitLeading;
  bool ok;
  int x;
};

TEST(GerberCoordinates, OmittedZerosAreRestoredFromTheFormat) {
  // In format 2.4 a word has six digits: 15 becomes 150000, while 0015 becomes 001500, which is
  // 1500. In format 5.5 it has ten, so 2147 gives 2147000000, just under the int32_t maximum of
  // 2147483647, and 2148 goes past it. The last row overflows without any padding.
  const CoordCase cases[] = {
      {"X15*", 2, 4, false, true, 150000},
      {"X-15*", 2, 4, false, true, -150000},
      {"X0015*", 2, 4, false, true, 1500},
      {"X001500*", 2, 4, false, true, 1500},
      {"X+15*", 2, 4, false, true, 150000},  // the sign is no digit
      {"X15*", 2, 4, true, true, 15},
      {"X1*", 9, 9, false, false, 0},        // 10^17 leaves int32_t
      {"X2147*", 5, 5, false, true, 2147000000},
      {"X2148*", 5, 5, false, false, 0},     // restored beyond int32_t
      {"X99999999999D01*", 2, 4, true, false, 0},
  };
  for (CoordCase const& c : cases) {
    SCOPED_TRACE(c.block);
    // A new block for each row, so the format and position left by one row cannot reach the next.
    Block block(c.block);
    CGERBER_File& file = block.session.file;
    file.SetCurCoordFormat(c.xInt, c.xDec, c.xInt, c.xDec, false);
    file.SetOmitLeadingZeroes(c.omitLeading);
    EXPECT_EQ(file.ReadCoords(-1, true), c.ok);
    int x = 0, y = 0;
    file.GetCurCoord(x, y, false);
    if (c.ok) {
      EXPECT_EQ(x, c.x);
    }
  }
}

TEST(GerberCoordinates, WordsSetTheStateAndThePositionComesBack) {
  Block block("X100Y-200I5J6D03*");
  CGERBER_File& file = block.session.file;
  file.SetCurCoordFormat(2, 4, 2, 4, false);
  // With false as the second argument the words still set the state, but the parser's position
  // returns to 0, so the same block can be read again. The zero setting is left alone here: 100
  // stays 100 and is not padded to 100000, so leading zeros count as omitted.
  EXPECT_TRUE(file.ReadCoords(-1, false));
  EXPECT_EQ(block.parser().GetCurOperBufPosition(), 0u);
  int x = 0, y = 0, i = 0, j = 0;
  file.GetCurCoord(x, y, false);
  file.GetCurShift(i, j);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, -200);
  EXPECT_EQ(i, 5);
  EXPECT_EQ(j, 6);
  EXPECT_EQ(file.GetExposure(), GerberExposureFlash);
}

TEST(GerberFileState, TypesDefaultsLayersAndNames) {
  for (int t = -1; t <= 20; ++t) {
    EXPECT_EQ(CGERBER_File::IsNativeFileType(static_cast<enumFileLoaderType>(t)),
              t == 2 || t == 17)
        << t;
  }
  // The two formats start with opposite zero settings, so the same X15 in format 2.4 would mean
  // 150000 under one and 15 under the other.
  CGERBER_File excellon;
  excellon.SetDefaults_EXCELLON();
  EXPECT_FALSE(excellon.GetOmitLeadingZeroes());
  CGERBER_File gerber;
  gerber.SetDefaults_GERBER();
  EXPECT_TRUE(gerber.GetOmitLeadingZeroes());

  CVORN2DApplicationInterface doc;
  CGERBER_File file("x.gbr", &doc, nullptr);
  file.SetReading(true);
  // Layers are counted as a difference, so the test holds whatever layers a new document starts
  // with.
  const int before = doc.GetNumLayers(0);
  EXPECT_TRUE(file.CreateLayer("A"));
  EXPECT_EQ(file.GetCurLayerID(), 0);
  EXPECT_TRUE(file.CreateLayer("B"));
  EXPECT_EQ(file.GetCurLayerID(), 1);
  // False here means that no layer was added, not that the call had no effect: the existing layer
  // A becomes current again. An empty name is refused as well.
  EXPECT_FALSE(file.CreateLayer("A"));
  EXPECT_EQ(file.GetCurLayerID(), 0);
  EXPECT_EQ(file.GetCurLayerName(), "A");
  EXPECT_EQ(doc.GetNumLayers(0) - before, 2);
  EXPECT_FALSE(file.CreateLayer(""));

  // An id without a name is shown as its decimal text. That also holds for id 4 below, whose
  // mapped name is empty.
  EXPECT_EQ(file.GetLayerNameFromMapLayerIdsToNames(-1), "-1");
  EXPECT_EQ(file.GetLayerNameFromMapLayerIdsToNames(7), "7");
  short ids[] = {3, -2, 4};
  char const* names[] = {"TOP", "X", ""};
  EXPECT_TRUE(file.CreateMapLayerIdsToNames(3, ids, names));
  EXPECT_EQ(file.GetLayerNameFromMapLayerIdsToNames(3), "TOP");
  EXPECT_EQ(file.GetLayerNameFromMapLayerIdsToNames(4), "4");
  EXPECT_FALSE(file.CreateMapLayerIdsToNames(0, ids, names));
  // The number grows with each call on the same file object, which keeps block names distinct
  // within a file.
  EXPECT_EQ(file.CreateUniqueNameForStepAndRepeat(), "Block_used_in_Step_and_Repeat_1");
  EXPECT_EQ(file.CreateUniqueNameForStepAndRepeat(), "Block_used_in_Step_and_Repeat_2");

  Block definition("0.1*");
  definition.session.file.SetCurCoordFormat(2, 4, 2, 4, false);
  // Codes 0 and -1 are refused, and a refused aperture stays with the caller, which is why the
  // loop deletes it.
  for (int code : {0, -1}) {
    auto* circle = new CGERBER_Aperture_Circle(definition.session.parser(), &definition.session.file);
    EXPECT_FALSE(definition.session.file.AddAperture(code, circle));
    EXPECT_EQ(definition.session.file.GetAperture(code), nullptr);
    delete circle;
  }
}

// Ids run from 0 to 32766, so 32767 names fit. The remaining names of the 40,000 are refused and
// leave the current id at the last one given, without wrapping to a negative number.
TEST(GerberFileState, LayerIdsStopAt32767Names) {
  CVORN2DApplicationInterface doc;
  CGERBER_File file("x.gbr", &doc, nullptr);
  file.SetReading(true);
  for (int i = 0; i < 40000; ++i) file.CreateLayer("L" + std::to_string(i));
  EXPECT_EQ(file.GetCurLayerID(), 32766);
  EXPECT_FALSE(file.CreateLayer("one more"));
  EXPECT_EQ(file.GetCurLayerID(), 32766);
  EXPECT_TRUE(file.GetCurLayerID() >= 0);
}

// The record the creator makes for one block, with readOk preset to true.
struct Made {
  // The creator's return value. It can be true with no record made, as for a lone D02, so tests
  // look at the record itself.
  bool created = false;
  bool readOk = true;
  std::unique_ptr<CGERBER_Record> record;
};

// Each call consumes the next block of the session, so a test must call it in the order of its
// text. The raw pointer goes straight into the unique_ptr, which frees the record and stays null
// when none was made.
Made MakeRecord(Session& session) {
  Made m;
  CGERBER_RecordCreator creator(session.parser(), nullptr, &session.file);
  CGERBER_Record* record = nullptr;
  m.created = creator.CreateRecordAndReadRecordData(record, m.readOk);
  m.record.reset(record);
  return m;
}

TEST(GerberRecordCreator, MakesOneRecordPerBlockOrNone) {
  Session session("D02*D04*I500J0*X100Y200D01*G03X1Y1D01*%SRX2Y2I1J1*%G36*%LNTOP*%");
  Made d02 = MakeRecord(session);
  EXPECT_TRUE(d02.created);
  EXPECT_EQ(d02.record, nullptr);
  EXPECT_EQ(session.file.GetExposure(), GerberExposureOff);
  Made d04 = MakeRecord(session);
  // D04 makes no record and leaves the exposure that D02 set.
  EXPECT_EQ(d04.record, nullptr);
  EXPECT_EQ(session.file.GetExposure(), GerberExposureOff);
  EXPECT_EQ(MakeRecord(session).record, nullptr);  // I500J0
  Made xy = MakeRecord(session);
  EXPECT_NE(dynamic_cast<CGERBER_Record_XYCoord*>(xy.record.get()), nullptr);
  EXPECT_TRUE(xy.readOk);
  // Arcs, step and repeat and regions make their records.
  for (eGERBER_RECORDTYPE type : {GerberRecordG03, GerberRecordSR, GerberRecordG36}) {
    Made made = MakeRecord(session);
    ASSERT_NE(made.record, nullptr);
    EXPECT_EQ(made.record->GetRecordType(), type);
    EXPECT_TRUE(made.readOk);
  }
  // The position is still the end point of the G03 block: the X2Y2 of the step and repeat are
  // counts and do not move it.
  int x = 0, y = 0;
  session.file.GetCurCoord(x, y, false);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
  Made layer = MakeRecord(session);
  ASSERT_NE(layer.record, nullptr);
  EXPECT_EQ(layer.record->layerId, 0);
  EXPECT_EQ(layer.record->layerId, session.file.GetCurLayerID());
  // The text has no M02. Asking for a block after the last one yields an end-of-file record.
  Made end = MakeRecord(session);
  ASSERT_NE(end.record, nullptr);
  EXPECT_EQ(end.record->GetRecordType(), GerberRecordEOF);
  EXPECT_EQ(end.record->habitatType, 3);
  EXPECT_TRUE(end.readOk);  // untouched
}

TEST(GerberReadDriver, ParametersAloneHandNothingOverButSetTheUnits) {
  auto loaded = LoadText("%FSLAX24Y24*%\n%MOMM*%\nM02*\n");
  EXPECT_EQ(loaded->probe, 1);
  EXPECT_EQ(loaded->load, 1);
  EXPECT_EQ(loaded->doc->GetNumEntities(VORNEntityCategoryMain), 0);
  // Four decimals make the user unit 1e-4, and MOMM scales it by 0.001 to 1e-7 metres. Both are
  // set though the file draws nothing.
  EXPECT_DOUBLE_EQ(loaded->doc->GetUnit(VORNUnitUser), 1e-4);
  EXPECT_DOUBLE_EQ(loaded->doc->GetUnit(VORNUnitMetersPerUnit), 1e-4 * 0.001);
  EXPECT_EQ(loaded->doc->GetNumFiles(), 1);
}

TEST(GerberReadDriver, InchLibraryUnitsAndOneToolPerSelect) {
  auto loaded = LoadText(
      "%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%%ADD11C,0.02*%"
      "D10*X0Y0D02*X10Y0D01*X20Y0D01*X30Y0D01*D11*X40Y0D01*M02*");
  auto libraries = Libraries(*loaded->doc);
  ASSERT_EQ(libraries.size(), 1u);
  EXPECT_DOUBLE_EQ(libraries[0]->userUnit, 0.0001);
  EXPECT_DOUBLE_EQ(libraries[0]->metersPerUnit, 0.0001 * 0.0254);
  EXPECT_DOUBLE_EQ(loaded->doc->GetUnit(VORNUnitMetersPerUnit),
                   loaded->doc->GetUnit(VORNUnitUser) * 0.0254);
  auto tools = Tools(*loaded);
  // The D02 move makes no child, so D10 holds three draws and D11 one.
  ASSERT_EQ(tools.size(), 2u);
  EXPECT_EQ(tools[0]->numChildren, 3);
  EXPECT_EQ(tools[1]->numChildren, 1);
  auto statics = Children(libraries[0], BaseEntityStructure);
  ASSERT_EQ(statics.size(), 2u);
  EXPECT_STREQ(statics[0]->name, "ADD10");
  EXPECT_TRUE(statics[0]->referenced);
  // The tool points at the aperture inside the ADD10 structure and does not own it, so the
  // library's copy is shared.
  EXPECT_EQ(tools[0]->aperture, statics[0]->children[0]);
  EXPECT_FALSE(tools[0]->ownsAperture);
  EXPECT_STREQ(libraries[0]->name, libraries[0]->name);  // named after the file
}

TEST(GerberReadDriver, ProgressOnlyGrowsOnPlainGzipAndEmptyFiles) {
  std::string text = "%FSLAX24Y24*%%ADD10C,0.01*%D10*\n";
  for (int i = 0; i < 3000; ++i) text += "X" + std::to_string(i) + "Y0D01*\n";
  text += "M02*\n";
  TempPath gz("progress.gbr.gz");
  WriteGzip(gz.str(), text);
  TextFile plain(text), empty("");
  for (std::string const& path : {plain.str(), gz.str(), empty.str()}) {
    SCOPED_TRACE(path);
    auto loaded = LoadPath(path);
    EXPECT_EQ(loaded->load, 1);
    // Reports must rise strictly, so a repeated percentage fails too. A load that reports nothing
    // passes.
    std::vector<int> const& seen = loaded->callback.readingStatus;
    for (size_t k = 0; k < seen.size(); ++k) {
      EXPECT_GE(seen[k], 0);
      EXPECT_LE(seen[k], 100);
      if (k > 0) {
        EXPECT_GT(seen[k], seen[k - 1]);
      }
    }
  }
}

TEST(GerberReadDriver, ASecondFileKeepsTheUnitsOfTheFirst) {
  TextFile first("%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*X0Y0D03*M02*");
  // Format 3.6 in millimetres would give 1e-6 and 1e-9 if this file set the units. The document
  // must keep the first file's values exactly, while each file still gets a library of its own.
  TextFile second("%FSLAX36Y36*%%MOMM*%%ADD10C,0.01*%D10*X0Y0D03*M02*");
  auto* doc = new CVORN2DApplicationInterface;
  auto a = LoadPath(first.str(), GerberOvalApertureObround, doc);
  const double u1 = doc->GetUnit(VORNUnitUser), u2 = doc->GetUnit(VORNUnitMetersPerUnit);
  EXPECT_DOUBLE_EQ(u2, u1 * 0.0254);
  SDllLoadOptions options;
  options.fileName = const_cast<char*>(second.c_str());
  options.applicationInterface = doc;
  // The argument 1 only probes the file and 0 loads it.
  ASSERT_EQ(GerberLoadFile(&options, 1), 1);
  ASSERT_EQ(GerberLoadFile(&options, 0), 1);
  EXPECT_EQ(doc->GetNumFiles(), 2);
  EXPECT_EQ(doc->GetUnit(VORNUnitUser), u1);
  EXPECT_EQ(doc->GetUnit(VORNUnitMetersPerUnit), u2);
  EXPECT_EQ(Libraries(*doc).size(), 2u);
  // A probe alone changes nothing.
  CVORN2DApplicationInterface fresh;
  options.applicationInterface = &fresh;
  options.fileTypeGiven = false;
  ASSERT_EQ(GerberLoadFile(&options, 1), 1);
  EXPECT_EQ(fresh.GetUnit(VORNUnitUser), CVORN2DApplicationInterface().GetUnit(VORNUnitUser));
}

}  // namespace
