// What the new-layer dialog's fields do to the record it builds.

#include <gtest/gtest.h>

#include <string>

#include "new_layer_fields.h"

namespace {

// Checks the rules of the new-layer fields on a bare record, with no dialog open.
// VORNNewLayerRecord makes the starting record for a mode; the number functions then clamp what
// was typed, store it in the record and return what the field should show. The text function
// replaces a held string and tells whether it differed.
TEST(NewLayerFieldsTest, UntouchedRecords) {
  CVORNLayerDisplaySettings const byName = VORNNewLayerRecord(2);
  EXPECT_EQ(byName.keyType, CVORNLayerDisplaySettings::kByName);
  EXPECT_EQ(byName.layerKey, "");
  EXPECT_EQ(byName.fileId, 0);
  EXPECT_EQ(byName.dataType, 0);
  EXPECT_EQ(byName.qlnLayerId, -1);
  EXPECT_TRUE(byName.visible);
  EXPECT_FALSE(byName.hasColour);
  EXPECT_FALSE(byName.hasBrush);
  EXPECT_EQ(byName.brush, CVORNLayerDisplaySettings().brush);  // solid

  CVORNLayerDisplaySettings const byId = VORNNewLayerRecord(1);
  EXPECT_EQ(byId.keyType, CVORNLayerDisplaySettings::kByNumber);
  EXPECT_EQ(byId.layerKey, "0");  // what the ID field shows
}

TEST(NewLayerFieldsTest, NumberFieldsClamp) {
  enum eField { eFile, eId, eDataType };
  const struct {
    eField field;
    int typed;
    int shown;
  } cases[] = {
      {eFile, 3, 3},      {eFile, 0, 1},          {eFile, -7, 1},       {eFile, 32001, 32000},
      {eId, 40000, 32767}, {eId, -1, 0},          {eId, 123, 123},      {eId, 32767, 32767},
      {eDataType, 300, 255}, {eDataType, -2, 0}, {eDataType, 7, 7},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(testing::Message() << c.field << " " << c.typed);
    // A new record for each row, so no value stored by an earlier row can satisfy a check.
    CVORNLayerDisplaySettings r = VORNNewLayerRecord(1);
    switch (c.field) {
      case eFile:
        EXPECT_EQ(VORNNewLayerFileNumber(c.typed, r), c.shown);
        // The record counts files from 0: a typed -7 shows 1 and stores 0.
        EXPECT_EQ(r.fileId, c.shown - 1);
        break;
      case eId:
        EXPECT_EQ(VORNNewLayerId(c.typed, r), c.shown);
        // The ID is stored as decimal text after clamping, so 40000 becomes "32767".
        EXPECT_EQ(r.layerKey, std::to_string(c.shown));
        break;
      case eDataType:
        EXPECT_EQ(VORNNewLayerDataType(c.typed, r), c.shown);
        EXPECT_EQ(r.dataType, c.shown);
        break;
    }
  }
}

TEST(NewLayerFieldsTest, TextFieldsReplaceOnlyWhenDifferent) {
  std::string held = "metal";
  EXPECT_FALSE(VORNNewLayerText(held, "metal"));
  EXPECT_TRUE(VORNNewLayerText(held, "poly"));
  EXPECT_EQ(held, "poly");
  // Empty text is a valid replacement, so a name can be cleared again.
  EXPECT_TRUE(VORNNewLayerText(held, ""));
  EXPECT_EQ(held, "");
}

}  // namespace
