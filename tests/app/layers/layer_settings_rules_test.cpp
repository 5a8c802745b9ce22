// The merge of records by layer identity and the default file name of the file dialogs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layer_settings_rules.h"

namespace {

using Records = std::vector<CVORNLayerDisplaySettings>;

// The shade fills all three colour channels. Colour is not part of a layer's identity, so records
// of one layer with different shades show which occurrence survived a merge.
CVORNLayerDisplaySettings Record(char const* key, int32_t keyType = 0, int16_t fileId = 0,
                                 int16_t dataType = 0, uint8_t shade = 0) {
  CVORNLayerDisplaySettings r;
  r.layerKey = key;
  r.keyType = keyType;
  r.fileId = fileId;
  r.dataType = dataType;
  r.colour = {shade, shade, shade, true};
  return r;
}

// What the merge must give, by the search from the start of the list.
Records ReferenceMerge(Records const& records) {
  Records list;
  for (auto const& r : records) {
    bool replaced = false;
    for (auto& existing : list) {
      if (SameLayer(existing, r)) {
        // The whole record is overwritten in its old slot, so a layer keeps the place of its first
        // occurrence and takes the values of its last. Keys 1, 2, 1 with shades 1, 0, 3 give two
        // records: key 1 with shade 3, then key 2.
        existing = r;
        replaced = true;
        // One match is enough, because a record is appended only when no entry has its identity,
        // so the list never holds two of the same layer.
        break;
      }
    }
    if (!replaced) list.push_back(r);
  }
  return list;
}

bool Equal(CVORNLayerDisplaySettings const& a, CVORNLayerDisplaySettings const& b) {
  // SameLayer covers the key, key type, file id and data type; the remaining comparisons cover
  // values that a merge may replace.
  return SameLayer(a, b) && a.colour == b.colour && a.qlnLayerId == b.qlnLayerId &&
         a.visible == b.visible && a.displayName == b.displayName && a.brush == b.brush;
}

TEST(LayerSettingsRules, Identity) {
  const CVORNLayerDisplaySettings base = Record("7");
  CVORNLayerDisplaySettings other = base;
  other.colour = {9, 9, 9, true};
  other.brush = SVORNBrush::Solid({});
  other.visible = false;
  other.displayName = "metal";
  other.qlnLayerId = 12;
  EXPECT_TRUE(SameLayer(base, other));
  // Names are compared with case.
  EXPECT_FALSE(SameLayer(Record("Top", 1), Record("TOP", 1)));
  EXPECT_FALSE(SameLayer(base, Record("7", 0, 1)));
  EXPECT_FALSE(SameLayer(base, Record("7", 0, 0, 1)));
  EXPECT_FALSE(SameLayer(base, Record("7", 1)));
  // Keys are compared as text, so a leading zero makes another layer even for a numeric key.
  EXPECT_FALSE(SameLayer(base, Record("07")));
}

TEST(LayerSettingsRules, MergeKeepsTheFirstPlaceAndTheLastValues) {
  struct Case {
    char const* what;
    Records in;
  } const cases[] = {
      {"empty", {}},
      {"distinct", {Record("1"), Record("2"), Record("A", 1)}},
      {"repeated", {Record("1", 0, 0, 0, 1), Record("2"), Record("1", 0, 0, 0, 3)}},
      {"same key, other ids", {Record("1"), Record("1", 0, 1), Record("1", 0, 0, 1), Record("1", 1)}},
      {"all one layer", {Record("5", 0, 0, 0, 1), Record("5", 0, 0, 0, 2), Record("5", 0, 0, 0, 3)}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    Records merged;
    VORNMergeLayerSettings(merged, c.in);
    const Records expected = ReferenceMerge(c.in);
    // A fatal check, since the loop below indexes both lists by the size of one.
    ASSERT_EQ(merged.size(), expected.size());
    for (size_t i = 0; i < merged.size(); ++i) EXPECT_TRUE(Equal(merged[i], expected[i])) << i;
  }
}

// 32,767 records of which many repeat: the same list as the search from the start gives.
TEST(LayerSettingsRules, MergeOfManyRecords) {
  Records records;
  for (int i = 0; i < 32767; ++i) {
    // 7919 and 5000 share no factor, so any 5000 consecutive values of i visit each layer number
    // once, in scattered order. The largest product, about 259 million, fits in an int.
    const int layer = (i * 7919) % 5000;
    // Key type and file id are derived from the layer number alone, so a repeated number is the
    // same layer and exactly 5000 identities exist. The shade wraps at 256.
    records.push_back(Record(std::to_string(layer).c_str(), layer % 3 == 0 ? 1 : 0,
                             static_cast<int16_t>(layer % 2), 0, static_cast<uint8_t>(i)));
  }
  Records merged;
  VORNMergeLayerSettings(merged, records);
  EXPECT_EQ(merged.size(), 5000u);
  // The reference is quadratic: compare on the first 4,000 records.
  const Records head(records.begin(), records.begin() + 4000);
  Records mergedHead;
  VORNMergeLayerSettings(mergedHead, head);
  const Records expected = ReferenceMerge(head);
  ASSERT_EQ(mergedHead.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(Equal(mergedHead[i], expected[i])) << i;
}

// The directory is dropped and the name is cut at its last dot, so a.b.c becomes a.b.lsm. A
// leading dot does not start an extension, and dots in directories do not count.
TEST(LayerSettingsRules, DefaultFileName) {
  struct Case {
    char const* title;
    char const* name;
  } const cases[] = {{"board.gbr", "board.lsm"}, {"plan", "plan.lsm"},   {"a.b.c", "a.b.lsm"},
                     {".x", ".x.lsm"},           {"/data/v1.2/plan", "plan.lsm"},
                     {"/data/v1.2/chip.gds", "chip.lsm"}, {"", ".lsm"}};
  for (Case const& c : cases) EXPECT_EQ(VORNDefaultLayerSettingsFileName(c.title), c.name) << c.title;
}

// Here a leading or trailing dot in the file name also counts as a dot, so /d/.hidden stays as
// chosen, while the default name for .x gains the extension.
TEST(LayerSettingsRules, SavePathGetsTheExtensionOnlyWithoutADot) {
  struct Case {
    char const* chosen;
    char const* written;
  } const cases[] = {
      {"/d/scheme", "/d/scheme.lsm"},         {"/d/scheme.lsm", "/d/scheme.lsm"},
      {"/d/scheme.txt", "/d/scheme.txt"},     {"/d/v1.2/scheme", "/d/v1.2/scheme.lsm"},
      {"/d/.hidden", "/d/.hidden"},           {"scheme", "scheme.lsm"},
      {"/d/scheme.", "/d/scheme."},
  };
  for (Case const& c : cases) EXPECT_EQ(VORNLayerSettingsSavePath(c.chosen), c.written) << c.chosen;
}

}  // namespace
