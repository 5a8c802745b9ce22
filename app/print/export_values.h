#pragma once

#include <wx/string.h>

#include <cstdint>

#include "drawer_params.h"

// The values the picture and PostScript export dialogs read from their controls, as plain
// functions of the controls' contents, and the default names of the view's picture.

// --- picture size
constexpr int32_t kVORNPictureColourLimit = 10000;
// The largest side the size controls allow: 1,000,000 only while the monochrome box is both
// enabled and checked, else 10,000.
int32_t VORNPictureSizeLimit(bool monochromeEnabled, bool monochromeChecked);
// A reported size clamped into 1..limit.
int32_t VORNClampPictureSide(int64_t value, int32_t limit);

// --- drawing range
// The range mode of a "Drawing Range" entry: 0 whole document (2), 1 screen only (1), 2 inside
// the box (3); any other entry is the whole document.
int32_t VORNRangeModeOfEntry(int entry);

// One typed coordinate: the whole text is a finite C-locale number, and its quotient by the
// document's unit (when there is a document) is finite. False leaves value untouched.
bool VORNReadCoordinateField(wxString const& text, bool hasUnit, double unit, double& value);

// The four box fields Min X, Min Y, Max X, Max Y into the record's box: a field that does not
// read keeps the record's value; then each axis is put in order (equal values stay).
void VORNReadBoxFields(wxString const (&texts)[4], bool hasUnit, double unit,
                       SVORNViewGeometry& geometry);

// --- PostScript
constexpr int kVORNPaperCount = 35;
constexpr int kVORNResolutionCount = 9;
// The labels of the paper list and the resolution list, in order.
extern char const* const kVORNPaperLabels[kVORNPaperCount];
extern char const* const kVORNResolutionLabels[kVORNResolutionCount];
// The toolkit's paper id of a paper list entry; 1 (Letter) outside the list.
int VORNPaperIdOfEntry(int entry);
// The resolution of a resolution list entry; the last entry takes the user's value; 720
// outside the list.
int VORNResolutionOfEntry(int entry, int userValue);
constexpr int kVORNUserResolutionEntry = 8;
constexpr int kVORNUserResolutionMin = 10;
constexpr int kVORNUserResolutionMax = 10000;
// 2 (landscape) for the orientation box's second entry, else 1 (portrait).
inline int VORNOrientationOfEntry(int entry) { return entry == 1 ? 2 : 1; }

// --- saving the view
// The name proposed for the view's picture: the title before its last full stop, or the whole
// title without one.
wxString VORNDefaultPictureName(wxString const& title);
// The name of the bitmap a failed save falls back to: the path with the file name's last
// extension (a full stop in a directory name does not count) replaced by ".bmp", or ".bmp"
// appended.
wxString VORNBitmapFallbackName(wxString const& path);
