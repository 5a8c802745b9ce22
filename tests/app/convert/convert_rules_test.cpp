// The rules of the convert window and of its save, without a window: first choices, enabling,
// exclusive boxes, names, the save record and the dispatcher.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "convert_rules.h"
#include "document.h"
#include "layer_info.h"
#include "program_callback.h"
#include "service_registry.h"
#include "structure.h"

namespace {

// Checks the convert window's decisions as plain values. Settings become choices, choices and the
// source type decide which controls are enabled, and both together fill a save record. The
// dispatcher then passes such a record to a picture or PostScript export or to the document's own
// save. A fake document and a fake report note what they are handed during the save, because some
// of it is undone afterwards. Most tests run over tables of cases, with a trace that names the
// failing row.
constexpr int kGDSII = FileLoaderTypeGDSIIBinary;
constexpr int kGerber = FileLoaderTypeGerber;
constexpr int kDXF = FileLoaderTypeDXFAscii;
constexpr int kExcellon = FileLoaderTypeExcellon;

// --- first choices

TEST(ConvertChoicesTest, InitialStateFollowsTheSettings) {
  SVORNLiveSettings defaults;
  const SVORNConvertChoices plain = VORNInitialConvertChoices(&defaults);
  EXPECT_EQ(plain.format, 0);
  EXPECT_EQ(plain.compression, 0);
  EXPECT_FALSE(plain.createPolygons || plain.circles || plain.connect || plain.disconnect ||
               plain.flatten || plain.extraPoint || plain.noZ || plain.booleanUnion ||
               plain.noText || plain.arcResolution || plain.stepRepeat || plain.squares ||
               plain.layerFilter || plain.structureFilter);
  EXPECT_EQ(plain.arcResolutionValue, 32);

  // Stored selections outside the known range fall back to 0 instead of being clamped: format 7
  // and -1 both give 0, while 5 is kept. Compression 5 gives 0 as well, not the nearest valid
  // choice.
  struct Case {
    char const* id;
    int format, compression;
    int wantFormat, wantCompression;
  } cases[] = {
      {"format 7", 7, 0, 0, 0},     {"format -1", -1, 0, 0, 0}, {"format 5", 5, 0, 5, 0},
      {"compression 1", 0, 1, 0, 1}, {"compression 5", 0, 5, 0, 0},
      {"compression -1", 0, -1, 0, 0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORNLiveSettings s;
    s.conversionFileFormatSelection = c.format;
    s.conversionCompression = c.compression;
    const SVORNConvertChoices got = VORNInitialConvertChoices(&s);
    EXPECT_EQ(got.format, c.wantFormat);
    EXPECT_EQ(got.compression, c.wantCompression);
  }

  SVORNLiveSettings all;
  // The settings can hold all three exclusive options at once, a state that clicking cannot
  // produce. Union wins, and connect and disconnect are dropped.
  all.conversionDoBooleanOperationUnion = all.conversionConnectLines =
      all.conversionDisconnectPolylines = true;
  all.conversionGdsArcResolutionValue = 100;
  const SVORNConvertChoices exclusive = VORNInitialConvertChoices(&all);
  EXPECT_TRUE(exclusive.booleanUnion);
  EXPECT_FALSE(exclusive.connect);
  EXPECT_FALSE(exclusive.disconnect);
  EXPECT_EQ(exclusive.arcResolutionValue, 100);

  // Null settings are allowed and give the same format, resolution and union state as default
  // ones.
  const SVORNConvertChoices none = VORNInitialConvertChoices(nullptr);
  EXPECT_EQ(none.format, 0);
  EXPECT_EQ(none.arcResolutionValue, 32);
  EXPECT_FALSE(none.booleanUnion);
}

// --- enabling rules

// The enabled controls as a string of letters, in a fixed order: C compression, L layer
// filter, R remap, S structure filter, then the DXF boxes p circles-c n-connect d-disconnect
// f-flatten e-extra z-noZ u-union, then t no text, a arc, r step-and-repeat, q squares.
std::string Letters(SVORNConvertEnabled const& e) {
  std::string s;
  // A disabled control still adds a dot, so each letter keeps its column and strings can be
  // compared or cut by position.
  auto add = [&](bool on, char letter) { s += on ? letter : '.'; };
  add(e.compression, 'C');
  add(e.layerFilter, 'L');
  add(e.remap, 'R');
  add(e.structureFilter, 'S');
  add(e.createPolygons, 'p');
  add(e.circles, 'c');
  add(e.connect, 'n');
  add(e.disconnect, 'd');
  add(e.flatten, 'f');
  add(e.extraPoint, 'e');
  add(e.noZ, 'z');
  add(e.booleanUnion, 'u');
  add(e.noText, 't');
  add(e.arcResolution, 'a');
  add(e.stepRepeat, 'r');
  add(e.squares, 'q');
  return s;
}

TEST(ConvertEnablingTest, EveryFormatSourceAndUnion) {
  // Expected letters for (format, source) with union clear and with union ticked.
  struct Row {
    // Columns 0 to 3 are the general controls, 4 to 11 the DXF boxes and 12 to 15 those of the
    // other formats. In "CL.Sp..dfez....." the dots at 2, 5, 6 and 11 say that remap, circles,
    // connect and union are off.
    int format;
    int source;
    char const* clear;
    char const* ticked;
  } rows[] = {
      // DXF: from GDSII no circles, connect or union; from Gerber no disconnect.
      {0, kGDSII, "CL.Sp..dfez.....", "CL.S...d.ez....."},
      {0, kGerber, "CL.Spcn.fezu....", "CL.S..n..ezu...."},
      {0, kDXF, "CL.Spc.dfez.....", "CL.S...d.ez....."},
      {0, kExcellon, "CL.Spc.dfez.....", "CL.S...d.ez....."},
      // GDSII: no text, the arc control and remapping.
      {1, kGDSII, "CLRS........ta..", "CLRS........ta.."},
      {1, kGerber, "CLRS........ta..", "CLRS........ta.."},
      // Picture and PostScript: nothing.
      {2, kGDSII, "................", "................"},
      {3, kGerber, "................", "................"},
      // Gerber: step-and-repeat.
      {4, kGDSII, "CL.S..........r.", "CL.S..........r."},
      {4, kDXF, "CL.S..........r.", "CL.S..........r."},
      // Excellon: squares only from GDSII.
      {5, kGDSII, "CL.S...........q", "CL.S...........q"},
      {5, kGerber, "CL.S............", "CL.S............"},
      {5, kExcellon, "CL.S............", "CL.S............"},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(testing::Message() << "format " << row.format << " source " << row.source);
    EXPECT_EQ(Letters(VORNConvertEnabled(row.format, row.source, false)), row.clear);
    // The tick counts even where the union box itself is disabled. From GDSII to DXF, column 11 is
    // a dot in both strings, yet the ticked one also loses p and f.
    EXPECT_EQ(Letters(VORNConvertEnabled(row.format, row.source, true)), row.ticked);
  }
}

// The constructor's state before the rules first run: the DXF boxes by the source alone, the
// GDS, Gerber and Excellon boxes off, compression by the format.
TEST(ConvertEnablingTest, FirstStateBeforeTheRules) {
  struct Row {
    // This state differs from the one the rules give. Without a view all eight DXF boxes are on
    // whatever the source, a GDSII target still shows DXF boxes, and a picture target loses only
    // compression while both filters stay on.
    char const* id;
    int format;
    bool hasView;
    int source;
    bool unionTicked;
    char const* letters;
  } rows[] = {
      {"no view", 0, false, 0, false, "CL.Spcndfezu...."},
      {"from Gerber", 0, true, kGerber, false, "CL.Spcn.fezu...."},
      {"from GDSII", 1, true, kGDSII, false, "CL.Sp..dfez....."},
      {"from GDSII, union ticked", 4, true, kGDSII, true, "CL.S...d.ez....."},
      {"picture", 2, true, kDXF, false, ".L.Spc.dfez....."},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(Letters(VORNFirstConvertEnabled(row.format, row.hasView, row.source, row.unionTicked)),
              row.letters);
  }
}

TEST(ConvertEnablingTest, ExclusiveBoxes) {
  struct Case {
    char const* id;
    // Only ticking a box clears others; clearing one leaves the rest alone, even if connect and
    // disconnect are then both set. Ids 1335, 1336 and 1337 are union, connect and disconnect.
    bool u, n, d;  // before the click, with the clicked box already at its new state
    int clicked;
    bool wantU, wantN, wantD;
  } cases[] = {
      {"union ticked clears the other two", true, true, true, 1335, true, false, false},
      {"connect ticked while union clears union", true, true, false, 1336, false, true, false},
      {"disconnect ticked clears both", true, true, true, 1337, false, false, true},
      {"clearing union changes nothing else", false, true, true, 1335, false, true, true},
      {"clearing connect changes nothing else", true, false, true, 1336, true, false, true},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORNConvertChoices choices;
    choices.booleanUnion = c.u;
    choices.connect = c.n;
    choices.disconnect = c.d;
    VORNClickExclusiveBox(choices, c.clicked);
    EXPECT_EQ(choices.booleanUnion, c.wantU);
    EXPECT_EQ(choices.connect, c.wantN);
    EXPECT_EQ(choices.disconnect, c.wantD);
  }
  // Connect taking over from union gives the three boxes union greyed back (Gerber to DXF).
  EXPECT_EQ(Letters(VORNConvertEnabled(0, kGerber, false)).substr(4, 8), "pcn.fezu");
}

// --- names and the file dialog

TEST(ConvertNamesTest, DefaultNameAndDialogPlace) {
  // Only an extension after the last slash is removed: "a.b.c" loses ".c", while the dot in
  // "d/v1.2/plan" belongs to a directory and the leading dot of ".gds" starts a name. A directory
  // in the title takes precedence over the last one used, and the root keeps its slash.
  struct Case {
    char const* title;
    char const* name;
    char const* directory;
    char const* file;
  } cases[] = {
      {"chip.gds", "chip_converted", "/last", "chip_converted.dxf"},
      {"plan", "plan_converted", "/last", "plan_converted.dxf"},
      {"", "_converted", "/last", "_converted.dxf"},
      {".gds", ".gds_converted", "/last", ".gds_converted.dxf"},
      {"a.b.c", "a.b_converted", "/last", "a.b_converted.dxf"},
      {"d/chip.gds", "d/chip_converted", "d", "chip_converted.dxf"},
      {"d/v1.2/plan", "d/v1.2/plan_converted", "d/v1.2", "plan_converted.dxf"},
      {"/chip.gds", "/chip_converted", "/", "chip_converted.dxf"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(VORNDefaultConvertedName(c.title), c.name);
    wxString directory, file;
    VORNConvertDialogPlace(c.title, "/last", 0, directory, file);
    EXPECT_EQ(directory, c.directory);
    EXPECT_EQ(file, c.file);
  }
  // The directory starts as "x" to show that it is overwritten even when the result is empty, as
  // here, where neither the title nor the last directory supplies one.
  wxString directory = "x", file;
  VORNConvertDialogPlace("chip.gds", "", 1, directory, file);
  EXPECT_EQ(directory, "");
  EXPECT_EQ(file, "chip_converted.gds");
}

TEST(ConvertNamesTest, WildcardsExtensionsAndPictureKinds) {
  EXPECT_EQ(VORNConvertWildcard(0), "DXF file(*.dxf)|*.dxf;*.DXF");
  EXPECT_EQ(VORNConvertWildcard(1), "GDSII file(*.gds)|*.gds;*.GDS");
  // The order of the picture filters matters, because the filter index chooses the extension: 0 is
  // bmp, 1 jpg and 2 png.
  EXPECT_EQ(VORNConvertWildcard(2),
            "BMP file(*.bmp)|*.bmp;*.BMP|JPEG file(*.jpg)|*.jpg;*.JPG|PNG file(*.png)|*.png;*.PNG");
  EXPECT_EQ(VORNConvertWildcard(3), "PostScript file(*.ps)|*.ps;*.PS");
  EXPECT_EQ(VORNConvertWildcard(4), "GERBER file(*.gbr)|*.gbr;*.GBR");
  EXPECT_EQ(VORNConvertWildcard(5), "Excellon drill file(*.drl)|*.drl;*.DRL");
  // An index past the last format gives an empty wildcard.
  EXPECT_EQ(VORNConvertWildcard(6), "");

  // An extension already present is never replaced, and for pictures it outranks the filter:
  // "a.JPG" with the BMP filter is still kind 11. One that is not recognised, such as ".tiff",
  // stays in the name, but the kind then comes from the filter, here 10. A dot in a directory does
  // not count, so "dir.v2/a" gets ".jpg".
  struct Case {
    char const* path;
    int format, filter;
    char const* named;
    int kind;  // for pictures
  } cases[] = {
      {"a", 2, 2, "a.png", 12},
      {"a.JPG", 2, 0, "a.JPG", 11},
      {"a.jpeg", 2, 2, "a.jpeg", 11},
      {"a.tiff", 2, 0, "a.tiff", 10},
      {"dir.v2/a", 2, 1, "dir.v2/a.jpg", 11},
      {"out", 0, 0, "out.dxf", 0},
      {"out", 1, 0, "out.gds", 0},
      {"out", 3, 0, "out.ps", 0},
      {"out", 4, 0, "out.gbr", 0},
      {"out", 5, 0, "out.drl", 0},
      {"out.txt", 1, 0, "out.txt", 0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.path);
    const wxString named = VORNWithFilterExtension(c.path, c.format, c.filter);
    EXPECT_EQ(named, c.named);
    // The kind column is used only for pictures; the zeros in the other rows are not checked.
    if (c.format == 2) EXPECT_EQ(VORNPictureKind(named, c.filter), c.kind);
  }
  EXPECT_EQ(VORNConvertOutputType(0), FileLoaderTypeDXFAscii);
  EXPECT_EQ(VORNConvertOutputType(2), FileLoaderTypePicture);
  EXPECT_EQ(VORNConvertOutputType(3), FileLoaderTypePostScript);
  EXPECT_EQ(VORNConvertOutputType(5), FileLoaderTypeExcellon);
}

// --- the save record

// A document that answers set units and placed-entity counts, has a file count, and records the
// record its save is handed.
class CFakeDocument : public CVORN2DApplicationInterface {
 public:
  // Unit types other than the two set here answer 0.
  double GetUnit(eVORNUnitType type) override {
    return type == VORNUnitUser ? user : type == VORNUnitMetersPerUnit ? meters : 0;
  }
  // Ignores its arguments and returns the set number, so a count of millions can be tested without
  // creating entities.
  long long GetNumDrawableEntities(double, E*, T*, bool) override { return placed; }
  bool SaveIntoFile(void const* options) override {
    ++saves;
    auto const* o = static_cast<SDllSaveOptions const*>(options);
    // Context and sink are noted while the save runs, since the dispatcher takes both back before
    // it returns.
    seenContext = o->reportContext;
    seenSink = VORNServiceRegistry().GetReportSink();
    // The hook may write into the record, as a save does when it leaves a refusal text. Casting
    // the const away is valid because the dispatcher tests hold the record as a non-const object.
    if (onSave) onSave(*const_cast<SDllSaveOptions*>(o));
    return answer;
  }
  double user = 0.001;
  double meters = 1e-9;
  long long placed = 10;
  int saves = 0;
  bool answer = true;
  void* seenContext = nullptr;
  CVORNReportSink* seenSink = nullptr;
  std::function<void(SDllSaveOptions&)> onSave;
};

// std::tm counts years from 1900 and months from 0, so month 11 must appear in a record as 12. A
// fixed clock keeps the date checks independent of the day the tests run.
std::tm Clock() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 17;
  t.tm_hour = 19;
  t.tm_min = 10;
  t.tm_sec = 5;
  return t;
}

// Record and filler belong together: the record points at layer records that the filler holds and
// gives back when it is destroyed, so the record must not be used after the filler is gone.
struct Filled {
  SDllSaveOptions record;
  CVORNSaveRecordFiller filler;
  bool ok = false;
};

// Fills in place, so neither the record nor its filler is copied or moved once pointers have been
// set.
void FillInto(Filled& out, SVORNFillInput const& in) { out.ok = out.filler.Fill(out.record, in); }

// Builds the smallest usable input. It keeps only the document's address, so the document must
// outlive both the input and the record filled from it.
SVORNFillInput Input(CFakeDocument& doc, int format, int source) {
  SVORNFillInput in;
  in.choices.format = format;
  in.sourceType = source;
  in.document = &doc;
  in.fileName = "out/name.x";
  in.now = Clock();
  return in;
}

TEST(SaveRecordTest, OptionsAreTickAndEnabled) {
  CFakeDocument doc;
  // Taken from an untouched record, so the cases can tell "left alone" from "set" without
  // repeating the number.
  const double initialStep = SDllSaveOptions().arcAngleStep;
  struct Case {
    char const* id;
    int format, source;
    std::function<void(SVORNConvertChoices&)> choose;
    std::function<void(SDllSaveOptions const&)> check;
  } cases[] = {
      {"arc 32 on GDSII gives the initial step", 1, kGDSII,
       [](SVORNConvertChoices& c) { c.arcResolution = true; },
       [&](SDllSaveOptions const& r) {
         EXPECT_TRUE(r.approximateArcs);
         // Compared exactly: choosing the default of 32 must give the same step as not choosing at
         // all.
         EXPECT_EQ(r.arcAngleStep, initialStep);
       }},
      {"arc 6", 1, kGDSII,
       [](SVORNConvertChoices& c) {
         c.arcResolution = true;
         c.arcResolutionValue = 6;
       },
       [](SDllSaveOptions const& r) {
         EXPECT_TRUE(r.approximateArcs);
         // The resolution is the number of steps in a full circle, so 6 gives 2π/6, about 1.047
         // radians.
         EXPECT_DOUBLE_EQ(r.arcAngleStep, 2 * std::numbers::pi / 6);
       }},
      {"arc out of range", 1, kGDSII,
       [](SVORNConvertChoices& c) {
         c.arcResolution = true;
         c.arcResolutionValue = 5000;
       },
       [&](SDllSaveOptions const& r) {
         // The filler does not clamp. A resolution of 5000 switches the approximation off and
         // leaves the step unchanged, unlike the spin control, which would pull it back to 4096.
         EXPECT_FALSE(r.approximateArcs);
         EXPECT_EQ(r.arcAngleStep, initialStep);
       }},
      {"arc ticked but disabled for DXF", 0, kGDSII,
       [](SVORNConvertChoices& c) {
         c.arcResolution = true;
         c.arcResolutionValue = 6;
       },
       [&](SDllSaveOptions const& r) {
         // A tick counts only if the control is enabled for this format and source. The arc
         // control belongs to GDSII output, so with DXF the tick and the 6 are both ignored.
         EXPECT_FALSE(r.approximateArcs);
         EXPECT_EQ(r.arcAngleStep, initialStep);
       }},
      {"GDSII to GDSII drops a union kept from the settings", 1, kGDSII,
       [](SVORNConvertChoices& c) { c.booleanUnion = c.connect = true; },
       [](SDllSaveOptions const& r) {
         // Choices come from saved settings and can hold ticks for boxes this format does not
         // offer. Without the enabled test they would change a GDSII save unseen.
         EXPECT_FALSE(r.booleanUnion);
         EXPECT_FALSE(r.connectPolylines);
       }},
      {"Gerber to DXF with union", 0, kGerber,
       [](SVORNConvertChoices& c) {
         c.booleanUnion = c.createPolygons = c.circles = c.flatten = true;
         c.extraPoint = c.noZ = true;
       },
       [](SDllSaveOptions const& r) {
         // Union disables create-polygons, circles and flatten for Gerber to DXF, so those three
         // ticks have no effect. The extra-point and no-Z boxes stay enabled and arrive as
         // dxfClosedOutlines and dxfIgnoreZCoords.
         EXPECT_TRUE(r.booleanUnion);
         EXPECT_FALSE(r.writeNativeShapes);
         EXPECT_FALSE(r.circlesAsPolylines);
         EXPECT_FALSE(r.referenceMode);
         EXPECT_TRUE(r.dxfClosedOutlines);
         EXPECT_TRUE(r.dxfIgnoreZCoords);
       }},
      {"GDSII to DXF with every box", 0, kGDSII,
       [](SVORNConvertChoices& c) {
         c.createPolygons = c.circles = c.connect = c.disconnect = c.flatten = true;
         c.noText = true;
       },
       [](SDllSaveOptions const& r) {
         // From GDSII the circles and connect boxes are disabled, so their ticks drop out, while
         // disconnect arrives as outlinesAsLines. The no-text tick is ignored because that box
         // works only for GDSII output.
         EXPECT_TRUE(r.writeNativeShapes);
         EXPECT_FALSE(r.circlesAsPolylines);
         EXPECT_FALSE(r.connectPolylines);
         EXPECT_TRUE(r.outlinesAsLines);
         EXPECT_TRUE(r.referenceMode);
         EXPECT_FALSE(r.gdsiiSkipTexts);
       }},
      {"Gerber output writes shapes and references", 4, kGDSII,
       [](SVORNConvertChoices& c) { c.stepRepeat = true; },
       [](SDllSaveOptions const& r) {
         // Native shapes and reference mode are set although the DXF boxes are disabled here: for
         // Gerber they follow from the format. Only step-and-repeat depends on a tick, as the next
         // case shows.
         EXPECT_TRUE(r.writeNativeShapes);
         EXPECT_TRUE(r.referenceMode);
         EXPECT_TRUE(r.gerberStepRepeatOption);
         EXPECT_EQ(r.outputFileType, FileLoaderTypeGerber);
       }},
      {"Gerber output without step-and-repeat", 4, kDXF, [](SVORNConvertChoices&) {},
       [](SDllSaveOptions const& r) {
         EXPECT_TRUE(r.writeNativeShapes);
         EXPECT_TRUE(r.referenceMode);
         EXPECT_FALSE(r.gerberStepRepeatOption);
       }},
      {"Excellon from GDSII with squares", 5, kGDSII,
       [](SVORNConvertChoices& c) { c.squares = c.stepRepeat = true; },
       [](SDllSaveOptions const& r) {
         // Excellon also sets shapes and references by itself. The step-and-repeat tick is
         // dropped, since that box belongs to Gerber output.
         EXPECT_TRUE(r.squaresToDrills);
         EXPECT_TRUE(r.writeNativeShapes);
         EXPECT_TRUE(r.referenceMode);
         EXPECT_FALSE(r.gerberStepRepeatOption);
       }},
      {"Excellon from Gerber keeps squares clear", 5, kGerber,
       [](SVORNConvertChoices& c) { c.squares = true; },
       [](SDllSaveOptions const& r) { EXPECT_FALSE(r.squaresToDrills); }},
      {"picture with GZ and the layer filter", 2, kGDSII,
       [](SVORNConvertChoices& c) {
         c.compression = 1;
         c.layerFilter = c.structureFilter = true;
       },
       [](SDllSaveOptions const& r) {
         // Picture output has every control disabled, so the GZ choice and both filters are
         // ignored. The extension ".x" names no picture kind, and 10 is the result, as for
         // "a.tiff" with filter 0.
         EXPECT_EQ(r.compression, CompressionPlain);
         EXPECT_FALSE(r.savePartially);
         EXPECT_FALSE(r.partialParams.layerMapActive);
         EXPECT_EQ(r.pictureKind, 10);
         EXPECT_EQ(r.outputFileType, FileLoaderTypePicture);
       }},
      {"GZ on GDSII", 1, kGDSII, [](SVORNConvertChoices& c) { c.compression = 1; },
       [](SDllSaveOptions const& r) { EXPECT_EQ(r.compression, CompressionGzip); }},
      {"structure filter on the whole file", 1, kGDSII,
       [](SVORNConvertChoices& c) { c.structureFilter = true; },
       [](SDllSaveOptions const& r) {
         // The structure filter without a structure means the whole file: the save is marked
         // partial, but the entity list is null with a count of 0.
         EXPECT_TRUE(r.savePartially);
         EXPECT_EQ(r.partialParams.entityCount, 0);
         EXPECT_EQ(r.partialParams.entities, nullptr);
       }},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    SVORNFillInput in = Input(doc, c.format, c.source);
    c.choose(in.choices);
    Filled f;
    FillInto(f, in);
    // A failed ASSERT leaves the whole test rather than just this case, so no check reads a record
    // that was not filled.
    ASSERT_TRUE(f.ok);
    c.check(f.record);
    EXPECT_STREQ(f.record.fileName, "out/name.x");
    EXPECT_EQ(f.record.sourceInterface, &doc);
    EXPECT_EQ(f.record.sourceFileType, c.source);
  }
}

TEST(SaveRecordTest, UnitsClockAndStructure) {
  // A unit has to be a finite number above zero. Zero, a negative number, NaN and infinity are
  // each replaced by 1.0, so later scaling never starts from them.
  struct Case {
    double user, meters;
    double wantUser, wantMeters;
  } cases[] = {
      {0.001, 1e-9, 0.001, 1e-9},
      {0, -1, 1.0, 1.0},
      {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1.0,
       1.0},
  };
  for (auto const& c : cases) {
    CFakeDocument doc;
    doc.user = c.user;
    doc.meters = c.meters;
    Filled f;
    FillInto(f, Input(doc, 1, kGDSII));
    EXPECT_EQ(f.record.userUnit, c.wantUser);
    EXPECT_EQ(f.record.metersPerUnit, c.wantMeters);
    // The flag stays false even when the document supplied valid units.
    EXPECT_FALSE(f.record.unitsGiven);
    EXPECT_EQ(f.record.year, 2026);
    EXPECT_EQ(f.record.month, 12);
    EXPECT_EQ(f.record.day, 17);
    EXPECT_EQ(f.record.hour, 19);
    EXPECT_EQ(f.record.minute, 10);
    EXPECT_EQ(f.record.second, 5);
  }
  CFakeDocument doc;
  SVORN2DBaseStructure structure;
  SVORNFillInput in = Input(doc, 0, kGDSII);
  in.choices.structureFilter = true;
  in.structure = &structure;
  Filled f;
  FillInto(f, in);
  EXPECT_TRUE(f.record.savePartially);
  // With a structure chosen, the list holds one entry, the caller's own pointer and not a copy, so
  // the structure must live as long as the record.
  ASSERT_EQ(f.record.partialParams.entityCount, 1);
  EXPECT_EQ(f.record.partialParams.entities[0], &structure);
}

// The document's layers as the program hands them out, counting what is given back.
struct LayerSource {
  explicit LayerSource(std::vector<int> indexes) : indexes(std::move(indexes)) {}
  // Allocates the array and each record separately, in the form GiveBack releases. The layer
  // number is the index plus one, so code that confuses the two gives visibly different results:
  // index 4 has layer 5.
  bool Take(int16_t& count, CVORNLayerInfo**& array) {
    ++taken;
    count = static_cast<int16_t>(indexes.size());
    array = new CVORNLayerInfo*[indexes.size()];
    for (size_t i = 0; i < indexes.size(); ++i) {
      array[i] = new CVORNLayerInfo;
      array[i]->index = indexes[i];
      array[i]->layer = static_cast<int16_t>(indexes[i] + 1);
      array[i]->visible = true;
    }
    return true;
  }
  // Clears the caller's pointer and count through the references. A second call would free nothing
  // but would still be counted, so a double return shows up as 2.
  void GiveBack(int16_t& count, CVORNLayerInfo**& array) {
    ++givenBack;
    for (int i = 0; i < count; ++i) delete array[i];
    delete[] array;
    array = nullptr;
    count = 0;
  }
  std::vector<int> indexes;
  int taken = 0;
  int givenBack = 0;
};

TEST(SaveRecordTest, LayerFilterAndRemap) {
  // Target layers are filled only when there is a map and the output is GDSII. In the other two
  // cases the filter still works and the target array stays null.
  struct Case {
    char const* id;
    int format;
    bool hasLayerMap;
    bool targets;
  } cases[] = {
      {"filter without a map", 1, false, false},
      {"filter with a map on GDSII", 1, true, true},
      {"a map is only for GDSII", 0, true, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    CFakeDocument doc;
    LayerSource source({4, 7, 9});
    {
      SVORNFillInput in = Input(doc, c.format, kGDSII);
      in.choices.layerFilter = true;
      // The callbacks refer to the source, which is declared outside the block and so still exists
      // when the filler returns the layers at the block's end.
      in.takeLayers = [&](int16_t& n, CVORNLayerInfo**& a) { return source.Take(n, a); };
      in.giveBackLayers = [&](int16_t& n, CVORNLayerInfo**& a) { source.GiveBack(n, a); };
      // The panel's rows: 7 off, matched by index.
      in.enabledFlags = [](int16_t n, CVORNLayerInfo** a) {
        for (int i = 0; i < n; ++i) a[i]->visible = a[i]->index != 7;
        return true;
      };
      in.hasLayerMap = c.hasLayerMap;
      // Ten times the index makes each target traceable to its row: 4, 7 and 9 must give 40, 70
      // and 90 in the same order.
      in.targetLayer = [](CVORNLayerInfo const* r) { return static_cast<int16_t>(r->index * 10); };
      Filled f;
      FillInto(f, in);
      ASSERT_TRUE(f.ok);
      SSavePartiallyParams const& p = f.record.partialParams;
      EXPECT_TRUE(f.record.savePartially);
      EXPECT_TRUE(p.layerMapActive);
      ASSERT_EQ(p.layerCount, 3);
      // The flags arrive in the very records the save will read: index 7, the second row, is off
      // and its neighbours stay on.
      EXPECT_TRUE(p.layers[0]->visible);
      EXPECT_FALSE(p.layers[1]->visible);
      EXPECT_TRUE(p.layers[2]->visible);
      if (c.targets) {
        ASSERT_NE(p.targetLayers, nullptr);
        EXPECT_EQ(p.targetLayers[0], 40);
        EXPECT_EQ(p.targetLayers[1], 70);
        EXPECT_EQ(p.targetLayers[2], 90);
      } else {
        EXPECT_EQ(p.targetLayers, nullptr);
      }
      // Nothing may be given back while the record still points at the layers; it happens only
      // when the block ends.
      EXPECT_EQ(source.givenBack, 0);
    }
    // The filler gave the records back when it went (ASan sees the rest).
    EXPECT_EQ(source.taken, 1);
    EXPECT_EQ(source.givenBack, 1);
  }
}

// --- the dispatcher

// A report that records what the dispatcher asks of it.
class CFakeReport : public CVORNSaveReport, public CVORNReportSink {
 public:
  // One object is both sink and context, so the dispatcher tests can compare either with the
  // address of the report.
  CVORNReportSink* Sink() override { return this; }
  void* Context() override { return this; }
  bool HasReport() const override { return hasReport; }
  bool SawIncomplete() const override { return incomplete; }
  void Show() override { ++shown; }
  // Accepts every event without storing it; the tests set the report's state directly through the
  // fields below.
  bool OnReportEvent(int, SVORNBaseEntity*) override { return true; }
  bool hasReport = false;
  bool incomplete = false;
  int shown = 0;
};

// Holds everything one dispatch needs and records the messages instead of showing them. The record
// points into the name and the message hook captures this, so an instance must stay where it was
// built and not be copied.
struct Dispatch {
  Dispatch() {
    record.sourceInterface = &doc;
    record.outputFileType = FileLoaderTypeGDSIIBinary;
    record.fileName = name.data();
    hooks.now = Clock();
    hooks.report = &report;
    hooks.message = [this](wxString const& text, wxString const& caption, long style) {
      messages.push_back(text);
      captions.push_back(caption);
      styles.push_back(style);
    };
  }
  // The flag works both ways: going in it says whether the save is interactive, and coming out it
  // is false if an export was cancelled. It is set anew here, so one instance can be run twice.
  bool Run(bool interactive = true) {
    proceed = interactive;
    return VORNDispatchSave(proceed, &record, hooks);
  }
  CFakeDocument doc;
  std::string name = "target.gds";
  SDllSaveOptions record;
  CFakeReport report;
  SVORNDispatchHooks hooks;
  bool proceed = true;
  std::vector<wxString> messages;
  std::vector<wxString> captions;
  std::vector<long> styles;
};

TEST(DispatcherTest, PicturesAndPostScriptGoToTheExports) {
  struct Call {
    int kind = 0;
    wxString name;
    int calls = 0;
  };
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "saved");
    Dispatch d;
    Call picture, postScript;
    d.hooks.savePicture = [&](bool& go, int kind, wxString const& name) {
      ++picture.calls;
      picture.kind = kind;
      picture.name = name;
      // Cancelling is not a failure: the export clears the flag but still returns true. The
      // dispatcher then returns true as well and shows no message, and the caller learns of the
      // cancellation from the flag alone.
      if (cancel) go = false;
      return true;
    };
    d.hooks.savePostScript = [&](bool& go, wxString const& name) {
      ++postScript.calls;
      postScript.name = name;
      if (cancel) go = false;
      return true;
    };
    d.record.outputFileType = FileLoaderTypePicture;
    d.record.pictureKind = 12;
    EXPECT_TRUE(d.Run());
    EXPECT_EQ(picture.calls, 1);
    EXPECT_EQ(picture.kind, 12);
    EXPECT_EQ(picture.name, "target.gds");
    EXPECT_EQ(d.proceed, !cancel);
    d.record.outputFileType = FileLoaderTypePostScript;
    EXPECT_TRUE(d.Run());
    EXPECT_EQ(postScript.calls, 1);
    EXPECT_EQ(d.proceed, !cancel);
    // Exports bypass the document's save and the report altogether.
    EXPECT_EQ(d.doc.saves, 0);
    EXPECT_EQ(d.report.shown, 0);
    EXPECT_TRUE(d.messages.empty());
  }
  // Without an export: false, nothing saved, the failure message.
  for (enumFileLoaderType type : {FileLoaderTypePicture, FileLoaderTypePostScript}) {
    Dispatch d;
    d.record.outputFileType = type;
    EXPECT_FALSE(d.Run());
    EXPECT_EQ(d.doc.saves, 0);
    ASSERT_EQ(d.messages.size(), 1u);
    // A null record gives the general message, without a reason. The dispatcher must show that
    // same text when no export is installed.
    EXPECT_EQ(d.messages[0], VORNSaveFailureMessage(nullptr));
    EXPECT_EQ(d.styles[0], wxOK | wxICON_ERROR);
  }
}

TEST(DispatcherTest, ReportContextAndMessages) {
  // Only the address matters: it is a context that the dispatcher did not create and must leave in
  // place.
  int foreign = 0;
  // A failed save normally brings up the failure message. If the report has lines and saw an
  // incomplete result, the report is shown instead, so the user gets one window and not two.
  // Non-interactive runs and records with their own context show neither.
  struct Case {
    char const* id;
    bool interactive;
    bool foreignContext;
    bool answer;
    bool hasReport;
    bool incomplete;
    bool wantOwnContext;
    int wantShown;
    bool wantFailure;
  } cases[] = {
      {"interactive, saved, nothing to report", true, false, true, false, false, true, 0, false},
      {"interactive, saved, with lines", true, false, true, true, false, true, 1, false},
      {"interactive, failed", true, false, false, false, false, true, 0, true},
      {"interactive, failed after code 10", true, false, false, true, true, true, 1, false},
      {"non-interactive", false, false, false, true, false, false, 0, false},
      {"a record with its own context", true, true, false, true, false, false, 0, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Dispatch d;
    d.doc.answer = c.answer;
    d.report.hasReport = c.hasReport;
    d.report.incomplete = c.incomplete;
    if (c.foreignContext) d.record.reportContext = &foreign;
    EXPECT_EQ(d.Run(c.interactive), c.answer);
    EXPECT_EQ(d.doc.saves, 1);
    if (c.wantOwnContext) {
      // The dispatcher lends its context and sink for the length of the save only: both are there
      // during it, and the record's pointer is null again afterwards.
      EXPECT_EQ(d.doc.seenContext, &d.report);
      EXPECT_EQ(d.doc.seenSink, &d.report);
      EXPECT_EQ(d.record.reportContext, nullptr);
    } else {
      EXPECT_EQ(d.doc.seenContext, c.foreignContext ? &foreign : nullptr);
      // Without its own context the dispatcher must not install its sink either, and a foreign
      // context has to reach the save and survive it unchanged.
      EXPECT_NE(d.doc.seenSink, &d.report);
      EXPECT_EQ(d.record.reportContext, c.foreignContext ? &foreign : nullptr);
    }
    // Whatever the outcome, no sink may stay behind in the registry, where it would outlive this
    // report and affect later saves.
    EXPECT_EQ(VORNServiceRegistry().GetReportSink(), nullptr);
    EXPECT_EQ(d.report.shown, c.wantShown);
    EXPECT_EQ(d.messages.size(), c.wantFailure ? 1u : 0u);
    if (c.wantFailure) {
      EXPECT_EQ(d.messages[0],
                "The converted file could not be written.\nAn existing file of that name has "
                "not been changed.");
      EXPECT_EQ(d.captions[0], "Converting");
      EXPECT_EQ(d.styles[0], wxOK | wxICON_ERROR);
    }
    // The record was never given a date here, so these values show that the dispatcher stamps it
    // from the hooks' clock.
    EXPECT_EQ(d.record.year, 2026);
    EXPECT_EQ(d.record.month, 12);
  }
}

TEST(DispatcherTest, RefusalIsTheFailureMessage) {
  Dispatch d;
  d.doc.answer = false;
  d.doc.onSave = [](SDllSaveOptions& o) {
    // The save leaves its reason in a fixed buffer of the record, and the dispatcher reads it
    // after the save has returned false. The text comes without a full stop, because the message
    // adds its own.
    std::snprintf(o.refusal, sizeof o.refusal, "the output would be 4.0 GB");
  };
  EXPECT_FALSE(d.Run());
  ASSERT_EQ(d.messages.size(), 1u);
  EXPECT_EQ(d.messages[0],
            "The converted file could not be written: the output would be 4.0 GB.\nAn existing "
            "file of that name has not been changed.");
}

TEST(DispatcherTest, PreCheckAndMissingInputs) {
  // The limit of 2000000 placed entities is itself allowed; one more is refused. It applies only
  // if union or connect is set, so 5000000 entities pass when neither is.
  struct Case {
    char const* id;
    bool booleanUnion, connect;
    long long placed;
    bool refused;
  } cases[] = {
      {"union over the limit", true, false, 2000001, true},
      {"connect over the limit", false, true, 2000001, true},
      {"union at the limit", true, false, 2000000, false},
      {"neither over the limit", false, false, 5000000, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Dispatch d;
    d.record.booleanUnion = c.booleanUnion;
    d.record.connectPolylines = c.connect;
    d.doc.placed = c.placed;
    EXPECT_EQ(d.Run(), !c.refused);
    // The check comes before the save, so a refusal never reaches the document. It shows a warning
    // icon, not the error icon of a failed write.
    EXPECT_EQ(d.doc.saves, c.refused ? 0 : 1);
    if (c.refused) {
      ASSERT_EQ(d.messages.size(), 1u);
      EXPECT_EQ(d.messages[0],
                "The document places 2000001 entities: too many for the Boolean UNION or the "
                "connection of lines (at most 2000000).\nNothing has been written.");
      EXPECT_EQ(d.styles[0], wxOK | wxICON_EXCLAMATION);
    }
  }
  Dispatch d;
  bool go = true;
  // A missing record or a record without a source document returns false, and no save is
  // attempted.
  EXPECT_FALSE(VORNDispatchSave(go, nullptr, d.hooks));
  d.record.sourceInterface = nullptr;
  EXPECT_FALSE(VORNDispatchSave(go, &d.record, d.hooks));
  EXPECT_EQ(d.doc.saves, 0);
}

}  // namespace
