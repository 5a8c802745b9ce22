// What the export dialogs read from their controls, and the names the view's picture takes.

#include "export_values.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The limit rises to 1000000 only when both arguments are true: the format can be monochrome and
// the box is checked. A side is then held between 1 and that limit, so 20000 becomes 10000 in
// colour but stays 20000 in monochrome.
TEST(CExportValuesTest, PictureSidesClampToTheLimitOfTheMonochromeBox) {
  EXPECT_EQ(VORNPictureSizeLimit(true, false), 10000);
  EXPECT_EQ(VORNPictureSizeLimit(true, true), 1000000);
  // A JPEG export shows the remembered monochrome flag checked but disabled: colour limit.
  EXPECT_EQ(VORNPictureSizeLimit(false, true), 10000);
  EXPECT_EQ(VORNClampPictureSide(0, 10000), 1);
  EXPECT_EQ(VORNClampPictureSide(-5, 10000), 1);
  EXPECT_EQ(VORNClampPictureSide(20000, VORNPictureSizeLimit(true, false)), 10000);
  EXPECT_EQ(VORNClampPictureSide(20000, VORNPictureSizeLimit(true, true)), 20000);
  EXPECT_EQ(VORNClampPictureSide(5000000, VORNPictureSizeLimit(true, true)), 1000000);
}

// The texts come in the order min X, min Y, max X, max Y. With a unit of 0.001, "100" becomes 100
// / 0.001 = 100000 and "50" becomes 50000, after which the X pair is put in order.
TEST(CExportValuesTest, BoxFieldsReadWholeNumbersDividedByTheUnit) {
  SVORNViewGeometry g;
  // Four different starting values, so a field that keeps its old value can be told from one that
  // took its neighbour's.
  g.boxMinX = 1, g.boxMinY = 2, g.boxMaxX = 3, g.boxMaxY = 4;
  const wxString texts[4] = {"100", "abc", "50", "200"};
  VORNReadBoxFields(texts, true, 0.001, g);
  // 100 and 50 were typed in reverse order: swapped.
  EXPECT_DOUBLE_EQ(g.boxMinX, 50000);
  EXPECT_DOUBLE_EQ(g.boxMaxX, 100000);
  EXPECT_DOUBLE_EQ(g.boxMinY, 2);  // did not read: the view's value
  EXPECT_DOUBLE_EQ(g.boxMaxY, 200000);
}

// The whole text must be a finite number and the quotient must be finite too. Otherwise the
// function returns false and leaves the caller's value alone.
TEST(CExportValuesTest, CoordinateFieldsThatDoNotReadKeepTheValue) {
  struct SCase {
    char const* text;
    bool hasUnit;
    double unit;
    bool reads;
    double value;
  };
  const SCase cases[] = {
      {"1.5", true, 0.001, true, 1500},
      {"1.5", false, 0.0, true, 1.5},  // no document: taken as it is
      {"-2e3", true, 1.0, true, -2000},
      {"12.5mm", true, 1.0, false, 0},
      {"", true, 1.0, false, 0},
      {"1,5", true, 1.0, false, 0},  // C locale only
      {"nan", true, 1.0, false, 0},
      {"inf", true, 1.0, false, 0},
      {"1e308", true, 1e-300, false, 0},  // the quotient overflows
      {"3", true, 0.0, false, 0},         // a unit of 0
  };
  for (SCase const& c : cases) {
    SCOPED_TRACE(c.text);
    // A value that none of the cases yields, so an unwanted write would show.
    double v = 7.0;
    EXPECT_EQ(VORNReadCoordinateField(c.text, c.hasUnit, c.unit, v), c.reads);
    EXPECT_DOUBLE_EQ(v, c.reads ? c.value : 7.0);
  }
  // Equal values stay as they are.
  SVORNViewGeometry g;
  // Both X fields read 5 and both Y fields 1: the reader accepts a box without width or height as
  // typed.
  const wxString equal[4] = {"5", "1", "5", "1"};
  VORNReadBoxFields(equal, true, 1.0, g);
  EXPECT_DOUBLE_EQ(g.boxMinX, 5);
  EXPECT_DOUBLE_EQ(g.boxMaxX, 5);
}

// The order on the dialog is not the order of the modes. -1, what a radio box reports without a
// selection, falls back to the mode of the first entry.
TEST(CExportValuesTest, RangeEntries) {
  EXPECT_EQ(VORNRangeModeOfEntry(0), 2);
  EXPECT_EQ(VORNRangeModeOfEntry(1), 1);
  EXPECT_EQ(VORNRangeModeOfEntry(2), 3);
  EXPECT_EQ(VORNRangeModeOfEntry(-1), 2);
}

TEST(CExportValuesTest, PaperAndResolutionTables) {
  EXPECT_EQ(kVORNPaperCount, 35);
  // The ids have gaps, so they cannot be computed from the entry: 2 gives 3, but 6 gives 8 and 12
  // gives 15. Entries on either side of the table, 35 and -1, fall back to the first paper.
  const std::pair<int, int> papers[] = {{0, 1},   {2, 3},   {6, 8},   {12, 15}, {13, 16},
                                        {30, 33}, {31, 34}, {34, 37}, {35, 1},  {-1, 1}};
  for (auto const& [entry, id] : papers) EXPECT_EQ(VORNPaperIdOfEntry(entry), id) << entry;
  EXPECT_STREQ(kVORNPaperLabels[30], "Envelope B4 (250 x 353 mm)");
  EXPECT_STREQ(kVORNPaperLabels[12], "B4 (250 x 354 mm)");
  // Entry 8 passes the spin's value through, here 10000. Entries outside the list give 720, the
  // same as entry 0.
  const std::pair<int, int> resolutions[] = {{0, 720}, {1, 1440}, {2, 1200}, {5, 300},
                                             {7, 75},  {8, 10000}, {9, 720},  {-1, 720}};
  for (auto const& [entry, dpi] : resolutions)
    EXPECT_EQ(VORNResolutionOfEntry(entry, 10000), dpi) << entry;
  // "User Defined..." then "300 dpi": the spin no longer counts.
  EXPECT_EQ(VORNResolutionOfEntry(5, 4321), 300);
  EXPECT_STREQ(kVORNResolutionLabels[8], "User Defined...");
  // Entry 0 gives wxPORTRAIT, which is 1, and entry 1 gives wxLANDSCAPE, which is 2.
  EXPECT_EQ(VORNOrientationOfEntry(1), 2);
  EXPECT_EQ(VORNOrientationOfEntry(0), 1);
}

TEST(CExportValuesTest, ViewPictureNames) {
  // The name is cut at the last dot, so "a.b.c" keeps "a.b", and a title that starts with its one
  // dot leaves an empty name.
  const std::pair<char const*, char const*> titles[] = {
      {"board.gbr", "board"}, {"a.b.c", "a.b"}, {"nodot", "nodot"}, {".gbr", ""}};
  for (auto const& [title, name] : titles)
    EXPECT_EQ(VORNDefaultPictureName(title), wxString(name)) << title;
  // Only a dot in the last part of the path counts as an extension. "/d.x/view" therefore gets
  // ".bmp" added and is not cut inside the directory's name.
  const std::pair<char const*, char const*> paths[] = {
      {"/d/view.jpg", "/d/view.bmp"},
      {"/d.x/view", "/d.x/view.bmp"},
      {"/d.x/view.a.png", "/d.x/view.a.bmp"},
      {"view", "view.bmp"}};
  for (auto const& [path, fallback] : paths)
    EXPECT_EQ(VORNBitmapFallbackName(path), wxString(fallback)) << path;
}

}  // namespace
