/*
 * Turns what the export dialogs' controls hold into plain values: sizes, range modes, box
 * coordinates, paper ids, resolutions and file names. The functions share no changing state; the
 * list lookups read constant tables whose order must match the labels shown. Input outside a list
 * or a range gets a default or the nearest limit, while text that is not a number leaves the old
 * value in place.
 */
#include "export_values.h"

#include <cmath>

int32_t VORNPictureSizeLimit(bool monochromeEnabled, bool monochromeChecked) {
  return monochromeEnabled && monochromeChecked ? 1000000 : kVORNPictureColourLimit;
}

// The value comes in 64 bits, so one too large for int32_t is compared before it is narrowed.
int32_t VORNClampPictureSide(int64_t value, int32_t limit) {
  if (value < 1) return 1;
  if (value > limit) return limit;
  return int32_t(value);
}

int32_t VORNRangeModeOfEntry(int entry) {
  if (entry == 1) return 1;
  if (entry == 2) return 3;
  return 2;
}

bool VORNReadCoordinateField(wxString const& text, bool hasUnit, double unit, double& value) {
  double parsed = 0.0;
  // The text may parse as an infinity or a NaN, so parsing alone is not enough.
  if (!text.ToCDouble(&parsed) || !std::isfinite(parsed)) return false;
  if (hasUnit) {
    parsed /= unit;
    // Catches a unit of 0, whose quotient is infinite or NaN. With a unit of 1000, the text "50"
    // gives 0.05.
    if (!std::isfinite(parsed)) return false;
  }
  value = parsed;
  return true;
}

void VORNReadBoxFields(wxString const (&texts)[4], bool hasUnit, double unit,
                       SVORNViewGeometry& geometry) {
  double* fields[4] = {&geometry.boxMinX, &geometry.boxMinY, &geometry.boxMaxX,
                       &geometry.boxMaxY};
  // A failed read needs no handling, as the field keeps its value. The swaps below may thus order
  // a typed value against a kept one: a typed Min X of 50 with a kept Max X of 20 becomes 20 to
  // 50.
  for (int i = 0; i < 4; ++i) VORNReadCoordinateField(texts[i], hasUnit, unit, *fields[i]);
  if (geometry.boxMinX > geometry.boxMaxX) std::swap(geometry.boxMinX, geometry.boxMaxX);
  if (geometry.boxMinY > geometry.boxMaxY) std::swap(geometry.boxMinY, geometry.boxMaxY);
}

// Entry i here belongs to kPaperIds[i], so both lists have to change together: entry 6, Tabloid,
// has id 8.
char const* const kVORNPaperLabels[kVORNPaperCount] = {
    "Letter (8.5 x 11 in.)",
    "Legal (8.5 x 14 in.)",
    "A4 (210 x 297 mm)",
    "C (17 x 22 in.)",
    "D (22 x 34 in.)",
    "E (34 x 44 in.)",
    "Tabloid (11 x 17 in.)",
    "Ledger (17 x 11 in.)",
    "Statement (5.5 x 8.5 in.)",
    "Executive (7.25 x 10.5 in.)",
    "A3 (297 x 420 mm)",
    "A5 (148 x 210 mm)",
    "B4 (250 x 354 mm)",
    "B5 (182 x 257 mm)",
    "Folio (8.5 x 13 in.)",
    "Quarto (215 x 275 mm)",
    "10 by 14 inch (10 x 14 in.)",
    "11 by 17 inch (11 x 17 in.)",
    "Note (8.5 x 11 in.)",
    "Envelope #9 (3.875 x 8.875 in.)",
    "Envelope #10 (4.125 x 9.5 in.)",
    "Envelope #11 (4.5 x 10.375 in.)",
    "Envelope #12 (4.75 x 11 in.)",
    "Envelope #14 (5 x 11.5 in.)",
    "Envelope DL (110 x 220 mm)",
    "Envelope C5 (162 x 229 mm)",
    "Envelope C3 (324 x 458 mm)",
    "Envelope C4 (229 x 324 mm)",
    "Envelope C6 (114 x 162 mm)",
    "Envelope C65 (114 x 229 mm)",
    "Envelope B4 (250 x 353 mm)",
    "Envelope B5 (176 x 250 mm)",
    "Envelope B6 (176 x 125 mm)",
    "Envelope Italy (110 x 230 mm)",
    "Envelope Monarch (3.875 x 7.5 in.)",
};

namespace {
// The toolkit's paper ids of the list, in order: ids 7 and 13 (the small Letter and A4) are
// not offered.
constexpr int kPaperIds[kVORNPaperCount] = {1,  2,  3,  4,  5,  6,  8,  9,  10, 11, 12, 14,
                                            15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                                            27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37};
// One value for each resolution label but the last, which stands for the user's own.
constexpr int kResolutions[kVORNResolutionCount - 1] = {720, 1440, 1200, 600, 360, 300, 150, 75};
}  // namespace

char const* const kVORNResolutionLabels[kVORNResolutionCount] = {
    "720 dpi (Default)", "1440 dpi", "1200 dpi", "600 dpi", "360 dpi",
    "300 dpi",           "150 dpi",  "75 dpi",   "User Defined...",
};

int VORNPaperIdOfEntry(int entry) {
  return entry >= 0 && entry < kVORNPaperCount ? kPaperIds[entry] : 1;
}

int VORNResolutionOfEntry(int entry, int userValue) {
  // The user's value is passed on as it is; the minimum and maximum are not applied here.
  if (entry == kVORNUserResolutionEntry) return userValue;
  return entry >= 0 && entry < kVORNUserResolutionEntry ? kResolutions[entry] : 720;
}

wxString VORNDefaultPictureName(wxString const& title) {
  // Searches from the end, so "top.cell.1" gives "top.cell".
  const int dot = title.Find('.', true);
  return dot == wxNOT_FOUND ? title : title.Left(size_t(dot));
}

wxString VORNBitmapFallbackName(wxString const& path) {
  const int slash = path.Find('/', true);
  const int dot = path.Find('.', true);
  // A missing slash is -1, so the comparison also holds for a bare file name. In "/a.b/pic" the
  // full stop comes before the last slash, and the result is "/a.b/pic.bmp".
  const wxString stem = dot != wxNOT_FOUND && dot > slash ? path.Left(size_t(dot)) : path;
  return stem + ".bmp";
}
