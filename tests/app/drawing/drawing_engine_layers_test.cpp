// The engine's layer display: visibility, the layer records and the layer map entries.

#include <gtest/gtest.h>

#include <map>

#include "document_fixtures.h"
#include "drawing_engine.h"
#include "engine_fakes.h"
#include "layer_palette.h"
#include "raster_surface.h"

namespace {

using namespace engine_test;
using doc_test::Doc;

constexpr SVORNColour kWhite{255, 255, 255, true};

SVORNColour Palette(int32_t layer) {
  SVORNColour c;
  VORNFindColour(VORNLayerColourName(layer), c);
  return c;
}

SVORNBrush DefaultFill(int32_t layer) {
  uint8_t rows[8];
  VORNLayerPattern(layer, rows);
  return SVORNBrush::Stipple(kWhite, rows);
}

// A document with squares on layers 1 and 5 (datatype 0) of file 0, read as one file.
struct LayeredDoc {
  Doc doc;
  LayeredDoc() {
    auto* a = doc_test::Rect(doc, 0, 0, 10, 10);
    auto* b = doc_test::Rect(doc, 5, 5, 20, 20);
    EXPECT_TRUE(doc.InsertEntityIntoLayer(1, a, 0, 0));
    EXPECT_TRUE(doc.InsertEntityIntoLayer(5, b, 0, 0));
    doc_test::ReadFile(doc, {a, b});
  }
};

struct Harness {
  CSettingsHost host;
  CHostScope scope{&host};
  CRecordingView view;
  CVORNDrawingEngine engine;
  explicit Harness(CVORNBaseApplicationInterface* doc) : engine(doc, &view) {
    view.engine = &engine;
  }
};

TEST(EngineLayers, NoLayers) {
  Doc empty;
  Harness h(&empty);
  std::map<int32_t, bool> visibility;
  bool anyHidden = true;
  EXPECT_FALSE(h.engine.BuildLayerVisibility(visibility, anyHidden));
  EXPECT_TRUE(visibility.empty());
  std::vector<CVORNLayerDisplaySettings> records;
  EXPECT_FALSE(h.engine.GetLayerSettings(records));
  EXPECT_TRUE(records.empty());
  CVORNRasterSurface dc;
  ASSERT_TRUE(dc.Create(10, 10));
  h.engine.SetTarget(VORN_TARGET_PICTURE);
  h.engine.SetCanvasSize(10, 10);
  h.engine.Draw(dc, 0, 0, 10, 10, nullptr, 1);
  EXPECT_FALSE(h.engine.GetParams().layerFilterEnabled);
  EXPECT_TRUE(h.engine.GetParams().layerVisibility.empty());
}

// Every layer's visibility, a hidden one switching the filter on; negative indices left out.
TEST(EngineLayers, Visibility) {
  LayeredDoc d;
  Harness h(&d.doc);
  std::vector<CVORNLayerDisplaySettings> records;
  ASSERT_TRUE(h.engine.GetLayerSettings(records));
  int32_t five = -1;
  for (auto const& r : records)
    if (r.layerKey == "5") five = r.qlnLayerId;
  ASSERT_GE(five, 0);
  d.doc.SetLayerVisibility(five, false);
  std::map<int32_t, bool> visibility;
  bool anyHidden = false;
  ASSERT_TRUE(h.engine.BuildLayerVisibility(visibility, anyHidden));
  EXPECT_TRUE(anyHidden);
  EXPECT_FALSE(visibility.at(five));
  for (auto const& [index, visible] : visibility) {
    EXPECT_GE(index, 0);
    if (index != five) {
      EXPECT_TRUE(visible);
    }
  }
  CVORNRasterSurface dc;
  ASSERT_TRUE(dc.Create(10, 10));
  h.engine.SetTarget(VORN_TARGET_PICTURE);
  h.engine.SetCanvasSize(10, 10);
  h.engine.Draw(dc, 0, 0, 10, 10, nullptr, 1);
  EXPECT_TRUE(h.engine.GetParams().layerFilterEnabled);
  EXPECT_EQ(h.engine.GetParams().layerVisibility, visibility);
}

// A host whose layer records include a negative index and a null slot.
class CDoctoredHost : public CSettingsHost {
 public:
  bool GetLayerInfos(CVORNBaseApplicationInterface*, int16_t& count, CVORNLayerInfo**& infos,
                     bool, unsigned long) override {
    infos = new CVORNLayerInfo*[3];
    infos[0] = new CVORNLayerInfo;
    infos[0]->index = -4;
    infos[0]->visible = false;
    infos[1] = nullptr;
    infos[2] = new CVORNLayerInfo;
    infos[2]->index = 3;
    count = 3;
    return true;
  }
};

TEST(EngineLayers, NegativeIndexLeftOut) {
  LayeredDoc d;
  CDoctoredHost host;
  CHostScope scope(&host);
  CVORNDrawingEngine engine(&d.doc, nullptr);
  std::map<int32_t, bool> visibility;
  bool anyHidden = true;
  ASSERT_TRUE(engine.BuildLayerVisibility(visibility, anyHidden));
  EXPECT_FALSE(anyHidden);
  EXPECT_EQ(visibility, (std::map<int32_t, bool>{{3, true}}));
}

// A record's layer number: an optional sign and decimal digits, saturated at 32 bits, taken as
// its low 16 bits; anything else -1; a record by name -1 whatever its key.
TEST(EngineLayers, KeyOfALayerNumber) {
  struct Case {
    char const* key;
    int32_t number;
  } const cases[] = {{"", -1},     {"12a", -1},    {"-3", -3},   {"40000", -25536}, {"65536", 0},
                     {"007", 7},   {"0", 0},       {"32767", 32767}, {"32768", -32768},
                     {"99999999999999999999", -1}, {" 7", -1},
                     {"7", 7},     {"+7", 7},      {"+", 0},     {"-", 0},      {"7a", -1},
                     {"65535", -1}, {"-5", -5},    {"-99999999999999999999", 0}};
  for (Case const& c : cases) {
    SCOPED_TRACE(c.key);
    CVORNLayerDisplaySettings byNumber;
    byNumber.layerKey = c.key;
    EXPECT_EQ(byNumber.GetLayerNumber(), c.number);
    CVORNLayerDisplaySettings byName = byNumber;
    byName.keyType = CVORNLayerDisplaySettings::kByName;
    EXPECT_EQ(byName.GetLayerNumber(), -1);
  }
}

TEST(EngineLayers, RecordsOfTheDocument) {
  LayeredDoc d;
  Harness h(&d.doc);
  h.engine.SetLayerColour(1, {1, 2, 3, true});
  std::vector<CVORNLayerDisplaySettings> records;
  ASSERT_TRUE(h.engine.GetLayerSettings(records));
  ASSERT_GE(records.size(), 2u);
  for (auto const& r : records) {
    SCOPED_TRACE(r.layerKey);
    EXPECT_EQ(r.keyType, CVORNLayerDisplaySettings::kByNumber);
    EXPECT_TRUE(r.hasColour);
    EXPECT_TRUE(r.hasBrush);
    EXPECT_TRUE(r.visible);
    EXPECT_EQ(r.colour, h.engine.GetLayerColour(r.qlnLayerId));
    EXPECT_EQ(r.brush, h.engine.GetLayerBrush(r.qlnLayerId));
  }
}

// Applying by number and by name: the layer found (or made) gets its visibility, shown name,
// colour and fill; a key that names no layer and key type 2 change nothing.
TEST(EngineLayers, ApplyRecords) {
  LayeredDoc d;
  Harness h(&d.doc);
  CVORNLayerDisplaySettings five;
  five.layerKey = "005";
  five.visible = false;
  five.displayName = "metal";
  five.colour = {10, 20, 30, true};
  five.brush = SVORNBrush::Solid({9, 9, 9, true});
  CVORNLayerDisplaySettings named;
  named.keyType = CVORNLayerDisplaySettings::kByName;
  named.layerKey = "VIA";
  named.colour = {40, 50, 60, true};
  CVORNLayerDisplaySettings skipped;
  skipped.keyType = 2;
  skipped.layerKey = "1";
  skipped.visible = false;
  const int before = d.doc.GetNumLayers(0);
  ASSERT_TRUE(h.engine.ApplyLayerSettings({five, named, skipped}, false, true));
  EXPECT_EQ(d.doc.GetNumLayers(0), before + 1);
  std::vector<CVORNLayerDisplaySettings> records;
  ASSERT_TRUE(h.engine.GetLayerSettings(records));
  bool sawFive = false, sawVia = false;
  for (auto const& r : records) {
    if (r.layerKey == "5") {
      sawFive = true;
      EXPECT_FALSE(r.visible);
      EXPECT_EQ(r.displayName, "metal");
      EXPECT_EQ(r.colour, (SVORNColour{10, 20, 30, true}));
      // The pattern is kept, not the brush's colour; a brush without one gives the all-set one.
      EXPECT_EQ(r.brush, CVORNLayerDisplaySettings{}.brush);
    } else if (r.layerKey == "VIA") {
      sawVia = true;
      EXPECT_EQ(r.keyType, CVORNLayerDisplaySettings::kByName);
      EXPECT_EQ(r.colour, (SVORNColour{40, 50, 60, true}));
    } else if (r.layerKey == "1") {
      EXPECT_TRUE(r.visible);
    }
  }
  EXPECT_TRUE(sawFive);
  EXPECT_TRUE(sawVia);
  // The file's own layer -1 ("FILE_1", which records of other file types than GDSII and DXF
  // show) is reached by no key that names no number, by no number that no layer has, and by no
  // record by name without a name.
  h.view.fileType = 2;
  records.clear();
  ASSERT_TRUE(h.engine.GetLayerSettings(records));
  int32_t fileLayer = -1;
  for (auto const& r : records)
    if (r.layerKey == "FILE_1") fileLayer = r.qlnLayerId;
  ASSERT_GE(fileLayer, 0);
  const SVORNColour fileColour = h.engine.GetLayerColour(fileLayer);
  uint8_t shade = 1;
  for (char const* key : {"", "12a", "-3", "40000"}) {
    for (int32_t keyType : {CVORNLayerDisplaySettings::kByNumber, CVORNLayerDisplaySettings::kByName}) {
      if (keyType == CVORNLayerDisplaySettings::kByName && key[0] != '\0') continue;
      SCOPED_TRACE(std::string(key) + (keyType == 0 ? " by number" : " by name"));
      CVORNLayerDisplaySettings r;
      r.keyType = keyType;
      r.layerKey = key;
      r.visible = false;
      r.colour = {shade, shade, shade, true};
      ++shade;
      ASSERT_TRUE(h.engine.ApplyLayerSettings({r}, false, false));
      EXPECT_EQ(h.engine.GetLayerColour(fileLayer), fileColour);
      records.clear();
      ASSERT_TRUE(h.engine.GetLayerSettings(records));
      for (auto const& record : records) {
        if (record.qlnLayerId != fileLayer) continue;
        EXPECT_TRUE(record.visible);
        EXPECT_EQ(record.layerKey, "FILE_1");
      }
    }
  }
  // "+1", "001" and "65537" reach layer 1.
  int32_t one = -1;
  for (auto const& r : records)
    if (r.layerKey == "1") one = r.qlnLayerId;
  ASSERT_GE(one, 0);
  for (char const* key : {"+1", "001", "65537"}) {
    SCOPED_TRACE(key);
    CVORNLayerDisplaySettings r;
    r.layerKey = key;
    r.colour = {shade, shade, shade, true};
    ++shade;
    ASSERT_TRUE(h.engine.ApplyLayerSettings({r}, false, false));
    EXPECT_EQ(h.engine.GetLayerColour(one), r.colour);
  }
  CVORNDrawingEngine noDocument(nullptr, nullptr);
  EXPECT_FALSE(noDocument.ApplyLayerSettings({five}, true, true));
}

// The rules a loaded list is applied by: a record by name finds the first layer of that name in
// its file id whatever the data type; a record by ID sets the display text (empty empties it);
// of several records for one layer the last decides; a layer no record finds keeps everything.
TEST(EngineLayers, ApplyRulesOfALoadedList) {
  Doc doc;
  const int first = doc.CreateLayer(10, true, "M1", "first", 0, 1, LayerInfoCodec);
  const int second = doc.CreateLayer(11, true, "M1", "second", 0, 2, LayerInfoCodec);
  const int otherFile = doc.CreateLayer(12, true, "M1", "other", 1, 0, LayerInfoCodec);
  const int seven = doc.CreateLayer(7, true, nullptr, "old", 0, 0, LayerInfoCodec);
  const int eight = doc.CreateLayer(8, true, nullptr, "eight", 0, 0, LayerInfoCodec);
  const int untouched = doc.CreateLayer(9, false, nullptr, "nine", 0, 0, LayerInfoCodec);
  ASSERT_GE(first, 0);
  ASSERT_GE(untouched, 0);
  Harness h(&doc);
  h.view.fileType = 1;
  std::map<int, std::pair<SVORNColour, SVORNBrush>> before;
  for (int index : {first, second, otherFile, seven, eight, untouched})
    before[index] = {h.engine.GetLayerColour(index), h.engine.GetLayerBrush(index)};

  auto record = [](int32_t keyType, char const* key, int16_t fileId, int16_t dataType,
                   bool visible, char const* name, SVORNColour colour) {
    CVORNLayerDisplaySettings r;
    r.keyType = keyType;
    r.layerKey = key;
    r.fileId = fileId;
    r.dataType = dataType;
    r.visible = visible;
    r.displayName = name;
    r.colour = colour;
    r.brush = SVORNBrush::Stipple(colour, {1, 2, 3, 4, 5, 6, 7, 8});
    return r;
  };
  constexpr int32_t kName = CVORNLayerDisplaySettings::kByName;
  constexpr int32_t kId = CVORNLayerDisplaySettings::kByNumber;
  ASSERT_TRUE(h.engine.ApplyLayerSettings(
      {record(kName, "M1", 0, 5, false, "ignored", {1, 1, 1, true}),
       record(kId, "7", 0, 0, false, "", {2, 2, 2, true}),
       record(kId, "8", 0, 0, false, "not this", {3, 3, 3, true}),
       record(kId, "8", 0, 0, true, "last", {4, 4, 4, true})},
      false, false));

  std::vector<CVORNLayerDisplaySettings> records;
  ASSERT_TRUE(h.engine.GetLayerSettings(records));
  auto of = [&](int index) {
    for (auto const& r : records)
      if (r.qlnLayerId == index) return r;
    ADD_FAILURE() << "no record of layer " << index;
    return CVORNLayerDisplaySettings{};
  };
  const SVORNColour kept{0, 0, 0, false};  // the colour and fill stay as they were
  struct SRow {
    int index;
    bool visible;
    char const* text;
    SVORNColour colour;
  } const rows[] = {
      {first, false, "first", {1, 1, 1, true}}, {second, true, "second", kept},
      {otherFile, true, "other", kept},         {seven, false, "", {2, 2, 2, true}},
      {eight, true, "last", {4, 4, 4, true}},   {untouched, false, "nine", kept},
  };
  for (SRow const& row : rows) {
    SCOPED_TRACE(row.text);
    CVORNLayerDisplaySettings const r = of(row.index);
    EXPECT_EQ(r.visible, row.visible);
    EXPECT_EQ(r.displayName, row.text);
    if (row.colour == kept) {
      EXPECT_EQ(h.engine.GetLayerColour(row.index), before[row.index].first);
      EXPECT_EQ(h.engine.GetLayerBrush(row.index), before[row.index].second);
    } else {
      EXPECT_EQ(h.engine.GetLayerColour(row.index), row.colour);
      EXPECT_EQ(h.engine.GetLayerBrush(row.index).rows[7], 8);
    }
  }
}

// Emptying the maps first, then drawing: layers no record names get their palette colour and
// stipple again.
TEST(EngineLayers, ClearMapsFirstThenDraw) {
  LayeredDoc d;
  Harness h(&d.doc);
  CVORNRasterSurface dc;
  ASSERT_TRUE(dc.Create(40, 40));
  h.engine.SetCanvasSize(40, 40);
  ASSERT_TRUE(h.engine.Redraw(dc, nullptr, 1));
  const auto defaults = h.engine.GetLayerColours();
  ASSERT_FALSE(defaults.empty());
  for (auto const& entry : defaults) h.engine.SetLayerColour(entry.first, {1, 1, 1, true});
  for (auto const& entry : defaults) h.engine.SetLayerBrush(entry.first, SVORNBrush::Solid({}));
  ASSERT_TRUE(h.engine.ApplyLayerSettings({}, true, false));
  EXPECT_TRUE(h.engine.GetLayerColours().empty());
  EXPECT_TRUE(h.engine.GetLayerBrushes().empty());
  ASSERT_TRUE(h.engine.Redraw(dc, nullptr, 1));
  EXPECT_EQ(h.engine.GetLayerColours(), defaults);
  for (auto const& [index, brush] : h.engine.GetLayerBrushes()) EXPECT_EQ(brush, DefaultFill(index));
}

TEST(EngineLayers, MapEntries) {
  LayeredDoc d;
  Harness h(&d.doc);
  // A missing entry is stored from the palette, then the stored copy is returned.
  EXPECT_TRUE(h.engine.GetLayerColours().empty());
  EXPECT_EQ(h.engine.GetLayerColour(35), Palette(35));
  EXPECT_EQ(h.engine.GetLayerColours().at(35), Palette(35));
  h.engine.SetLayerColour(35, {1, 2, 3, true});
  EXPECT_EQ(h.engine.GetLayerColour(35), (SVORNColour{1, 2, 3, true}));
  // An entry holding no colour stays so, and copies leave it out.
  h.engine.SetLayerColour(6, SVORNColour::Empty());
  EXPECT_FALSE(h.engine.GetLayerColour(6).ok);
  EXPECT_FALSE(h.engine.GetLayerColour(6).ok);
  EXPECT_EQ(h.engine.GetLayerColours().count(6), 0u);
  EXPECT_EQ(h.engine.GetLayerBrush(13), DefaultFill(13));
  const uint8_t pattern[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  h.engine.SetLayerBrush(13, SVORNBrush::Stipple({200, 0, 0, true}, pattern));
  EXPECT_EQ(h.engine.GetLayerBrush(13), SVORNBrush::Stipple(kWhite, pattern));
  // Replacing goes through the view's setters, in ascending order, valid colours only.
  EXPECT_TRUE(h.engine.ReplaceLayerColours({{2, {5, 5, 5, true}}, {1, SVORNColour::Empty()}}));
  EXPECT_EQ(h.engine.GetLayerColours(), (std::map<int32_t, SVORNColour>{{2, {5, 5, 5, true}}}));
  CVORNDrawingEngine viewless(&d.doc, nullptr);
  EXPECT_FALSE(viewless.ReplaceLayerColours({}));
  EXPECT_FALSE(viewless.ReplaceLayerBrushes({}));
}

}  // namespace
