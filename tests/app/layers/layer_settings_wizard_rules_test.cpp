// The layer-settings wizard without windows: its page order, the record check, the row
// handlers' effects on a record, the rows and the scroll bar, and what a chosen file holds.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "layer_settings_file.h"
#include "layer_settings_rules.h"
#include "layer_settings_wizard_rules.h"
#include "new_layer_fields.h"

namespace {

using Records = std::vector<CVORNLayerDisplaySettings>;

CVORNLayerDisplaySettings Record(std::string key, int32_t keyType = 0, int16_t dataType = 0,
                                 int16_t fileId = 0) {
  CVORNLayerDisplaySettings r;
  r.layerKey = std::move(key);
  r.keyType = keyType;
  r.dataType = dataType;
  r.fileId = fileId;
  return r;
}

TEST(LayerSettingsWizardRules, PageOrder) {
  struct SCase {
    int page;
    int choice;
    int mode;
    int activeFileType;  // -1 no active window
    int enteredFrom;
    int next;
    int back;
  };
  const SCase cases[] = {
      // Page 1: the choice, the active window's kind and the mode a file set.
      {1, 0, 0, 2, 2, 3, 0},   {1, 0, 0, 3, 2, 3, 0},  {1, 0, 0, 4, 2, 3, 0},
      {1, 0, 0, 5, 2, 3, 0},   {1, 0, 0, 1, 2, 2, 0},  {1, 0, 0, 17, 2, 2, 0},
      {1, 0, 2, -1, 2, 2, 0},  {1, 1, 2, 3, 2, 2, 0},  {1, 2, 1, 1, 2, 3, 0},
      {1, 3, 2, 1, 2, 3, 0},   {1, 3, 1, 3, 2, 2, 0},  {1, 3, 0, 3, 2, 2, 0},
      {1, -1, 2, 3, 2, 2, 0},
      // The settings pages.
      {2, 0, 1, 3, 2, 4, 1},   {3, 0, 2, 1, 2, 4, 1},
      // The save page returns to where it was entered from, whatever is active now.
      {4, 0, 1, 3, 2, 0, 2},   {4, 0, 2, 1, 3, 0, 3},  {4, 3, 2, -1, 2, 0, 2},
  };
  for (SCase const& c : cases) {
    SVORNWizardPageState state;
    state.choice = c.choice;
    state.mode = c.mode;
    state.activeFileType = c.activeFileType;
    state.page4EnteredFrom = c.enteredFrom;
    EXPECT_EQ(VORNWizardNextPage(c.page, state), c.next)
        << "page " << c.page << " choice " << c.choice << " mode " << c.mode << " type "
        << c.activeFileType;
    EXPECT_EQ(VORNWizardPrevPage(c.page, state), c.back) << "page " << c.page;
  }
}

TEST(LayerSettingsWizardRules, CheckRecords) {
  CVORNLayerDisplaySettings other = Record("x", 2);
  struct SCase {
    char const* what;
    Records records;
    std::string text;
  };
  const std::string dup5 = "The following layer is duplicated: 5 (Id)\n";
  const SCase cases[] = {
      {"none", {}, ""},
      {"good", {Record("5"), Record("6"), Record("TOP", 1)}, ""},
      {"empty by number", {Record("")}, "The layer without ID is found.\n"},
      {"empty by name", {Record("", 1)}, "The layer without NAME is found.\n"},
      {"not numbers",
       {Record("abc"), Record("40000"), Record("-3")},
       "The invalid layer is found: abc (Id)\nThe invalid layer is found: 40000 (Id)\n"
       "The invalid layer is found: -3 (Id)\n"},
      {"three of one key", {Record("5"), Record("5"), Record("5")}, dup5 + dup5 + dup5},
      {"data types differ", {Record("5", 0, 0), Record("5", 0, 1)}, ""},
      {"file ids differ", {Record("5", 0, 0, 0), Record("5", 0, 0, 1)}, dup5},
      {"by name", {Record("TOP", 1), Record("TOP", 1)},
       "The following layer is duplicated: TOP (Name)\n"},
      {"case counts", {Record("Top", 1), Record("TOP", 1)}, ""},
      {"key types differ", {Record("5", 0), Record("5", 1)}, ""},
      {"another key type", {other, other}, "The following layer is duplicated: x ()\n"},
      {"empty keys are no duplicates", {Record(""), Record("")},
       "The layer without ID is found.\nThe layer without ID is found.\n"},
      // Record order: each record's own problem, then its later duplicates.
      {"order",
       {Record("7"), Record(""), Record("7"), Record("abc"), Record("abc")},
       "The following layer is duplicated: 7 (Id)\nThe layer without ID is found.\n"
       "The invalid layer is found: abc (Id)\nThe following layer is duplicated: abc (Id)\n"
       "The invalid layer is found: abc (Id)\n"},
  };
  for (SCase const& c : cases) EXPECT_EQ(VORNCheckLayerSettingsRecords(c.records), c.text) << c.what;
}

TEST(LayerSettingsWizardRules, CheckRecordsListsAThousandLinesAndCountsTheRest) {
  // 40,000 records of one key: 799,980,000 duplicate pairs, counted without being listed.
  const Records records(40000, Record("5"));
  const std::string text = VORNCheckLayerSettingsRecords(records);
  std::string expected;
  for (size_t i = 0; i < kVORNMaxProblemLines; ++i)
    expected += "The following layer is duplicated: 5 (Id)\n";
  expected += "... and 799979000 more problems are not listed.\n";
  EXPECT_EQ(text, expected);

  // Own problems beyond the limit are counted too.
  Records empties(1500, Record(""));
  EXPECT_EQ(VORNCheckLayerSettingsRecords(empties).substr(1000 * 31),
            "... and 500 more problems are not listed.\n");
}

TEST(LayerSettingsWizardRules, RowHandlerEffects) {
  // The number columns: the value shown and what the record keeps.
  struct SNumber {
    int (*handler)(int, CVORNLayerDisplaySettings&);
    int typed;
    int shown;
    std::function<void(CVORNLayerDisplaySettings const&)> check;
  };
  const SNumber numbers[] = {
      {VORNNewLayerFileNumber, 40000, 32000, [](auto const& r) { EXPECT_EQ(r.fileId, 31999); }},
      {VORNNewLayerFileNumber, 0, 1, [](auto const& r) { EXPECT_EQ(r.fileId, 0); }},
      {VORNNewLayerFileNumber, 5, 5, [](auto const& r) { EXPECT_EQ(r.fileId, 4); }},
      {VORNNewLayerId, 40000, 32767,
       [](auto const& r) {
         EXPECT_EQ(r.layerKey, "32767");
         EXPECT_EQ(r.keyType, 1);  // a by-name record keeps its key type
       }},
      {VORNNewLayerId, 63, 63, [](auto const& r) { EXPECT_EQ(r.layerKey, "63"); }},
      {VORNNewLayerDataType, 300, 255, [](auto const& r) { EXPECT_EQ(r.dataType, 255); }},
      {VORNNewLayerDataType, -4, 0, [](auto const& r) { EXPECT_EQ(r.dataType, 0); }},
  };
  for (SNumber const& n : numbers) {
    CVORNLayerDisplaySettings record = Record("TOP", 1);
    EXPECT_EQ(n.handler(n.typed, record), n.shown) << n.typed;
    n.check(record);
  }

  // Display name: only a different text changes the record (Enter on the same text does not).
  CVORNLayerDisplaySettings named = Record("5");
  named.displayName = "metal";
  EXPECT_FALSE(VORNNewLayerText(named.displayName, "metal"));
  EXPECT_TRUE(VORNNewLayerText(named.displayName, "metal1"));
  EXPECT_EQ(named.displayName, "metal1");

  // Layer name: a name typed on a by-number record sets the key and keeps the key type; clearing
  // a by-name record's name leaves it by name with an empty key.
  CVORNLayerDisplaySettings byNumber = Record("17");
  EXPECT_EQ(VORNShownLayerName(byNumber), "");
  EXPECT_TRUE(VORNTypeLayerName(byNumber, "POLY"));
  EXPECT_EQ(byNumber.layerKey, "POLY");
  EXPECT_EQ(byNumber.keyType, 0);
  CVORNLayerDisplaySettings byName = Record("TOP", 1);
  EXPECT_FALSE(VORNTypeLayerName(byName, "TOP"));
  EXPECT_TRUE(VORNTypeLayerName(byName, ""));
  EXPECT_EQ(byName.layerKey, "");
  EXPECT_EQ(byName.keyType, 1);
  EXPECT_EQ(VORNShownLayerName(byName), "");

  // Colour: the same colour leaves hasColour as it was, another sets it.
  CVORNLayerDisplaySettings coloured = Record("5");
  EXPECT_FALSE(VORNChooseRowColour(coloured, {0, 0, 0, true}));
  EXPECT_FALSE(coloured.hasColour);
  EXPECT_TRUE(VORNChooseRowColour(coloured, {255, 0, 0, true}));
  EXPECT_TRUE(coloured.hasColour);
  EXPECT_EQ(coloured.colour, (SVORNColour{255, 0, 0, true}));

  // Fill: accepted even unchanged sets hasBrush.
  CVORNLayerDisplaySettings filled = Record("5");
  uint8_t solid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  VORNAcceptRowFill(filled, solid);
  EXPECT_TRUE(filled.hasBrush);
  EXPECT_EQ(filled.brush, CVORNLayerDisplaySettings().brush);
  uint8_t rows[8] = {129, 66, 36, 24, 24, 36, 66, 129};
  VORNAcceptRowFill(filled, rows);
  EXPECT_EQ(filled.brush.style, VORN_BRUSH_STIPPLE);
  EXPECT_EQ(VORNPatternOfBrush(filled.brush), CVORNFillPattern::FromRows(rows));
  EXPECT_EQ(VORNPatternOfBrush(SVORNBrush::Solid({1, 2, 3, true})), CVORNFillPattern::Standard(11));

  // All On / All Off reach every record; delete keeps the order of the rest.
  Records records;
  for (int i = 0; i < 25; ++i) records.push_back(Record(std::to_string(i)));
  VORNSetAllVisible(records, false);
  for (auto const& r : records) EXPECT_FALSE(r.visible);
  VORNSetAllVisible(records, true);
  for (auto const& r : records) EXPECT_TRUE(r.visible);
  EXPECT_TRUE(VORNDeleteRecord(records, 3));
  EXPECT_FALSE(VORNDeleteRecord(records, 24));
  EXPECT_FALSE(VORNDeleteRecord(records, -1));
  ASSERT_EQ(records.size(), 24u);
  EXPECT_EQ(records[2].layerKey, "2");
  EXPECT_EQ(records[3].layerKey, "4");
  EXPECT_EQ(records[23].layerKey, "24");
}

TEST(LayerSettingsWizardRules, RowsAndScrolling) {
  struct SWindow {
    int count;
    int position;
    bool ok;
    int first;
    int used;
  };
  const SWindow windows[] = {
      {25, 0, true, 0, 10},   {25, 15, true, 15, 10}, {25, 20, true, 15, 10},
      {3, 0, true, 0, 3},     {0, 0, true, 0, 0},     {0, 7, true, 0, 0},
      {10, 0, true, 0, 10},   {12, 5, true, 2, 10},   {9, 4, true, 0, 9},
      {25, 25, false, 0, 0},  {25, -1, false, 0, 0},  {3, 3, false, 0, 0},
  };
  for (SWindow const& w : windows) {
    const SVORNRowWindow got = VORNRowWindow(w.count, w.position);
    EXPECT_EQ(got.ok, w.ok) << w.count << " at " << w.position;
    if (!w.ok) continue;
    EXPECT_EQ(got.first, w.first) << w.count << " at " << w.position;
    EXPECT_EQ(got.used, w.used) << w.count << " at " << w.position;
  }
  EXPECT_EQ(VORNScrollRange(25), 25);
  EXPECT_EQ(VORNScrollRange(3), 10);
  EXPECT_EQ(VORNScrollRange(0), 10);

  struct SStep {
    int position;
    int count;
    eVORNScrollRequest request;
    int thumb;
    int expected;
  };
  const SStep steps[] = {
      {10, 25, VORN_SCROLL_PAGE_DOWN, 0, 15}, {15, 25, VORN_SCROLL_PAGE_DOWN, 0, 15},
      {10, 25, VORN_SCROLL_PAGE_UP, 0, 0},    {5, 25, VORN_SCROLL_LINE_DOWN, 0, 6},
      {5, 25, VORN_SCROLL_LINE_UP, 0, 4},     {0, 25, VORN_SCROLL_LINE_UP, 0, 0},
      {5, 25, VORN_SCROLL_TOP, 0, 4},         {5, 25, VORN_SCROLL_BOTTOM, 0, 6},
      {0, 25, VORN_SCROLL_THUMB, 12, 12},     {0, 25, VORN_SCROLL_THUMB, 40, 15},
      {0, 3, VORN_SCROLL_PAGE_DOWN, 0, 0},    {0, 10, VORN_SCROLL_LINE_DOWN, 0, 0},
  };
  for (SStep const& s : steps) {
    EXPECT_EQ(VORNScrollStep(s.position, s.count, s.request, s.thumb), s.expected)
        << s.position << " of " << s.count << " request " << s.request;
  }
  // Positions 0 to 15 of 25 are reachable, one line at a time.
  int position = 0;
  for (int i = 0; i < 30; ++i) position = VORNScrollStep(position, 25, VORN_SCROLL_LINE_DOWN, 0);
  EXPECT_EQ(position, 15);

  // The record of each row: delete row 3 at position 0 of 12 removes record 3; at first shown
  // 20, record 23.
  EXPECT_EQ(VORNRowRecord(12, 0, 3), 3);
  EXPECT_EQ(VORNRowRecord(30, 20, 3), 23);
  EXPECT_EQ(VORNRowRecord(12, 0, 12), -1);
  EXPECT_EQ(VORNRowRecord(3, 0, 5), -1);

  // After a create (or a cancelled one): the last ten on view.
  EXPECT_EQ(VORNPositionAfterCreate(15), 5);  // 14 records and the new one in row 9
  EXPECT_EQ(VORNRowRecord(15, 5, 9), 14);
  EXPECT_EQ(VORNPositionAfterCreate(30), 20);
  EXPECT_EQ(VORNPositionAfterCreate(10), 0);
  EXPECT_EQ(VORNPositionAfterCreate(0), 0);
}

TEST(LayerSettingsWizardRules, ChosenFileAndLoadMerge) {
  CTempDirectory dir;
  auto write = [&](std::string const& name, Records const& records) {
    EXPECT_TRUE(CVORNLayerSettingsFile(wxString::FromUTF8(dir.File(name))).Write(records));
    return dir.File(name);
  };
  CVORNLayerDisplaySettings first = Record("5");
  first.colour = {1, 2, 3, true};
  CVORNLayerDisplaySettings last = Record("5");
  last.colour = {9, 8, 7, true};
  last.displayName = "last";
  const std::string repeated = write("repeat.lsm", {first, Record("6"), last});
  const std::string byName = write("name.lsm", {Record("TOP", 1)});
  const std::string empty = write("empty.lsm", {});
  const std::string foreign = dir.File("foreign.lsm");
  std::ofstream(foreign, std::ios::binary) << "not a layer settings file\r\n";

  struct SCase {
    std::string path;
    eVORNLayerFileKind kind;
    int mode;
  };
  const SCase cases[] = {
      {repeated, VORN_LAYER_FILE_BY_NUMBER, 1},
      {byName, VORN_LAYER_FILE_BY_NAME, 2},
      {empty, VORN_LAYER_FILE_EMPTY, 0},
      {foreign, VORN_LAYER_FILE_UNREADABLE, 0},
      {dir.File("missing.lsm"), VORN_LAYER_FILE_UNREADABLE, 0},
  };
  for (SCase const& c : cases) {
    Records read;
    CVORNLayerSettingsFile file(wxString::FromUTF8(c.path));
    const bool done = file.Read(read);
    const eVORNLayerFileKind kind = VORNClassifyLayerFile(done, read);
    EXPECT_EQ(kind, c.kind) << c.path;
    EXPECT_EQ(VORNModeOfLayerFile(kind), c.mode) << c.path;
  }
  Records invalid{Record("5", 2)};
  EXPECT_EQ(VORNClassifyLayerFile(true, invalid), VORN_LAYER_FILE_INVALID);

  // Loading merges the file into the wizard's records: a repeated key is one record with the
  // values of its last occurrence.
  Records read;
  CVORNLayerSettingsFile file(wxString::FromUTF8(repeated));
  ASSERT_TRUE(file.Read(read));
  ASSERT_EQ(read.size(), 3u);
  Records records;
  VORNMergeLayerSettings(records, read);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].layerKey, "5");
  EXPECT_EQ(records[0].colour, (SVORNColour{9, 8, 7, true}));
  EXPECT_EQ(records[0].displayName, "last");
  EXPECT_EQ(records[1].layerKey, "6");
}

}  // namespace
