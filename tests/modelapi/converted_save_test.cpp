// Saves that write a converted copy of the document (connected polylines, Boolean union), seen
// through the summary the fake saver writes of the document it was handed.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "convert_fixtures.h"
#include "loader_fixture.h"
#include "recording_callback.h"

namespace loader_test {
namespace {

using namespace convert_test;

class ConvertedSaveTest : public LoaderTest {
 protected:
  ConvertedSaveTest() {
    UseScenario("own");
    target = scratch.path + "/out.gds";
    o.fileName = target.data();
    o.sourceInterface = &doc;
    o.outputFileType = FileLoaderTypeGDSIIBinary;
  }

  // A library of one top structure holding the given entities, read as one file.
  void ReadLibraryOf(std::initializer_list<E*> entities) {
    ReadFile(doc, {Library(doc, {Structure(doc, entities, "TOP")})});
  }

  // The polygon on a layer, made as a reader makes it.
  SVORN2DBasePolygon* OnLayer(short layer, SVORN2DBasePolygon* p) {
    EXPECT_TRUE(doc.InsertEntityIntoLayer(layer, p, 0, 0));
    return p;
  }

  Seen Written() const { return ReadSeen(target); }

  Doc doc;
  std::string target;
  SDllSaveOptions o;
};

// With both flags set only the union runs: the two overlapping squares come out as one.
TEST_F(ConvertedSaveTest, UnionWinsOverConnectedPolylines) {
  ReadLibraryOf({Rect(doc, 0, 0, 10, 10), Rect(doc, 5, 5, 15, 15)});
  struct Case {
    char const* id;
    bool booleanUnion;
    bool connectPolylines;
    double polygons;
    double area;
  } cases[] = {
      {"connected polylines", false, true, 2, 200},
      {"Boolean union", true, false, 1, 175},
      {"both", true, true, 1, 175},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    o.booleanUnion = c.booleanUnion;
    o.connectPolylines = c.connectPolylines;
    scratch.ClearLog();
    ASSERT_TRUE(doc.SaveIntoFile(&o));
    EXPECT_EQ(scratch.Log(), Saved("gdsii", 1));
    const Seen seen = Written();
    EXPECT_EQ(seen.Number("count.14.-1"), c.polygons);
    EXPECT_NEAR(seen.Number("area.-1"), c.area, 1e-6);
    EXPECT_EQ(seen.Number("count.24.-1"), 1);
  }
}

// The document itself is never changed by a converted save: the record names it again
// afterwards, and its entities are the same objects with the same points.
TEST_F(ConvertedSaveTest, ConnectedSaveLeavesTheDocumentAsItWas) {
  auto* aperture = Aperture(doc, {Circle(doc, 0, 0, 0.5)});
  auto* tool = Tool(doc, aperture,
                    {Polyline(doc, {10, 0, 20, 0}, 1), Polyline(doc, {0, 0, 10, 0}, 1),
                     Polyline(doc, {30, 0, 20, 0}, 1)});
  ReadFile(doc, {Library(doc, {Structure(doc, {Rect(doc, 0, 0, 1, 1)}, "TOP"), tool})});
  const std::vector<E*> before = Main(doc);
  std::vector<std::vector<double>> coords;
  for (int i = 0; i < tool->numChildren; ++i) {
    coords.emplace_back();
    for (int k = 0; k < tool->children[i]->numXYCoords; ++k)
      coords.back().push_back(tool->children[i]->GetXYCoord(k));
  }

  o.connectPolylines = true;
  ASSERT_TRUE(doc.SaveIntoFile(&o));
  EXPECT_EQ(o.sourceInterface, &doc);
  EXPECT_EQ(Main(doc), before);
  ASSERT_EQ(tool->numChildren, 3);
  for (int i = 0; i < tool->numChildren; ++i) {
    ASSERT_NE(tool->children[i], nullptr);
    for (int k = 0; k < tool->children[i]->numXYCoords; ++k)
      EXPECT_EQ(tool->children[i]->GetXYCoord(k), coords[i][k]);
  }
  // What was written has the three pieces as one polyline.
  const Seen seen = Written();
  EXPECT_EQ(seen.Number("count.15.-1"), 1);
  EXPECT_EQ(seen.Number("count.26.-1"), 2);
}

// A layer switched off in the record's layer map stays out of the converted document.
TEST_F(ConvertedSaveTest, LayerMapLeavesSwitchedOffLayersOut) {
  ReadLibraryOf({OnLayer(5, Rect(doc, 0, 0, 10, 10)), OnLayer(6, Rect(doc, 20, 0, 30, 10))});
  CVORNLayerInfo off;
  off.layer = 5;
  off.visible = false;
  CVORNLayerInfo* layers[] = {&off};
  o.partialParams.layerMapActive = true;
  o.partialParams.layerCount = 1;
  o.partialParams.layers = layers;
  o.booleanUnion = true;
  ASSERT_TRUE(doc.SaveIntoFile(&o));
  const Seen seen = Written();
  EXPECT_EQ(seen.Number("count.14.6"), 1);
  EXPECT_EQ(seen.fields.count("count.14.5"), 0u);
  EXPECT_NEAR(seen.Number("area.6"), 100, 1e-6);
}

// A union that fails makes the save false; what was converted is written all the same.
TEST_F(ConvertedSaveTest, FailedUnionMakesTheSaveFalse) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ReadLibraryOf({Rect(doc, 0, 0, 10, 10), Polygon(doc, {0, 0, nan, 0, 5, 5, 0, 0})});
  o.booleanUnion = true;
  EXPECT_FALSE(doc.SaveIntoFile(&o));
  EXPECT_EQ(scratch.Log(), Saved("gdsii", 1));
  EXPECT_EQ(o.sourceInterface, &doc);
}

// A converted save that wrote its file but left something out tells the report so (code 10,
// after whatever the writer reported); a complete conversion and a failed write do not.
TEST_F(ConvertedSaveTest, IncompleteConversionIsReportedAfterTheWrite) {
  struct Case {
    char const* id;
    char const* scenario;
    bool withText;
    bool result;
    bool code10;
  } cases[] = {
      {"a text has no polygon form", "own", true, false, true},
      {"everything converted", "own", false, true, false},
      {"the library fails", "failing", true, false, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.id);
    Doc document;
    UseScenario(c.scenario);
    SVORN2DBaseStructure* top = nullptr;
    if (c.withText) {
      auto* text = Make<SVORN2DBaseText>(document, BaseEntityText);
      SetCoords(*text, {1, 1});
      top = Structure(document, {Rect(document, 0, 0, 10, 10), text}, "TOP");
    } else {
      top = Structure(document, {Rect(document, 0, 0, 10, 10)}, "TOP");
    }
    ReadFile(document, {Library(document, {top})});
    CVORNRecordingCallback callback;
    SDllSaveOptions record;
    record.fileName = target.data();
    record.sourceInterface = &document;
    record.outputFileType = FileLoaderTypeGDSIIBinary;
    record.booleanUnion = true;
    record.callback = &callback;
    int context = 0;
    record.reportContext = &context;
    EXPECT_EQ(document.SaveIntoFile(&record), c.result);
    std::vector<int> codes;
    for (auto const& report : callback.reports) {
      codes.push_back(report.code);
      if (report.code == 10) {
        EXPECT_EQ(report.context, &context);
        EXPECT_EQ(report.entity, nullptr);
      }
    }
    if (c.code10) {
      ASSERT_FALSE(codes.empty());
      EXPECT_EQ(codes.back(), 10);
      EXPECT_EQ(std::count(codes.begin(), codes.end(), 10), 1);
    } else {
      EXPECT_EQ(std::count(codes.begin(), codes.end(), 10), 0);
    }
  }
}

}  // namespace
}  // namespace loader_test
