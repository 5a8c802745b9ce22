/*
 * Decides page order, checks records, edits them and does the scrolling arithmetic for a wizard
 * that sets up layer display settings. The functions keep no state between calls: they work on the
 * page state, records and positions passed in, and the editing ones change the caller's records
 * directly. A scroll position from VORNScrollStep or VORNPositionAfterCreate can be turned into
 * records by VORNRowWindow for the whole page or VORNRowRecord for one row. VORNClassifyLayerFile
 * judges a loaded file, and VORNModeOfLayerFile turns that verdict into a mode number.
 */
#include "layer_settings_wizard_rules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

// Pages 2 and 3 are alternatives that both lead to 4. Page 4 and unknown pages give 0, as there is
// nothing after them.
int VORNWizardNextPage(int page, SVORNWizardPageState const& state) {
  switch (page) {
    case 1:
      switch (state.choice) {
        case 0: return VORNIsNameDrivenFileType(state.activeFileType) ? 3 : 2;
        case 1: return 2;
        case 2: return 3;
        case 3: return state.mode == 2 ? 3 : 2;
        default: return 2;
      }
    case 2:
    case 3: return 4;
    default: return 0;
  }
}

// Page 4 can be reached from 2 or 3, so the way back depends on page4EnteredFrom; a value other
// than 3 leads to page 2.
int VORNWizardPrevPage(int page, SVORNWizardPageState const& state) {
  switch (page) {
    case 2:
    case 3: return 1;
    case 4: return state.page4EnteredFrom == 3 ? 3 : 2;
    default: return 0;
  }
}

bool VORNIsNameDrivenFileType(int fileType) { return fileType >= 2 && fileType <= 5; }

namespace {

// Past the cap a line is only counted, so the text stays bounded while the total remains exact.
void AppendLine(std::string& out, size_t& lines, long long& unlisted, std::string const& line) {
  if (lines < kVORNMaxProblemLines) {
    out += line;
    ++lines;
  } else {
    ++unlisted;
  }
}

std::string Formatted(char const* format, std::string const& key, char const* kind = nullptr) {
  std::string text;
  // The 16 spare bytes cover the longest kind, "Name", and the terminator.
  const size_t size = std::strlen(format) + key.size() + 16;
  text.resize(size);
  const int n = kind != nullptr ? std::snprintf(text.data(), size, format, key.c_str(), kind)
                                : std::snprintf(text.data(), size, format, key.c_str());
  // snprintf returns the length without the terminator, so this trims the slack; a negative result
  // gives an empty string.
  text.resize(n > 0 ? std::min(size_t(n), size - 1) : 0);
  return text;
}

char const* KindName(int32_t keyType) {
  if (keyType == CVORNLayerDisplaySettings::kByNumber) return "Id";
  if (keyType == CVORNLayerDisplaySettings::kByName) return "Name";
  return "";
}

}  // namespace

std::string VORNCheckLayerSettingsRecords(std::vector<CVORNLayerDisplaySettings> const& records) {
  // The records of each (key type, data type, key) with a key, in record order.
  using Key = std::tuple<int32_t, int16_t, std::string const*>;
  // Compares the strings behind the pointers, not the addresses; otherwise equal keys in two
  // records would never share a group. The pointers refer into records, which must stay unchanged
  // while the map is in use.
  struct SLess {
    bool operator()(Key const& a, Key const& b) const {
      if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
      if (std::get<1>(a) != std::get<1>(b)) return std::get<1>(a) < std::get<1>(b);
      return *std::get<2>(a) < *std::get<2>(b);
    }
  };
  std::map<Key, std::vector<size_t>, SLess> groups;
  std::vector<size_t> placeInGroup(records.size(), 0);
  std::vector<std::vector<size_t> const*> groupOf(records.size(), nullptr);
  for (size_t i = 0; i < records.size(); ++i) {
    CVORNLayerDisplaySettings const& r = records[i];
    // Records without a key are not duplicates of each other; their groupOf entry stays null.
    if (r.layerKey.empty()) continue;
    std::vector<size_t>& group = groups[Key{r.keyType, r.dataType, &r.layerKey}];
    placeInGroup[i] = group.size();
    group.push_back(i);
    groupOf[i] = &group;  // a map's elements stay where they are
  }

  std::string out;
  size_t lines = 0;
  long long unlisted = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    CVORNLayerDisplaySettings const& r = records[i];
    if (r.keyType == CVORNLayerDisplaySettings::kByNumber) {
      if (r.layerKey.empty()) {
        AppendLine(out, lines, unlisted, "The layer without ID is found.\n");
      } else if (r.GetLayerNumber() < 0) {
        AppendLine(out, lines, unlisted,
                   Formatted("The invalid layer is found: %s (Id)\n", r.layerKey));
      }
    } else if (r.keyType == CVORNLayerDisplaySettings::kByName && r.layerKey.empty()) {
      AppendLine(out, lines, unlisted, "The layer without NAME is found.\n");
    }
    if (groupOf[i] == nullptr) continue;
    // Each record reports one line per later member of its group: three equal records give 2 + 1 +
    // 0 = 3 lines.
    const size_t later = groupOf[i]->size() - 1 - placeInGroup[i];
    if (lines >= kVORNMaxProblemLines) {
      // Pairs grow with the square of the group size: 100,000 equal records make 4,999,950,000,
      // hence the 64-bit counter and the single addition here.
      unlisted += static_cast<long long>(later);  // counted, never formatted
      continue;
    }
    const std::string line =
        Formatted("The following layer is duplicated: %s (%s)\n", r.layerKey, KindName(r.keyType));
    for (size_t k = 0; k < later; ++k) {
      if (lines >= kVORNMaxProblemLines) {
        // The cap was reached inside this group, so the lines from k onwards are added to the
        // count at once.
        unlisted += static_cast<long long>(later - k);
        break;
      }
      AppendLine(out, lines, unlisted, line);
    }
  }
  // The summary is added outside the cap, so the result may hold one line more than
  // kVORNMaxProblemLines.
  if (unlisted > 0) {
    char summary[96];
    std::snprintf(summary, sizeof summary, "... and %lld more problems are not listed.\n",
                  unlisted);
    out += summary;
  }
  return out;
}

std::string VORNShownLayerName(CVORNLayerDisplaySettings const& record) {
  if (record.keyType == CVORNLayerDisplaySettings::kByName && !record.layerKey.empty())
    return record.layerKey;
  return std::string();
}

// Compares with the shown name, not the key: a by-number record shows an empty name, so passing
// empty text back leaves its number intact.
bool VORNTypeLayerName(CVORNLayerDisplaySettings& record, std::string const& text) {
  if (text == VORNShownLayerName(record)) return false;
  record.layerKey = text;
  return true;
}

bool VORNChooseRowColour(CVORNLayerDisplaySettings& record, SVORNColour chosen) {
  if (chosen == record.colour) return false;
  record.colour = chosen;
  record.hasColour = true;
  return true;
}

// Replaces the pattern but carries over the brush's present colour.
void VORNAcceptRowFill(CVORNLayerDisplaySettings& record, uint8_t const (&rows)[8]) {
  record.brush = SVORNBrush::Stipple(record.brush.colour, rows);
  record.hasBrush = true;
}

CVORNFillPattern VORNPatternOfBrush(SVORNBrush const& brush) {
  if (brush.style == VORN_BRUSH_STIPPLE) return CVORNFillPattern::FromRows(brush.rows);
  return CVORNFillPattern::Standard(11);
}

void VORNSetAllVisible(std::vector<CVORNLayerDisplaySettings>& records, bool visible) {
  for (CVORNLayerDisplaySettings& record : records) record.visible = visible;
}

// A successful delete moves later records down by one, so indices held by the caller go stale.
bool VORNDeleteRecord(std::vector<CVORNLayerDisplaySettings>& records, int index) {
  if (index < 0 || static_cast<size_t>(index) >= records.size()) return false;
  records.erase(records.begin() + index);
  return true;
}

SVORNRowWindow VORNRowWindow(int count, int position) {
  SVORNRowWindow window;
  // With no records every position is accepted and yields an empty window; otherwise a position
  // outside the list returns the window as constructed.
  if (count > 0 && (position < 0 || position >= count)) return window;
  window.ok = true;
  if (count < kVORNWizardRows) {
    window.first = 0;
    window.used = std::max(count, 0);
    return window;
  }
  // Pulls the window back so that the page stays full: if it had 10 rows, 25 records at position
  // 20 would start at 15.
  window.first = position + kVORNWizardRows > count ? count - kVORNWizardRows : position;
  window.used = kVORNWizardRows;
  return window;
}

int VORNScrollRange(int count) { return std::max(count, kVORNWizardRows); }

int VORNRowRecord(int count, int position, int row) {
  if (row < 0 || row >= kVORNWizardRows) return -1;
  // Added in 64 bits so that a large position cannot overflow; rows past the last record give -1.
  const long long index = static_cast<long long>(position) + row;
  return index >= 0 && index < count ? static_cast<int>(index) : -1;
}

int VORNScrollStep(int position, int count, eVORNScrollRequest request, int thumbPosition) {
  long long p = position;
  switch (request) {
    case VORN_SCROLL_LINE_UP:
    case VORN_SCROLL_TOP: p -= 1; break;
    case VORN_SCROLL_LINE_DOWN:
    case VORN_SCROLL_BOTTOM: p += 1; break;
    case VORN_SCROLL_PAGE_UP: p -= kVORNWizardRows; break;
    case VORN_SCROLL_PAGE_DOWN: p += kVORNWizardRows; break;
    case VORN_SCROLL_THUMB: p = thumbPosition; break;
  }
  const long long last = std::max(count - kVORNWizardRows, 0);
  // Limits every request, thumb included, to 0 through last; with 10 rows and 25 records, a page
  // down from 12 gives 22 and ends at 15.
  return static_cast<int>(std::clamp(p, 0LL, last));
}

int VORNPositionAfterCreate(int count) { return std::max(count - kVORNWizardRows, 0); }

// Only the first record's key type decides the kind; later records are not looked at.
eVORNLayerFileKind VORNClassifyLayerFile(bool read,
                                         std::vector<CVORNLayerDisplaySettings> const& records) {
  if (!read) return VORN_LAYER_FILE_UNREADABLE;
  if (records.empty()) return VORN_LAYER_FILE_EMPTY;
  if (records.front().keyType == CVORNLayerDisplaySettings::kByNumber)
    return VORN_LAYER_FILE_BY_NUMBER;
  if (records.front().keyType == CVORNLayerDisplaySettings::kByName)
    return VORN_LAYER_FILE_BY_NAME;
  return VORN_LAYER_FILE_INVALID;
}

int VORNModeOfLayerFile(eVORNLayerFileKind kind) {
  if (kind == VORN_LAYER_FILE_BY_NUMBER) return 1;
  if (kind == VORN_LAYER_FILE_BY_NAME) return 2;
  return 0;
}
