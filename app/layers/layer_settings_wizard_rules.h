#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fill_pattern.h"
#include "layer_display_settings.h"

// The layer-settings wizard without its windows: the order of its four pages, the check of its
// records, what each row control does to its record, which records the ten rows show and how
// the scroll bar moves, and what a layer-settings file chosen on the first page holds.

// --- page order

// What the page after a page depends on.
struct SVORNWizardPageState {
  int choice = -1;          // the first page's choice 0 to 3, -1 none
  int mode = 0;             // 0 not chosen, 1 by number, 2 by name
  int activeFileType = -1;  // the active document window's file type, -1 when none is active
  int page4EnteredFrom = 2;  // the settings page (2 or 3) the save page was entered from
};

// The page Next leads to from page (1 to 4), 0 for none (Finish on the save page).
int VORNWizardNextPage(int page, SVORNWizardPageState const& state);
// The page Back leads to, 0 for none (the first page). Back from the save page returns to the
// settings page it was entered from, so switching document windows meanwhile discards nothing.
int VORNWizardPrevPage(int page, SVORNWizardPageState const& state);
// Whether a file type keys its layers by name (Gerber and the DXF types, 2 to 5).
bool VORNIsNameDrivenFileType(int fileType);

// --- record check

// At most this many problem lines are listed; one line then tells how many more there are.
constexpr size_t kVORNMaxProblemLines = 1000;

// The problems of the records, one line each ending in "\n", in record order: a record by
// number without key or with a key that is no layer number, a record by name without key, and
// for every record each later one of the same key type, data type and non-empty key (the file
// id is not compared). Empty when there is none. Duplicates are found through a map, so the
// work grows with the number of records and the lines listed, not with their square.
std::string VORNCheckLayerSettingsRecords(std::vector<CVORNLayerDisplaySettings> const& records);

// --- row handlers (the number fields reuse the new-layer dialog's: VORNNewLayerFileNumber,
// VORNNewLayerId, VORNNewLayerDataType, and VORNNewLayerText for the display name)

// The layer name a name column shows for a record: its key when by name and not empty, else
// the empty text.
std::string VORNShownLayerName(CVORNLayerDisplaySettings const& record);
// A layer name typed into a row: the key takes the text when it differs from the shown name;
// the key type stays. True when the record changed.
bool VORNTypeLayerName(CVORNLayerDisplaySettings& record, std::string const& text);
// A colour chosen for a row: taken, with hasColour set, only when it differs from the record's.
// True when the record changed.
bool VORNChooseRowColour(CVORNLayerDisplaySettings& record, SVORNColour chosen);
// A pattern accepted in the fill editor: the brush becomes that stipple and hasBrush is set,
// also when the pattern is the record's own.
void VORNAcceptRowFill(CVORNLayerDisplaySettings& record, uint8_t const (&rows)[8]);
// The pattern a row shows and the fill editor opens on: the brush's stipple, or the solid 8 x 8
// pattern for a brush that is no stipple.
CVORNFillPattern VORNPatternOfBrush(SVORNBrush const& brush);
// Every record visible or hidden, shown or not.
void VORNSetAllVisible(std::vector<CVORNLayerDisplaySettings>& records, bool visible);
// Removes the record at index, the later ones keeping their order; false outside the list.
bool VORNDeleteRecord(std::vector<CVORNLayerDisplaySettings>& records, int index);

// --- rows and scrolling

constexpr int kVORNWizardRows = 10;

// Which records the ten rows show for count records and the first shown record position.
struct SVORNRowWindow {
  bool ok = false;  // false: a position outside a non-empty list; the rows stay as they are
  int first = 0;    // the record of row 0
  int used = 0;     // rows 0 to used - 1 show records, the others defaults
};
SVORNRowWindow VORNRowWindow(int count, int position);
// The scroll bar's range for count records: the larger of count and ten rows.
int VORNScrollRange(int count);
// The record of a row for the first shown record position, or -1 when it is not in the list.
int VORNRowRecord(int count, int position, int row);

enum eVORNScrollRequest : int {
  VORN_SCROLL_LINE_UP = 0,
  VORN_SCROLL_LINE_DOWN,
  VORN_SCROLL_PAGE_UP,
  VORN_SCROLL_PAGE_DOWN,
  VORN_SCROLL_TOP,     // moves one row, like a line up
  VORN_SCROLL_BOTTOM,  // moves one row, like a line down
  VORN_SCROLL_THUMB,   // to the thumb's position
};
// The first shown record after a scroll request from position: a line or top/bottom one row, a
// page ten rows, the thumb its position; then limited to 0 to count - 10 (0 for ten records or
// fewer).
int VORNScrollStep(int position, int count, eVORNScrollRequest request, int thumbPosition);
// The first shown record after a layer was created (or the creation was cancelled): the last
// ten records on view.
int VORNPositionAfterCreate(int count);

// --- the first page's file

enum eVORNLayerFileKind : int {
  VORN_LAYER_FILE_UNREADABLE = 0,  // the file could not be read
  VORN_LAYER_FILE_EMPTY,           // read, no record
  VORN_LAYER_FILE_BY_NUMBER,       // the first record is by number
  VORN_LAYER_FILE_BY_NAME,         // the first record is by name
  VORN_LAYER_FILE_INVALID,         // the first record has another key type
};
eVORNLayerFileKind VORNClassifyLayerFile(bool read,
                                         std::vector<CVORNLayerDisplaySettings> const& records);
// The wizard's mode for a file of that kind: 1 by number, 2 by name, 0 for the others.
int VORNModeOfLayerFile(eVORNLayerFileKind kind);
